#include "addresslist/ListFile.h"
#include "platform/Failure.h"
#include "support/FileContent.h"
#include "support/LockHolder.h"
#include "support/Unprivileged.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Failure &failure) {
        return failure.message();
    }
    return QString();
}

} // namespace

class TestListFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void missingFileIsNoList();
    void saveReplacesWholeAndKeepsPermissions();
    void saveFailures_data();
    void saveFailures();
    void readOnlyDirectory();
    void writableFileInReadOnlyDirectoryIsRewrittenInPlace();
    void locksBetweenPrograms_data();
    void locksBetweenPrograms();
    void unreadableFileFailsToLoad();
    void onlyARegularFileIsAList_data();
    void onlyARegularFileIsAList();
    void fileBeyondTheListsCapacityFailsToLoad();
    void fullDiskKeepsThePreviousList();
    void failingDeviceIsAStreamWriteError();
    void killedSaveLeavesOldOrNew();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestListFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath("my.ini");
}

void TestListFile::missingFileIsNoList()
{
    QVERIFY(!readListFile(m_path).has_value());
    QDir(m_dir->path()).mkdir("my.ini");
    QVERIFY(!readListFile(m_path).has_value()); // a directory is not the list
}

void TestListFile::saveReplacesWholeAndKeepsPermissions()
{
    writeFile(m_path, "a much longer previous list\r\n");
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    writeListFile(m_path, "new\r\nlist");
    QCOMPARE(contentOf(m_path), QByteArray("new\r\nlist"));
    const auto userBits =
        QFile::ReadUser | QFile::WriteUser | QFile::ExeUser; // the caller's, not the file's
    QCOMPARE(QFile::permissions(m_path) & ~userBits,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    writeListFile(m_path, QByteArray());
    QCOMPARE(QFileInfo(m_path).size(), 0);
    QCOMPARE(readListFile(m_path), std::optional<QByteArray>(QByteArray()));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"my.ini"});
}

void TestListFile::saveFailures_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("directory named my.ini") << "directory";
}

void TestListFile::saveFailures()
{
    QFETCH(QString, obstacle);
    if (obstacle == "read-only") {
        writeFile(m_path, "kept");
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    } else {
        QDir(m_dir->path()).mkdir("my.ini");
    }
    QCOMPARE(failureOf([&] { writeListFile(m_path, "new"); }), "Cannot create file " + m_path);
    if (obstacle == "read-only")
        QCOMPARE(contentOf(m_path), QByteArray("kept"));
}

void TestListFile::readOnlyDirectory()
{
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                             QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    // Root may write anywhere; the rule is for ordinary users.
    const int result = asUnprivilegedUser([this] {
        try {
            writeListFile(m_path, "new");
        } catch (const Failure &failure) {
            return failure.message() == "Cannot create file " + m_path ? 0 : 1;
        }
        return 2;
    });
    if (result == cannotDropPrivileges)
        QSKIP("cannot run as an ordinary user here");
    QCOMPARE(result, 0);
    QVERIFY(!QFile::exists(m_path));
}

void TestListFile::writableFileInReadOnlyDirectoryIsRewrittenInPlace()
{
    // Installed for everybody: the folder is the administrator's, the list
    // everybody's to write.
    writeFile(m_path, "previous list");
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                             QFile::ExeGroup);
    const int result = asUnprivilegedUser([this] {
        const QString failure = failureOf([&] { writeListFile(m_path, "new\r\nlist"); });
        return failure.isEmpty() ? 0 : 1;
    });
    if (result == cannotDropPrivileges)
        QSKIP("cannot run as an ordinary user here");
    QCOMPARE(result, 0);
    QCOMPARE(contentOf(m_path), QByteArray("new\r\nlist"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"my.ini"});
}

void TestListFile::locksBetweenPrograms_data()
{
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<bool>("loadFails");
    QTest::addColumn<bool>("saveFails");
    QTest::newRow("another program reads") << false << false << true;
    QTest::newRow("another program writes") << true << true << true;
}

