// Drives the real window, refresh cycle and browser engine over a mix of
// local pages for many loads, killing the renderer now and then, and reports
// whether the cycle ever stalled or went out of order and how its memory
// developed. With --check it is a test: it fails on any stall or
// out-of-order entry. Pauses run on a faster clock so that thousands of
// loads take minutes.

#include "bench/ChromiumBaseline.h"
#include "bench/Figures.h"
#include "browsing/PageEngine.h"
#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/SetUpBrowserEngine.h"
#include "main/Startup.h"
#include "platform/ProcessTree.h"
#include "platform/TerminationSignals.h"
#include "support/CyclingWindow.h"
#include "support/IntervalTimerTestSeam.h"
#include "support/LocalHttpServer.h"
#include "support/ProcessEnded.h"
#include "support/SelfSignedCertificate.h"
#include "support/StrayWindows.h"
#include "support/TemporaryHome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <malloc.h>

#include <csignal>
#include <cstdio>

namespace {

// One of each kind of page a forum list meets, and the requests each brings
// along that are not entries of their own; the untrusted certificate's entry
// is added where a certificate can be made.
const QStringList kindsOfPage = {
    "/page/ordinary",
    "/slow/300/slow",
    "/status/404",
    "/status/500",
    "/close/cut-short",
    "/redirect/3/hops",
    "/frames/framed",
    "/memory/heavy",
    "/hang/no-answer",
    "/trickle/trickling",
    "/hung/image/hung-ad",
    "/hung/script/hung-counter",
    "/dialog/alerts/alerts",
    "/dialog/confirm/confirms",
    "/dialog/prompt/prompts",
    "/auth/sign-in",
    "/reloading/reloads",
    "/refresh/refreshes",
    "/window/print/prints",
    "/spin/loading/spins",
    "/spin/loaded/spins-later",
    "/audio/plays",
};

void printMemory(const char *who, int loads, const ProcessTree::Memory &memory,
                 const ProcessTree::Memory &rootProcess, double minutes)
{
    std::printf("  %-9s loads %6d  rss %8.1f MiB  pss %8.1f MiB  processes %d"
                "  (main process rss %.1f MiB)  at %.1f min\n",
                who, loads, memory.rssKiB / 1024.0, memory.pssKiB / 1024.0, memory.processes,
                rootProcess.rssKiB / 1024.0, minutes);
    std::fflush(stdout);
}

// The tool's memory, with what this process's heap holds apart from what the
// allocator keeps free: that tells a leak from a heap that only spreads.
void printToolMemory(int loads, const ProcessTree::Memory &tree, double minutes)
{
    printMemory("tool", loads, tree, ProcessTree::memoryOf(getpid()), minutes);
    const struct mallinfo2 heap = mallinfo2();
    std::printf("            heap in use %.1f MiB, kept free %.1f MiB\n",
                (heap.uordblks + heap.hblkhd) / 1048576.0, heap.fordblks / 1048576.0);
    std::fflush(stdout);
}

// Ordinary thread pages, as most of a real list is, spread evenly between the
// other kinds: a long run can then reach many loads in hours while still
// meeting every hostile page hundreds of times.
const QString threadPage = QStringLiteral("/page/thread-");

QStringList passOf(int ordinaryPages)
{
    QStringList pass;
    for (qsizetype kind = 0; kind < kindsOfPage.size(); ++kind) {
        pass << kindsOfPage[kind];
        const qsizetype before = ordinaryPages * kind / kindsOfPage.size();
        const qsizetype after = ordinaryPages * (kind + 1) / kindsOfPage.size();
        for (qsizetype page = before; page < after; ++page)
            pass << threadPage + QString::number(page + 1);
    }
    return pass;
}

// The time table has one row for all thread pages.
QString kindOf(const QString &path)
{
    return path.startsWith(threadPage) ? threadPage + u'n' : path;
}

// Where the run's time goes: from an entry's request to the next entry's.
struct TimeOnPage
{
    double totalMs = 0;
    double worstMs = 0;
    int visits = 0;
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
    options.addOption({"loads", "Page loads to run.", "n", "10000"});
    options.addOption({"clock-rate", "How much faster than real time pauses run.", "x", "1000"});
    options.addOption({"kill-every", "Kill the renderer every n entries (0: never).", "n", "250"});
    options.addOption({"memory-every", "Print memory every n loads.", "n", "500"});
    options.addOption({"load-timeout-ms",
                       "Give up a load after this long (real time: hung pages and pages with "
                       "hung images or scripts take this long each).",
                       "ms", "2000"});
    options.addOption({"ordinary", "Ordinary thread pages added to each pass.", "n", "0"});
    options.addOption({"check", "Fail on a stall or an entry out of order; print no baseline."});
    options.addOption({"no-baseline", "Print no baseline of Chromium reloading a page."});
    options.process(app);
    const int targetLoads = options.value("loads").toInt();
    const double clockRate = options.value("clock-rate").toDouble();
    const int killEvery = options.value("kill-every").toInt();
    const int memoryEvery = options.value("memory-every").toInt();
    const bool check = options.isSet("check");
    const int loadTimeoutMs = options.value("load-timeout-ms").toInt();
    const QStringList entryPaths = passOf(options.value("ordinary").toInt());

