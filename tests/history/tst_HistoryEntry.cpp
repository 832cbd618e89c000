/*
 * Checks that a history entry and its text line turn into each other without loss. Each row of
 * line_data() pairs an entry with the exact bytes expected, and line() compares what toLine()
 * writes, then reads those bytes back with fromLine() and writes them again. notALine() covers the
 * other side: text that is no whole entry must give an empty optional.
 */
#include "history/HistoryEntry.h"

#include <QTest>

// QTest keeps the cells of a data table as QVariant, so the type has to be known to the meta-type
// system before a column can hold it.
Q_DECLARE_METATYPE(HistoryEntry)

class TestHistoryEntry : public QObject
{
    Q_OBJECT
private slots:
    void line_data();
    void line();
    void notALine_data();
    void notALine();
};

void TestHistoryEntry::line_data()
{
    QTest::addColumn<HistoryEntry>("entry");
    QTest::addColumn<QByteArray>("line");
    // The other rows start as copies of this entry and change a few fields. Its outcome is left at
    // the default, which the expected line shows as "finished".
    HistoryEntry finished;
    finished.at = QDateTime(QDate(2027, 1, 2), QTime(21, 5, 9));
    finished.pass = 3;
    finished.line = 2;
    finished.address = QStringLiteral("http://127.0.0.1/论坛?a=1");
    finished.httpStatus = 200;
    finished.tookMs = 412;
    finished.login = LoginWatch::State::Ok;
    QTest::newRow("finished") << finished
                              << QByteArray("2027-01-02 21:05:09\t3\t2\thttp://127.0.0.1/论坛?a="
                                            "1\tfinished\t200\t412\tok\n");
    HistoryEntry failed = finished;
    // A zero pass, line or status is written as an empty field, not as "0"; the tabs stay, so
    // later fields keep their places.
    failed.pass = failed.line = 0;
    failed.outcome = LoadOutcome::Kind::Failed;
    failed.reason = QStringLiteral("Connection refused");
    failed.httpStatus = 0;
    failed.login = LoginWatch::State::Off;
    QTest::newRow("a person's, failed, no status")
        << failed
        << QByteArray("2027-01-02 21:05:09\t\t\thttp://127.0.0.1/论坛?a=1\tfailed: Connection "
                      "refused\t\t412\toff\n");
    HistoryEntry timedOut = finished;
    timedOut.outcome = LoadOutcome::Kind::GivenUp;
    timedOut.httpStatus = 0;
    timedOut.login = LoginWatch::State::NotJudged;
    QTest::newRow("timed out") << timedOut
                               << QByteArray("2027-01-02 21:05:09\t3\t2\thttp://127.0.0.1/论坛?a="
                                             "1\ttimed-out\t\t412\tnot-judged\n");
    HistoryEntry lost = finished;
    lost.httpStatus = 404;
    lost.login = LoginWatch::State::Lost;
    QTest::newRow("404, lost") << lost
                               << QByteArray("2027-01-02 21:05:09\t3\t2\thttp://127.0.0.1/论坛?a="
                                             "1\tfinished\t404\t412\tlost\n");
    HistoryEntry broken = finished;
    // Tab, CR and LF each become one space, so "b\r\nc" ends up with two spaces. Left in, they
    // would split the entry into more fields or lines.
    broken.address = QStringLiteral("http://a\tb\r\nc");
    QTest::newRow("a tab and a break in the address become spaces")
        << broken
        << QByteArray("2027-01-02 21:05:09\t3\t2\thttp://a b  c\tfinished\t200\t412\tok\n");
}

void TestHistoryEntry::line()
{
    QFETCH(HistoryEntry, entry);
    QFETCH(QByteArray, line);
    QCOMPARE(entry.toLine(), line);
    const std::optional<HistoryEntry> read = HistoryEntry::fromLine(line);
    QVERIFY(read);
    // Compared as text, since an address that held a tab cannot come back as it was.
    QCOMPARE(read->toLine(), line);
    QCOMPARE(read->at, entry.at);
    QCOMPARE(read->login, entry.login);
}

void TestHistoryEntry::notALine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("the column names") << HistoryEntry::columnNames();
    // Four of the eight fields, and no line end.
    QTest::newRow("cut short") << QByteArray("2027-01-02 21:05:09\t3\t2\thttp://a");
    QTest::newRow("an unknown login word")
        << QByteArray("2027-01-02 21:05:09\t3\t2\thttp://a\tfinished\t200\t1\tmaybe\n");
}

void TestHistoryEntry::notALine()
{
    QFETCH(QByteArray, line);
    QVERIFY(!HistoryEntry::fromLine(line));
}

QTEST_GUILESS_MAIN(TestHistoryEntry)
#include "tst_HistoryEntry.moc"
