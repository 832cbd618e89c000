#include "history/HistoryEntry.h"
#include "history/HistoryLog.h"
#include "support/FileContent.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestHistoryLog : public QObject
{
    Q_OBJECT
private slots:
    void echoGetsTheFilesLines();
    void failureIsToldOnceAndTheLogGoesOn();
};

void TestHistoryLog::echoGetsTheFilesLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    QBuffer echo;
    echo.open(QIODevice::WriteOnly);
    {
        HistoryLog log(path, &echo);
        for (int i = 0; i < 100; ++i)
            log.append("line " + QByteArray::number(i) + '\n');
    } // every line is written before the log goes
    const QByteArray written = contentOf(path);
    QVERIFY(written.startsWith(HistoryEntry::columnNames()));
    QCOMPARE(echo.data(), written.mid(HistoryEntry::columnNames().size()));
    QCOMPARE(echo.data().count('\n'), 100);
}

void TestHistoryLog::failureIsToldOnceAndTheLogGoesOn()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("forumkeeper"));
    writeFile(folder, "not a folder");
    QBuffer echo;
    echo.open(QIODevice::WriteOnly);
    HistoryLog log(folder + QStringLiteral("/history.log"), &echo);
    QSignalSpy failed(&log, &HistoryLog::failed);
    log.append("one\n");
    log.append("two\n");
    log.flush();
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY2(failed[0][0].toString().contains(folder), qPrintable(failed[0][0].toString()));
    QCOMPARE(echo.data(), QByteArray("one\ntwo\n")); // --log still has them
    QTest::qWait(50);
    QCOMPARE(failed.count(), 1);
}

QTEST_GUILESS_MAIN(TestHistoryLog)
#include "tst_HistoryLog.moc"
