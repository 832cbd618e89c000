#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/PaneEngine.h"
#include "browsing/pane/SetUpBrowserEngine.h"
#include "support/LocalHttpServer.h"
#include "support/ProcessEnded.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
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
    void clickedNewWindowOpensInThePane();
    void otherFragmentOfThePageShownIsFetchedAgain_data();
    void otherFragmentOfThePageShownIsFetchedAgain();
    void killedRendererEndsItsLoadOnce_data();
    void killedRendererEndsItsLoadOnce();
    void webFeaturesAreDenied_data();
    void webFeaturesAreDenied();
    void dangerousSettingsAreOff();
    void signInIsAskedOnlyOfAPerson_data();
    void signInIsAskedOnlyOfAPerson();
    void loadsThePageStartsItselfEndNothing_data();
    void loadsThePageStartsItselfEndNothing();
    void rendererThatDoesNotAnswerIsEnded_data();
    void rendererThatDoesNotAnswerIsEnded();
    void busyRendererIsLeftAlone();
    void soundIsOffUnlessSwitchedOn_data();
    void soundIsOffUnlessSwitchedOn();
    void otherSchemesAreHandedOverUnchanged_data();
    void otherSchemesAreHandedOverUnchanged();

private:
    // Opens `path` and waits for its page-loaded event.
    void open(const QString &path, int events = 1)
    {
        m_engine->openAddress(m_server.url(path).toString());
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), events, 15000);
    }

    // A click in the middle of the page, once it is drawn.
    void clickInPage()
    {
        QTRY_VERIFY(m_pane->focusProxy());
        QTest::qWait(200);
        QTest::mouseClick(m_pane->focusProxy(), Qt::LeftButton, {}, QPoint(300, 200));
    }

    LocalHttpServer m_server;
    std::unique_ptr<BrowserPane> m_pane;
    PaneEngine *m_engine = nullptr; // goes with the pane
    std::unique_ptr<QSignalSpy> m_loaded;
};

void TestBrowserPane::init()
{
    m_pane = std::make_unique<BrowserPane>();
    m_engine = new PaneEngine(m_pane.get());
    m_pane->resize(600, 400);
    m_pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    m_loaded = std::make_unique<QSignalSpy>(m_engine, &PageEngine::loadEnded);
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
    m_engine->setLoadTimeLimit(2s);
    QElapsedTimer clock;
    clock.start();
    m_engine->openAddress(m_server.url(path).toString());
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
    m_engine->setLoadTimeLimit(3s);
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
    m_engine->openAddress(m_server.url(path).toString());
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
          S::AllowRunningInsecureContent, S::FullScreenSupportEnabled})
        QVERIFY2(!settings->testAttribute(attribute), qPrintable(QString::number(attribute)));
    QVERIFY(settings->testAttribute(S::JavascriptEnabled)); // forums need their scripts
}

void TestBrowserPane::signInIsAskedOnlyOfAPerson_data()
{
    // how: "program" and "person" open the address with openAddress(), "click"
    // follows a link to it in the page.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("title");
    QTest::newRow("opened by the program") << "program" << 0 << "sign in";
    QTest::newRow("opened by a person") << "person" << 1 << "x-welcome";
    QTest::newRow("a link clicked") << "click" << 1 << "x-welcome";
}

void TestBrowserPane::signInIsAskedOnlyOfAPerson()
{
    QFETCH(QString, how);
    QFETCH(int, boxes);
    // Fills in whatever sign-in box comes up.
    int boxesSeen = 0;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box || !box->findChild<QLineEdit *>("user"))
            return;
        ++boxesSeen;
        box->findChild<QLineEdit *>("user")->setText("someone");
        box->findChild<QLineEdit *>("password")->setText("secret");
        box->accept();
    });
    answer.start(20);
    // A site of its own: the engine would send the credentials of an earlier
    // row unasked.
    LocalHttpServer site;
    if (how == u"click") {
        m_engine->openAddress(site.url("/goto/auth/x").toString());
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 1, 15000);
        clickInPage();
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 2, 15000);
    } else {
        m_engine->openAddress(site.url("/auth/x").toString(), how == u"person"
                                                                  ? PageEngine::Opener::Person
                                                                  : PageEngine::Opener::Program);
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 1, 15000);
    }
    QFETCH(QString, title);
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->title(), title, 15000);
    QCOMPARE(boxesSeen, boxes);
    QList<bool> credentials; // of each request for the page
    for (const auto &request : site.requests())
        if (request.path == u"/auth/x")
            credentials << request.withCredentials;
    QCOMPARE(credentials, boxes ? (QList<bool>{false, true}) : QList<bool>{false});
}

