#include "browsing/LoadDeadline.h"

#include <QTest>

using namespace std::chrono_literals;

// A load's end is reported once, whether the engine finishes it or the time
// limit gives it up; the engine's late word on a load given up is dropped.
class TestLoadDeadline : public QObject
{
    Q_OBJECT
private slots:
    void endsEachLoadOnce_data();
    void endsEachLoadOnce();
};

void TestLoadDeadline::endsEachLoadOnce_data()
{
    // Steps: "start" and "finish" as the engine reports them, "wait <ms>".
    // Events: "overrun" and "ended" as emitted, in order. A stopped load may
    // take two seconds to report the stop.
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("events");
    QTest::newRow("finished in time") << 300 << "start,wait 50,finish,wait 500"
                                      << "ended";
    QTest::newRow("slow but in time") << 300 << "start,wait 200,finish,wait 500"
                                      << "ended";
    QTest::newRow("stopped at the limit") << 300 << "start,wait 600"
                                          << "overrun";
    QTest::newRow("the engine reports the stop") << 300 << "start,wait 600,finish,wait 2500"
                                                 << "overrun,ended";
    QTest::newRow("the engine never reports the stop") << 300 << "start,wait 2600"
                                                       << "overrun,ended";
    QTest::newRow("the engine reports it too late") << 300 << "start,wait 2600,finish,finish"
                                                    << "overrun,ended";
    QTest::newRow("next load after one stopped")
        << 300 << "start,wait 600,finish,start,wait 50,finish"
        << "overrun,ended,ended";
    QTest::newRow("a newer load restarts the limit")
        << 300 << "start,wait 200,start,wait 200,finish,wait 500"
        << "ended";
    QTest::newRow("finish without a start still ends a load") << 300 << "finish"
                                                              << "ended";
    QTest::newRow("no limit") << 0 << "start,wait 600,finish"
                              << "ended";
}

void TestLoadDeadline::endsEachLoadOnce()
{
    QFETCH(int, limitMs);
    QFETCH(QString, steps);
    LoadDeadline deadline;
    deadline.setLimit(std::chrono::milliseconds(limitMs));
    QStringList events;
    connect(&deadline, &LoadDeadline::overrun, this, [&] { events << "overrun"; });
    connect(&deadline, &LoadDeadline::ended, this, [&] { events << "ended"; });
    for (const QString &step : steps.split(u',')) {
        if (step == u"start")
            deadline.loadStarted();
        else if (step == u"finish")
            deadline.loadFinished();
        else
            QTest::qWait(step.section(u' ', 1).toInt());
    }
    QTEST(events.join(u','), "events");
}

QTEST_GUILESS_MAIN(TestLoadDeadline)
#include "tst_LoadDeadline.moc"
