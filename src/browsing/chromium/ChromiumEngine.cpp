#include "browsing/chromium/ChromiumEngine.h"

#include "browsing/AddressToOpen.h"
#include "browsing/chromium/DevToolsConnection.h"
#include "platform/ActiveWindow.h"
#include "platform/Failure.h"
#include "platform/ProcessTree.h"

#include <QCoreApplication>
#include <QDir>

namespace {

std::unique_ptr<ChromiumProcess> debiansChromium()
{
    ChromiumProcess::checkCanStart(); // told at once, not at the first page
    return std::make_unique<ChromiumProcess>();
}

} // namespace

ChromiumEngine::ChromiumEngine(const ChromiumProcess::Settings &settings, QObject *parent)
    : ChromiumEngine(settings, debiansChromium(), parent)
{
}

ChromiumEngine::ChromiumEngine(const ChromiumProcess::Settings &settings,
                               std::unique_ptr<ChromiumProcess> browser, QObject *parent)
    : PageEngine(parent), m_settings(settings), m_browser(std::move(browser))
{
    holdProfile();
    connect(m_browser.get(), &ChromiumProcess::ended, this,
            [this] { onGone(QStringLiteral("Chromium ended")); });
    connect(&m_opening, &OpeningLoad::overrun, this, [this] {
        // What the page has shown so far stays in view.
        send(QStringLiteral("Page.stopLoading"), {}, [this](const QJsonObject &, const QString &) {
            if (m_opening.loading())
                m_opening.finish();
        });
        checkRenderer(false);
    });
    connect(&m_opening, &OpeningLoad::ended, this, &ChromiumEngine::reportLoadEnd);
    m_firstPageWait.setSingleShot(true);
    m_firstPageWait.setInterval(firstPageTime);
    connect(&m_firstPageWait, &QTimer::timeout, this, &ChromiumEngine::makeTarget);
    watchTheRenderer();
    m_personWatch.setInterval(250);
    connect(&m_personWatch, &QTimer::timeout, this, [this] {
        if (browserWindowActive())
            personPresent();
    });
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_browser->running())
                startBrowser();
        },
        Qt::QueuedConnection);
}

void ChromiumEngine::watchTheRenderer()
{
    m_answerWait.setSingleShot(true);
    connect(&m_answerWait, &QTimer::timeout, this, [this] {
        if (m_ready) {
            renewRenderer();
            return;
        }
        // A page that never finished its set-up goes; closing it may wait on
        // a renderer whose script loops for ever, which the crash ends.
        send(QStringLiteral("Page.crash"));
        replaceTarget();
    });
    m_renewWait.setSingleShot(true);
    m_renewWait.setInterval(firstPageTime);
    // A renderer the crash did not end: its page goes.
    connect(&m_renewWait, &QTimer::timeout, this, &ChromiumEngine::replaceTarget);
}

void ChromiumEngine::holdProfile()
{
    if (m_settings.profileFolder.isEmpty())
        return;
    QDir().mkpath(m_settings.profileFolder);
    m_profileLock =
        std::make_unique<QLockFile>(m_settings.profileFolder + QStringLiteral("/forumkeeper.lock"));
    // Held for as long as the program runs, however long: only a lock whose
    // copy has ended is taken over.
    m_profileLock->setStaleLockTime(0);
    if (m_profileLock->tryLock(0))
        return;
    const QString folder = QDir::toNativeSeparators(m_settings.profileFolder);
    throw Failure(
        QStringLiteral("另一个挂论坛工具正在用 Chromium 显示网页（配置文件夹 %1），请先关闭它。\n"
                       "Another copy of forumkeeper is showing its pages in Chromium (profile %1); "
                       "close it first")
            .arg(folder));
}

void ChromiumEngine::send(const QString &method, const QJsonObject &params,
                          std::function<void(const QJsonObject &, const QString &)> reply)
{
    if (m_page)
        m_page->send(method, params, std::move(reply));
    else if (reply)
        reply({}, QStringLiteral("not connected"));
}