void TestListFile::locksBetweenPrograms()
{
    QFETCH(bool, exclusive);
    QFETCH(bool, loadFails);
    QFETCH(bool, saveFails);
    writeFile(m_path, "list");
    {
        LockHolder other(m_path, exclusive);
        QCOMPARE(failureOf([&] { readListFile(m_path); }),
                 loadFails ? "Cannot open file " + m_path : QString());
        QCOMPARE(failureOf([&] { writeListFile(m_path, "new"); }),
                 saveFails ? "Cannot create file " + m_path : QString());
        QCOMPARE(contentOf(m_path), QByteArray("list"));
    }
    writeListFile(m_path, "new"); // the other program has gone
    QCOMPARE(contentOf(m_path), QByteArray("new"));
}

void TestListFile::unreadableFileFailsToLoad()
{
    writeFile(m_path, "list");
    QFile::setPermissions(m_path, QFile::WriteOwner);
    QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ExeOther);
    const int result = asUnprivilegedUser([this] {
        return failureOf([&] { readListFile(m_path); }) == "Cannot open file " + m_path ? 0 : 1;
    });
    if (result == cannotDropPrivileges)
        QSKIP("cannot run as an ordinary user here");
    QCOMPARE(result, 0);
}

void TestListFile::onlyARegularFileIsAList_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("FIFO") << false;
    QTest::newRow("link to a FIFO") << true;
}

void TestListFile::onlyARegularFileIsAList()
{
    // Read as a file, a FIFO would keep the start waiting for a writer.
    QFETCH(bool, throughLink);
    const QString fifo = m_dir->filePath(throughLink ? "fifo" : "my.ini");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (throughLink)
        QVERIFY(QFile::link(fifo, m_path));
    QCOMPARE(failureOf([&] { readListFile(m_path); }), "Cannot open file " + m_path);
    QCOMPARE(failureOf([&] { writeListFile(m_path, "new"); }), "Cannot create file " + m_path);
    QVERIFY(QFileInfo::exists(fifo) && !QFileInfo(fifo).isFile()); // still the FIFO
}

void TestListFile::fileBeyondTheListsCapacityFailsToLoad()
{
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(0x7FFFFFFFLL)); // sparse: nothing is written
    file.close();
    QCOMPARE(failureOf([&] { readListFile(m_path); }),
             QStringLiteral("Text exceeds memo capacity"));
}

void TestListFile::fullDiskKeepsThePreviousList()
{
    const QString mountPoint = m_dir->filePath("small");
    QDir().mkpath(mountPoint);
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("cannot mount a small file system here");
    const QString path = mountPoint + "/my.ini";
    writeListFile(path, "previous list");
    const QString failure = failureOf([&] { writeListFile(path, QByteArray(256 * 1024, 'x')); });
    const QByteArray after = contentOf(path);
    ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    QCOMPARE(failure, QStringLiteral("Stream write error"));
    QCOMPARE(after, QByteArray("previous list"));
}

void TestListFile::failingDeviceIsAStreamWriteError()
{
    QFile full("/dev/full");
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(failureOf([&] { writeListBytes(full, "list"); }),
             QStringLiteral("Stream write error"));
    QBuffer fine;
    fine.open(QIODevice::WriteOnly);
    writeListBytes(fine, "list");
    QCOMPARE(fine.data(), QByteArray("list"));
}

void TestListFile::killedSaveLeavesOldOrNew()
{
    const QByteArray oldList = QByteArray(4 * 1024 * 1024, 'o');
    const QByteArray newList = QByteArray(6 * 1024 * 1024, 'n');
    writeListFile(m_path, oldList);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            for (;;) {
                writeListFile(m_path, newList);
                writeListFile(m_path, oldList);
            }
        }
        QTest::qSleep(20 + round * 15);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QByteArray content = contentOf(m_path);
        QVERIFY2(content == oldList || content == newList,
                 qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(content.size())));
    }
}

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_ListFile.moc"
