#include "browsing/chromium/BrowserHome.h"
#include "support/FileContent.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestBrowserHome : public QObject
{
    Q_OBJECT
private slots:
    void userHomeSeenButItsKeys();

private:
    static void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, content);
    }
};

void TestBrowserHome::userHomeSeenButItsKeys()
{
    QTemporaryDir dir;
    const QString user = dir.filePath("user");
    const QString home = dir.filePath("browser-home");
    write(user + "/.config/gtk-3.0/settings.ini", "theme");
    write(user + "/.Xauthority", "cookie");
    write(user + "/.pki/nssdb/cert9.db", "trusted");
    write(user + "/.pki/nssdb/key4.db", "keys");

    QVERIFY(BrowserHome::prepare(home, user));
    QCOMPARE(contentOf(home + "/.config/gtk-3.0/settings.ini"), QByteArray("theme"));
    QCOMPARE(contentOf(home + "/.Xauthority"), QByteArray("cookie"));
    QVERIFY(!QFileInfo(home + "/.pki").isSymLink());
    QCOMPARE(contentOf(home + "/.pki/nssdb/cert9.db"), QByteArray("trusted"));
    QVERIFY(!QFile::exists(home + "/.pki/nssdb/key4.db"));

    // The next start follows what the user changed meanwhile.
    QVERIFY(QDir(user + "/.config").removeRecursively());
    write(user + "/.fonts/new.ttf", "font");
    write(user + "/.pki/nssdb/cert9.db", "trusted anew");
    QVERIFY(BrowserHome::prepare(home, user));
    QVERIFY(!QFileInfo::exists(home + "/.config") && !QFileInfo(home + "/.config").isSymLink());
    QCOMPARE(contentOf(home + "/.fonts/new.ttf"), QByteArray("font"));
    QCOMPARE(contentOf(home + "/.pki/nssdb/cert9.db"), QByteArray("trusted anew"));
    QCOMPARE(contentOf(user + "/.pki/nssdb/cert9.db"), QByteArray("trusted anew"));

    // Trust the user took away with the whole store.
    QVERIFY(QDir(user + "/.pki").removeRecursively());
    QVERIFY(BrowserHome::prepare(home, user));
    QVERIFY(!QFile::exists(home + "/.pki/nssdb/cert9.db"));
}

QTEST_GUILESS_MAIN(TestBrowserHome)
#include "tst_BrowserHome.moc"
