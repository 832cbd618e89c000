#include "browsing/RefreshCycle.h"
#include "platform/CodePage.h"
#include "support/FakeCycleHost.h"

#include <QTest>

namespace {

const char *const u0 = "http://127.0.0.1/a";
const char *const u1 = "http://127.0.0.1/b";
const char *const u2 = "http://127.0.0.1/c";

} // namespace

class TestRefreshCycle : public QObject
{
    Q_OBJECT
private slots:
    void events_data();
    void events();
    void refusedTimerKeepsWhatStartHadSet();
    void stopLeavesLastOpenedEntry();
    void reportsWhatItDoes();
};

using Entries = QList<QByteArray>; // as the GBK code page writes them
using Countdowns = QList<quint32>;

void TestRefreshCycle::events_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("loopTime");
    QTest::addColumn<QString>("listInterval");
    // S Start, T tick, L page loaded, O page opened by hand loaded, P Stop,
    // X list cut down to its first entry, K a key pressed in the page,
    // + five seconds pass
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<Countdowns>("countdowns");
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<bool>("cycling");
    QTest::addColumn<bool>("timerEnabled");

    const QString a = u0, b = u1, c = u2;
    QTest::newRow("a whole pass, then the loop time")
        << Entries{u0, u1, u2} << "60"
        << "5"
        << "STLTLTL" << QStringList{a, b, c} << Countdowns{1000, 5000, 5000, 60000} << 0 << true
        << true;
    QTest::newRow("second pass starts at the first entry")
        << Entries{u0, u1} << "2"
        << "1"
        << "STLTLT" << QStringList{a, b, a} << Countdowns{1000, 1000, 2000} << 1 << true << false;
    QTest::newRow("empty list opens empty text")
        << Entries{} << "2"
        << "1"
        << "STLT" << QStringList{"", ""} << Countdowns{1000, 2000} << 1 << true << false;
    QTest::newRow("single entry never uses the list interval")
        << Entries{u0} << "2"
        << "7"
        << "STLTL" << QStringList{a, a} << Countdowns{1000, 2000, 2000} << 0 << true << true;
    QTest::newRow("short line ends the pass")
        << Entries{u0, u1, "short", u2} << "3"
        << "1"
        << "STLTLT" << QStringList{a, b, a} << Countdowns{1000, 1000, 3000} << 1 << true << false;
    QTest::newRow("short first line is still opened")
        << Entries{"x", u1} << "3"
        << "1"
        << "STLTLT" << QStringList{"x", b, "x"} << Countdowns{1000, 1000, 3000} << 1 << true
        << false;
    QTest::newRow("nine bytes are not usable")
        << Entries{u0, "123456789"} << "3"
        << "1"
        << "STLT" << QStringList{a, a} << Countdowns{1000, 3000} << 1 << true << false;
    QTest::newRow("ten bytes are usable")
        << Entries{u0, "1234567890"} << "3"
        << "1"
        << "STLT" << QStringList{a, "1234567890"} << Countdowns{1000, 1000} << 2 << true << false;
    QTest::newRow("ten blanks are usable")
        << Entries{u0, QByteArray(10, ' ')} << "3"
        << "1"
        << "STLT" << QStringList{a, "          "} << Countdowns{1000, 1000} << 2 << true << false;
    QTest::newRow("five double-byte characters are usable")
        << Entries{u0, QByteArray("\xCD\xF8\xD6\xB7\xCD\xF8\xD6\xB7\xCD\xF8")} << "3"
        << "1"
        << "STLT" << QStringList{a, QStringLiteral("网址网址网")} << Countdowns{1000, 1000} << 2
        << true << false;
    QTest::newRow("long entries are cut at 4,096 bytes")
        << Entries{u0, QByteArray(5000, 'b')} << "3"
        << "1"
        << "STLT" << QStringList{a, QString(4096, u'b')} << Countdowns{1000, 1000} << 2 << true
        << false;
    QTest::newRow("and never inside a character")
        << Entries{u0, QByteArray(4095, 'c') + "\xCD\xF8"} << "3"
        << "1"
        << "STLT" << QStringList{a, QString(4095, u'c')} << Countdowns{1000, 1000} << 2 << true
        << false;
    QTest::newRow("stop during a pause: nothing more is opened")
        << Entries{u0, u1, u2} << "60"
        << "5"
        << "STLPL" << QStringList{a} << Countdowns{1000, 5000} << 0 << false << false;
    QTest::newRow("stop in the first second after start: nothing is opened")
        << Entries{u0, u1} << "60"
        << "5"
        << "SP" << QStringList{} << Countdowns{1000} << 0 << false << false;
    QTest::newRow("stop during the loop time: nothing more is opened")
        << Entries{u0} << "60"
        << "5"
        << "STLP" << QStringList{a} << Countdowns{1000, 60000} << 0 << false << false;
    QTest::newRow("typing holds the next entry until it has paused")
        << Entries{u0, u1} << "60"
        << "5"
        << "STLK+T+++++T" << QStringList{a, b} << Countdowns{1000, 5000, 25000} << 2 << true
        << false;
    QTest::newRow("typing again during the hold holds it again")
        << Entries{u0, u1} << "60"
        << "5"
        << "STLK+T++K+++T" << QStringList{a} << Countdowns{1000, 5000, 25000, 15000} << 1 << true
        << true;
    QTest::newRow("typing long before the tick holds nothing")
        << Entries{u0, u1} << "60"
        << "5"
        << "STK++++++LT" << QStringList{a, b} << Countdowns{1000, 5000} << 2 << true << false;
    QTest::newRow("stop during the typing hold: nothing more is opened")
        << Entries{u0, u1} << "60"
        << "5"
        << "STLK+TP" << QStringList{a} << Countdowns{1000, 5000, 25000} << 0 << false << false;
    QTest::newRow("stop while loading: nothing more is opened")
        << Entries{u0, u1} << "60"
        << "5"
        << "STPL" << QStringList{a} << Countdowns{1000} << 0 << false << false;
    QTest::newRow("start twice within a second keeps the countdown")
        << Entries{u0, u1} << "60"
        << "5"
        << "SST" << QStringList{a} << Countdowns{1000} << 1 << true << false;
    QTest::newRow("start while loading: the late page judges the first entry")
        << Entries{u0, u1, u2} << "60"
        << "5"
        << "STLTSL" << QStringList{a, b} << Countdowns{1000, 5000, 1000, 5000} << 0 << true << true;
    QTest::newRow("frames within a pass: later events change nothing")
        << Entries{u0, u1} << "60"
        << "5"
        << "STLLL" << QStringList{a} << Countdowns{1000, 5000} << 1 << true << true;
    QTest::newRow("frames at the end of a pass: list interval replaces loop time")
        << Entries{u0} << "60"
        << "5"
        << "STLL" << QStringList{a} << Countdowns{1000, 60000, 5000} << 0 << true << true;
    QTest::newRow("list interval 0 stalls once the first entry loaded")
        << Entries{u0, u1} << "60"
        << "0"
        << "STL" << QStringList{a} << Countdowns{1000} << 1 << true << true;
    QTest::newRow("loop time 0 stalls at the end of the pass")
        << Entries{u0} << "0"
        << "1"
        << "STL" << QStringList{a} << Countdowns{1000} << 0 << true << true;
    QTest::newRow("negative loop time waits its unsigned length")
        << Entries{u0} << "-1"
        << "1"
        << "STL" << QStringList{a} << Countdowns{1000, 4294966296u} << 0 << true << true;
    QTest::newRow("not a number waits ten seconds")
        << Entries{u0, u1} << "1"
        << "abc"
        << "STL" << QStringList{a} << Countdowns{1000, 10000} << 1 << true << true;
    QTest::newRow("list cut during a pause: empty text, then the pass ends")
        << Entries{u0, u1, u2} << "60"
        << "5"
        << "STLTLXTL" << QStringList{a, b, ""} << Countdowns{1000, 5000, 5000, 60000} << 0 << true
        << true;
    QTest::newRow("open while waiting for the page counts for the entry")
        << Entries{u0, u1} << "60"
        << "5"
        << "STOT" << QStringList{a, b} << Countdowns{1000, 5000} << 2 << true << false;
    QTest::newRow("open after the end of a pass replaces the loop time")
        << Entries{u0, u1} << "60"
        << "5"
        << "STLTLO" << QStringList{a, b} << Countdowns{1000, 5000, 60000, 5000} << 0 << true
        << true;
    QTest::newRow("page loaded while idle is ignored")
        << Entries{u0, u1} << "60"
        << "5"
        << "L" << QStringList{} << Countdowns{} << 0 << false << false;
}

