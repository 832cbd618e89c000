#include "browsing/PageEngine.h"
#include "browsing/RefreshCycle.h"
#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/SetUpBrowserEngine.h"
#include "main/Startup.h"
#include "platform/ProcessTree.h"
#include "support/CyclingWindow.h"
#include "support/LocalHttpServer.h"
#include "support/ProcessEnded.h"
#include "support/SelfSignedCertificate.h"
#include "support/StrayWindows.h"
#include "support/TestEngine.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The lines the pane writes about the page dialogs it dropped.
QStringList droppedDialogs;
QtMessageHandler passOn = nullptr;

void noteDroppedDialogs(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(u"dropped a page's dialog:"))
        droppedDialogs << message;
    passOn(type, context, message);
}

} // namespace

// Nobody is at the window. Each page that asks a question, asks to sign in,
// loads itself again, comes with a certificate nobody vouches for, wants more
// than its pane or runs its script for ever is walked by the real cycle
// between two plain pages: the cycle keeps its order and its pauses, sees one
// page-loaded event per entry, and no window comes up beside the main window.
// On Chromium (see support/TestEngine.h) the rows that need no input into the
// page run, and a spinning renderer is not looked for.
class TestUnattendedCycle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hostilePageHoldsNothingUp_data();
    void hostilePageHoldsNothingUp();
    void eachOpeningIsOneRequest_data();
    void eachOpeningIsOneRequest();
    void hugeRendererIsEndedBeforeTheNextOpening();

private:
    LocalHttpServer m_untrusted;
    bool m_untrustedServes = false;
};

void TestUnattendedCycle::initTestCase()
{
    if (testEngineMissing())
        QSKIP("chromium is not installed");
    prepareApplication();
    passOn = qInstallMessageHandler(noteDroppedDialogs);
    const SelfSignedCertificate made = SelfSignedCertificate::make();
    m_untrustedServes = !made.certificate.isNull() && !made.key.isNull();
    if (m_untrustedServes)
        m_untrusted.serveOverTls(made.key, made.certificate);
}

void TestUnattendedCycle::hostilePageHoldsNothingUp_data()
{
    // entry: a path on the test server, "tls:" and a path on the server with
    // the untrusted certificate, or an address as it stands in the list.
    // limitMs: the load time limit; 0 (none) wherever a page must not hold the
    // cycle even for that long. inPage: what a person did in the page while it
    // was shown, which lets it ask before it is left. dropped: the kind of
    // dialog reported on stderr. requests: of the entry at its server, -1 for
    // any number. spins: its renderer must end.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<QString>("inPage");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("spins");
    QTest::newRow("alert while loading") << "/dialog/alert/x" << 0 << ""
                                         << "alert" << 1 << false;
    QTest::newRow("ten alerts") << "/dialog/alerts/x" << 0 << ""
                                << "alert" << 1 << false;
    QTest::newRow("alert once loaded") << "/dialog/onload/x" << 0 << ""
                                       << "alert" << 1 << false;
    QTest::newRow("confirm") << "/dialog/confirm/x" << 0 << ""
                             << "confirm" << 1 << false;
    QTest::newRow("prompt") << "/dialog/prompt/x" << 0 << ""
                            << "prompt" << 1 << false;
    QTest::newRow("javascript: entry") << "javascript:alert(1)" << 2000 << ""
                                       << "alert" << 0 << false;
    QTest::newRow("leave? after a click") << "/dialog/leave/x" << 0 << "click"
                                          << "leave-page question" << 1 << false;
    QTest::newRow("leave? with text typed") << "/dialog/leave/x" << 0 << "type"
                                            << "leave-page question" << 1 << false;
    QTest::newRow("sign-in challenge") << "/auth/x" << 0 << ""
                                       << "" << 1 << false;
    QTest::newRow("reloads once loaded") << "/reloading/x" << 0 << ""
                                         << "" << -1 << false;
    QTest::newRow("reloads on a timer") << "/reload/0/x" << 0 << ""
                                        << "" << -1 << false;
    QTest::newRow("reloads before its load event") << "/reload-early/x" << 0 << ""
                                                   << "" << -1 << false;
    QTest::newRow("refreshes") << "/refresh/x" << 0 << ""
                               << "" << -1 << false;
    QTest::newRow("untrusted certificate") << "tls:/page/x" << 0 << ""
                                           << "" << 0 << false;
    QTest::newRow("prints") << "/window/print/x" << 0 << ""
                            << "" << 1 << false;
    QTest::newRow("moves its window") << "/window/move/x" << 0 << ""
                                      << "" << 1 << false;
    QTest::newRow("full screen on a click") << "/window/fullscreen/x" << 0 << "click"
                                            << "" << 1 << false;
    QTest::newRow("spins while loading") << "/spin/loading/x" << 3000 << ""
                                         << "" << 1 << true;
    QTest::newRow("spins once loaded") << "/spin/loaded/x" << 3000 << ""
                                       << "" << 1 << true;
}

