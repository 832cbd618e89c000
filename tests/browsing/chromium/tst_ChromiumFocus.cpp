#include "browsing/chromium/ChromiumEngine.h"
#include "support/ChromiumProcesses.h"
#include "support/LocalHttpServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

// Chromium on an X display with a window manager, while another program is
// in front: it draws its pages in the program's window, has no window of its
// own, and never takes the keyboard focus, even when a page asks for it.
class TestChromiumFocus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void focusStaysWithTheProgramInFront_data();
    void focusStaysWithTheProgramInFront();
    void browserThatStartsLeavesTheFocus_data();
    void browserThatStartsLeavesTheFocus();

private:
    // Opens `path`, waits for the end of its load, the `events`th so far, and
    // a while for the window manager to act on what the browser asked of it.
    void open(const QString &path, int events);
    bool inFront() const { return QApplication::activeWindow() == m_inFront.get(); }
    void makeEngine();
    // Kills the browser, as a crash or a person's `kill` would end it.
    void killBrowser();

    QProcess m_windowManager;
    LocalHttpServer m_server;
    std::unique_ptr<QLineEdit> m_inFront; // the other program, where a person types
    std::unique_ptr<ChromiumEngine> m_engine;
    std::unique_ptr<QSignalSpy> m_loaded;
};

void TestChromiumFocus::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X display (run under xvfb-run)");
    if (QStandardPaths::findExecutable("chromium").isEmpty())
        QSKIP("chromium is not installed");
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        QSKIP("openbox is not installed");
    m_windowManager.start("openbox", {"--sm-disable"});
    QVERIFY(m_windowManager.waitForStarted());
    QTest::qWait(1000); // for it to take over the display
    QCOMPARE(m_windowManager.state(), QProcess::Running);
}

void TestChromiumFocus::init()
{
    m_inFront = std::make_unique<QLineEdit>();
    m_inFront->setWindowTitle("in front");
    m_inFront->resize(300, 100);
    m_inFront->show();
    m_inFront->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_inFront.get()));
    makeEngine();
    open("/page/first", 1);
    // What each test looks at starts with the program in front.
    m_inFront->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_inFront.get()));
}

void TestChromiumFocus::makeEngine()
{
    m_loaded.reset();
    m_engine.reset();
    ChromiumProcess::Settings settings;
    settings.profileFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/chromium";
    m_engine = std::make_unique<ChromiumEngine>(settings);
    m_loaded = std::make_unique<QSignalSpy>(m_engine.get(), &PageEngine::loadEnded);
}

void TestChromiumFocus::killBrowser()
{
    const QList<qint64> browser = chromiumProcesses();
    QVERIFY(!browser.isEmpty());
    for (const qint64 pid : browser)
        ::kill(pid_t(pid), SIGKILL);
    QTest::qWait(1000); // for the engine to hear of it
}

void TestChromiumFocus::cleanup()
{
    m_loaded.reset();
    m_engine.reset();
    m_inFront.reset();
    m_server.clear();
}

void TestChromiumFocus::open(const QString &path, int events)
{
    m_engine->openAddress(m_server.url(path).toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), events, 20000);
    QTest::qWait(1000);
}

void TestChromiumFocus::focusStaysWithTheProgramInFront_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("alert") << "/dialog/alert/x";
    QTest::newRow("ten alerts") << "/dialog/alerts/x";
    QTest::newRow("alert once loaded") << "/dialog/onload/x";
    QTest::newRow("confirm") << "/dialog/confirm/x";
    QTest::newRow("prompt") << "/dialog/prompt/x";
    QTest::newRow("prints") << "/window/print/x";
    QTest::newRow("renderer that does not answer") << "/spin/loaded/x";
}

void TestChromiumFocus::focusStaysWithTheProgramInFront()
{
    QFETCH(QString, path);
    m_engine->setLoadTimeLimit(std::chrono::seconds(3));
    open(path, 2);
    open("/page/after", 3); // a renderer that spins is renewed here
    QVERIFY2(inFront(), "the browser took the focus");
}

void TestChromiumFocus::browserThatStartsLeavesTheFocus_data()
{
    QTest::addColumn<bool>("afterACrash");
    QTest::newRow("with the program") << false;
    QTest::newRow("again after it ended") << true;
}

void TestChromiumFocus::browserThatStartsLeavesTheFocus()
{
    QFETCH(bool, afterACrash);
    if (afterACrash) {
        killBrowser();
        open("/page/after", 2);
    } else {
        makeEngine();
        open("/page/after", 1);
    }
    QVERIFY2(inFront(), "the browser took the focus");
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestChromiumFocus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ChromiumFocus.moc"