void TestBrowserPane::loadsThePageStartsItselfEndNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("reloads once loaded") << "/reloading/x";
    QTest::newRow("reloads on a timer") << "/reload/0/x";
    QTest::newRow("reloads before its load event") << "/reload-early/x";
    QTest::newRow("refreshes") << "/refresh/x";
}

void TestBrowserPane::loadsThePageStartsItselfEndNothing()
{
    QFETCH(QString, path);
    m_engine->setLoadTimeLimit(0ms);          // nothing gives the opening up
    m_engine->setSelfNavigationInterval(0ms); // the page may load itself again and again
    open(path);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestedPaths().count(path) >= 5, 15000);
    QCOMPARE(m_loaded->count(), 1);
    open("/page/after", 2); // the next opening ends as soon as its page is loaded
    QCOMPARE(m_pane->url().path(), QStringLiteral("/page/after"));
    QTest::qWait(500);
    QCOMPARE(m_loaded->count(), 2);
}

void TestBrowserPane::rendererThatDoesNotAnswerIsEnded_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("loops while loading") << "/spin/loading/x";
    QTest::newRow("loops once loaded") << "/spin/loaded/x";
}

void TestBrowserPane::rendererThatDoesNotAnswerIsEnded()
{
    QFETCH(QString, path);
    m_engine->setLoadTimeLimit(2s);
    qint64 renderer = 0;
    connect(m_pane.get(), &QWebEngineView::urlChanged, this,
            [&] { renderer = m_pane->page()->renderProcessPid(); });
    open(path);
    QVERIFY(renderer > 0);
    QTRY_VERIFY_WITH_TIMEOUT(processEnded(renderer), 10000);
    QCOMPARE(m_loaded->count(), 1);
    open("/page/after", 2); // the pane goes on, with a renderer that shows it
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->title(), QStringLiteral("after"), 15000);
}

void TestBrowserPane::busyRendererIsLeftAlone()
{
    // Busy across the limit, but answering between its stretches of work.
    m_engine->setLoadTimeLimit(1s);
    open("/busy/4000/x");
    const qint64 renderer = m_pane->page()->renderProcessPid();
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->title(), QStringLiteral("done"), 15000);
    QVERIFY(!processEnded(renderer));
    QCOMPARE(m_pane->page()->renderProcessPid(), renderer);
}

void TestBrowserPane::soundIsOffUnlessSwitchedOn_data()
{
    QTest::addColumn<bool>("switchedOn");
    QTest::newRow("by default") << false;
    QTest::newRow("switched on") << true;
}

void TestBrowserPane::soundIsOffUnlessSwitchedOn()
{
    QFETCH(bool, switchedOn);
    if (switchedOn)
        m_engine->setSoundOn(true);
    open("/audio/x");
    clickInPage(); // the engine plays sound only once a person has been at the page
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->title(), QStringLiteral("playing"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_pane->page()->recentlyAudible(), 10000); // it is playing
    QCOMPARE(m_pane->page()->isAudioMuted(), !switchedOn);
}

void TestBrowserPane::otherSchemesAreHandedOverUnchanged_data()
{
    // What looks like a path in them is content.
    QTest::addColumn<QString>("address");
    QTest::newRow("data") << "data:text/html,a/../b";
    QTest::newRow("data with a dot") << "data:text/html,a/./b";
}

void TestBrowserPane::otherSchemesAreHandedOverUnchanged()
{
    QFETCH(QString, address);
    m_engine->openAddress(address);
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), 1, 15000);
    QCOMPARE(m_pane->url(), QUrl(address));
}

int main(int argc, char *argv[])
{
    setUpBrowserEngine(); // as the program starts it
    QApplication app(argc, argv);
    TestBrowserPane test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_BrowserPane.moc"
