#include "history/HistoryEntry.h"
#include "history/HistoryFile.h"
#include "support/FileContent.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

class TestHistoryFile : public QObject
{
    Q_OBJECT
private slots:
    void newFileNamesTheColumns();
    void rotatesAtTheLimit();
    void unwritableFolderIsTold();
    void takesOnlyARegularFile();
    void twoWritersLoseNothingAtTheRotation();
};

void TestHistoryFile::newFileNamesTheColumns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state/forumkeeper/history.log"));
    HistoryFile file(path);
    QCOMPARE(file.append("one\n"), QString());
    QCOMPARE(file.append("two\n"), QString());
    QCOMPARE(contentOf(path), HistoryEntry::columnNames() + "one\ntwo\n");
}

void TestHistoryFile::rotatesAtTheLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    const QByteArray header = HistoryEntry::columnNames();
    // Room for the column names and three lines.
    HistoryFile file(path, header.size() + 3 * 10);
    for (char c : QByteArray("abcdefg"))
        QCOMPARE(file.append(QByteArray(9, c) + '\n'), QString());
    // Seven lines: three, three more in a new file (the first three's file
    // replaced by it), then the last.
    QCOMPARE(contentOf(path + QStringLiteral(".1")), header + "ddddddddd\neeeeeeeee\nfffffffff\n");
    QCOMPARE(contentOf(path), header + "ggggggggg\n");
}

void TestHistoryFile::unwritableFolderIsTold()
{
    // A folder that cannot be made, whoever runs the test: a file stands in its place.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("forumkeeper"));
    writeFile(folder, "not a folder");
    HistoryFile file(folder + QStringLiteral("/history.log"));
    QVERIFY(!file.append("one\n").isEmpty());
    QVERIFY(QFile::remove(folder));
    QCOMPARE(file.append("two\n"), QString()); // and it goes on trying
    QCOMPARE(contentOf(folder + QStringLiteral("/history.log")),
             HistoryEntry::columnNames() + "two\n");
}

void TestHistoryFile::takesOnlyARegularFile()
{
    // A FIFO with no reader would hold the open for ever.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    HistoryFile file(path);
    QVERIFY(!file.append("one\n").isEmpty());
}

void TestHistoryFile::twoWritersLoseNothingAtTheRotation()
{
    // Two copies of the program with one home, taking turns, past the limit
    // but not past twice it: every line is in one file or the other, whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    const qint64 limit = 2000;
    HistoryFile first(path, limit);
    HistoryFile second(path, limit);
    QByteArrayList written;
    for (int i = 0; written.size() * 20 < limit * 3 / 2; ++i) {
        const QByteArray line =
            QByteArray::number(100000 + i) + (i % 2 ? " second---\n" : " first----\n");
        QCOMPARE((i % 2 ? second : first).append(line), QString());
        written << line.chopped(1);
    }
    QByteArrayList kept = contentOf(path + QStringLiteral(".1")).split('\n');
    kept += contentOf(path).split('\n');
    kept.removeAll(HistoryEntry::columnNames().chopped(1));
    kept.removeAll(QByteArray());
    std::sort(kept.begin(), kept.end());
    QCOMPARE(kept, written);
}

QTEST_GUILESS_MAIN(TestHistoryFile)
#include "tst_HistoryFile.moc"