    IntervalTimerTestSeam::setClockRate(clockRate);
    LocalHttpServer server(false); // its log would grow with the run
    LocalHttpServer untrusted(false);
    QStringList entries = entryPaths;
    if (const SelfSignedCertificate made = SelfSignedCertificate::make();
        !made.certificate.isNull()) {
        untrusted.serveOverTls(made.key, made.certificate);
        entries.insert(1, untrusted.url("/page/untrusted").toString());
    } else {
        std::printf("no certificate could be made: no entry with an untrusted certificate\n");
    }
    CyclingWindow window(server, entries, "1");
    window.setLoadTimeLimit(std::chrono::milliseconds(loadTimeoutMs));
    BrowserPane *pane = window.pane();
    const StrayWindows strays(&window);

    QElapsedTimer clock;
    clock.start();
    int loads = 0;
    int entriesRequested = 0;
    QString lastEntry;
    int outOfOrder = 0;
    int lateRequests = 0;
    int stalls = 0;
    int renderersKilled = 0;
    int spinningLeft = 0; // renderers of spinning pages still there well after the limit
    qint64 lastLoadedNs = -1;
    qint64 lastEntryNs = 0;
    QList<double> pauseErrorsMs; // measured less asked, in real milliseconds
    const double askedMs = 1000.0 / clockRate;

    QHash<QString, TimeOnPage> timeOnPage;
    const auto minutes = [&] { return clock.nsecsElapsed() / 60e9; };