void ChromiumEngine::openAddress(const QString &text, Opener opener)
{
    beginOpening(opener);
    m_selfNavigations.pageOpened();
    m_pendingAddress = addressToOpen(text);
    ++m_openings;
    m_loaderId.clear();
    // Counted from the request, so that one the browser takes for no load at
    // all still ends.
    m_opening.begin(opener);
    if (!m_browser->running())
        startBrowser();
    else if (m_ready && rendererOverMemoryLimit())
        renewRenderer(); // the page is navigated once its renderer has gone
    else if (m_ready && m_rendererGone)
        navigate(); // a fresh renderer comes with it
    else if (m_ready) {
        // The page being left is stopped first, so that a load of its own
        // cannot take the opening's place.
        send(QStringLiteral("Page.stopLoading"));
        checkRenderer(true); // a renderer that does not answer would never show the page
    } else if (!m_page && !m_findingTarget)
        makeTarget(); // the window was closed
}

void ChromiumEngine::showWindow()
{
    if (!m_browser->running())
        startBrowser(); // its window comes once it has started
    // A person asked for the window: it keeps the focus.
    m_focusReturn.cancel();
    personPresent();
    if (!m_page)
        return;
    const QJsonObject target{{QStringLiteral("targetId"), m_page->targetId()}};
    m_connection->send(QStringLiteral("Target.activateTarget"), target);
    m_connection->send(QStringLiteral("Browser.getWindowForTarget"), target, {},
                       [this](const QJsonObject &result, const QString &error) {
                           if (!error.isEmpty() || !m_connection)
                               return;
                           m_connection->send(
                               QStringLiteral("Browser.setWindowBounds"),
                               {{QStringLiteral("windowId"), result.value("windowId")},
                                {QStringLiteral("bounds"),
                                 QJsonObject{{QStringLiteral("windowState"), "normal"}}}});
                       });
}

void ChromiumEngine::startBrowser()
{
    m_ready = false;
    dropPage();
    m_findingTarget = true;
    m_connection = m_browser->start(m_settings);
    if (!m_connection) {
        onGone(QStringLiteral("Chromium did not start"));
        return;
    }
    watchForItsWindow();
    connect(m_connection, &DevToolsConnection::event, this,
            [this](const QString &method, const QJsonObject &params) {
                onBrowserEvent(method, params);
            });
    connect(m_connection, &DevToolsConnection::closed, this,
            [this] { onGone(QStringLiteral("Chromium ended")); });
    setUpBrowser();
    // The browser tells of the pages it has, and of those it makes from now
    // on: the app window's is the first. Where none comes, one is made.
    m_firstPageWait.start();
    m_connection->send(QStringLiteral("Target.setDiscoverTargets"),
                       {{QStringLiteral("discover"), true}});
}

void ChromiumEngine::watchForItsWindow()
{
    if (!m_settings.headless)
        m_focusReturn.expectWindowOf(m_browser->processId());
}

void ChromiumEngine::setUpBrowser()
{
    m_connection->send(QStringLiteral("Browser.setDownloadBehavior"),
                       {{QStringLiteral("behavior"), "deny"}});
    m_sessionCookies.restore(m_connection);
    // Every permission a page asks for is refused at once, on every site, as
    // in the pane: a prompt would wait for a person who is not there.
    for (const char *permission : {"geolocation", "notifications", "midi", "camera", "microphone",
                                   "clipboard-read", "display-capture", "idle-detection",
                                   "window-management", "local-fonts", "storage-access"})
        m_connection->send(
            QStringLiteral("Browser.setPermission"),
            {{QStringLiteral("permission"), QJsonObject{{QStringLiteral("name"), permission}}},
             {QStringLiteral("setting"), "denied"}});
}

void ChromiumEngine::onBrowserEvent(const QString &method, const QJsonObject &params)
{
    if (method == u"Target.targetCreated") {
        const QJsonObject info = params.value("targetInfo").toObject();
        if (m_firstPageWait.isActive() && stringField(info, "type") == u"page") {
            m_firstPageWait.stop();
            useTarget(stringField(info, "targetId"));
        }
    } else if (method == u"Target.targetDestroyed") {
        if (!m_page || stringField(params, "targetId") != m_page->targetId())
            return;
        // The user closed the window: the next opening makes another.
        m_ready = false;
        dropPage();
        endLoad(QStringLiteral("the Chromium window was closed"));
    }
}