void TestUnattendedCycle::hostilePageHoldsNothingUp()
{
    QFETCH(QString, entry);
    QFETCH(int, limitMs);
    QFETCH(QString, inPage);
    QFETCH(QString, dropped);
    QFETCH(int, requests);
    QFETCH(bool, spins);
    const bool untrusted = entry.startsWith(u"tls:");
    if (untrusted && !m_untrustedServes)
        QSKIP("no certificate: the openssl command is missing or failed");
    LocalHttpServer server;
    const LocalHttpServer &entryServer = untrusted ? m_untrusted : server;
    const QString entryPath = untrusted ? entry.mid(4) : entry;
    const QString address =
        entryPath.startsWith(u'/') ? entryServer.url(entryPath).toString() : entryPath;
    m_untrusted.clear();
    droppedDialogs.clear();

    CyclingWindow window(server, {"/page/before", address, "/page/after"}, "1");
    window.setLoadTimeLimit(std::chrono::milliseconds(limitMs));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect geometry = window.geometry();
    StrayWindows strays(&window);
    BrowserPane *pane = window.pane();
    QSignalSpy loaded(&window.engine(), &PageEngine::loadEnded);
    // Page-loaded events so far as each plain page is first asked for (the
    // pane asks again where the page it leaves took its request's place).
    QList<int> loadedWhenAsked;
    QString lastAsked;
    connect(&server, &LocalHttpServer::requested, this, [&](const QString &path) {
        if (path.startsWith(u"/page/") && path != std::exchange(lastAsked, path))
            loadedWhenAsked << loaded.count();
    });
    qint64 renderer = 0;
    if (pane)
        connect(pane, &QWebEngineView::urlChanged, this, [&](const QUrl &shown) {
            if (shown == QUrl(address))
                renderer = pane->page()->renderProcessPid();
        });
    connect(&window.engine(), &PageEngine::loadEnded, this, [&] {
        if (inPage.isEmpty() || !pane || pane->url() != QUrl(address))
            return;
        QTimer::singleShot(200, pane, [pane, inPage] { // once the page is drawn
            QTest::mouseClick(pane->focusProxy(), Qt::LeftButton, {}, QPoint(300, 200));
            if (inPage == u"type")
                QTest::keyClicks(pane->focusProxy(), "an unsent reply");
        });
    });

    window.start();
    // The pass and the first entry again; text typed into the page holds the
    // next opening for a while, as it would hold it for a person writing.
    const int typingHoldMs =
        inPage == u"type" ? int(std::chrono::milliseconds(RefreshCycle::typingHold).count()) : 0;
    QTRY_VERIFY_WITH_TIMEOUT(loadedWhenAsked.size() >= 3, 30000 + limitMs + typingHoldMs);
    window.stop();

    QStringList order;
    QList<qint64> askedAtMs;
    for (const auto &request : server.requests()) {
        // A page that loads itself again, and the pane asking again where the
        // page it left took its request's place.
        if ((!order.isEmpty() && order.last() == request.path) ||
            (request.path == entryPath && order.contains(entryPath)))
            continue;
        if (request.path.startsWith(u"/page/") || request.path == entryPath) {
            order << request.path;
            askedAtMs << request.atMs;
        }
        QVERIFY2(!request.withCredentials, qPrintable(request.path));
    }
    QStringList expected = {"/page/before", entryPath, "/page/after", "/page/before"};
    if (requests == 0)
        expected.removeAt(1);
    QCOMPARE(order.mid(0, expected.size()), expected);
    QCOMPARE(loadedWhenAsked.mid(0, 3), (QList<int>{0, 2, 3}));
    for (int i = 1; i < expected.size(); ++i)
        QVERIFY2(askedAtMs[i] - askedAtMs[i - 1] >= (requests == 0 && i == 1 ? 2000 : 1000),
                 qPrintable(QStringLiteral("%1 ms to %2")
                                .arg(askedAtMs[i] - askedAtMs[i - 1])
                                .arg(expected[i])));
    if (requests >= 0) {
        const auto asked = std::count_if(
            entryServer.requests().begin(), entryServer.requests().end(),
            [&](const LocalHttpServer::Request &request) { return request.path == entryPath; });
        QCOMPARE(asked, requests);
    }

    QCOMPARE(strays.seen, QStringList());
    QCOMPARE(window.geometry(), geometry);
    QVERIFY(!window.isFullScreen());
    QCOMPARE(droppedDialogs.size(), dropped.isEmpty() ? 0 : 1);
    if (!dropped.isEmpty())
        QVERIFY2(droppedDialogs[0].endsWith(", " + dropped), qPrintable(droppedDialogs[0]));
    if (spins && pane) {
        QVERIFY(renderer > 0);
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(renderer), 5000);
    }
}

