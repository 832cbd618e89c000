#include "browsing/chromium/ChromiumEngine.h"

#include "browsing/AddressToOpen.h"
#include "browsing/chromium/DevToolsConnection.h"
#include "platform/Failure.h"
#include "platform/ProcessTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>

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
    connect(&m_personInPage, &PersonInPage::movesThePageOn, this,
            &ChromiumEngine::personActedInPage);
    m_firstPageWait.setSingleShot(true);
    m_firstPageWait.setInterval(firstPageTime);
    connect(&m_firstPageWait, &QTimer::timeout, this, &ChromiumEngine::makeTarget);
    watchTheRenderer();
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
    m_setUpWait.setSingleShot(true);
    m_setUpWait.setInterval(firstPageTime);
    connect(&m_setUpWait, &QTimer::timeout, this, &ChromiumEngine::onRendererHung);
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

void ChromiumEngine::stopLoading(std::function<void()> stopped)
{
    if (!stopped) {
        if (m_ready)
            send(QStringLiteral("Page.stopLoading"));
        return;
    }
    // Without a page, stopped at once.
    send(QStringLiteral("Page.stopLoading"), {},
         [stopped = std::move(stopped)](const QJsonObject &, const QString &) { stopped(); });
}

QList<qint64> ChromiumEngine::pageRenderers()
{
    // The browser tells no page's renderer, but ours is the one of any size:
    // it keeps at most a small spare one beside it.
    if (!m_ready)
        return {};
    QList<qint64> renderers;
    for (const pid_t renderer : ProcessTree(pid_t(m_browser->processId())).pidsOfKind("renderer"))
        renderers << renderer;
    return renderers;
}

void ChromiumEngine::endRenderer(qint64)
{
    renewRenderer(); // the page is navigated once its renderer has gone
}

bool ChromiumEngine::askRenderer(std::function<void()> answered)
{
    // Navigates once ready anyway, or with a fresh renderer.
    if (!m_ready || m_rendererGone || m_renewing)
        return false;
    // A page made anew since hears no answer of this one's.
    send(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), "0"}},
         [answered = std::move(answered)](const QJsonObject &, const QString &) { answered(); });
    return true;
}

void ChromiumEngine::rendererDidNotAnswer()
{
    onRendererHung();
}

void ChromiumEngine::navigate(Opening &opening)
{
    m_pendingAddress = addressToOpen(opening.address());
    if (!m_browser->running())
        startBrowser();
    else if (m_ready)
        navigateWhenReady(); // with a fresh renderer where the last one went
    else if (!m_page && !m_findingTarget)
        makeTarget(); // the window was closed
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
        if (stringField(info, "type") != u"page")
            return;
        const QString targetId = stringField(info, "targetId");
        if (m_firstPageWait.isActive()) {
            m_firstPageWait.stop();
            useTarget(targetId);
        } else if (m_page && !m_findingTarget && targetId != m_page->targetId()) {
            // Nobody but our page opens a page in a headless browser: this is
            // a window it opened on a person's click (a link to a window of
            // its own, window.open()), which opens in our page, as in the pane.
            m_popups.insert(targetId);
            takePopup(info);
        }
    } else if (method == u"Target.targetInfoChanged") {
        const QJsonObject info = params.value("targetInfo").toObject();
        if (m_popups.contains(stringField(info, "targetId")))
            takePopup(info);
    } else if (method == u"Target.targetDestroyed") {
        m_popups.remove(stringField(params, "targetId"));
        if (!m_page || stringField(params, "targetId") != m_page->targetId())
            return;
        // The user closed the window: the next opening makes another.
        m_ready = false;
        dropPage();
        endLoad(QStringLiteral("the Chromium window was closed"));
    }
}

void ChromiumEngine::takePopup(const QJsonObject &info)
{
    const QUrl address(stringField(info, "url"));
    if (address.isEmpty() || address == QUrl(QStringLiteral("about:blank")))
        return; // its address comes once it has one
    const QString targetId = stringField(info, "targetId");
    m_popups.remove(targetId);
    m_connection->send(QStringLiteral("Target.closeTarget"),
                       {{QStringLiteral("targetId"), targetId}});
    personActedInPage(); // it moves our page on for a person, not by itself
    send(QStringLiteral("Page.navigate"),
         {{QStringLiteral("url"), address.toString(QUrl::FullyEncoded)}});
}