void ChromiumEngine::makeTarget()
{
    m_firstPageWait.stop();
    m_findingTarget = true;
    watchForItsWindow();
    // In a window of its own, as the app window it stands for.
    m_connection->send(
        QStringLiteral("Target.createTarget"),
        {{QStringLiteral("url"), "about:blank"}, {QStringLiteral("newWindow"), true}}, {},
        [this](const QJsonObject &result, const QString &error) {
            m_findingTarget = false;
            if (error.isEmpty())
                useTarget(stringField(result, "targetId"));
        });
}

void ChromiumEngine::useTarget(const QString &targetId)
{
    m_findingTarget = false;
    m_page = new ChromiumSession(m_connection, targetId, this);
    // A renderer that does not answer is replaced, given the time a page
    // just made may take to start one; without the key watch the cycle
    // still goes on.
    connect(m_page, &ChromiumSession::settingUp, this,
            [this] { m_answerWait.start(firstPageTime); });
    connect(m_page, &ChromiumSession::scriptsInForce, &m_answerWait, &QTimer::stop);
    connect(m_page, &ChromiumSession::ready, this, [this] {
        m_ready = true;
        navigate();
    });
    connect(m_page, &ChromiumSession::loaded, this, &ChromiumEngine::onLoaded);
    connect(m_page, &ChromiumSession::navigationStarted, this,
            [this](const QString &loaderId) { m_startedSinceNavigate.insert(loaderId); });
    connect(m_page, &ChromiumSession::committed, this, &ChromiumEngine::onCommitted);
    connect(m_page, &ChromiumSession::documentAnswered, this,
            [this](int status) { m_answeredStatus = status; });
    connect(m_page, &ChromiumSession::navigationRequested, this,
            &ChromiumEngine::onNavigationRequested);
    connect(m_page, &ChromiumSession::authRequired, this, [this](const QJsonValue &request) {
        m_page->answerAuth(request, m_opening.opener() == Opener::Person);
    });
    connect(m_page, &ChromiumSession::personTyped, this, [this] {
        m_sincePersonInput.start();
        emit personTyped();
    });
    connect(m_page, &ChromiumSession::personClicked, this, [this] { m_sincePersonInput.start(); });
    m_page->setNavigationFilter([this](const QUrl &address) { return mayLoad(address); });
    connect(m_page, &ChromiumSession::crashed, this, &ChromiumEngine::onRendererCrashed);
    m_page->attach();
}

void ChromiumEngine::onRendererCrashed()
{
    m_renewWait.stop();
    if (!std::exchange(m_renewing, false))
        endLoad(QStringLiteral("the page's renderer crashed"));
    m_rendererGone = true;
    navigate(); // the opening under way, where one is
}

void ChromiumEngine::dropPage()
{
    if (m_page)
        m_page->close();
    m_page = nullptr;
    m_personWatch.stop(); // nothing rests
    m_renewWait.stop();
    m_renewing = m_rendererGone = false;
}

void ChromiumEngine::renewRenderer()
{
    // The page stays, and its renderer goes: a page made anew would come in
    // an ordinary browser window, with tabs and an address bar. The crash is
    // done on another thread of the renderer, which ends even one whose
    // script loops for ever; the page's next navigation starts a fresh one,
    // in the same app window.
    m_answerWait.stop();
    if (!m_page || m_renewing)
        return;
    m_renewing = true;
    m_renewWait.start();
    send(QStringLiteral("Page.crash"));
}

void ChromiumEngine::replaceTarget()
{
    // The browser would give a new page of the same site to the same
    // renderer, so the page goes with it. The new page comes first: closing
    // the last window would end the browser.
    m_answerWait.stop();
    if (!m_connection || !m_connection->isOpen() || !m_page)
        return;
    m_ready = false;
    const QString old = m_page->targetId();
    dropPage();
    makeTarget();
    m_connection->send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), old}});
}

