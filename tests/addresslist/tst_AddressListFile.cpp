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
    void changedFileIsNotReplacedSilently_data();
    void changedFileIsNotReplacedSilently();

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
    QVERIFY(file.save("http://a.example/1\nhttp://b.example/\n", true, [](auto) {
        qFatal("nothing to ask about a file that was read");
        return false;
    }));
    QCOMPARE(contentOf(file.path()), QByteArray("http://a.example/1\r\nhttp://b.example/\r\n"));
}

void TestAddressListFile::noFileGivesNoList()
{
    AddressListFile file(m_executable, m_codePage);
    QCOMPARE(file.load(), std::nullopt);
    QVERIFY(file.save(QString(), false, [](auto) { return false; }));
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
    const bool saved = file.save("new", edited, [&](AddressListFile::Doubt doubt) {
        asked = true;
        return doubt == AddressListFile::Doubt::Unread && answer;
    });
    QTEST(asked, "asked");
    QFETCH(QByteArray, content);
    QCOMPARE(contentOf(file.path()), content);
    QCOMPARE(saved, content == "new");

    // Once replaced, the file is the list's own again.
    if (saved) {
        QVERIFY(file.save("newer", false, [](auto) { return false; }));
        QCOMPARE(contentOf(file.path()), QByteArray("newer"));
    }
}

void TestAddressListFile::changedFileIsNotReplacedSilently_data()
{
    // The file at start (null: none), what another copy of the program then
    // leaves there (null: it removed the file; "locked": it is writing it),
    // whether the list was edited and what the user answers, and then whether
    // the user was asked and what the file holds.
    QTest::addColumn<QByteArray>("atStart");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("content");
    const QByteArray none;
    QTest::newRow("rewritten, untouched list") << QByteArray("mine") << QByteArray("theirs")
                                               << false << true << false << QByteArray("theirs");
    QTest::newRow("rewritten, edited, user says no")
        << QByteArray("mine") << QByteArray("theirs") << true << false << true
        << QByteArray("theirs");
    QTest::newRow("rewritten, edited, user says yes")
        << QByteArray("mine") << QByteArray("theirs") << true << true << true << QByteArray("new");
    QTest::newRow("made since a start without one, untouched list")
        << none << QByteArray("theirs") << false << true << false << QByteArray("theirs");
    QTest::newRow("being written, edited, user says no")
        << QByteArray("mine") << QByteArray("locked") << true << false << true
        << QByteArray("mine");
    QTest::newRow("the same bytes written again")
        << QByteArray("mine") << QByteArray("mine") << false << false << false << QByteArray("new");
    QTest::newRow("removed") << QByteArray("mine") << none << false << false << false
                             << QByteArray("new");
}

void TestAddressListFile::changedFileIsNotReplacedSilently()
{
    QFETCH(QByteArray, atStart);
    QFETCH(QByteArray, other);
    QFETCH(bool, edited);
    QFETCH(bool, answer);
    AddressListFile file(m_executable, m_codePage);
    if (!atStart.isNull())
        writeFile(file.path(), atStart);
    file.load();
    std::unique_ptr<LockHolder> writer;
    if (other.isNull())
        QVERIFY(QFile::remove(file.path()));
    else if (other == "locked")
        writer = std::make_unique<LockHolder>(file.path(), true);
    else
        writeFile(file.path(), other);

    bool asked = false;
    const bool saved = file.save("new", edited, [&](AddressListFile::Doubt doubt) {
        asked = true;
        return doubt == AddressListFile::Doubt::Changed && answer;
    });
    QTEST(asked, "asked");
    QFETCH(QByteArray, content);
    QCOMPARE(contentOf(file.path()), content);
    QCOMPARE(saved, content == "new");

    // What this program wrote itself is no change.
    if (saved) {
        QVERIFY(file.save("newer", false, [](auto) { return false; }));
        QCOMPARE(contentOf(file.path()), QByteArray("newer"));
    }
}

QTEST_GUILESS_MAIN(TestAddressListFile)
#include "tst_AddressListFile.moc"
