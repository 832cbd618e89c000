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
    void init();
    void userHomeSeenButItsKeys_data();
    void userHomeSeenButItsKeys();
    void goesLeavingTheUserHomeWhole();
    void noUserHomeNothingLinked_data();
    void noUserHomeNothingLinked();

private:
    static void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, content);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_user;
};

void TestBrowserHome::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_user = m_dir->filePath("user");
    write(m_user + "/.config/gtk-3.0/settings.ini", "theme");
    write(m_user + "/.Xauthority", "cookie");
    QVERIFY(QFile::link(m_user + "/Music", m_user + "/.dangling"));
    QVERIFY(QFile::link(m_user + "/.config", m_user + "/settings-link"));
    write(m_user + "/.pki/nssdb/cert9.db", "trusted");
    write(m_user + "/.pki/nssdb/cert9.db-journal", "half written");
    write(m_user + "/.pki/nssdb/key4.db", "keys");
    write(m_user + "/.pki/nssdb/pkcs11.txt", "smart card module");
}

void TestBrowserHome::userHomeSeenButItsKeys_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("seen"); // empty: not there at all
    QTest::newRow("file") << ".Xauthority" << QByteArray("cookie");
    QTest::newRow("in a folder") << ".config/gtk-3.0/settings.ini" << QByteArray("theme");
    QTest::newRow("through a link") << "settings-link/gtk-3.0/settings.ini" << QByteArray("theme");
    QTest::newRow("certificates") << ".pki/nssdb/cert9.db" << QByteArray("trusted");
    QTest::newRow("their journal") << ".pki/nssdb/cert9.db-journal" << QByteArray("half written");
    QTest::newRow("keys") << ".pki/nssdb/key4.db" << QByteArray();
    QTest::newRow("modules") << ".pki/nssdb/pkcs11.txt" << QByteArray();
}

void TestBrowserHome::userHomeSeenButItsKeys()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, seen);
    // Relative, as $HOME may be.
    const BrowserHome home(QDir::current().relativeFilePath(m_user));
    QVERIFY(home.isValid());
    if (seen.isEmpty())
        QVERIFY(!QFileInfo::exists(home.path() + u'/' + entry));
    else
        QCOMPARE(contentOf(home.path() + u'/' + entry), seen);
    QVERIFY(QFileInfo(home.path() + "/.dangling").isSymLink());
    QVERIFY(!QFileInfo(home.path() + "/.pki").isSymLink());
}

void TestBrowserHome::goesLeavingTheUserHomeWhole()
{
    QString path;
    {
        const BrowserHome home(m_user);
        QVERIFY(home.isValid());
        path = home.path();
        QVERIFY(QFileInfo(path + "/.config").isSymLink());
    }
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(contentOf(m_user + "/.config/gtk-3.0/settings.ini"), QByteArray("theme"));
    QCOMPARE(contentOf(m_user + "/.pki/nssdb/key4.db"), QByteArray("keys"));
    QVERIFY(QFileInfo(m_user + "/settings-link").isSymLink());
}

void TestBrowserHome::noUserHomeNothingLinked_data()
{
    QTest::addColumn<QString>("userHome");
    QTest::newRow("none") << QString();
    QTest::newRow("the root folder") << "/";
}

void TestBrowserHome::noUserHomeNothingLinked()
{
    QFETCH(QString, userHome);
    const BrowserHome home(userHome);
    QVERIFY(home.isValid());
    QCOMPARE(QDir(home.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{".pki"});
}

QTEST_GUILESS_MAIN(TestBrowserHome)
#include "tst_BrowserHome.moc"