void ChromiumEngine::checkRenderer(bool thenNavigate)
{
    if (!m_ready || m_rendererGone)
        return; // navigates once ready anyway, or with a fresh renderer
    m_navigateAfterAnswer = m_navigateAfterAnswer || thenNavigate;
    if (m_answerWait.isActive())
        return; // the question under way answers for this one too
    m_answerWait.start(answerTime);
    // A page made anew since hears no answer of this one's.
    send(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), "0"}},
         [this](const QJsonObject &, const QString &) {
             m_answerWait.stop();
             if (std::exchange(m_navigateAfterAnswer, false))
                 navigate();
         });
}

bool ChromiumEngine::rendererOverMemoryLimit()
{
    // The browser tells no page's renderer, but ours is the one of any size
    // (it keeps at most a small spare one beside it), and renewing the
    // page's renderer ends it. One that is still there after that is not our
    // page's (a tab a person opened in the window) and is left alone.
    for (const pid_t renderer : ProcessTree(pid_t(m_browser->processId())).pidsOfKind("renderer")) {
        const qint64 bytes = ProcessTree::residentKiB(renderer) * 1024;
        if (bytes <= m_rendererMemoryLimit || m_notOurRenderers.contains(renderer))
            continue;
        if (renderer == m_oversizedRenderer) {
            m_notOurRenderers.insert(renderer);
            continue;
        }
        qWarning().noquote()
            << QCoreApplication::applicationName() + u':'
            << QStringLiteral("ended the page's renderer, which held %1 MiB").arg(bytes >> 20);
        m_oversizedRenderer = renderer;
        return true;
    }
    return false;
}

void ChromiumEngine::navigate()
{
    m_navigateAfterAnswer = false;
    if (m_pendingAddress.isEmpty() || !m_ready || m_renewing)
        return;
    m_rendererGone = false;
    const QUrl address = std::exchange(m_pendingAddress, QUrl());
    m_startedSinceNavigate.clear();
    m_answeredStatus = 0;
    send(QStringLiteral("Page.navigate"),
         {{QStringLiteral("url"), address.toString(QUrl::FullyEncoded)}},
         [this, opening = m_openings](const QJsonObject &result, const QString &error) {
             if (opening == m_openings && m_opening.loading())
                 onNavigated(result, error);
         });
}

void ChromiumEngine::onNavigated(const QJsonObject &result, const QString &error)
{
    QString failure = error.isEmpty() ? stringField(result, "errorText") : error;
    // An error status with an empty body, as a forum with its errors hidden
    // sends it: the server answered, and the page has finished, as in the pane.
    if (failure == u"net::ERR_HTTP_RESPONSE_CODE_FAILURE" && m_answeredStatus > 0) {
        m_opening.setHttpStatus(m_answeredStatus);
        failure.clear();
    }
    const QString loader = stringField(result, "loaderId");
    if (!failure.isEmpty() || loader.isEmpty() || loader == m_lastLoaded)
        endLoad(failure); // failed, a move within the page, or loaded already
    else
        m_loaderId = loader;
}

void ChromiumEngine::onLoaded(const QString &loaderId)
{
    m_lastLoaded = loaderId;
    if (!m_loaderId.isEmpty() && m_lastLoaded == m_loaderId)
        endLoad();
}

void ChromiumEngine::onCommitted(const QString &loaderId, const QUrl &address)
{
    m_committed = {loaderId, address};
    // A page started after the one opened took its place before it loaded
    // (a link clicked, a script that moved on): the one opened never loads,
    // so the opening goes on to this one's load; ended at once, it would have
    // its page looked at half made. A late document of the page left started
    // before, and is no part of the opening.
    if (!m_loaderId.isEmpty() && m_startedSinceNavigate.contains(loaderId))
        m_loaderId = loaderId;
}

void ChromiumEngine::onNavigationRequested(const QUrl &address)
{
    // A page that reloads itself before its load event has run never loads
    // at all: each reload takes the place of the load before.
    if (!m_loaderId.isEmpty() && m_committed.loaderId == m_loaderId &&
        address == m_committed.address)
        endLoad();
}

bool ChromiumEngine::mayLoad(const QUrl &address)
{
    if (m_opening.loading())
        return true; // the opening's, or what takes its place while it loads
    if (m_sincePersonInput.isValid() &&
        !m_sincePersonInput.hasExpired(std::chrono::milliseconds(personInputLasts).count())) {
        m_sincePersonInput.invalidate();
        m_selfNavigations.pageOpened(); // a person's
        return true;
    }
    return m_selfNavigations.letThrough(m_committed.address, address);
}

