#include "browsing/chromium/ChromiumEngine.h"
#include "platform/Failure.h"
#include "platform/ProcessTree.h"
#include "support/ChromiumProcesses.h"
#include "support/LocalHttpServer.h"
#include "support/ProcessEnded.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// Presses a key in the page as a person at the keyboard does: the browser
// takes it for trusted input. Asks the browser for its pages.
class EngineWithKeyboard : public ChromiumEngine
{
public:
    using ChromiumEngine::ChromiumEngine;

    void pressKey()
    {
        send(QStringLiteral("Input.dispatchKeyEvent"), {{QStringLiteral("type"), "keyDown"},
                                                        {QStringLiteral("key"), "a"},
                                                        {QStringLiteral("text"), "a"}});
        send(QStringLiteral("Input.dispatchKeyEvent"),
             {{QStringLiteral("type"), "keyUp"}, {QStringLiteral("key"), "a"}});
    }

    // The ids of the browser's pages.
    QStringList pageTargets()
    {
        // Shared with the reply, which may come after the wait has given up.
        const auto pages = std::make_shared<std::optional<QStringList>>();
        send(QStringLiteral("Target.getTargets"), {},
             [pages](const QJsonObject &result, const QString &) {
                 QStringList ids;
                 for (const QJsonValue &target : result.value("targetInfos").toArray()) {
                     if (target.toObject().value("type").toString() == u"page")
                         ids << target.toObject().value("targetId").toString();
                 }
                 *pages = ids;
             });
        if (!QTest::qWaitFor([pages] { return pages->has_value(); }, 5000))
            return {QStringLiteral("no answer")};
        return **pages;
    }
};

// The one of `pids` that has used the most CPU time so far.
qint64 busiest(const QList<qint64> &pids)
{
    qint64 found = 0;
    double most = -1;
    for (qint64 pid : pids) {
        const double seconds = ProcessTree::cpuSeconds(pid_t(pid));
        if (seconds > most)
            std::tie(found, most) = std::pair(pid, seconds);
    }
    return found;
}

} // namespace

// What the Chromium engine holds to beyond what the window tests see: headless
// Chromium, on a profile of the test's own.
class TestChromiumEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void goesOnAfterItsProcessEnded_data();
    void goesOnAfterItsProcessEnded();
    void rendererThatDoesNotAnswerIsEnded();
    void onlyAPersonsKeysAreTold();
    void missingBrowserIsToldAtOnce();
    void pagesAskNobody_data();
    void pagesAskNobody();
    void sessionLoginOutlivesTheBrowser();

private:
    void open(const QString &path, int loadsAfter);
    // Kills the processes chromiumProcesses() finds for `argument`.
    void kill(const QByteArray &argument);

    LocalHttpServer m_server;
    std::unique_ptr<EngineWithKeyboard> m_engine;
    std::unique_ptr<QSignalSpy> m_loaded;
};

void TestChromiumEngine::initTestCase()
{
    if (QStandardPaths::findExecutable("chromium").isEmpty())
        QSKIP("chromium is not installed");
}

void TestChromiumEngine::init()
{
    ChromiumProcess::Settings settings;
    settings.profileFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/chromium";
    m_engine = std::make_unique<EngineWithKeyboard>(settings);
    m_loaded = std::make_unique<QSignalSpy>(m_engine.get(), &PageEngine::loadEnded);
    m_server.clear();
}

void TestChromiumEngine::cleanup()
{
    m_loaded.reset();
    m_engine.reset();
    QCOMPARE(chromiumProcesses({}), QList<qint64>()); // closed with the engine
}

void TestChromiumEngine::open(const QString &path, int loadsAfter)
{
    m_engine->openAddress(m_server.url(path).toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded->count(), loadsAfter, 20000);
}

void TestChromiumEngine::kill(const QByteArray &argument)
{
    const QList<qint64> processes = chromiumProcesses(argument);
    QVERIFY(!processes.isEmpty());
    for (qint64 pid : processes)
        ::kill(pid_t(pid), SIGKILL);
    QTRY_VERIFY(std::all_of(processes.begin(), processes.end(), processEnded));
    QTest::qWait(500); // for the engine to hear of it
}