    const auto counting = QObject::connect(&window.engine(), &PageEngine::loadEnded, &app, [&] {
        lastLoadedNs = clock.nsecsElapsed();
        ++loads;
        if (memoryEvery > 0 && loads % memoryEvery == 0)
            printToolMemory(loads, ProcessTree().memory(), minutes());
        if (loads >= targetLoads)
            app.quit();
    });
    // The renderer that shows a spinning page must be gone soon after the limit.
    QObject::connect(pane, &QWebEngineView::urlChanged, &app, [&](const QUrl &shown) {
        if (!shown.path().startsWith(u"/spin/"))
            return;
        const qint64 renderer = pane->page()->renderProcessPid();
        QTimer::singleShot(loadTimeoutMs + 3000, &app, [&, renderer] {
            if (renderer > 0 && !processEnded(renderer)) {
                ++spinningLeft;
                std::printf("a spinning page's renderer is still there\n");
            }
        });
    });
    QObject::connect(&server, &LocalHttpServer::requested, &app, [&](const QString &path) {
        // Frames and redirect hops; a page that loads itself again, and the
        // pane asking again where such a page took its request's place.
        if (!entryPaths.contains(path) || path == lastEntry)
            return;
        const qsizetype count = entryPaths.size();
        const qsizetype position = entriesRequested % count;
        if (path != entryPaths[position]) {
            // A navigation the page had started itself (a refresh, a reload)
            // reaching the server just after the next entry's request.
            if (path == entryPaths[(position + count - 2) % count]) {
                ++lateRequests;
                std::printf("late request of a page already left: %s after entry %d\n",
                            qPrintable(path), entriesRequested);
                return;
            }
            ++outOfOrder;
            std::printf("out of order: entry %d is %s, expected %s\n", entriesRequested,
                        qPrintable(path), qPrintable(entryPaths[position]));
            // Counted once: the entries after it are expected to follow it.
            entriesRequested += int((entryPaths.indexOf(path) - position + count) % count);
        }
        ++entriesRequested;
        const qint64 now = clock.nsecsElapsed();
        if (!lastEntry.isEmpty()) {
            TimeOnPage &previous = timeOnPage[kindOf(lastEntry)];
            const double spentMs = (now - lastEntryNs) / 1e6;
            previous.totalMs += spentMs;
            previous.worstMs = std::max(previous.worstMs, spentMs);
            ++previous.visits;
        }
        lastEntry = path;
        lastEntryNs = now;
        if (lastLoadedNs >= 0)
            pauseErrorsMs << (lastEntryNs - lastLoadedNs) / 1e6 - askedMs;
        if (killEvery > 0 && entriesRequested % killEvery == 0) {
            QTimer::singleShot(20, pane, [&, pane] {
                if (const qint64 renderer = pane->page()->renderProcessPid(); renderer > 0)
                    renderersKilled += ::kill(static_cast<pid_t>(renderer), SIGKILL) == 0;
            });
        }
    });
    // An entry that brings no next request within this long has stalled the cycle.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, &app, [&] {
        if (clock.nsecsElapsed() - lastEntryNs < 20'000'000'000LL)
            return;
        ++stalls;
        std::printf("stall after entry %d (%d loads)\n", entriesRequested, loads);
        if (check)
            app.quit();
        lastEntryNs = clock.nsecsElapsed();
        window.start(); // again, to go on measuring
    });
    watchdog.start(1000);
    // A run stopped early still reports what it has seen.
    TerminationSignals terminationSignals;
    bool stopped = false;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [&] {
        if (!std::exchange(stopped, true))
            std::printf("stopped after %d loads\n", loads);
        app.quit();
    });

    std::printf(
        "soak: %d loads over %lld pages (%lld of them ordinary thread pages), pauses 1 s at %gx, "
        "renderer killed every %d entries, loads given up after %d ms\n",
        targetLoads, qlonglong(entries.size()), qlonglong(entryPaths.size() - kindsOfPage.size()),
        clockRate, killEvery, loadTimeoutMs);
    printToolMemory(0, ProcessTree().memory(), 0);
    window.start();
    app.exec();
    window.stop();
    QObject::disconnect(counting); // a page still under way must not end the baseline's run
    watchdog.stop();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const ProcessTree::Memory toolMemory = ProcessTree().memory();

    const Spread pauseError = Spread::of(pauseErrorsMs);
    std::printf("loads completed   %d\n", loads);
    std::printf("loads expected    %d (entries requested)\n", entriesRequested);
    std::printf("stalls            %d\n", stalls);
    std::printf("out of order      %d\n", outOfOrder);
    std::printf("late requests     %d (of a page already left, the page's own doing)\n",
                lateRequests);
    std::printf("renderers killed  %d\n", renderersKilled);
    std::printf("spinning left     %d (renderers of spinning pages still there 3 s after the "
                "limit)\n",
                spinningLeft);
    std::printf("windows shown     %d%s%s\n", int(strays.seen.size()),
                strays.seen.isEmpty() ? "" : ": ", qPrintable(strays.seen.join(", ")));
    std::printf("pause error       median %.1f ms, worst %.1f ms (page loaded to next request, "
                "less the pause)\n",
                pauseError.median, pauseError.worst);
    std::printf("run time          %.1f s, %.1f ms per load\n", seconds, 1000 * seconds / loads);
    printToolMemory(loads, toolMemory, minutes());
    std::printf("time on each page (its request to the next entry's; /page/ordinary's includes "
                "the untrusted certificate's entry, which reaches no server), mean and worst:\n");
    for (const QString &path : kindsOfPage + QStringList{kindOf(threadPage)}) {
        if (const TimeOnPage spent = timeOnPage.value(path); spent.visits > 0)
            std::printf("  %-28s %8.1f ms %8.1f ms  (%d visits)\n", qPrintable(path),
                        spent.totalMs / spent.visits, spent.worstMs, spent.visits);
    }

    if (check) {
        // Each opening of an entry on the test server asks it once.
        const auto onServer = [&](qsizetype count) {
            return std::count_if(entries.begin(), entries.begin() + count,
                                 [](const QString &entry) { return !entry.startsWith(u"https"); });
        };
        const qsizetype loadsAsked = loads - 1; // the last may still be on its way
        const qsizetype expectedRequests = loadsAsked / entries.size() * onServer(entries.size()) +
                                           onServer(loadsAsked % entries.size());
        const bool fine = stalls == 0 && outOfOrder == 0 && spinningLeft == 0 &&
                          strays.seen.isEmpty() && loads >= targetLoads &&
                          entriesRequested >= expectedRequests;
        std::printf("%s\n", fine ? "PASS" : "FAIL");
        return fine ? 0 : 1;
    }

    if (stopped || loads == 0 || options.isSet("no-baseline"))
        return 0;
    if (ChromiumBaseline::executable().isEmpty()) {
        std::printf("chromium not installed: no baseline\n");
        return 0;
    }
    // The same number of loads in Chromium, reloading a page at the pace we kept.
    ChromiumBaseline chromium;
    const int reloadMs = std::max(1, int(1000 * seconds / loads));
    const QString baselinePath = QStringLiteral("/reload/%1/baseline").arg(reloadMs);
    int baselineLoads = 0;
    ProcessTree::Memory chromiumMemory{};
    QObject::connect(&server, &LocalHttpServer::requested, &app, [&](const QString &path) {
        if (path != baselinePath)
            return;
        ++baselineLoads;
        if (memoryEvery > 0 && baselineLoads % memoryEvery == 0) {
            chromiumMemory = chromium.memory();
            printMemory("chromium", baselineLoads, chromiumMemory,
                        ProcessTree::memoryOf(chromium.pid()), minutes());
        }
        if (baselineLoads >= loads)
            app.quit();
    });
    if (!chromium.start(server.url(baselinePath))) {
        std::printf("chromium did not start: no baseline\n");
        return 0;
    }
    app.exec();
    chromiumMemory = chromium.memory();
    printMemory("chromium", baselineLoads, chromiumMemory, ProcessTree::memoryOf(chromium.pid()),
                minutes());
    std::printf("memory ratio      tool / chromium: pss %.2f, rss %.2f\n",
                double(toolMemory.pssKiB) / chromiumMemory.pssKiB,
                double(toolMemory.rssKiB) / chromiumMemory.rssKiB);
    return 0;
}
