#include "browsing/PageEngine.h"
#include "browsing/pane/SetUpBrowserEngine.h"
#include "browsing/pane/StillPicture.h"
#include "main/Engines.h"
#include "main/Startup.h"
#include "support/LocalHttpServer.h"
#include "support/TestEngine.h"
#include "support/UserCertificateStore.h"

#include <QApplication>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace std::chrono_literals;

// What every engine holds to, seen through PageEngine alone; run on each
// engine, made as the window makes it.
class TestPageEngineContract : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void eachOpeningReachesTheServer();
    void popupWithoutAClickIsDropped();
    void noLimitWaits();
    void requestThatStartsNoLoadStillEnds();
    void pageLeftLetsItsConnectionsGo();
    void pageReplacedWhileLoadingEndsItsOpening();
    void pageRestsUntilAPersonComes();
    void nextOpeningWakesARestingPage();
    void pageAPersonOpenedRunsOn();
    void serverAskingForACertificateGetsNone();
    void siteStorageIsBoundedAndCookiesStay();
    void noServiceWorkerIsLetIn_data();
    void noServiceWorkerIsLetIn();
    void errorStatusHasFinished_data();
    void errorStatusHasFinished();
    void pageThatMovesOnByItselfIsHeldBack_data();
    void pageThatMovesOnByItselfIsHeldBack();

private:
    int ticks() const { return int(m_server.requestedPaths().count("/tick/x")); }
    static bool isBlank(const QImage &image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return false;
        return true;
    }
    // Opens `path` and waits for the end of its load, the `events`th so far.
    void open(const QString &path, int events)
    {
        m_engine->openAddress(m_server.url(path).toString());
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), events, 20000);
    }

    LocalHttpServer m_server;
    LocalHttpServer m_askingForCertificate;
    QString m_noStoreBecause;
    std::unique_ptr<QWidget> m_window;
    Engine::Made m_made{};
    PageEngine *m_engine = nullptr;
    std::unique_ptr<QSignalSpy> m_loaded;
};

void TestPageEngineContract::initTestCase()
{
    if (testEngineMissing())
        QSKIP("chromium is not installed");
    prepareApplication();
    // Before any engine is made: a browser reads the store as it starts.
    const SelfSignedCertificate server = SelfSignedCertificate::make();
    QSslCertificate client;
    m_noStoreBecause = fillUserCertificateStore(server.certificate, client);
    if (m_noStoreBecause.isEmpty())
        m_askingForCertificate.serveOverTls(server.key, server.certificate, {client});
}

void TestPageEngineContract::init()
{
    m_window = std::make_unique<QWidget>();
    m_made = Engine::of(testEngine()).make(m_window.get());
    m_engine = m_made.engine;
    (new QVBoxLayout(m_window.get()))->addWidget(m_made.widget);
    m_window->resize(600, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_loaded = std::make_unique<QSignalSpy>(m_engine, &PageEngine::loadEnded);
}

void TestPageEngineContract::cleanup()
{
    m_loaded.reset();
    m_window.reset(); // and the engine with it
    m_server.clear();
}

void TestPageEngineContract::eachOpeningReachesTheServer()
{
    // The engine would take the page for fresh for a while after its first
    // fetch, from its Last-Modified date.
    for (int i = 1; i <= 5; ++i) {
        open("/modified/x", 2 * i - 1);
        open("/page/between", 2 * i);
    }
    QCOMPARE(m_server.requestedPaths().count("/modified/x"), 5);
}

void TestPageEngineContract::popupWithoutAClickIsDropped()
{
    open("/popup/opener", 1);
    QTest::qWait(1500);
    QCOMPARE(m_server.requestedPaths(), QStringList{"/popup/opener"});
    if (const auto *view = qobject_cast<QWebEngineView *>(m_made.widget)) // shown in the window
        QCOMPARE(view->url().path(), QStringLiteral("/popup/opener"));
    QCOMPARE(m_loaded->count(), 1);
}

void TestPageEngineContract::noLimitWaits()
{
    m_engine->setLoadTimeLimit(0ms);
    m_engine->openAddress(m_server.url("/hang/forever").toString());
    QTest::qWait(3000);
    QCOMPARE(m_loaded->count(), 0);
    m_engine->setLoadTimeLimit(1s); // from the next load on
    open("/page/next", 1);
}

void TestPageEngineContract::requestThatStartsNoLoadStillEnds()
{
    m_engine->setLoadTimeLimit(1s);
    open("/page/before", 1);
    m_engine->openAddress(QStringLiteral("javascript:void(0)")); // the engine loads nothing
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 2, 10000);
    QTest::qWait(1500);
    QCOMPARE(m_loaded->count(), 2);
}

