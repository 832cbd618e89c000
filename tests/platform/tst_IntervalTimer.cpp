/*
 * Checks a repeating interval timer in real time: when a countdown starts, restarts, is cancelled
 * or is refused, and when ticks arrive. Most tests count timeout signals while Qt's event loop
 * runs, or read the remaining time after a blocking sleep. Two settings of the test seam, the
 * countdown limit and the clock rate, are shared by the whole program, so cleanup() sets them back
 * after each test.
 */
#include "platform/Failure.h"
#include "platform/IntervalTimer.h"
#include "support/IntervalTimerTestSeam.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestIntervalTimer : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void settingTheSameValueKeepsTheCountdown_data();
    void settingTheSameValueKeepsTheCountdown();
    void newIntervalRestartsARunningCountdown();
    void newIntervalWhileDisabledOnlyStoresIt();
    void disablingCancels();
    void intervalZeroNeverTicks();
    void ticksEveryIntervalUntilDisabled();
    void tickHandlerThatDisablesGetsOneTick();
    void ticksOnTime();
    void intervalBeyondSignedRangeIsWaitedInFull();
    void refusedCountdownThrowsAndKeepsSettings();
    void fasterClockShortensWaits();
};

// Qt Test calls this after each test function and each data row, even a failed one. Without it a
// limit of 0 or a clock running 100 times too fast would carry over into the next test.
void TestIntervalTimer::cleanup()
{
    IntervalTimerTestSeam::setCountdownLimit(10000);
    IntervalTimerTestSeam::setClockRate(1.0);
}

void TestIntervalTimer::settingTheSameValueKeepsTheCountdown_data()
{
    QTest::addColumn<bool>("setInterval"); // else set Enabled
    QTest::newRow("enabled again") << false;
    QTest::newRow("same interval") << true;
}

void TestIntervalTimer::settingTheSameValueKeepsTheCountdown()
{
    QFETCH(bool, setInterval);
    IntervalTimer timer;
    timer.setInterval(10000);
    timer.setEnabled(true);
    QTest::qSleep(200);
    if (setInterval)
        timer.setInterval(10000);
    else
        timer.setEnabled(true);
    // After 200 ms a countdown that kept running has about 9800 ms left, while a restarted one
    // would be back near 10000.
    QVERIFY2(timer.remainingTime() <= 9850ms, "the countdown was restarted");
}

void TestIntervalTimer::newIntervalRestartsARunningCountdown()
{
    IntervalTimer timer;
    timer.setInterval(10000);
    timer.setEnabled(true);
    QTest::qSleep(200);
    timer.setInterval(20000);
    // The old countdown would have at most about 9800 ms left, so a value above 19000 shows that
    // the new interval is in force.
    QVERIFY(timer.remainingTime() > 19000ms);
}

void TestIntervalTimer::newIntervalWhileDisabledOnlyStoresIt()
{
    IntervalTimer timer;
    timer.setInterval(50);
    QCOMPARE(timer.interval(), 50u);
    // -1 ms means that no countdown is running.
    QCOMPARE(timer.remainingTime(), -1ms);
    QSignalSpy ticks(&timer, &IntervalTimer::timeout);
    QTest::qWait(200);
    QCOMPARE(ticks.count(), 0);
}

void TestIntervalTimer::disablingCancels()
{
    IntervalTimer timer;
    QSignalSpy ticks(&timer, &IntervalTimer::timeout);
    timer.setInterval(100);
    timer.setEnabled(true);
    timer.setEnabled(false);
    QTest::qWait(300);
    QCOMPARE(ticks.count(), 0);
}

void TestIntervalTimer::intervalZeroNeverTicks()
{
    IntervalTimer timer;
    QSignalSpy ticks(&timer, &IntervalTimer::timeout);
    timer.setInterval(0);
    timer.setEnabled(true);
    // Being enabled and counting down are separate: interval 0 leaves the timer enabled but
    // without ticks, unlike a plain QTimer, which would fire on each pass of the event loop.
    QVERIFY(timer.enabled());
    QTest::qWait(200);
    QCOMPARE(ticks.count(), 0);
}