void ChromiumEngine::makeTarget()
{
    m_firstPageWait.stop();
    m_findingTarget = true;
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
    connect(m_page, &ChromiumSession::settingUp, &m_setUpWait, qOverload<>(&QTimer::start));
    connect(m_page, &ChromiumSession::scriptsInForce, &m_setUpWait, &QTimer::stop);
    connect(m_page, &ChromiumSession::ready, this, [this] {
        m_ready = true;
        m_screencast.setPage(m_page);
        m_personInPage.setPage(m_page);
        navigateWhenReady();
    });
    // What the main frame reports goes to the watch of the opening's navigation.
    connect(m_page, &ChromiumSession::loaded, this, [this](const QString &loaderId) {
        m_lastLoaded = loaderId;
        if (m_load)
            m_load->loaded(loaderId);
    });
    connect(m_page, &ChromiumSession::navigationStarted, this, [this](const QString &loaderId) {
        if (m_load)
            m_load->navigationStarted(loaderId);
    });
    connect(m_page, &ChromiumSession::committed, this,
            [this](const QString &loaderId, const QUrl &address) {
                m_committed = {loaderId, address};
                if (m_load)
                    m_load->committed(loaderId, address);
            });
    connect(m_page, &ChromiumSession::documentAnswered, this, [this](int status) {
        if (m_load)
            m_load->documentAnswered(status);
    });
    connect(m_page, &ChromiumSession::navigationRequested, this, [this](const QUrl &address) {
        if (m_load)
            m_load->navigationRequested(address);
    });
    connect(m_page, &ChromiumSession::authRequired, this, [this](const QJsonValue &request) {
        m_page->answerAuth(request, opening() && opening()->opener() == Opener::Person);
    });
    connect(m_page, &ChromiumSession::personTyped, this, [this] {
        personActedInPage();
        emit personTyped();
    });
    connect(m_page, &ChromiumSession::personClicked, this, &ChromiumEngine::personActedInPage);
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
    navigateWhenReady(); // the opening under way, where one is
}

void ChromiumEngine::dropPage()
{
    if (m_page)
        m_page->close();
    m_page = nullptr;
    m_screencast.setPage(nullptr);
    m_personInPage.setPage(nullptr);
    m_screencast.setResting(false); // nothing rests
    m_renewWait.stop();
    m_renewing = m_rendererGone = false;
}

void ChromiumEngine::onRendererHung()
{
    if (m_ready) {
        renewRenderer();
        return;
    }
    // A page that never finished its set-up goes; closing it may wait on
    // a renderer whose script loops for ever, which the crash ends.
    send(QStringLiteral("Page.crash"));
    replaceTarget();
}

void ChromiumEngine::renewRenderer()
{
    // The page stays, and its renderer goes: a page made anew would come in
    // an ordinary browser window, with tabs and an address bar. The crash is
    // done on another thread of the renderer, which ends even one whose
    // script loops for ever; the page's next navigation starts a fresh one,
    // in the same app window.
    m_setUpWait.stop();
    dropRendererQuestion();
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
    m_setUpWait.stop();
    dropRendererQuestion();
    if (!m_connection || !m_connection->isOpen() || !m_page)
        return;
    m_ready = false;
    const QString old = m_page->targetId();
    dropPage();
    makeTarget();
    m_connection->send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), old}});
}

void ChromiumEngine::navigateWhenReady()
{
    if (m_pendingAddress.isEmpty() || !m_ready || m_renewing)
        return;
    m_rendererGone = false;
    const QUrl address = std::exchange(m_pendingAddress, QUrl());
    // The opening's document is told apart from the page's others by a
    // watch of its own, made as its navigation is sent.
    dropLoadWatch();
    m_load =
        new ChromiumLoadWatch(m_lastLoaded, opening() ? opening() : static_cast<QObject *>(this));
    connect(m_load, &ChromiumLoadWatch::ended, this,
            [this, owner = QPointer(opening())](const QString &failure, int status) {
                if (!stillLoading(owner))
                    return;
                if (status > 0)
                    owner->setHttpStatus(status);
                endLoad(failure);
            });
    send(QStringLiteral("Page.navigate"),
         {{QStringLiteral("url"), address.toString(QUrl::FullyEncoded)}},
         [load = QPointer(m_load)](const QJsonObject &result, const QString &error) {
             if (load)
                 load->navigated(result, error);
         });
}

bool ChromiumEngine::mayLoad(const QUrl &address)
{
    if (opening() && opening()->loading())
        return true; // the opening's, or what takes its place while it loads
    return pageMovesOn(m_committed.address, address) != MoveOn::Dropped;
}

void ChromiumEngine::lookAtPage(const QString &script, std::function<void(const QVariant &)> answer)
{
    if (m_ready)
        m_page->evaluateInOwnWorld(script, std::move(answer));
}

bool ChromiumEngine::restPage()
{
    if (!m_ready)
        return false;
    // The page's scripts stop at their next statement, and with them what
    // they draw; what the view shows stays, and no frame comes. Frames of
    // other sites, which have renderers of their own, and the page's CSS
    // animations and videos run on. Freezing the page instead would take
    // it for hidden, and blank it.
    send(QStringLiteral("Debugger.enable"), {}, [this](const QJsonObject &, const QString &error) {
        // Asked at once, the pause could come to a debugger not yet on.
        if (error.isEmpty() && resting())
            send(QStringLiteral("Debugger.pause"));
    });
    m_screencast.setResting(true);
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

void ChromiumEngine::wakePage()
{
    m_screencast.setResting(false);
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
    m_setUpWait.stop();
    endLoad(why);
    dropRendererQuestion();
}

void ChromiumEngine::dropLoadWatch()
{
    // Perhaps from its own report.
    if (m_load)
        m_load->deleteLater();
    m_load = nullptr;
}

void ChromiumEngine::endLoad(const QString &failure)
{
    Opening *ending = opening();
    if (!ending || !ending->loading())
        return;
    if (ending->failure().isEmpty())
        ending->setFailure(failure);
    dropLoadWatch();
    m_pendingAddress.clear();
    ending->finish();
    m_sessionCookies.keep(m_connection);
}
