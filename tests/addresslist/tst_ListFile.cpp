#include "addresslist/ListFile.h"
#include "platform/Failure.h"
#include "support/FileContent.h"
#include "support/LockHolder.h"
#include "support/Unprivileged.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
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
    void unwritableUnfinishedSavesFolderIsNamed();
    void locksBetweenPrograms_data();
    void locksBetweenPrograms();
    void unreadableFileFailsToLoad();
    void onlyARegularFileIsAList_data();
    void onlyARegularFileIsAList();
    void fileBeyondTheListsCapacityFailsToLoad();
    void fullDiskKeepsThePreviousList_data();
    void fullDiskKeepsThePreviousList();
    void failingDeviceIsAStreamWriteError();
    void killedSaveLeavesOldOrNew();
    void cutShortRewriteIsUndone_data();
    void cutShortRewriteIsUndone();
    void killedInPlaceSaveLeavesOldOrNew();

private:
    pid_t startWritingInPlace(const QList<QByteArray> &lists);
    void makeReadOnlyFolderWithWritableList(const QString &folder, const QString &path);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // The data folder, where an in-place save keeps the previous list; any
    // user's to write, as the unprivileged rows run as nobody.
    std::unique_ptr<QTemporaryDir> m_dataHome;
};

void TestListFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath("my.ini");
    m_dataHome = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::setPermissions(m_dataHome->path(), QFileDevice::Permissions(0x7777)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome->path()));
}

void TestListFile::makeReadOnlyFolderWithWritableList(const QString &folder, const QString &path)
{
    // Installed for everybody: the folder is the administrator's, the list
    // everybody's to write.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                      QFile::ExeGroup);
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
    writeFile(m_path, "previous list");
    makeReadOnlyFolderWithWritableList(m_dir->path(), m_path);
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

void TestListFile::unwritableUnfinishedSavesFolderIsNamed()
{
    // The copy of the previous list cannot be kept (its folder cannot be
    // made): the list stays as it was, and the failure names that folder.
    writeFile(m_path, "previous list");
    makeReadOnlyFolderWithWritableList(m_dir->path(), m_path);
    const QString folder = m_dataHome->filePath("forumkeeper/unfinished-saves");
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    writeFile(folder, "not a folder");
    const int result = asUnprivilegedUser([this, &folder] {
        const QString failure = failureOf([&] { writeListFile(m_path, "new list"); });
        return failure.startsWith(u"Stream write error") && failure.endsWith(folder + u'）') ? 0
                                                                                             : 1;
    });
    if (result == cannotDropPrivileges)
        QSKIP("cannot run as an ordinary user here");
    QCOMPARE(result, 0);
    QCOMPARE(contentOf(m_path), QByteArray("previous list"));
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

void TestListFile::fullDiskKeepsThePreviousList_data()
{
    // How much the new list needs, how much room the file system has left,
    // and whether the folder takes a new file (else the list is rewritten in
    // place). A small write fits Qt's buffer and failed only when flushed.
    QTest::addColumn<int>("listBytes");
    QTest::addColumn<int>("roomBytes");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("large list, no room") << 256 * 1024 << 0 << false;
    QTest::newRow("small list, no room") << 10 * 1024 << 0 << false;
    QTest::newRow("small list, 4 KiB of room") << 10 * 1024 << 4096 << false;
    QTest::newRow("buffer-sized list, no room") << 16 * 1024 << 0 << false;
    QTest::newRow("in place, no room") << 10 * 1024 << 0 << true;
    QTest::newRow("in place, 4 KiB of room") << 10 * 1024 << 4096 << true;
}

void TestListFile::fullDiskKeepsThePreviousList()
{
    QFETCH(int, listBytes);
    QFETCH(int, roomBytes);
    QFETCH(bool, inPlace);
    const QString mountPoint = m_dir->filePath("small");
    QDir().mkpath(mountPoint);
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("cannot mount a small file system here");
    const auto unmount =
        qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });
    const QString path = mountPoint + "/my.ini";
    const QByteArray previous = "previous list";
    writeListFile(path, previous);
    // Fills the file system, then gives back the room asked for.
    {
        QFile filler(mountPoint + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (filler.write(QByteArray(4096, 'f')) == 4096) {
        }
        QVERIFY(filler.resize(qMax<qint64>(0, filler.size() - roomBytes)));
    }
    if (inPlace) {
        makeReadOnlyFolderWithWritableList(mountPoint, path);
        QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ExeOther);
    }
    const QByteArray list(listBytes, 'x');
    const auto save = [&] {
        const QString failure = failureOf([&] { writeListFile(path, list); });
        if (failure == QStringLiteral("Stream write error: 磁盘已满 / the disk is full"))
            return 0;
        qWarning() << failure;
        return 1;
    };
    const int result = inPlace ? asUnprivilegedUser(save) : save();
    if (result == cannotDropPrivileges)
        QSKIP("cannot run as an ordinary user here");
    QCOMPARE(result, 0);
    QCOMPARE(contentOf(path), previous);
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
             QStringList({"filler", "my.ini"}));
}

