// Runs the real refresh cycle at its real pace over local pages and prints
// how exact its pauses are, what waiting costs in CPU time, and the memory of
// the tool with its browser engine processes at the start and at the end.

#include "bench/Figures.h"
#include "bench/ProcessTree.h"
#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/EngineFlags.h"
#include "main/Startup.h"
#include "support/CyclingWindow.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryHome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

const QStringList entryPaths = {"/page/one", "/page/two", "/page/three", "/page/four"};

void printMemory(const char *when, const ProcessTree::Memory &memory)
{
    std::printf("memory at %-5s rss %.1f MiB, pss %.1f MiB, %d processes\n", when,
                memory.rssKiB / 1024.0, memory.pssKiB / 1024.0, memory.processes);
}

void printSpread(const char *kind, const QList<double> &differences)
{
    const Spread spread = Spread::of(differences);
    std::printf("%-14s %4lld pauses: measured less asked, median %+.1f ms, worst %+.1f ms\n", kind,
                qlonglong(spread.count), spread.median, spread.worst);
}

} // namespace

int main(int argc, char *argv[])
{
    TemporaryHome home;
    setUpBrowserEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    prepareApplication();
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"seconds", "How long to run the cycle.", "s", "180"});
    options.process(app);
    const qint64 runMs = options.value("seconds").toLongLong() * 1000;

    LocalHttpServer server;
    CyclingWindow window(server, entryPaths, "1");

    QElapsedTimer clock;
    clock.start();
    const ProcessTree tool;
    const pid_t self = getpid();
    qint64 loadedNs = -1;
    double ownCpuAtLoad = 0, treeCpuAtLoad = 0;
    double waitedSeconds = 0, ownCpuWaiting = 0, treeCpuWaiting = 0;
    // The page is still being drawn just after it reports loaded; what the
    // wait itself costs shows once that is over.
    constexpr int settleMs = 200;
    double ownCpuSettled = -1, settledSeconds = 0, ownCpuWaitingSettled = 0;
    QList<double> intervalDifferences, loopDifferences;
    std::optional<ProcessTree::Memory> startMemory;

    QObject::connect(window.pane(), &BrowserPane::loadEnded, &app, [&] {
        if (!startMemory)
            startMemory = tool.memory();
        ownCpuAtLoad = ProcessTree::cpuSeconds(self);
        treeCpuAtLoad = tool.cpuSeconds();
        loadedNs = clock.nsecsElapsed();
        ownCpuSettled = -1;
        QTimer::singleShot(settleMs, Qt::PreciseTimer, &app,
                           [&] { ownCpuSettled = ProcessTree::cpuSeconds(self); });
    });
    QObject::connect(&server, &LocalHttpServer::requested, &app, [&](const QString &path) {
        const qint64 now = clock.nsecsElapsed();
        if (loadedNs < 0 || !entryPaths.contains(path))
            return;
        const double pauseMs = (now - loadedNs) / 1e6;
        (path == entryPaths.first() ? loopDifferences : intervalDifferences) << pauseMs - 1000;
        waitedSeconds += pauseMs / 1000;
        ownCpuWaiting += ProcessTree::cpuSeconds(self) - ownCpuAtLoad;
        treeCpuWaiting += tool.cpuSeconds() - treeCpuAtLoad;
        if (ownCpuSettled >= 0) {
            settledSeconds += pauseMs / 1000 - settleMs / 1000.0;
            ownCpuWaitingSettled += ProcessTree::cpuSeconds(self) - ownCpuSettled;
        }
        loadedNs = -1;
    });
    QTimer::singleShot(runMs, &app, &QApplication::quit);

    std::printf("cycle benchmark: %lld local pages, loop time 1 s, list interval 1 s, %lld s\n",
                qlonglong(entryPaths.size()), runMs / 1000);
    window.start();
    app.exec();
    window.stop();

    // The same window with the cycle stopped, for comparison with its waits.
    constexpr int idleMs = 10000;
    QTest::qWait(3000);
    const double idleCpuBefore = ProcessTree::cpuSeconds(self);
    QTest::qWait(idleMs);
    const double idleCpu = ProcessTree::cpuSeconds(self) - idleCpuBefore;

    printSpread("list interval", intervalDifferences);
    printSpread("loop time", loopDifferences);
    std::printf("cpu while waiting: tool process %.2f %% (%.3f s in %.1f s of waits), "
                "with engine processes %.2f %%\n",
                100 * ownCpuWaiting / waitedSeconds, ownCpuWaiting, waitedSeconds,
                100 * treeCpuWaiting / waitedSeconds);
    std::printf("cpu while waiting, from %d ms after the page loaded: tool process %.2f %%\n",
                settleMs, 100 * ownCpuWaitingSettled / settledSeconds);
    std::printf("cpu with the cycle stopped: tool process %.2f %%\n",
                100 * idleCpu / (idleMs / 1000.0));
    if (startMemory)
        printMemory("start", *startMemory);
    printMemory("end", tool.memory());
    return 0;
}