void TestPageEngineContract::pageLeftLetsItsConnectionsGo()
{
    open("/stream/left", 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openStreams(), 1, 10000);
    open("/page/next", 2);
    // No cache of pages left, nor a spare page, keeps it reading.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openStreams(), 0, 5000);
}

void TestPageEngineContract::pageReplacedWhileLoadingEndsItsOpening()
{
    // The page it opened never loads: what took its place ends the opening.
    m_engine->setLoadTimeLimit(60s);
    open("/moves-on/entry", 1);
    QVERIFY(m_server.requestedPaths().contains("/page/entry-instead"));
    open("/page/next", 2);
}

void TestPageEngineContract::pageRestsUntilAPersonComes()
{
    m_engine->setRestAfter(1500ms);
    open("/ticking/x", 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->resting(), 5000);
    QTest::qWait(300); // for what was under way as it stopped
    const int atRest = ticks();
    QTest::qWait(1500);
    QCOMPARE(ticks(), atRest);
    // Where the window shows the page: a picture of it, not a blank, over
    // the page frozen, which shows again once it runs.
    auto *view = qobject_cast<QWebEngineView *>(m_made.widget);
    const QImage atRestShown = m_made.widget->grab().toImage();
    if (view) {
        QVERIFY(!isBlank(atRestShown));
        QCOMPARE(view->page()->lifecycleState(), QWebEnginePage::LifecycleState::Frozen);
    }
    m_engine->personPresent();
    QVERIFY(!m_engine->resting());
    QTRY_VERIFY_WITH_TIMEOUT(ticks() > atRest + 3, 5000);
    if (view) {
        QCOMPARE(view->page()->lifecycleState(), QWebEnginePage::LifecycleState::Active);
        QVERIFY(view->page()->isVisible());
        QTRY_VERIFY(view->findChildren<StillPicture *>().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(view->grab().toImage(), atRestShown, 5000);
    }
    // Once nobody has been there for a while, it rests again.
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->resting(), 5000);
}

void TestPageEngineContract::nextOpeningWakesARestingPage()
{
    m_engine->setRestAfter(300ms);
    open("/page/first", 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->resting(), 5000);
    m_engine->setRestAfter(0ms);
    open("/ticking/x", 2);
    QVERIFY(!m_engine->resting());
    QTRY_VERIFY_WITH_TIMEOUT(ticks() > 3, 5000);
}

void TestPageEngineContract::pageAPersonOpenedRunsOn()
{
    m_engine->setRestAfter(300ms);
    m_engine->openAddress(m_server.url("/ticking/x").toString(), PageEngine::Opener::Person);
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 1, 20000);
    QTest::qWait(1500);
    QVERIFY(!m_engine->resting());
}

