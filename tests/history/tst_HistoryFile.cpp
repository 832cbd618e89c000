#include "history/HistoryEntry.h"
#include "history/HistoryFile.h"
#include "support/FileContent.h"

#include <QTemporaryDir>
#include <QTest>

class TestHistoryFile : public QObject
{
    Q_OBJECT
private slots:
    void newFileNamesTheColumns();
    void rotatesAtTheLimit();
    void unwritableFolderIsTold();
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

QTEST_GUILESS_MAIN(TestHistoryFile)
#include "tst_HistoryFile.moc"