void ChromiumEngine::lookAtPage(const QString &script, std::function<void(const QVariant &)> answer)
{
    if (!m_ready)
        return;
    // In a world of our own, where the page's scripts cannot change what the
    // look sees. A page made anew meanwhile hears neither reply.
    send(
        QStringLiteral("Page.createIsolatedWorld"),
        {{QStringLiteral("frameId"), m_page->targetId()},
         {QStringLiteral("worldName"), ChromiumSession::ownWorld}},
        [this, script, answer = std::move(answer)](const QJsonObject &world, const QString &error) {
            if (!error.isEmpty())
                return;
            send(QStringLiteral("Runtime.evaluate"),
                 {{QStringLiteral("expression"), script},
                  {QStringLiteral("contextId"), world.value("executionContextId")},
                  {QStringLiteral("returnByValue"), true}},
                 [answer](const QJsonObject &result, const QString &error) {
                     if (error.isEmpty())
                         answer(result.value("result").toObject().value("value").toVariant());
                 });
        });
}

bool ChromiumEngine::restPage()
{
    // Only where a person coming to the browser's window is seen: as its
    // window becomes the active one, on X11. A headless browser's window is
    // nobody's. One that is active may have someone reading in it.
    if (!m_ready)
        return false;
    if (!m_settings.headless && (!ActiveWindow::known() || browserWindowActive()))
        return false;
    // The page's scripts stop at their next statement, and with them what
    // they draw; what the window shows stays. Frames of other sites, which
    // have renderers of their own, and the page's CSS animations and videos
    // run on. Freezing the page instead would take it for hidden, and blank
    // its window.
    send(QStringLiteral("Debugger.enable"), {}, [this](const QJsonObject &, const QString &error) {
        // Asked at once, the pause could come to a debugger not yet on.
        if (error.isEmpty() && resting())
            send(QStringLiteral("Debugger.pause"));
    });
    if (!m_settings.headless)
        m_personWatch.start();
    return true;
}

void ChromiumEngine::measureSiteStorage(std::function<void(const QString &, qint64)> measured)
{
    const QString site = SiteStorageLimit::siteOf(m_committed.address);
    if (!m_ready || site.isEmpty())
        return;
    send(QStringLiteral("Storage.getUsageAndQuota"), {{QStringLiteral("origin"), site}},
         [site, measured = std::move(measured)](const QJsonObject &result, const QString &error) {
             if (error.isEmpty())
                 measured(site, qint64(result.value("usage").toDouble()));
         });
}

bool ChromiumEngine::clearSiteStorage(const QString &site)
{
    if (!m_ready)
        return false;
    // All but its cookies.
    send(QStringLiteral("Storage.clearDataForOrigin"),
         {{QStringLiteral("origin"), site},
          {QStringLiteral("storageTypes"),
           "local_storage,indexeddb,cache_storage,file_systems,websql,service_workers"}});
    return true;
}

bool ChromiumEngine::browserWindowActive() const
{
    const qint64 browser = m_browser->processId();
    return browser > 0 && ActiveWindow::processOf(ActiveWindow::current()) == browser;
}

void ChromiumEngine::wakePage()
{
    m_personWatch.stop();
    // Sent ahead of the opening's own commands: a paused renderer would
    // hold up the navigation.
    send(QStringLiteral("Debugger.resume"));
    send(QStringLiteral("Debugger.disable"));
}

void ChromiumEngine::onGone(const QString &why)
{
    // The next opening starts the browser again.
    m_ready = false;
    m_findingTarget = false;
    dropPage();
    m_firstPageWait.stop();
    m_answerWait.stop();
    endLoad(why);
}

void ChromiumEngine::endLoad(const QString &failure)
{
    if (!m_opening.loading())
        return;
    if (m_opening.failure().isEmpty())
        m_opening.setFailure(failure);
    m_loaderId.clear();
    m_pendingAddress.clear();
    m_opening.finish();
    m_sessionCookies.keep(m_connection);
}
