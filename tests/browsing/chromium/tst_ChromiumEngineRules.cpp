#include "browsing/chromium/ChromiumEngine.h"
#include "browsing/chromium/DevToolsConnection.h"
#include "platform/Failure.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The browser, played by the test at the other end of the connection: it
// answers each command as a browser with one page would, or not at all where
// told, and keeps every command it was sent.
class PlayedBrowser : public ChromiumProcess
{
public:
    // An answer for a command: its result, or none to leave it unanswered.
    using Answer = std::function<std::optional<QJsonObject>(const QJsonObject &command)>;

    QList<QJsonObject> commands;
    QHash<QString, Answer> answers;
    int navigations = 0;

    PlayedBrowser()
    {
        answers.insert(QStringLiteral("Target.setDiscoverTargets"), [this](const QJsonObject &) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    event(QStringLiteral("Target.targetCreated"),
                          {{QStringLiteral("targetInfo"),
                            QJsonObject{{QStringLiteral("type"), "page"},
                                        {QStringLiteral("targetId"), "T1"}}}});
                },
                Qt::QueuedConnection);
            return QJsonObject();
        });
        answers.insert(QStringLiteral("Target.createTarget"), [this](const QJsonObject &) {
            return QJsonObject{
                {QStringLiteral("targetId"), QStringLiteral("T%1").arg(++m_targets)}};
        });
        answers.insert(QStringLiteral("Target.attachToTarget"), [](const QJsonObject &command) {
            return QJsonObject{
                {QStringLiteral("sessionId"),
                 u'S' + stringField(command.value("params").toObject(), "targetId")}};
        });
        answers.insert(QStringLiteral("Page.navigate"), [this](const QJsonObject &command) {
            return QJsonObject{
                {QStringLiteral("frameId"), stringField(command, "sessionId").mid(1)},
                {QStringLiteral("loaderId"), QStringLiteral("L%1").arg(++navigations)}};
        });
    }

    ~PlayedBrowser() override
    {
        if (m_peer >= 0)
            ::close(m_peer);
    }

    DevToolsConnection *start(const Settings &) override
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return nullptr;
        m_peer = ends[0];
        ::fcntl(m_peer, F_SETFL, O_NONBLOCK);
        m_notifier = std::make_unique<QSocketNotifier>(m_peer, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this,
                         [this] { readCommands(); });
        return new DevToolsConnection(ends[1], this);
    }
    bool running() const override { return m_peer >= 0; }
    // A process without renderers of its own.
    qint64 processId() const override { return ::getpid(); }

    // The browser ends: its end of the connection closes.
    void end()
    {
        m_notifier.reset();
        ::close(std::exchange(m_peer, -1));
    }

    void event(const QString &method, const QJsonObject &params, const QString &sessionId = {})
    {
        QJsonObject message{{QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
        if (!sessionId.isEmpty())
            message.insert(QStringLiteral("sessionId"), sessionId);
        write(message);
    }

    // The commands of `method` sent so far.
    QList<QJsonObject> sent(const QString &method) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &command : commands)
            if (stringField(command, "method") == method)
                found << command;
        return found;
    }

private:
    void write(const QJsonObject &message)
    {
        const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
        QVERIFY(::write(m_peer, bytes.constData(), bytes.size()) == bytes.size());
    }

    void readCommands()
    {
        char buffer[65536];
        for (ssize_t got; m_peer >= 0 && (got = ::read(m_peer, buffer, sizeof buffer)) > 0;)
            m_received.append(buffer, got);
        for (qsizetype end; (end = m_received.indexOf('\0')) >= 0;) {
            const QJsonObject command = QJsonDocument::fromJson(m_received.left(end)).object();
            m_received.remove(0, end + 1);
            commands << command;
            const Answer answer = answers.value(stringField(command, "method"));
            const std::optional<QJsonObject> result = answer ? answer(command) : QJsonObject();
            if (result && m_peer >= 0)
                write({{QStringLiteral("id"), command.value("id")},
                       {QStringLiteral("result"), *result}});
        }
    }

    int m_peer = -1;
    int m_targets = 1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_received;
};

} // namespace

