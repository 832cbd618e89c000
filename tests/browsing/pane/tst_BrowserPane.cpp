#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/SetUpBrowserEngine.h"
#include "support/LocalHttpServer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineSettings>

#include <csignal>

using namespace std::chrono_literals;

// The bare browser pane: one page-loaded event for every load, whatever the
// page does, and the engine's dangerous corners switched off.
class TestBrowserPane : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hungLoadEndsOnceAtTheLimit_data();
    void hungLoadEndsOnceAtTheLimit();
    void slowPageWithinTheLimitIsNotCutShort();
    void noLimitWaits();
    void requestThatStartsNoLoadStillEnds();
    void popupWithoutAClickIsDropped();
    void clickedNewWindowOpensInThePane();
    void otherFragmentOfThePageShownIsFetchedAgain_data();
    void otherFragmentOfThePageShownIsFetchedAgain();
    void killedRendererEndsItsLoadOnce_data();
    void killedRendererEndsItsLoadOnce();
    void webFeaturesAreDenied_data();
    void webFeaturesAreDenied();
    void dangerousSettingsAreOff();

private:
    // Opens `path` and waits for its page-loaded event.
    void open(const QString &path, int events = 1)
    {
        m_pane->openAddress(m_server.url(path).toString());
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), events, 15000);
    }

    LocalHttpServer m_server;
    std::unique_ptr<BrowserPane> m_pane;
    std::unique_ptr<QSignalSpy> m_loaded;
};

void TestBrowserPane::init()
{
    m_pane = std::make_unique<BrowserPane>();
    m_pane->resize(600, 400);
    m_pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    m_loaded = std::make_unique<QSignalSpy>(m_pane.get(), &BrowserPane::loadEnded);
}

void TestBrowserPane::cleanup()
{
    m_loaded.reset();
    m_pane.reset();
    m_server.clear();
}

void TestBrowserPane::hungLoadEndsOnceAtTheLimit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown"); // what stays in view, "" for nothing of it
    QTest::newRow("no answer") << "/hang/page"
                               << "";
    QTest::newRow("trickles for ever") << "/trickle/page"
                                       << "trickle";
    QTest::newRow("hung image") << "/hung/image/with-image"
                                << "with-image";
    QTest::newRow("hung script") << "/hung/script/with-script"
                                 << "with-script";
    QTest::newRow("hung style sheet") << "/hung/style/with-style"
                                      << "with-style";
    QTest::newRow("hung frame") << "/hung/frame/with-frame"
                                << "with-frame";
}

void TestBrowserPane::hungLoadEndsOnceAtTheLimit()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    m_pane->setLoadTimeLimit(2s);
    QElapsedTimer clock;
    clock.start();
    m_pane->openAddress(m_server.url(path).toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 1, 15000);
    qInfo("page-loaded event %lld ms after the request", clock.elapsed());
    QVERIFY(clock.elapsed() >= 2000);
    QTest::qWait(1500); // the engine's own word on the stopped load comes to nothing
    QCOMPARE(m_loaded->count(), 1);
    if (!shown.isEmpty()) {
        QString text;
        m_pane->page()->runJavaScript("document.body.innerText", [&text](const QVariant &result) {
            text = result.toString();
        });
        QTRY_VERIFY2(text.contains(shown), qPrintable(text + " @ " + m_pane->url().toString()));
    }

    open("/page/after", 2); // the pane goes on
}

void TestBrowserPane::slowPageWithinTheLimitIsNotCutShort()
{
    m_pane->setLoadTimeLimit(3s);
    open("/image/1500/slow-image");
    QVERIFY(m_server.requestedPaths().contains("/slow/1500/image"));
    QVERIFY(m_pane->page()->action(QWebEnginePage::Stop)->isEnabled() == false);
    bool complete = false;
    m_pane->page()->runJavaScript("document.images[0].complete && document.images[0].naturalWidth "
                                  "== 0 && document.readyState == 'complete'",
                                  [&complete](const QVariant &v) { complete = v.toBool(); });
    QTRY_VERIFY(complete); // loaded to the end (the "image" is a page, so it has no width)
    QTest::qWait(2000);
    QCOMPARE(m_loaded->count(), 1);
}

void TestBrowserPane::noLimitWaits()
{
    m_pane->setLoadTimeLimit(0ms);
    m_pane->openAddress(m_server.url("/hang/forever").toString());
    QTest::qWait(3000);
    QCOMPARE(m_loaded->count(), 0);
    m_pane->setLoadTimeLimit(1s); // from the next load on
    open("/page/next");
}

void TestBrowserPane::requestThatStartsNoLoadStillEnds()
{
    m_pane->setLoadTimeLimit(1s);
    open("/page/before");
    m_pane->openAddress(QStringLiteral("javascript:void(0)")); // the engine loads nothing
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 2, 10000);
    QTest::qWait(1500);
    QCOMPARE(m_loaded->count(), 2);
}

