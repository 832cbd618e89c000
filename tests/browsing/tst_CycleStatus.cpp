#include "browsing/CycleStatus.h"
#include "browsing/RefreshCycle.h"
#include "platform/CodePage.h"
#include "support/FakeCycleHost.h"

#include <QTest>

using namespace std::chrono_literals;
using Outcome = std::optional<LoadOutcome>;

class TestCycleStatus : public QObject
{
    Q_OBJECT
private slots:
    void text_data();
    void text();
};

void TestCycleStatus::text_data()
{
    // S Start, T tick, L page loaded, P Stop (see tst_RefreshCycle)
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("listInterval");
    QTest::addColumn<int>("remainingMs");
    QTest::addColumn<Outcome>("lastLoad");
    QTest::addColumn<QString>("expected");
    const QTime at(21, 5, 9);
    const Outcome finished = LoadOutcome{LoadOutcome::Kind::Finished, at, {}};
    QTest::newRow("never started") << ""
                                   << "5" << -1 << Outcome() << "已停止";
    QTest::newRow("the first second") << "S"
                                      << "5" << 1000 << Outcome() << "等待 1 秒后打开第 1 行";
    QTest::newRow("opening") << "ST"
                             << "5" << -1 << Outcome()
                             << "正在打开第 1 行：http://127.0.0.1/a　|　第 1 遍";
    QTest::newRow("counting down, seconds rounded up")
        << "STL"
        << "5" << 4001 << finished
        << "等待 5 秒后打开第 2 行　|　第 1 遍　|　上次：载入完成 21:05:09";
    QTest::newRow("second pass") << "STLTLT"
                                 << "5" << -1 << finished
                                 << "正在打开第 1 行：http://127.0.0.1/a　|　第 2 遍　|　上次："
                                    "载入完成 21:05:09";
    QTest::newRow("a list interval of 0 stalls, and says so")
        << "STL"
        << "0" << -1 << finished
        << "已停顿：列表间隔为 0 秒，不会再打开（按“开始挂论坛”重新开始）　|　第 1 "
           "遍　|　上次：载入完成 "
           "21:05:09";
    // A page loaded before the first tick (opened by hand, say) picks the
    // list interval while the cycle is still at the first entry.
    QTest::newRow("a list interval of 0 chosen at the first entry names the list interval")
        << "SL"
        << "0" << -1 << Outcome()
        << "已停顿：列表间隔为 0 秒，不会再打开（按“开始挂论坛”重新开始）";
    QTest::newRow("given up at the limit")
        << "STL"
        << "5" << 5000 << Outcome(LoadOutcome{LoadOutcome::Kind::GivenUp, at, {}})
        << "等待 5 秒后打开第 2 行　|　第 1 遍　|　上次：超时放弃 21:05:09";
    Outcome notFound = finished;
    notFound->httpStatus = 404;
    QTest::newRow("an error status is named")
        << "STL"
        << "5" << 5000 << notFound
        << "等待 5 秒后打开第 2 行　|　第 1 遍　|　上次：载入完成 21:05:09（HTTP 404）";
    QTest::newRow("failed, with the engine's reason")
        << "STL"
        << "5" << 5000 << Outcome(LoadOutcome{LoadOutcome::Kind::Failed, at, "Connection refused"})
        << "等待 5 秒后打开第 2 行　|　第 1 遍　|　上次：载入失败 21:05:09（Connection refused）";
    QTest::newRow("stopped keeps the last load")
        << "STLP"
        << "5" << -1 << finished << "已停止　|　上次：载入完成 21:05:09";
}

void TestCycleStatus::text()
{
    QFETCH(QString, events);
    QFETCH(QString, listInterval);
    QFETCH(int, remainingMs);
    QFETCH(Outcome, lastLoad);
    FakeCycleHost host;
    host.entries = {"http://127.0.0.1/a", "http://127.0.0.1/b"};
    const CodePage utf8("UTF-8");
    RefreshCycle cycle(host, utf8);
    for (QChar event : events) {
        switch (event.unicode()) {
        case u'S':
            cycle.start("60", listInterval);
            break;
        case u'T':
            cycle.tick();
            break;
        case u'L':
            cycle.pageLoaded();
            break;
        case u'P':
            cycle.stop();
            break;
        }
    }
    QTEST(cycleStatusText(cycle, std::chrono::milliseconds(remainingMs), lastLoad), "expected");
}

QTEST_APPLESS_MAIN(TestCycleStatus)
#include "tst_CycleStatus.moc"