void TestIntervalTimer::ticksEveryIntervalUntilDisabled()
{
    IntervalTimer timer;
    QSignalSpy ticks(&timer, &IntervalTimer::timeout);
    timer.setInterval(30);
    timer.setEnabled(true);
    // QTRY_VERIFY keeps the event loop running while it waits. Three ticks from one
    // setEnabled(true) show that the countdown starts again by itself.
    QTRY_VERIFY(ticks.count() >= 3);
    timer.setEnabled(false);
    // There may be more than three by now, so the count is taken after disabling and has to stay
    // there.
    const auto seen = ticks.count();
    QTest::qWait(200);
    QCOMPARE(ticks.count(), seen);
}

void TestIntervalTimer::tickHandlerThatDisablesGetsOneTick()
{
    IntervalTimer timer;
    int ticks = 0;
    connect(&timer, &IntervalTimer::timeout, this, [&] {
        ++ticks;
        // Disabling from within the signal must also stop the countdown that would otherwise
        // follow this tick.
        timer.setEnabled(false);
    });
    timer.setInterval(30);
    timer.setEnabled(true);
    QTRY_COMPARE(ticks, 1);
    QTest::qWait(200);
    QCOMPARE(ticks, 1);
}

void TestIntervalTimer::ticksOnTime()
{
    // A coarse timer may fire up to 5 % early; a late one would go unnoticed
    // by the lower bound alone, so the upper one is generous but present.
    IntervalTimer timer;
    QElapsedTimer clock;
    qint64 tickedAt = -1;
    connect(&timer, &IntervalTimer::timeout, this, [&] {
        tickedAt = clock.elapsed();
        timer.setEnabled(false);
    });
    timer.setInterval(2000);
    // The clock starts before the timer, so the measured time cannot come out shorter than the
    // real wait.
    clock.start();
    timer.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(tickedAt >= 0, 5000);
    QVERIFY2(tickedAt >= 2000 && tickedAt < 3000, qPrintable(QString::number(tickedAt)));
}

void TestIntervalTimer::intervalBeyondSignedRangeIsWaitedInFull()
{
    IntervalTimer timer;
    QSignalSpy ticks(&timer, &IntervalTimer::timeout);
    // 4294966296 is 2^32 - 1000, above the largest signed 32-bit value. Read as signed it would be
    // -1000, and the timer might tick at once or not start.
    timer.setInterval(4294966296u); // -1 s, as the pause box hands it over
    timer.setEnabled(true);
    QVERIFY(timer.remainingTime() > 4294966000ms);
    QTest::qWait(100);
    QCOMPARE(ticks.count(), 0);
}

void TestIntervalTimer::refusedCountdownThrowsAndKeepsSettings()
{
    IntervalTimer timer;
    QSignalSpy ticks(&timer, &IntervalTimer::timeout);
    timer.setInterval(30);
    // With a limit of 0 the next attempt to start a countdown is refused.
    IntervalTimerTestSeam::setCountdownLimit(0);
    try {
        timer.setEnabled(true);
        QFAIL("no error raised");
    } catch (const Failure &failure) {
        QCOMPARE(failure.message(), QStringLiteral("Not enough timers available"));
    }
    // The refusal leaves the setting on although nothing is counting, so a caller cannot take
    // enabled() as proof that ticks will come.
    QVERIFY(timer.enabled());
    QCOMPARE(timer.remainingTime(), -1ms);

    IntervalTimerTestSeam::setCountdownLimit(10000);
    timer.setEnabled(true); // already enabled: still no countdown
    QTest::qWait(150);
    QCOMPARE(ticks.count(), 0);
    // The value has to differ from 30, because setting the same interval again changes nothing.
    timer.setInterval(40); // a new interval asks again
    QTRY_VERIFY(ticks.count() >= 1);
}

void TestIntervalTimer::fasterClockShortensWaits()
{
    // At 100 times the speed, 60000 ms pass in about 600 ms, well inside the 3000 ms allowed; at
    // normal speed the test would time out.
    IntervalTimerTestSeam::setClockRate(100.0);
    IntervalTimer timer;
    QSignalSpy ticks(&timer, &IntervalTimer::timeout);
    timer.setInterval(60000);
    timer.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 1, 3000);
}

// Timers and qWait() need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestIntervalTimer)
#include "tst_IntervalTimer.moc"
