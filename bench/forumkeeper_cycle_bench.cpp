// Runs the real refresh cycle at its real pace over local pages and prints
// how exact its pauses are, what a page load and the waits cost in CPU time,
// and the memory of the tool by kind of process, pass after pass. With
// --chromium, Debian's Chromium then walks the same pages at the same pace in
// the same run, for the same figures and their ratios. With --engine-chromium
// the tool first walks them with its pages in Chromium (--engine chromium),
// then in its embedded pane, and prints the ratios of the two. With --x11 all
// run on a real X server (Xvfb with openbox), as users run the tool.

#include "bench/ChromiumBaseline.h"
#include "bench/Figures.h"
#include "bench/VirtualDisplay.h"
#include "browsing/PageEngine.h"
#include "browsing/pane/SetUpBrowserEngine.h"
#include "main/Startup.h"
#include "platform/ProcessTree.h"
#include "support/CyclingWindow.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryHome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QStringList smallPages = {"/page/one", "/page/two", "/page/three", "/page/four",
                                "/page/five"};

// Real pages: long articles, tables, code, images and scripts, from Debian's
// python3-doc, served from its folder.
const QString docsRoot = QStringLiteral("/usr/share/doc/python3-doc/html");
const QStringList docsPages = {
    "/file/library/stdtypes.html", "/file/library/os.html",        "/file/library/turtle.html",
    "/file/whatsnew/3.11.html",    "/file/library/functions.html", "/file/reference/datamodel.html",
    "/file/library/re.html",       "/file/tutorial/classes.html",  "/file/library/tkinter.html",
    "/file/library/unittest.html",
};

// A page that stays busy while the cycle waits on it: an animated
// advertisement, or a script whose timer keeps its renderer half busy.
const QStringList animatedPages = {"/animated/one"};
const QStringList halfBusyPages = {"/half-busy/one"};

struct Figures
{
    QList<qint64> passPssKiB; // the tree at the end of each pass
    qint64 peakPssKiB = 0;
    int loads = 0;
    double cpuSeconds = 0; // of the whole tree, over the loads counted
    QList<std::pair<QString, ProcessTree::Memory>> byKind;
};

double privateDirtyKiB(const Figures &figures)
{
    double total = 0;
    for (const auto &[kind, memory] : figures.byKind)
        total += memory.privateDirtyKiB;
    return total;
}

void printFigures(const char *who, const Figures &figures)
{
    std::printf("%s: %d page loads, cpu per load %.0f ms (tree)\n", who, figures.loads,
                1000 * figures.cpuSeconds / std::max(1, figures.loads));
    std::printf("  memory by kind at the end (pss / private dirty, MiB):");
    for (const auto &[kind, memory] : figures.byKind)
        std::printf("  %s x%d %.1f / %.1f", qPrintable(kind), memory.processes,
                    memory.pssKiB / 1024.0, memory.privateDirtyKiB / 1024.0);
    std::printf("\n  tree pss at the end of each pass (MiB):");
    for (qint64 pss : figures.passPssKiB)
        std::printf(" %.0f", pss / 1024.0);
    std::printf("\n  tree pss peak %.1f MiB\n", figures.peakPssKiB / 1024.0);
    std::fflush(stdout);
}

// CPU time of the calling thread, to the nanosecond (/proc counts in ticks).
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Counts the entries asked for while `tree` walks `pages`, and samples its
// memory at each entry and at the end of each pass.
class Watch : public QObject
{
public:
    // `treeHoldsThisProcess`: the tree is the tool's, which runs in this
    // process, so that the sampling's own CPU time would count as the tool's.
    Watch(const LocalHttpServer &server, const QStringList &pages, Figures &figures,
          std::function<ProcessTree()> tree, bool treeHoldsThisProcess)
    {
        connect(&server, &LocalHttpServer::requested, this,
                [=, this, &figures](const QString &path) {
                    const qsizetype entry = pages.indexOf(path);
                    if (entry < 0)
                        return;
                    const double sampleStart = threadCpuSeconds();
                    const ProcessTree processes = tree();
                    const double cpuSeconds = processes.cpuSeconds();
                    const double cpuRead = threadCpuSeconds();
                    const ProcessTree::Memory memory = processes.memory();
                    figures.peakPssKiB = std::max(figures.peakPssKiB, memory.pssKiB);
                    if (entry == 0 && m_started)
                        figures.passPssKiB << memory.pssKiB;
                    if (!m_started) {
                        m_started = true;
                        m_cpuAtStart = cpuSeconds;
                    } else {
                        ++figures.loads; // the entry before has loaded
                        // What sampling took between the first reading of the
                        // tree's CPU and this one: the rest of the sample
                        // before, and this one up to its reading.
                        if (treeHoldsThisProcess)
                            m_samplingSeconds += m_afterLastRead + (cpuRead - sampleStart);
                        figures.cpuSeconds = cpuSeconds - m_cpuAtStart - m_samplingSeconds;
                    }
                    m_afterLastRead = threadCpuSeconds() - cpuRead;
                });
    }

private:
    bool m_started = false;
    double m_cpuAtStart = 0;
    double m_samplingSeconds = 0;
    double m_afterLastRead = 0;
};

