#include "addresslist/AddressListFile.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "support/FileContent.h"
#include "support/LockHolder.h"

#include <QTemporaryDir>
#include <QTest>

// When a close writes the list, and when it asks first: no browser engine,
// no window.
class TestAddressListFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void liesBesideTheExecutable();
    void loadsAndSaves();
    void noFileGivesNoList();
    void unreadFileIsNotReplacedSilently_data();
    void unreadFileIsNotReplacedSilently();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_executable;
    const CodePage m_codePage{"UTF-8"};
};

void TestAddressListFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_executable = m_dir->filePath("forumkeeper");
}

void TestAddressListFile::liesBesideTheExecutable()
{
    QCOMPARE(AddressListFile(m_executable, m_codePage).path(), m_dir->filePath("my.ini"));
}

void TestAddressListFile::loadsAndSaves()
{
    writeFile(m_dir->filePath("my.ini"), "http://a.example/1\nhttp://a.example/2");
    AddressListFile file(m_executable, m_codePage);
    QCOMPARE(file.load(), std::optional<QString>("http://a.example/1\nhttp://a.example/2"));
    QVERIFY(file.save("http://a.example/1\nhttp://b.example/\n", true, [] {
        qFatal("nothing to ask about a file that was read");
        return false;
    }));
    QCOMPARE(contentOf(file.path()), QByteArray("http://a.example/1\r\nhttp://b.example/\r\n"));
}

void TestAddressListFile::noFileGivesNoList()
{
    AddressListFile file(m_executable, m_codePage);
    QCOMPARE(file.load(), std::nullopt);
    QVERIFY(file.save(QString(), false, [] { return false; }));
    QCOMPARE(contentOf(file.path()), QByteArray());
}

void TestAddressListFile::unreadFileIsNotReplacedSilently_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("untouched list") << false << true << false << QByteArray("kept");
    QTest::newRow("edited, user says no") << true << false << true << QByteArray("kept");
    QTest::newRow("edited, user says yes") << true << true << true << QByteArray("new");
}

void TestAddressListFile::unreadFileIsNotReplacedSilently()
{
    QFETCH(bool, edited);
    QFETCH(bool, answer);
    AddressListFile file(m_executable, m_codePage);
    writeFile(file.path(), "kept");
    {
        LockHolder writer(file.path(), true); // another program is writing it
        QVERIFY_THROWS_EXCEPTION(Failure, file.load());
    }
    bool asked = false;
    const bool saved = file.save("new", edited, [&] {
        asked = true;
        return answer;
    });
    QTEST(asked, "asked");
    QFETCH(QByteArray, content);
    QCOMPARE(contentOf(file.path()), content);
    QCOMPARE(saved, content == "new");

    // Once replaced, the file is the list's own again.
    if (saved) {
        QVERIFY(file.save("newer", false, [] { return false; }));
        QCOMPARE(contentOf(file.path()), QByteArray("newer"));
    }
}

QTEST_GUILESS_MAIN(TestAddressListFile)
#include "tst_AddressListFile.moc"