void TestRefreshCycle::events()
{
    QFETCH(Entries, entries);
    QFETCH(QString, loopTime);
    QFETCH(QString, listInterval);
    QFETCH(QString, events);

    FakeCycleHost host;
    const CodePage gbk("GBK");
    for (const QByteArray &entry : entries)
        host.entries << gbk.toUnicode(entry);
    std::chrono::steady_clock::time_point now;
    RefreshCycle cycle(host, gbk, [&now] { return now; });
    for (QChar event : events) {
        switch (event.unicode()) {
        case u'S':
            cycle.start(loopTime, listInterval);
            break;
        case u'T':
            QVERIFY2(host.enabled && host.interval > 0, "a tick without a running countdown");
            cycle.tick();
            break;
        case u'L':
        case u'O': // the cycle cannot tell a page opened by hand from its own
            cycle.pageLoaded();
            break;
        case u'P':
            cycle.stop();
            break;
        case u'X':
            host.entries = host.entries.mid(0, 1);
            break;
        case u'K':
            cycle.userTyped();
            break;
        case u'+':
            now += std::chrono::seconds(5);
            break;
        }
    }
    QTEST(host.opened, "opened");
    QTEST(host.countdowns, "countdowns");
    QTEST(static_cast<int>(cycle.listIndex()), "listIndex");
    QTEST(cycle.cycling(), "cycling");
    QTEST(host.enabled, "timerEnabled");
}