void TestBrowserPane::popupWithoutAClickIsDropped()
{
    open("/popup/opener");
    QTest::qWait(1500);
    QCOMPARE(m_server.requestedPaths(), QStringList{"/popup/opener"});
    QCOMPARE(m_pane->url().path(), QStringLiteral("/popup/opener"));
    QCOMPARE(m_loaded->count(), 1);
}

void TestBrowserPane::clickedNewWindowOpensInThePane()
{
    open("/link/target");
    QTRY_VERIFY(m_pane->focusProxy());
    QTest::qWait(200); // the page is drawn
    QTest::mouseClick(m_pane->focusProxy(), Qt::LeftButton, {}, QPoint(300, 200));
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->url().path(), QStringLiteral("/page/target-clicked"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 2, 15000);
    const auto windows = QApplication::topLevelWidgets();
    QCOMPARE(
        std::count_if(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); }),
        1);
}

void TestBrowserPane::otherFragmentOfThePageShownIsFetchedAgain_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("another fragment") << "/page/frag#one"
                                      << "/page/frag#two";
    QTest::newRow("a fragment added") << "/page/frag"
                                      << "/page/frag#two";
    QTest::newRow("the same fragment") << "/page/frag#one"
                                       << "/page/frag#one";
    QTest::newRow("fragment dropped") << "/page/frag#one"
                                      << "/page/frag";
    QTest::newRow("another fragment, dot segment") << "/page/frag#one"
                                                   << "/page/x/../frag#two";
}

void TestBrowserPane::otherFragmentOfThePageShownIsFetchedAgain()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    open(first);
    open(second, 2);
    QCOMPARE(m_server.requestedPaths(), (QStringList{"/page/frag", "/page/frag"}));
    QCOMPARE(m_pane->url(), m_server.url(second).adjusted(QUrl::NormalizePathSegments));
    QTest::qWait(300);
    QCOMPARE(m_loaded->count(), 2);
}

void TestBrowserPane::killedRendererEndsItsLoadOnce_data()
{
    // Killed while the page is still being fetched the engine goes on with a
    // fresh renderer; killed while the page is being drawn the load fails.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("killWhenRequested");
    QTest::newRow("while fetching") << "/slow/3000/during"
                                    << "/slow/3000/during";
    QTest::newRow("while drawing") << "/image/3000/during"
                                   << "/slow/3000/image";
}

void TestBrowserPane::killedRendererEndsItsLoadOnce()
{
    QFETCH(QString, path);
    QFETCH(QString, killWhenRequested);
    open("/page/before");
    m_pane->openAddress(m_server.url(path).toString());
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestedPaths().contains(killWhenRequested), 15000);
    const qint64 renderer = m_pane->page()->renderProcessPid();
    QVERIFY(renderer > 0);
    QCOMPARE(::kill(static_cast<pid_t>(renderer), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 2, 10000);
    QTest::qWait(3500); // whatever was still under way: no second event for that load
    QCOMPARE(m_loaded->count(), 2);

    open("/page/after", 3); // the pane works on
    QCOMPARE(m_server.requestedPaths().last(), QStringLiteral("/page/after"));
}

void TestBrowserPane::webFeaturesAreDenied_data()
{
    // A permission request nobody is there to answer, and WebAssembly, which
    // goes with the JavaScript compiler: a check that the compiler is off.
    QTest::addColumn<QString>("feature");
    for (const char *feature : {"notification", "webassembly"})
        QTest::newRow(feature) << feature;
}

void TestBrowserPane::webFeaturesAreDenied()
{
    QFETCH(QString, feature);
    open("/feature/" + feature);
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->title(), QStringLiteral("denied"), 10000);
}

void TestBrowserPane::dangerousSettingsAreOff()
{
    using S = QWebEngineSettings;
    const QWebEngineSettings *settings = m_pane->page()->settings();
    for (S::WebAttribute attribute :
         {S::JavascriptCanOpenWindows, S::PluginsEnabled, S::PdfViewerEnabled, S::WebGLEnabled,
          S::JavascriptCanAccessClipboard, S::JavascriptCanPaste, S::ScreenCaptureEnabled,
          S::AllowRunningInsecureContent})
        QVERIFY2(!settings->testAttribute(attribute), qPrintable(QString::number(attribute)));
    QVERIFY(settings->testAttribute(S::JavascriptEnabled)); // forums need their scripts
}

int main(int argc, char *argv[])
{
    setUpBrowserEngine(); // as the program starts it
    QApplication app(argc, argv);
    TestBrowserPane test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_BrowserPane.moc"