void printSpread(const char *kind, const QList<double> &differences)
{
    const Spread spread = Spread::of(differences);
    std::printf("%-14s %4lld pauses: measured less asked, median %+.1f ms, worst %+.1f ms\n", kind,
                qlonglong(spread.count), spread.median, spread.worst);
}

double cpuPerLoad(const Figures &figures)
{
    return figures.cpuSeconds / std::max(1, figures.loads);
}

void printRatios(const char *what, const Figures &one, const Figures &other)
{
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    std::printf("%s: cpu per load %.2f, tree pss peak %.2f, private dirty %.2f\n", what,
                ratio(cpuPerLoad(one), cpuPerLoad(other)), ratio(one.peakPssKiB, other.peakPssKiB),
                ratio(privateDirtyKiB(one), privateDirtyKiB(other)));
}

// The real window walks the pages on `engine` for `runMs`; prints the time
// from `startUp` to the window shown, the pauses' accuracy and the CPU while waiting and with
// the cycle stopped, and gives the figures of its process tree.
Figures runTool(QApplication &app, LocalHttpServer &server, const QStringList &entryPaths,
                int pauseSeconds, qint64 runMs, EngineChoice engine, QElapsedTimer startUp,
                const QString &loginText, std::chrono::seconds restAfter)
{
    CyclingWindow window(server, entryPaths, QString::number(pauseSeconds), engine);
    window.setLoginText(loginText);
    window.engine().setRestAfter(restAfter);
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    const double startUpMs = startUp.nsecsElapsed() / 1e6;
    // The window a person starts the cycle in is the active one, once
    // Chromium's, started with the engine, has shown.
    if (engine == EngineChoice::Chromium)
        QTest::qWait(3000);
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::printf("the window is not the active one: pages in Chromium may not rest\n");

    QElapsedTimer clock;
    clock.start();
    const ProcessTree tool;
    const pid_t self = getpid();
    qint64 loadedNs = -1;
    double ownCpuAtLoad = 0, treeCpuAtLoad = 0;
    double waitedSeconds = 0, ownCpuWaiting = 0, treeCpuWaiting = 0;
    QList<double> intervalDifferences, loopDifferences;
    const double pauseMs = 1000.0 * pauseSeconds;

    QObject::connect(&window.engine(), &PageEngine::loadEnded, &app, [&] {
        ownCpuAtLoad = ProcessTree::cpuSeconds(self);
        treeCpuAtLoad = tool.cpuSeconds();
        loadedNs = clock.nsecsElapsed();
    });
    const auto timing =
        QObject::connect(&server, &LocalHttpServer::requested, &app, [&](const QString &path) {
            const qint64 now = clock.nsecsElapsed();
            if (loadedNs < 0 || !entryPaths.contains(path))
                return;
            const double waitedMs = (now - loadedNs) / 1e6;
            (path == entryPaths.first() ? loopDifferences : intervalDifferences)
                << waitedMs - pauseMs;
            waitedSeconds += waitedMs / 1000;
            ownCpuWaiting += ProcessTree::cpuSeconds(self) - ownCpuAtLoad;
            treeCpuWaiting += tool.cpuSeconds() - treeCpuAtLoad;
            loadedNs = -1;
        });
    // Connected after the wait's own figures, which its sampling must not enter.
    Figures toolFigures;
    auto toolWatch = std::make_unique<Watch>(
        server, entryPaths, toolFigures, [] { return ProcessTree(); }, true);
    QTimer::singleShot(runMs, &app, &QApplication::quit);

    std::printf("--- the tool, pages %s\n",
                engine == EngineChoice::Chromium ? "in Chromium" : "in its embedded pane");
    window.start();
    app.exec();
    window.stop();
    QObject::disconnect(timing);
    toolWatch.reset();
    toolFigures.byKind = tool.memoryByKind();

    // The same window with the cycle stopped, for comparison with its waits.
    constexpr int idleMs = 10000;
    QTest::qWait(3000);
    const double idleCpuBefore = ProcessTree::cpuSeconds(self);
    QTest::qWait(idleMs);
    const double idleCpu = ProcessTree::cpuSeconds(self) - idleCpuBefore;

    std::printf("start-up to the window shown: %.0f ms\n", startUpMs);
    printSpread("list interval", intervalDifferences);
    printSpread("loop time", loopDifferences);
    std::printf("cpu while waiting: tool process %.2f %%, tree %.2f %% (of one core)\n",
                100 * ownCpuWaiting / waitedSeconds, 100 * treeCpuWaiting / waitedSeconds);
    std::printf("cpu with the cycle stopped: tool process %.2f %%\n",
                100 * idleCpu / (idleMs / 1000.0));
    printFigures("tool", toolFigures);
    window.close();
    return toolFigures;
}

} // namespace