// The engine's rules against a browser the test plays: in milliseconds, and
// for what a real browser does only now and then.
class TestChromiumEngineRules : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadEndsOnItsOwnLoadersLoadEvent();
    void pageThatReloadsItselfBeforeItsLoadEventEndsTheOpening();
    void pageThatTakesTheOpenedOnesPlaceEndsTheOpeningWithItsLoad();
    void restingPageIsWokenBeforeTheNextOpeningAsksIt();
    void dialogsAreAnswered_data();
    void dialogsAreAnswered();
    void rendererThatDoesNotAnswerIsCrashedAndThePageGoesOn();
    void crashedRendererFailsItsOpeningAndTheNextGoesToTheSamePage();
    void browserThatEndsEndsTheOpening();
    void secondCopyOnTheSameProfileIsRefused();

private:
    // Opens `address` and waits for the browser to be asked to navigate.
    void openAndWaitForNavigate(const QString &address, int navigations);
    void loadEvent(const QString &session, const QString &frame, const QString &loader);

    PlayedBrowser *m_browser = nullptr;
    std::unique_ptr<ChromiumEngine> m_engine;
};

void TestChromiumEngineRules::init()
{
    auto browser = std::make_unique<PlayedBrowser>();
    m_browser = browser.get();
    m_engine = std::make_unique<ChromiumEngine>(ChromiumProcess::Settings{}, std::move(browser));
}

void TestChromiumEngineRules::cleanup()
{
    m_engine.reset();
}

void TestChromiumEngineRules::openAndWaitForNavigate(const QString &address, int navigations)
{
    m_engine->openAddress(address);
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->sent(QStringLiteral("Page.navigate")).size(), navigations,
                              2000);
    QCOMPARE(stringField(
                 m_browser->sent(QStringLiteral("Page.navigate")).last().value("params").toObject(),
                 "url"),
             address);
}

void TestChromiumEngineRules::loadEvent(const QString &session, const QString &frame,
                                        const QString &loader)
{
    m_browser->event(QStringLiteral("Page.lifecycleEvent"),
                     {{QStringLiteral("name"), "load"},
                      {QStringLiteral("frameId"), frame},
                      {QStringLiteral("loaderId"), loader}},
                     session);
}

