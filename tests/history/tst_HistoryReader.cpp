/*
 * Checks how the history is read back for display: newest rows first, up to a given number, with a
 * summary of the day. The tests write history files with line(), which builds real entries through
 * HistoryEntry::toLine(), then call readHistory() and compare the rows, the day's counts and the
 * time the login was last lost. The rows are limited by the number asked for; the summary is not.
 * The replaced file, named with ".1", is read as the older part of the same history.
 */
#include "history/HistoryReader.h"
#include "support/FileContent.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Passed to readHistory() as the current day, so the counts don't depend on the clock.
const QDate today(2027, 1, 2);

QByteArray line(QDate day, int second, LoadOutcome::Kind outcome, LoginWatch::State login)
{
    HistoryEntry entry;
    entry.at = QDateTime(day, QTime(0, 0).addSecs(second));
    entry.pass = 1;
    entry.line = second % 7 + 1;
    entry.address = QStringLiteral("http://127.0.0.1/forum/%1").arg(second);
    entry.outcome = outcome;
    entry.login = login;
    return entry.toLine();
}

} // namespace

class TestHistoryReader : public QObject
{
    Q_OBJECT
private slots:
    void newestFirstWithTodaysSummary();
    void takesFromTheReplacedFileWhereTheNewIsShort();
    void countsWhatTheRowsShow();
    void readsOnlyARegularFile();
};

void TestHistoryReader::newestFirstWithTodaysSummary()
{
    using Kind = LoadOutcome::Kind;
    using State = LoginWatch::State;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    // Oldest first, as a log grows. Of today's three openings the one given up counts as failed;
    // yesterday's failure must not, which leaves failedToday at 1.
    writeFile(path, HistoryEntry::columnNames() +
                        line(today.addDays(-1), 10, Kind::Finished, State::Lost) +
                        line(today.addDays(-1), 20, Kind::Failed, State::NotJudged) +
                        line(today, 30, Kind::Finished, State::Ok) +
                        line(today, 40, Kind::GivenUp, State::NotJudged) +
                        line(today, 50, Kind::Finished, State::Ok));
    const HistoryView view = readHistory(path, 1000, today);
    QCOMPARE(view.latest.size(), 5);
    QCOMPARE(view.latest.first().at, QDateTime(today, QTime(0, 0, 50)));
    QCOMPARE(view.latest.last().at, QDateTime(today.addDays(-1), QTime(0, 0, 10)));
    QCOMPARE(view.openedToday, 3);
    QCOMPARE(view.failedToday, 1);
    // Unlike the counts, this looks back past today.
    QCOMPARE(view.loginLastLost, QDateTime(today.addDays(-1), QTime(0, 0, 10)));

    const HistoryView two = readHistory(path, 2, today);
    QCOMPARE(two.latest.size(), 2);
    QCOMPARE(two.openedToday, 3); // the summary counts the whole day
    // The lost login is the oldest of the five lines, well outside the two rows returned.
    QCOMPARE(two.loginLastLost, view.loginLastLost);
}

void TestHistoryReader::takesFromTheReplacedFileWhereTheNewIsShort()
{
    using Kind = LoadOutcome::Kind;
    using State = LoginWatch::State;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    QByteArray older = HistoryEntry::columnNames();
    // Times from 00:00:00 to 00:33:19, all of them before the single entry at 00:50 in the new
    // file.
    for (int second = 0; second < 2000; ++second)
        older += line(today, second, Kind::Finished, State::Ok);
    writeFile(path + QStringLiteral(".1"), older);
    writeFile(path, HistoryEntry::columnNames() + line(today, 3000, Kind::Failed, State::Lost));
    QElapsedTimer clock;
    clock.start();
    const HistoryView view = readHistory(path, 1000, today);
    qInfo("read in %lld ms", clock.elapsed());
    // One row from the new file and 999 from the replaced one. The counts take in both files
    // whole: 2000 + 1 opened.
    QCOMPARE(view.latest.size(), 1000);
    QCOMPARE(view.latest[0].at, QDateTime(today, QTime(0, 50)));
    QCOMPARE(view.latest[1].at, QDateTime(today, QTime(0, 0).addSecs(1999)));
    QCOMPARE(view.openedToday, 2001);
    QCOMPARE(view.failedToday, 1);
    QCOMPARE(view.loginLastLost, QDateTime(today, QTime(0, 50)));
}

void TestHistoryReader::countsWhatTheRowsShow()
{
    // Lines torn or mangled among today's: left out of the rows and of the
    // counts, and today's lines before them still counted.
    using Kind = LoadOutcome::Kind;
    using State = LoginWatch::State;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    // The first bad line has lost its beginning; the second starts with today's date but is no
    // entry, so counting by date alone would give 4. The failure stands before both, so
    // failedToday shows that reading went on past them.
    writeFile(path, HistoryEntry::columnNames() + line(today, 10, Kind::Failed, State::Ok) +
                        "0.0.1/forum/7\tfinished\t200\t35\tok\n" +
                        line(today, 20, Kind::Finished, State::Ok) +
                        today.toString(Qt::ISODate).toUtf8() + " 00:00:25\tjunk\n" +
                        line(today, 30, Kind::Finished, State::Ok));
    const HistoryView view = readHistory(path, 1000, today);
    QCOMPARE(view.latest.size(), 3);
    QCOMPARE(view.openedToday, 3);
    QCOMPARE(view.failedToday, 1);
}

void TestHistoryReader::readsOnlyARegularFile()
{
    // A FIFO in the history's place would hold the window until a writer came.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(readHistory(path, 1000, today).latest.size(), 0);
}

QTEST_GUILESS_MAIN(TestHistoryReader)
#include "tst_HistoryReader.moc"