void TestUnattendedCycle::eachOpeningIsOneRequest_data()
{
    // A page that keeps loading itself is left for the next entry: the page
    // left must not take the next opening's place (which held it to the load
    // limit on Chromium), nor make the engine ask for the next entry twice.
    QTest::addColumn<QString>("entry");
    QTest::newRow("reloads on a timer") << "/reload/0/x";
    QTest::newRow("reloads once loaded") << "/reloading/x";
    QTest::newRow("refreshes") << "/refresh/x";
    QTest::newRow("reloads the moment the next entry is asked for")
        << "/reload-when-asked/page/after";
    // Once there, it would answer every later opening from its cache.
    QTest::newRow("a service worker") << "/service-worker/x";
}

void TestUnattendedCycle::eachOpeningIsOneRequest()
{
    QFETCH(QString, entry);
    LocalHttpServer server;
    CyclingWindow window(server, {entry, "/page/after"}, "1");
    window.start();
    // Four passes take about 8 s; one opening held to the 60 s load limit
    // (the page's reload took its place) would take far longer.
    QTRY_VERIFY_WITH_TIMEOUT(window.cycle().pass() >= 4, 25000);
    window.stop();
    qsizetype entries = 0, afters = 0;
    for (const auto &request : server.requests()) {
        entries += request.path == entry;
        afters += request.path == u"/page/after";
    }
    // Passes 1 to 3 have opened both, and the fourth perhaps; a page that
    // loads itself again asks for itself more often.
    const QString log = server.requestedPaths().join(u' ');
    QVERIFY2(entries >= 3, qPrintable(log));
    QVERIFY2(afters == 3 || afters == 4, qPrintable(log));
}

void TestUnattendedCycle::hugeRendererIsEndedBeforeTheNextOpening()
{
    // A page whose script holds 200 MB, between two plain pages of its site,
    // with a memory limit 100 MB above what a plain page's renderer holds:
    // its renderer goes before the next page is shown.
    LocalHttpServer server;
    CyclingWindow window(server, {"/page/before", "/heavy/200/x", "/page/after"}, "1");
    const ProcessTree tree(getpid()); // Chromium, or the engine's helpers
    const auto largestRendererBytes = [&tree] {
        qint64 largest = 0;
        for (const pid_t renderer : tree.pidsOfKind("renderer"))
            largest = std::max(largest, ProcessTree::memoryOf(renderer).rssKiB * 1024);
        return largest;
    };
    QSignalSpy loaded(&window.engine(), &PageEngine::loadEnded);
    window.start();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 15000);
    const qint64 limit = largestRendererBytes() + (qint64(100) << 20);
    window.engine().setRendererMemoryLimit(limit);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 15000);
    const qint64 withHugePage = largestRendererBytes();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("held \\d+ MiB"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, 15000);
    window.stop();
    const qint64 after = largestRendererBytes();
    qInfo("largest renderer: %lld MiB with the huge page, %lld MiB after it (limit %lld MiB)",
          withHugePage >> 20, after >> 20, limit >> 20);
    QVERIFY(withHugePage > limit);
    QVERIFY(after <= limit);
    QCOMPARE(server.requestedPaths().mid(0, 3),
             QStringList({"/page/before", "/heavy/200/x", "/page/after"}));
}

int main(int argc, char *argv[])
{
    setUpBrowserEngine(); // as the program starts it
    QApplication app(argc, argv);
    TestUnattendedCycle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_UnattendedCycle.moc"