int main(int argc, char *argv[])
{
    TemporaryHome home;
    // The display must be there before the application object.
    std::optional<VirtualDisplay> display;
    if (QStringList(argv, argv + argc).contains(u"--x11")) {
        display.emplace();
        if (!display->start())
            return 1;
    }
    QElapsedTimer startUp;
    startUp.start();
    setUpBrowserEngine();
    QApplication app(argc, argv);
    prepareApplication();
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"seconds", "How long to run the cycle.", "s", "180"});
    options.addOption({"pause", "Loop time and list interval, in seconds.", "s", "1"});
    options.addOption({"pages",
                       "small (five small pages), docs (ten real pages from "
                       "python3-doc), animated (a page drawing at every frame) or half-busy "
                       "(a page whose timer keeps it half busy).",
                       "set", "small"});
    options.addOption({"x11", "Run on Xvfb with openbox instead of the offscreen platform."});
    options.addOption({"engine-chromium",
                       "First let the tool walk the pages with --engine chromium, "
                       "then in its embedded pane."});
    options.addOption({"chromium", "Then let Debian's Chromium walk the same pages."});
    options.addOption({"login-text",
                       "The login watch's text: each page's visible text is searched for it "
                       "(otherwise only its password fields are looked at).",
                       "text"});
    options.addOption({"rest-after",
                       "Seconds after a load before the page rests while the cycle waits; 0: "
                       "pages run on.",
                       "s", QString::number(PageEngine::defaultRestAfter.count())});
    options.process(app);
    const std::chrono::seconds restAfter(options.value("rest-after").toInt());
    const qint64 runMs = options.value("seconds").toLongLong() * 1000;
    const int pauseSeconds = options.value("pause").toInt();
    const QString pageSet = options.value("pages");
    const bool docs = pageSet == u"docs";
    const QStringList entryPaths = docs                      ? docsPages
                                   : pageSet == u"animated"  ? animatedPages
                                   : pageSet == u"half-busy" ? halfBusyPages
                                                             : smallPages;
    if (docs && !QFileInfo::exists(docsRoot)) {
        std::fprintf(stderr, "no real pages: apt-get install python3-doc\n");
        return 1;
    }

    LocalHttpServer server;
    server.setFileRoot(docsRoot);
    std::printf("cycle benchmark: %lld %s pages, pauses %d s, %lld s, on %s\n",
                qlonglong(entryPaths.size()), qPrintable(pageSet), pauseSeconds, runMs / 1000,
                display ? qPrintable("Xvfb " + display->name()) : "offscreen");
    // Chromium first: the embedded engine's helpers, once started, stay for
    // the rest of the run and would count in its tree.
    std::optional<Figures> chromiumEngineFigures;
    if (options.isSet("engine-chromium")) {
        chromiumEngineFigures =
            runTool(app, server, entryPaths, pauseSeconds, runMs, EngineChoice::Chromium, startUp,
                    options.value("login-text"), restAfter);
        QTest::qWait(2000);
        startUp.start();
    }
    const Figures toolFigures =
        runTool(app, server, entryPaths, pauseSeconds, runMs, EngineChoice::Embedded, startUp,
                options.value("login-text"), restAfter);
    if (chromiumEngineFigures)
        printRatios("engine chromium / embedded", *chromiumEngineFigures, toolFigures);
    if (!options.isSet("chromium"))
        return 0;

    // Chromium walks the same pages at the same pace, each page moving on by
    // itself once loaded (a one-line script the server adds).
    QTest::qWait(2000);
    if (ChromiumBaseline::executable().isEmpty()) {
        std::printf("chromium not installed: no comparison (apt-get install chromium)\n");
        return 0;
    }
    ChromiumBaseline chromium;
    Figures chromiumFigures;
    Watch chromiumWatch(
        server, entryPaths, chromiumFigures, [&chromium] { return ProcessTree(chromium.pid()); },
        false);
    server.setChain(entryPaths, pauseSeconds * 1000);
    if (!chromium.start(server.url(entryPaths.first() + "?chain=0"), !display)) {
        std::printf("chromium did not start: no comparison\n");
        return 0;
    }
    QTimer::singleShot(runMs, &app, &QApplication::quit);
    app.exec();
    chromiumFigures.byKind = ProcessTree(chromium.pid()).memoryByKind();
    printFigures("chromium", chromiumFigures);
    printRatios("tool / chromium", toolFigures, chromiumFigures);
    return 0;
}