void TestChromiumEngine::goesOnAfterItsProcessEnded_data()
{
    QTest::addColumn<QByteArray>("killed");
    QTest::newRow("the browser") << QByteArray();
    QTest::newRow("the page's renderer") << QByteArray("--type=renderer");
}

void TestChromiumEngine::goesOnAfterItsProcessEnded()
{
    QFETCH(QByteArray, killed);
    open("/page/before", 1);
    kill(killed);
    open("/page/after", 2);
    QCOMPARE(m_engine->lastOutcome().kind, LoadOutcome::Kind::Finished);
    QCOMPARE(m_server.requestedPaths().last(), "/page/after");
    QTest::qWait(1000);
    QCOMPARE(m_loaded->count(), 2);
}

void TestChromiumEngine::rendererThatDoesNotAnswerIsEnded()
{
    m_engine->setLoadTimeLimit(3s);
    open("/spin/loaded/x", 1);
    QTest::qWait(1000); // for the spinning renderer to stand out among the others
    const qint64 spinning = busiest(chromiumProcesses("--type=renderer"));
    QVERIFY(spinning > 0);
    const QStringList pages = m_engine->pageTargets();
    QCOMPARE(pages.size(), 1);
    // The same site: the browser would hand the page to the renderer that spins.
    open("/page/after", 2);
    QCOMPARE(m_engine->lastOutcome().kind, LoadOutcome::Kind::Finished);
    QTRY_VERIFY(processEnded(spinning));
    // Shown in the same page: one made anew would come in an ordinary window.
    QCOMPARE(m_engine->pageTargets(), pages);
}

void TestChromiumEngine::onlyAPersonsKeysAreTold()
{
    QSignalSpy typed(m_engine.get(), &PageEngine::personTyped);
    open(QStringLiteral("/typing/") + ChromiumSession::keyBinding, 1);
    // Ten rounds of the page's own keys.
    QTRY_VERIFY(m_server.requestedPaths().count("/page/round") >= 10);
    QCOMPARE(typed.count(), 0);
    m_engine->pressKey();
    QTRY_COMPARE(typed.count(), 1);
}

void TestChromiumEngine::missingBrowserIsToldAtOnce()
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    QString told;
    try {
        ChromiumEngine engine({});
    } catch (const Failure &failure) {
        told = failure.message();
    }
    qputenv("PATH", path);
    // In both languages, with what to install.
    QVERIFY2(told.contains(u"找不到 Chromium") && told.contains(u"Cannot find Chromium") &&
                 told.contains(u"apt install chromium"),
             qPrintable(told));
}

void TestChromiumEngine::pagesAskNobody_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("told");
    QTest::newRow("a permission, refused at once") << "/window/permission/x"
                                                   << "/page/permission-denied";
    QTest::newRow("print, which does nothing") << "/window/print-kind/x"
                                               << "/page/print-replaced";
}

void TestChromiumEngine::pagesAskNobody()
{
    QFETCH(QString, path);
    QFETCH(QString, told);
    open(path, 1);
    QTRY_VERIFY2_WITH_TIMEOUT(m_server.requestedPaths().size() >= 2,
                              qPrintable(m_server.requestedPaths().join(u' ')), 10000);
    QCOMPARE(m_server.requestedPaths().last(), told);
}

void TestChromiumEngine::sessionLoginOutlivesTheBrowser()
{
    m_engine->setLoginText(QString::fromLatin1(LocalHttpServer::forumUserName));
    open("/forum-login", 1);
    open("/forum/a", 2);
    QVERIFY(m_engine->lastOutcome().signs && m_engine->lastOutcome().signs->loginText);
    QTest::qWait(500); // for the cookie to be kept
    kill({});          // the browser
    open("/forum/a", 3);
    QCOMPARE(m_engine->lastOutcome().kind, LoadOutcome::Kind::Finished);
    QVERIFY2(m_engine->lastOutcome().signs && m_engine->lastOutcome().signs->loginText,
             "the forum saw a guest after the browser was started again");
}

QTEST_MAIN(TestChromiumEngine)
#include "tst_ChromiumEngine.moc"