void TestListFile::failingDeviceIsAStreamWriteError()
{
    QFile full("/dev/full");
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(failureOf([&] { writeListBytes(full, "list"); }),
             QStringLiteral("Stream write error: 磁盘已满 / the disk is full"));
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

// Writes the lists in turn, in place, as nobody, until killed; returns the
// child, or -1 where it cannot run as nobody.
pid_t TestListFile::startWritingInPlace(const QList<QByteArray> &lists)
{
    makeReadOnlyFolderWithWritableList(m_dir->path(), m_path);
    QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ExeOther);
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const char dropped = setgid(65534) == 0 && setuid(65534) == 0 ? 'y' : 'n';
        if (::write(ready[1], &dropped, 1) != 1 || dropped != 'y')
            _exit(cannotDropPrivileges);
        for (;;)
            for (const QByteArray &list : lists)
                writeListFile(m_path, list);
    }
    ::close(ready[1]);
    char dropped = 'n';
    const bool canRun = ::read(ready[0], &dropped, 1) == 1 && dropped == 'y';
    ::close(ready[0]);
    if (!canRun) {
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

void TestListFile::cutShortRewriteIsUndone_data()
{
    // What happens to the list file between the kill and the next read.
    QTest::addColumn<QString>("since");
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("another program wrote it in place") << "written";
    QTest::newRow("it was removed") << "removed";
}

void TestListFile::cutShortRewriteIsUndone()
{
    // A kill while a long list is being written over a short one: the file
    // is watched growing, and the writer is killed as it does.
    QFETCH(QString, since);
    const QByteArray shortList = "http://a.example/short\r\n";
    const QByteArray longList(32 * 1024 * 1024, 'n');
    bool cut = false;
    for (int attempt = 0; attempt < 5 && !cut; ++attempt) {
        writeListFile(m_path, shortList);
        const pid_t child = startWritingInPlace({longList, shortList});
        if (child < 0)
            QSKIP("cannot run as an ordinary user here");
        QElapsedTimer waited;
        waited.start();
        qint64 size = shortList.size();
        while (size <= shortList.size() && waited.elapsed() < 10000)
            size = QFileInfo(m_path).size();
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        size = QFileInfo(m_path).size();
        cut = size > shortList.size() && size < longList.size();
    }
    QVERIFY2(cut, "no kill came in the middle of the rewrite");
    const QString journals = m_dataHome->filePath("forumkeeper/unfinished-saves");
    QVERIFY(!QDir(journals).isEmpty(QDir::Files));

    std::optional<QByteArray> expected = shortList;
    if (since == "written") {
        expected = "another program's list";
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(*expected) == expected->size() && file.resize(expected->size()));
    } else if (since == "removed") {
        QVERIFY(QFile::remove(m_path));
        expected = std::nullopt;
    }
    if (since != "removed")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cut short"));
    QCOMPARE(readListFile(m_path), expected);
    QCOMPARE(QFile::exists(m_path), expected.has_value());
    QVERIFY(QDir(journals).isEmpty(QDir::Files));
}

void TestListFile::killedInPlaceSaveLeavesOldOrNew()
{
    // Where the list is rewritten in place, a kill at any moment leaves the
    // previous list or the new one, once the next read has put right a
    // rewrite that the kill cut short.
    const QByteArray oldList = QByteArray(4 * 1024 * 1024, 'o');
    const QByteArray newList = QByteArray(6 * 1024 * 1024, 'n');
    writeListFile(m_path, oldList);
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator moments(seed);
    int cutShort = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = startWritingInPlace({newList, oldList});
        if (child < 0)
            QSKIP("cannot run as an ordinary user here");
        QTest::qSleep(20 + moments.bounded(200));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QByteArray raw = contentOf(m_path);
        cutShort += raw != oldList && raw != newList;
        const std::optional<QByteArray> read = readListFile(m_path);
        const QByteArray content = contentOf(m_path);
        QVERIFY2(read == content && (content == oldList || content == newList),
                 qPrintable(QStringLiteral("seed %1, round %2: %3 bytes")
                                .arg(seed)
                                .arg(round)
                                .arg(content.size())));
    }
    qInfo("%d of 12 kills at random moments cut a rewrite short (seed %u)", cutShort, seed);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"my.ini"});
    QVERIFY(QDir(m_dataHome->filePath("forumkeeper/unfinished-saves")).isEmpty(QDir::Files));
}

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_ListFile.moc"
