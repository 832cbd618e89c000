// How soon the machine is quiet again after a page whose script loops for
// ever: the real window opens such a page (looping while it loads, or once it
// has loaded) and then waits, and the process tree's CPU is sampled until it
// is idle. Prints the time from the page's load limit (counted from its
// request at the server) to the start of the first idle second, for each run;
// a negative time would mean the tree was idle before the limit.

#include "bench/Figures.h"
#include "browsing/pane/SetUpBrowserEngine.h"
#include "main/Startup.h"
#include "platform/ProcessTree.h"
#include "support/CyclingWindow.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryHome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHash>
#include <QTest>

#include <cstdio>

namespace {

// The tree's CPU use, in cores, over the time since the last call. Processes
// that ended in between are left out, so a renderer that was ended counts for
// nothing rather than taking its time back.
class CpuRate
{
public:
    double sample()
    {
        QHash<pid_t, double> now;
        const ProcessTree tree;
        for (pid_t pid : tree.pids())
            now.insert(pid, ProcessTree::cpuSeconds(pid));
        double used = 0;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (m_last.contains(it.key()))
                used += std::max(0.0, it.value() - m_last.value(it.key()));
        const double seconds = m_clock.isValid() ? m_clock.restart() / 1000.0 : 0;
        if (!m_clock.isValid())
            m_clock.start();
        m_last = now;
        return seconds > 0 ? used / seconds : 0;
    }

private:
    QHash<pid_t, double> m_last;
    QElapsedTimer m_clock;
};

} // namespace

int main(int argc, char *argv[])
{
    TemporaryHome home;
    setUpBrowserEngine();
    QApplication app(argc, argv);
    prepareApplication();

    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"runs", "Runs of each kind of page.", "n", "5"});
    options.addOption({"load-timeout", "The load limit, in seconds.", "s", "5"});
    options.addOption(
        {"idle", "Below this share of a core the tree counts as idle.", "cores", "0.1"});
    options.process(app);
    const int runs = options.value("runs").toInt();
    const int limitMs = options.value("load-timeout").toInt() * 1000;
    const double idle = options.value("idle").toDouble();
    constexpr int sampleMs = 100;
    constexpr int idleSamples = 1000 / sampleMs;

    LocalHttpServer server;
    std::printf("spinning page: load limit %d s; idle below %.2f of a core for a second\n",
                limitMs / 1000, idle);
    for (const QString when : {"loading", "loaded"}) {
        QList<double> quietAfterMs;
        for (int run = 0; run < runs; ++run) {
            server.clear();
            const QString path = QStringLiteral("/spin/%1/run%2").arg(when).arg(run);
            // One entry and a loop time of an hour: after the page the window waits.
            CyclingWindow window(server, {path}, "3600");
            window.setLoadTimeLimit(std::chrono::milliseconds(limitMs));
            window.start();
            if (!QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 30000)) {
                std::printf("  %s run %d: the page was never asked for\n", qPrintable(when), run);
                continue;
            }
            QElapsedTimer sinceRequest;
            sinceRequest.start();
            CpuRate rate;
            rate.sample();
            int quietSamples = 0;
            qint64 quietFromMs = -1;
            while (sinceRequest.elapsed() < limitMs + 30000) {
                QTest::qWait(sampleMs);
                if (rate.sample() >= idle) {
                    quietSamples = 0;
                    continue;
                }
                if (quietSamples++ == 0)
                    quietFromMs = sinceRequest.elapsed() - sampleMs;
                if (quietSamples == idleSamples)
                    break;
            }
            window.stop();
            if (quietSamples < idleSamples) {
                std::printf("  %s run %d: still busy 30 s after the limit\n", qPrintable(when),
                            run);
                continue;
            }
            quietAfterMs << double(quietFromMs - limitMs);
            std::printf("  %s run %d: idle %lld ms after the limit\n", qPrintable(when), run,
                        quietFromMs - limitMs);
            std::fflush(stdout);
        }
        const Spread spread = Spread::of(quietAfterMs);
        std::printf("spins while %-8s limit to idle: median %.0f ms, worst %.0f ms (%lld of %d "
                    "runs)\n",
                    qPrintable(when), spread.median, spread.worst, qlonglong(spread.count), runs);
    }
    return 0;
}