void TestChromiumEngineRules::loadEndsOnItsOwnLoadersLoadEvent()
{
    QSignalSpy ended(m_engine.get(), &PageEngine::loadEnded);
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/a"), 1);
    // Set up before the first navigation: Fetch is on last.
    const QList<QJsonObject> &commands = m_browser->commands;
    const auto fetch = std::find_if(commands.begin(), commands.end(), [](const QJsonObject &c) {
        return stringField(c, "method") == u"Fetch.enable";
    });
    QVERIFY(fetch != commands.end());
    QVERIFY(std::distance(commands.begin(), fetch) <
            commands.indexOf(m_browser->sent(QStringLiteral("Page.navigate")).first()));
    // A load of a frame, or of the page that was there before, ends nothing.
    loadEvent(QStringLiteral("ST1"), QStringLiteral("child"), QStringLiteral("L1"));
    loadEvent(QStringLiteral("ST1"), QStringLiteral("T1"), QStringLiteral("L0"));
    QTest::qWait(100);
    QCOMPARE(ended.count(), 0);
    loadEvent(QStringLiteral("ST1"), QStringLiteral("T1"), QStringLiteral("L1"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 3000);
    QCOMPARE(m_engine->lastOutcome().kind, LoadOutcome::Kind::Finished);
    // The page was looked at, in a world of our own.
    QVERIFY(!m_browser->sent(QStringLiteral("Page.createIsolatedWorld")).isEmpty());
}

void TestChromiumEngineRules::pageThatReloadsItselfBeforeItsLoadEventEndsTheOpening()
{
    QSignalSpy ended(m_engine.get(), &PageEngine::loadEnded);
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/a"), 1);
    const auto committed = [this](const QString &loader, const QString &address) {
        m_browser->event(
            QStringLiteral("Page.frameNavigated"),
            {{QStringLiteral("frame"), QJsonObject{{QStringLiteral("id"), "T1"},
                                                   {QStringLiteral("loaderId"), loader},
                                                   {QStringLiteral("url"), address}}}},
            QStringLiteral("ST1"));
    };
    const auto requested = [this](const QString &frame, const QString &address) {
        m_browser->event(QStringLiteral("Page.frameRequestedNavigation"),
                         {{QStringLiteral("frameId"), frame}, {QStringLiteral("url"), address}},
                         QStringLiteral("ST1"));
    };
    // The page left reloading itself, a frame's reload, and a move elsewhere
    // are part of the opening.
    committed(QStringLiteral("L0"), QStringLiteral("http://127.0.0.1/left"));
    requested(QStringLiteral("T1"), QStringLiteral("http://127.0.0.1/left"));
    committed(QStringLiteral("L1"), QStringLiteral("http://127.0.0.1/a"));
    requested(QStringLiteral("child"), QStringLiteral("http://127.0.0.1/a"));
    requested(QStringLiteral("T1"), QStringLiteral("http://127.0.0.1/b"));
    QTest::qWait(100);
    QCOMPARE(ended.count(), 0);
    requested(QStringLiteral("T1"), QStringLiteral("http://127.0.0.1/a"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 3000);
    QCOMPARE(m_engine->lastOutcome().kind, LoadOutcome::Kind::Finished);
}

void TestChromiumEngineRules::pageThatTakesTheOpenedOnesPlaceEndsTheOpeningWithItsLoad()
{
    QSignalSpy ended(m_engine.get(), &PageEngine::loadEnded);
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/a"), 1);
    const auto started = [this](const QString &loader, const QString &type) {
        m_browser->event(QStringLiteral("Page.frameStartedNavigating"),
                         {{QStringLiteral("frameId"), "T1"},
                          {QStringLiteral("loaderId"), loader},
                          {QStringLiteral("navigationType"), type}},
                         QStringLiteral("ST1"));
    };
    const auto committed = [this](const QString &loader) {
        m_browser->event(
            QStringLiteral("Page.frameNavigated"),
            {{QStringLiteral("frame"), QJsonObject{{QStringLiteral("id"), "T1"},
                                                   {QStringLiteral("loaderId"), loader},
                                                   {QStringLiteral("url"), "http://127.0.0.1/b"}}}},
            QStringLiteral("ST1"));
    };
    // A late document of the page left, which started before the opening,
    // and a move within the page, take nobody's place.
    committed(QStringLiteral("L0"));
    loadEvent(QStringLiteral("ST1"), QStringLiteral("T1"), QStringLiteral("L0"));
    started(QStringLiteral("L3"), QStringLiteral("sameDocument"));
    committed(QStringLiteral("L3"));
    loadEvent(QStringLiteral("ST1"), QStringLiteral("T1"), QStringLiteral("L3"));
    QTest::qWait(100);
    QCOMPARE(ended.count(), 0);
    // A link clicked before /a loaded: its page loads in place of /a.
    started(QStringLiteral("L2"), QStringLiteral("differentDocument"));
    committed(QStringLiteral("L2"));
    QTest::qWait(100);
    QCOMPARE(ended.count(), 0);
    loadEvent(QStringLiteral("ST1"), QStringLiteral("T1"), QStringLiteral("L2"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 3000);
    QCOMPARE(m_engine->lastOutcome().kind, LoadOutcome::Kind::Finished);
}

void TestChromiumEngineRules::restingPageIsWokenBeforeTheNextOpeningAsksIt()
{
    // Headless: no person can come to its window unseen.
    m_engine.reset();
    auto browser = std::make_unique<PlayedBrowser>();
    m_browser = browser.get();
    m_engine = std::make_unique<ChromiumEngine>(ChromiumProcess::Settings{}, std::move(browser));
    m_engine->setRestAfter(std::chrono::milliseconds(100));
    QSignalSpy ended(m_engine.get(), &PageEngine::loadEnded);
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/a"), 1);
    loadEvent(QStringLiteral("ST1"), QStringLiteral("T1"), QStringLiteral("L1"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->sent(QStringLiteral("Debugger.pause")).size(), 1, 3000);
    QVERIFY(m_engine->resting());
    // A paused renderer would hold up the next navigation: the page runs
    // again before the opening's first question to it.
    const QList<QJsonObject> &commands = m_browser->commands;
    const qsizetype before = commands.size();
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/b"), 2);
    const auto firstAfter = [&](const char *method) {
        for (qsizetype i = before; i < commands.size(); ++i)
            if (stringField(commands[i], "method") == QLatin1String(method))
                return i;
        return qsizetype(-1);
    };
    QVERIFY(firstAfter("Debugger.resume") >= 0);
    QVERIFY(firstAfter("Debugger.resume") < firstAfter("Runtime.evaluate"));
    QVERIFY(firstAfter("Runtime.evaluate") < firstAfter("Page.navigate"));
    QVERIFY(!m_engine->resting());
}

void TestChromiumEngineRules::dialogsAreAnswered_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("accept");
    QTest::newRow("alert") << "alert" << true;
    QTest::newRow("confirm") << "confirm" << false;
    QTest::newRow("prompt") << "prompt" << false;
    QTest::newRow("leave this page?") << "beforeunload" << true;
}

void TestChromiumEngineRules::dialogsAreAnswered()
{
    QFETCH(QString, type);
    QFETCH(bool, accept);
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/dialog"), 1);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("dropped a page's dialog")));
    m_browser->event(QStringLiteral("Page.javascriptDialogOpening"),
                     {{QStringLiteral("type"), type},
                      {QStringLiteral("url"), "http://127.0.0.1/dialog"},
                      {QStringLiteral("message"), "?"}},
                     QStringLiteral("ST1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->sent(QStringLiteral("Page.handleJavaScriptDialog")).size(),
                              1, 2000);
    const QJsonObject answer =
        m_browser->sent(QStringLiteral("Page.handleJavaScriptDialog")).first();
    QCOMPARE(answer.value("params").toObject().value("accept").toBool(), accept);
    QCOMPARE(stringField(answer, "sessionId"), QStringLiteral("ST1"));
}

void TestChromiumEngineRules::rendererThatDoesNotAnswerIsCrashedAndThePageGoesOn()
{
    QSignalSpy ended(m_engine.get(), &PageEngine::loadEnded);
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/a"), 1);
    loadEvent(QStringLiteral("ST1"), QStringLiteral("T1"), QStringLiteral("L1"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 3000);

    // The renderer's script now loops for ever: the question goes unanswered,
    // and the crash it is asked for ends it.
    m_browser->answers.insert(
        QStringLiteral("Runtime.evaluate"),
        [](const QJsonObject &command) -> std::optional<QJsonObject> {
            if (stringField(command.value("params").toObject(), "expression") == u"0")
                return std::nullopt;
            return QJsonObject();
        });
    m_browser->answers.insert(
        QStringLiteral("Page.crash"),
        [this](const QJsonObject &command) -> std::optional<QJsonObject> {
            const QString session = stringField(command, "sessionId");
            QMetaObject::invokeMethod(
                m_browser,
                [this, session] {
                    m_browser->event(QStringLiteral("Inspector.targetCrashed"), {}, session);
                },
                Qt::QueuedConnection);
            return std::nullopt;
        });
    QElapsedTimer clock;
    clock.start();
    m_engine->openAddress(QStringLiteral("http://127.0.0.1/b"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->sent(QStringLiteral("Page.crash")).isEmpty(), 5000);
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(stringField(m_browser->sent(QStringLiteral("Page.crash")).first(), "sessionId"),
             QStringLiteral("ST1"));
    // The same page, in its own window, goes on with a fresh renderer: a page
    // made anew would come in an ordinary browser window.
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->sent(QStringLiteral("Page.navigate")).size(), 2, 3000);
    const QJsonObject second = m_browser->sent(QStringLiteral("Page.navigate")).last();
    QCOMPARE(stringField(second, "sessionId"), QStringLiteral("ST1"));
    QCOMPARE(stringField(second.value("params").toObject(), "url"),
             QStringLiteral("http://127.0.0.1/b"));
    QVERIFY(m_browser->sent(QStringLiteral("Target.createTarget")).isEmpty());
    QVERIFY(m_browser->sent(QStringLiteral("Target.closeTarget")).isEmpty());
    loadEvent(QStringLiteral("ST1"), QStringLiteral("T1"), QStringLiteral("L2"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 3000);
    QCOMPARE(m_engine->lastOutcome().kind, LoadOutcome::Kind::Finished);
}

void TestChromiumEngineRules::crashedRendererFailsItsOpeningAndTheNextGoesToTheSamePage()
{
    QSignalSpy ended(m_engine.get(), &PageEngine::loadEnded);
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/a"), 1);
    m_browser->event(QStringLiteral("Inspector.targetCrashed"), {}, QStringLiteral("ST1"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 3000);
    QCOMPARE(m_engine->lastOutcome().kind, LoadOutcome::Kind::Failed);
    QCOMPARE(m_engine->lastOutcome().reason, QStringLiteral("the page's renderer crashed"));
    // No question to a renderer that is gone: the page is navigated at once.
    const qsizetype questions = m_browser->sent(QStringLiteral("Runtime.evaluate")).size();
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/b"), 2);
    QCOMPARE(stringField(m_browser->sent(QStringLiteral("Page.navigate")).last(), "sessionId"),
             QStringLiteral("ST1"));
    QCOMPARE(m_browser->sent(QStringLiteral("Runtime.evaluate")).size(), questions);
    QVERIFY(m_browser->sent(QStringLiteral("Target.createTarget")).isEmpty());
}

void TestChromiumEngineRules::browserThatEndsEndsTheOpening()
{
    QSignalSpy ended(m_engine.get(), &PageEngine::loadEnded);
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/a"), 1);
    m_browser->end();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 3000);
    QCOMPARE(m_engine->lastOutcome().kind, LoadOutcome::Kind::Failed);
    QCOMPARE(m_engine->lastOutcome().reason, QStringLiteral("Chromium ended"));
    // The next opening starts the browser again.
    m_browser->navigations = 0;
    openAndWaitForNavigate(QStringLiteral("http://127.0.0.1/b"), 2);
}

void TestChromiumEngineRules::secondCopyOnTheSameProfileIsRefused()
{
    QTemporaryDir profile;
    ChromiumProcess::Settings settings;
    settings.profileFolder = profile.path();
    auto first = std::make_unique<ChromiumEngine>(settings, std::make_unique<PlayedBrowser>());
    try {
        ChromiumEngine second(settings, std::make_unique<PlayedBrowser>());
        QFAIL("a second engine took the profile");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(u"另一个挂论坛工具") &&
                     failure.message().contains(u"Another copy of forumkeeper") &&
                     failure.message().contains(profile.path()),
                 qPrintable(failure.message()));
    }
    // Once the first has gone, the profile is free again.
    first.reset();
    ChromiumEngine third(settings, std::make_unique<PlayedBrowser>());
}

QTEST_GUILESS_MAIN(TestChromiumEngineRules)
#include "tst_ChromiumEngineRules.moc"
