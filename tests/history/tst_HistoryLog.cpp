#include "history/HistoryEntry.h"
#include "history/HistoryLog.h"
#include "support/FileContent.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestHistoryLog : public QObject
{
    Q_OBJECT
private slots:
    void echoGetsTheFilesLines();
    void failureIsToldOnceAndTheLogGoesOn();
    void writerHeldUpHoldsNothingUp();
};

namespace {

// Output that takes nothing until let go, as a hung network home would.
class HeldDevice : public QIODevice
{
public:
    QSemaphore letGo;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        letGo.acquire();
        return size;
    }
};

} // namespace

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

void TestHistoryLog::writerHeldUpHoldsNothingUp()
{
    // Neither a flush nor the log's end waits for ever; the writer goes on
    // once the system lets it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    static HeldDevice held; // outlives the writer left behind
    held.open(QIODevice::WriteOnly);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("last lines may not be written"));
    {
        HistoryLog log(path, &held);
        log.append("one\n");
        QVERIFY(!log.flush());
    }
    held.letGo.release(2);
    QTRY_COMPARE(contentOf(path), HistoryEntry::columnNames() + "one\n");
}

QTEST_GUILESS_MAIN(TestHistoryLog)
#include "tst_HistoryLog.moc"