void TestPageEngineContract::serverAskingForACertificateGetsNone()
{
    if (!m_noStoreBecause.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no certificate store: ") + m_noStoreBecause));
    // The user has a certificate the server would take: a box to choose it
    // would hold the opening up until its limit.
    m_engine->setLoadTimeLimit(20s);
    m_engine->openAddress(m_askingForCertificate.url("/page/asking").toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 1, 40000);
    QCOMPARE(m_loaded->first().first().value<LoadOutcome>().kind, LoadOutcome::Kind::Finished);
    QCOMPARE(m_askingForCertificate.requestedPaths(), QStringList{"/page/asking"});
    QVERIFY(!m_askingForCertificate.requests().first().withClientCertificate);
}

void TestPageEngineContract::siteStorageIsBoundedAndCookiesStay()
{
    // A logged-in site whose page writes 48 MB at each visit, three visits,
    // with a limit of 16 MB a site: the home holds about one visit's worth,
    // not three, and the login goes on.
    const auto homeBytes = [] {
        qint64 bytes = 0;
        for (QDirIterator file(QDir::homePath(), QDir::Files | QDir::Hidden,
                               QDirIterator::Subdirectories);
             file.hasNext();)
            bytes += QFileInfo(file.next()).size();
        return bytes;
    };
    m_engine->setSiteStorageLimits(qint64(16) << 20, qint64(500) << 20);
    open("/forum-login", 1);
    const qint64 before = homeBytes();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cleared what .* kept"));
    for (int visit = 1; visit <= 3; ++visit) {
        open("/hoard/48/x", visit + 1);
        // Written, unless the clearing at the load's end broke the write off.
        static_cast<void>(QTest::qWaitFor(
            [&] { return m_server.requestedPaths().count("/hoarded/x") == visit; }, 5000));
        QTest::qWait(500);
    }
    QVERIFY(m_server.requestedPaths().count("/hoarded/x") >= 2); // the page did write
    open("/forum/after", 5); // what a look at the end of a load measures is cleared
    QTRY_VERIFY_WITH_TIMEOUT(homeBytes() - before < qint64(80) << 20, 20000);
    qInfo("the home grew by %lld MiB", (homeBytes() - before) >> 20);
    QVERIFY(m_engine->lastOutcome().signs);
    QVERIFY(m_engine->lastOutcome().signs->logOut); // the forum still takes us for logged in
}

void TestPageEngineContract::noServiceWorkerIsLetIn_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("registered by the page") << "/service-worker/x";
    QTest::newRow("with a frame's register()") << "/service-worker-by-frame/x";
}

void TestPageEngineContract::noServiceWorkerIsLetIn()
{
    // Once in, a worker could answer every later opening from its cache.
    QFETCH(QString, path);
    open(path, 1);
    QTest::qWait(1500);
    open(path, 2);
    QTest::qWait(1500);
    QCOMPARE(m_server.requestedPaths(), QStringList({path, path}));
}

void TestPageEngineContract::errorStatusHasFinished_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("404 with a page") << "/status/404" << 404;
    QTest::newRow("404, empty") << "/empty-status/404" << 404;
    QTest::newRow("500, empty") << "/empty-status/500" << 500;
}

void TestPageEngineContract::errorStatusHasFinished()
{
    // The server answered: the page has finished, with its status.
    QFETCH(QString, path);
    open(path, 1);
    const auto outcome = m_loaded->first().first().value<LoadOutcome>();
    QCOMPARE(outcome.kind, LoadOutcome::Kind::Finished);
    QTEST(outcome.httpStatus, "status");
    open("/page/next", 2);
    QCOMPARE(m_loaded->last().first().value<LoadOutcome>().httpStatus, 200);
}

void TestPageEngineContract::pageThatMovesOnByItselfIsHeldBack_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("reloads once loaded") << "/reloading/x";
    QTest::newRow("Refresh: 0") << "/refresh/x";
    QTest::newRow("meta refresh") << "/meta-refresh/x";
    QTest::newRow("sets location to itself") << "/relocating/x";
    QTest::newRow("submits a form to itself") << "/resubmitting/x";
}

void TestPageEngineContract::pageThatMovesOnByItselfIsHeldBack()
{
    // Left in view past the interval at which a page may move on by itself:
    // the opening, its first move of its own, and at most one more, where
    // unchecked it would ask a hundred times.
    QFETCH(QString, path);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("held back .* by itself"));
    open(path, 1);
    QTest::qWait(12000);
    const qsizetype asked = m_server.requestedPaths().count(path);
    QVERIFY2(asked >= 2 && asked <= 3, qPrintable(m_server.requestedPaths().join(u' ')));
    QCOMPARE(m_loaded->count(), 1);
    // What the program opens next is not held.
    open("/page/next", 2);
}

int main(int argc, char *argv[])
{
    setUpBrowserEngine(); // as the program starts it
    QApplication app(argc, argv);
    TestPageEngineContract test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PageEngineContract.moc"
