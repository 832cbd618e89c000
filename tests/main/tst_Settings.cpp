#include "main/Settings.h"
#include "platform/Failure.h"
#include "support/FileContent.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

// The settings file: what is stored comes back, what cannot be stored is
// said, and a file that is not what the program writes is not read.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void loginTextComesBack();
    void settingThatCannotBeStoredIsSaid();
    void fileNotToBeReadIsNotRead_data();
    void fileNotToBeReadIsNotRead();

private:
    QString m_path;
};

void TestSettings::init()
{
    m_path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
             QStringLiteral("/forumkeeper/forumkeeper.ini");
    QFile::remove(m_path);
    QDir(m_path).removeRecursively();
}

void TestSettings::loginTextComesBack()
{
    const QString longText(40000, u'名'); // longer than a line edit takes by default
    storeLoginText(longText);
    QCOMPARE(storedLoginText(), longText);
}

void TestSettings::settingThatCannotBeStoredIsSaid()
{
    QVERIFY(QDir().mkpath(m_path)); // a folder where the file belongs
    QString said;
    try {
        storeLoginText(QStringLiteral("quillfen"));
    } catch (const Failure &failure) {
        said = failure.message();
    }
    QVERIFY2(said.startsWith(QStringLiteral("设置没有保存")), qPrintable(said));
}

void TestSettings::fileNotToBeReadIsNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("2 MiB") << "large";
}

void TestSettings::fileNotToBeReadIsNotRead()
{
    QFETCH(QString, kind);
    if (kind == u"folder") {
        QVERIFY(QDir().mkpath(m_path));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        writeFile(m_path, "[login]\ntext=quillfen\n" + QByteArray(2 << 20, '#') + '\n');
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the settings are not read"));
    QCOMPARE(storedLoginText(), QString());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_Settings.moc"