void TestRefreshCycle::refusedTimerKeepsWhatStartHadSet()
{
    FakeCycleHost host;
    host.entries = {u0, u1};
    host.refuseTimers = true;
    const CodePage utf8("UTF-8");
    RefreshCycle cycle(host, utf8);
    QVERIFY_THROWS_EXCEPTION(Failure, cycle.start("60", "5"));
    QVERIFY(cycle.cycling());
    QCOMPARE(cycle.listIndex(), 0);
    QCOMPARE(cycle.loopTimeMs(), 60000);
    QVERIFY(host.enabled);
    QVERIFY(host.countdowns.isEmpty());
}

void TestRefreshCycle::stopLeavesLastOpenedEntry()
{
    FakeCycleHost host;
    host.entries = {u0, u1};
    const CodePage utf8("UTF-8");
    RefreshCycle cycle(host, utf8);
    cycle.start("60", "5");
    cycle.tick();
    cycle.pageLoaded();
    cycle.tick();
    cycle.stop();
    QCOMPARE(cycle.currentAddress(), QString::fromLatin1(u1));
}

void TestRefreshCycle::reportsWhatItDoes()
{
    using Phase = RefreshCycle::Phase;
    FakeCycleHost host;
    host.entries = {u0, u1};
    const CodePage utf8("UTF-8");
    RefreshCycle cycle(host, utf8);
    QCOMPARE(cycle.phase(), Phase::Stopped);
    cycle.start("60", "0");
    QCOMPARE(cycle.phase(), Phase::Waiting);
    QCOMPARE(cycle.chosenPauseMs(), 1000u);
    QCOMPARE(cycle.pass(), 0);
    cycle.tick();
    QCOMPARE(cycle.phase(), Phase::Opening);
    QCOMPARE(cycle.pass(), 1);
    cycle.pageLoaded(); // a list interval of 0 never ends
    QCOMPARE(cycle.phase(), Phase::Stalled);
    cycle.start("60", "5");
    cycle.tick();
    cycle.pageLoaded();
    cycle.tick();
    cycle.pageLoaded(); // the end of the first pass
    QCOMPARE(cycle.phase(), Phase::Waiting);
    QCOMPARE(cycle.chosenPauseMs(), 60000u);
    QCOMPARE(cycle.pass(), 1);
    cycle.tick();
    QCOMPARE(cycle.pass(), 2);
    cycle.userTyped();
    cycle.pageLoaded();
    cycle.tick();
    QCOMPARE(cycle.phase(), Phase::HeldForTyping);
    cycle.stop();
    QCOMPARE(cycle.phase(), Phase::Stopped);
}

QTEST_APPLESS_MAIN(TestRefreshCycle)
#include "tst_RefreshCycle.moc"
