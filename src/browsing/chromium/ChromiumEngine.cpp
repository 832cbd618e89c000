#include "browsing/chromium/ChromiumEngine.h"

#include "browsing/AddressToOpen.h"
#include "browsing/DroppedDialog.h"
#include "browsing/NoServiceWorkers.h"
#include "browsing/chromium/DevToolsConnection.h"
#include "platform/ProcessTree.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

QString str(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

const QLatin1StringView keyWatchWorld{"forumkeeper"};

QString dialogKind(const QString &type)
{
    return type == u"beforeunload" ? QStringLiteral("leave-page question") : type;
}

} // namespace

ChromiumEngine::ChromiumEngine(const ChromiumProcess::Settings &settings, QObject *parent)
    : PageEngine(parent), m_settings(settings)
{
    ChromiumProcess::checkCanStart(); // told at once, not at the first page
    connect(&m_browser, &ChromiumProcess::ended, this,
            [this] { onGone(QStringLiteral("Chromium ended")); });
    connect(&m_deadline, &LoadDeadline::overrun, this, [this] {
        // What the page has shown so far stays in view.
        m_overran = true;
        send(QStringLiteral("Page.stopLoading"), {}, [this](const QJsonObject &, const QString &) {
            if (m_deadline.loading())
                m_deadline.loadFinished();
        });
        checkRenderer(false);
    });
    connect(&m_deadline, &LoadDeadline::ended, this, &ChromiumEngine::onLoadEnded);
    m_firstPageWait.setSingleShot(true);
    m_firstPageWait.setInterval(firstPageTime);
    connect(&m_firstPageWait, &QTimer::timeout, this, &ChromiumEngine::makeTarget);
    m_answerWait.setSingleShot(true);
    connect(&m_answerWait, &QTimer::timeout, this, [this] {
        // Closing the page may wait on a renderer whose script loops for
        // ever; the crash is done on another thread of it and ends it at once.
        send(QStringLiteral("Page.crash"));
        replaceTarget();
    });
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_browser.running())
                startBrowser();
        },
        Qt::QueuedConnection);
}

void ChromiumEngine::send(const QString &method, const QJsonObject &params,
                          std::function<void(const QJsonObject &, const QString &)> reply)
{
    if (m_connection)
        m_connection->send(method, params, m_sessionId, std::move(reply));
    else if (reply)
        reply({}, QStringLiteral("not connected"));
}

void ChromiumEngine::openAddress(const QString &text, Opener opener)
{
    beginOpening();
    m_pendingAddress = addressToOpen(text);
    m_opener = opener;
    ++m_openings;
    m_loaderId.clear();
    m_overran = false;
    m_failure.clear();
    // Counted from the request, so that one the browser takes for no load at
    // all still ends.
    m_deadline.loadStarted();
    if (!m_browser.running())
        startBrowser();
    else if (m_ready && rendererOverMemoryLimit())
        replaceTarget(); // the new page is navigated once it is ready
    else if (m_ready) {
        // The page being left is stopped first, so that a load of its own
        // cannot take the opening's place.
        send(QStringLiteral("Page.stopLoading"));
        checkRenderer(true); // a renderer that does not answer would never show the page
    } else if (m_targetId.isEmpty() && !m_findingTarget)
        makeTarget(); // the window was closed
}

void ChromiumEngine::showWindow()
{
    if (!m_browser.running()) {
        startBrowser();
        return;
    }
    if (m_targetId.isEmpty())
        return;
    const QJsonObject target{{QStringLiteral("targetId"), m_targetId}};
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
    m_targetId.clear();
    m_sessionId.clear();
    m_findingTarget = true;
    m_connection = m_browser.start(m_settings);
    if (!m_connection) {
        onGone(QStringLiteral("Chromium did not start"));
        return;
    }
    connect(m_connection, &DevToolsConnection::event, this, &ChromiumEngine::onEvent);
    connect(m_connection, &DevToolsConnection::closed, this,
            [this] { onGone(QStringLiteral("Chromium ended")); });
    m_connection->send(QStringLiteral("Browser.setDownloadBehavior"),
                       {{QStringLiteral("behavior"), "deny"}});
    // The browser tells of the pages it has, and of those it makes from now
    // on: the app window's is the first. Where none comes, one is made.
    m_firstPageWait.start();
    m_connection->send(QStringLiteral("Target.setDiscoverTargets"),
                       {{QStringLiteral("discover"), true}});
}

void ChromiumEngine::makeTarget()
{
    m_firstPageWait.stop();
    m_findingTarget = true;
    // In a window of its own, as the app window it stands for.
    m_connection->send(
        QStringLiteral("Target.createTarget"),
        {{QStringLiteral("url"), "about:blank"}, {QStringLiteral("newWindow"), true}}, {},
        [this](const QJsonObject &result, const QString &error) {
            m_findingTarget = false;
            if (error.isEmpty())
                useTarget(str(result, "targetId"));
        });
}

void ChromiumEngine::useTarget(const QString &targetId)
{
    m_findingTarget = false;
    m_targetId = targetId;
    m_connection->send(QStringLiteral("Target.attachToTarget"),
                       {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}},
                       {}, [this, targetId](const QJsonObject &result, const QString &error) {
                           if (!error.isEmpty() || targetId != m_targetId)
                               return;
                           m_sessionId = str(result, "sessionId");
                           setUpPage(targetId);
                       });
}

void ChromiumEngine::setUpPage(const QString &targetId)
{
    send(QStringLiteral("Page.enable"));
    send(QStringLiteral("Page.setLifecycleEventsEnabled"), {{QStringLiteral("enabled"), true}});
    send(QStringLiteral("Inspector.enable"));
    // A person's keys are heard by a listener in a script world of our own.
    // The page's scripts can neither call it nor reach it with key events of
    // their own, which are not trusted, so a page cannot hold the cycle by
    // playing a person. The binding reaches the worlds of pages to come only
    // with Runtime on, which reports the page's console calls and exceptions
    // too: they come without the stacks, which a noisy page would make large.
    send(QStringLiteral("Runtime.enable"));
    send(QStringLiteral("Runtime.setMaxCallStackSizeToCapture"), {{QStringLiteral("size"), 0}});
    send(QStringLiteral("Runtime.addBinding"),
         {{QStringLiteral("name"), keyBinding},
          {QStringLiteral("executionContextName"), keyWatchWorld}});
    const QString keyWatch =
        QStringLiteral("addEventListener('keydown', event => { if (event.isTrusted) %1(''); }, "
                       "true);")
            .arg(keyBinding);
    // The page's renderer handles these in order, but the browser answers
    // Fetch.enable without it: Fetch comes once the page's last is answered,
    // so that all are in force for the first load. Without the key watch the
    // cycle still goes on; a renderer that does not answer is replaced, given
    // the time a page just made may take to start one.
    m_answerWait.start(firstPageTime);
    send(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
         {{QStringLiteral("source"), noServiceWorkersScript()}});
    send(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
         {{QStringLiteral("source"), keyWatch}, {QStringLiteral("worldName"), keyWatchWorld}},
         [this, targetId](const QJsonObject &, const QString &) {
             if (targetId != m_targetId)
                 return;
             m_answerWait.stop();
             enableFetch(targetId);
         });
}

void ChromiumEngine::enableFetch(const QString &targetId)
{
    send(QStringLiteral("Fetch.enable"),
         {{QStringLiteral("patterns"),
           QJsonArray{QJsonObject{{QStringLiteral("resourceType"), "Document"}}}},
          {QStringLiteral("handleAuthRequests"), true}},
         [this, targetId](const QJsonObject &, const QString &error) {
             if (!error.isEmpty() || targetId != m_targetId)
                 return;
             m_ready = true;
             navigate();
         });
}

void ChromiumEngine::replaceTarget()
{
    // The browser would give a new page of the same site to the same
    // renderer, so the page goes with it. The new page comes first: closing
    // the last window would end the browser.
    ++m_questions;
    m_answerWait.stop();
    if (!m_connection || !m_connection->isOpen() || m_targetId.isEmpty())
        return;
    m_ready = false;
    m_sessionId.clear();
    const QString old = std::exchange(m_targetId, QString());
    makeTarget();
    m_connection->send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), old}});
}

void ChromiumEngine::checkRenderer(bool thenNavigate)
{
    if (!m_ready)
        return; // navigates once ready anyway
    m_navigateAfterAnswer = m_navigateAfterAnswer || thenNavigate;
    if (m_answerWait.isActive())
        return; // the question under way answers for this one too
    m_answerWait.start(answerTime);
    send(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), "0"}},
         [this, question = ++m_questions](const QJsonObject &, const QString &) {
             if (question != m_questions)
                 return; // too late: the page has been replaced
             m_answerWait.stop();
             if (std::exchange(m_navigateAfterAnswer, false))
                 navigate();
         });
}

bool ChromiumEngine::rendererOverMemoryLimit()
{
    // The browser tells no page's renderer, but ours is the one of any size
    // (it keeps at most a small spare one beside it), and making the page
    // anew ends it. One that is still there after that is not our page's (a
    // tab a person opened in the window) and is left alone.
    for (const pid_t renderer : ProcessTree(pid_t(m_browser.processId())).pidsOfKind("renderer")) {
        const qint64 bytes = ProcessTree::residentKiB(renderer) * 1024;
        if (bytes <= m_rendererMemoryLimit || m_notOurRenderers.contains(renderer))
            continue;
        if (renderer == m_oversizedRenderer) {
            m_notOurRenderers.insert(renderer);
            continue;
        }
        qWarning().noquote()
            << QCoreApplication::applicationName() + u':'
            << QStringLiteral("made the page anew: its renderer held %1 MiB").arg(bytes >> 20);
        m_oversizedRenderer = renderer;
        return true;
    }
    return false;
}

void ChromiumEngine::navigate()
{
    m_navigateAfterAnswer = false;
    if (m_pendingAddress.isEmpty() || !m_ready)
        return;
    const QUrl address = std::exchange(m_pendingAddress, QUrl());
    send(QStringLiteral("Page.navigate"),
         {{QStringLiteral("url"), address.toString(QUrl::FullyEncoded)}},
         [this, opening = m_openings](const QJsonObject &result, const QString &error) {
             if (opening != m_openings || !m_deadline.loading())
                 return;
             const QString failure = error.isEmpty() ? str(result, "errorText") : error;
             const QString loader = str(result, "loaderId");
             if (!failure.isEmpty() || loader.isEmpty() || loader == m_lastLoaded)
                 endLoad(failure); // failed, a move within the page, or loaded already
             else
                 m_loaderId = loader;
         });
}

void ChromiumEngine::onEvent(const QString &method, const QJsonObject &params,
                             const QString &sessionId)
{
    if (method == u"Target.targetCreated") {
        const QJsonObject info = params.value("targetInfo").toObject();
        if (m_firstPageWait.isActive() && str(info, "type") == u"page") {
            m_firstPageWait.stop();
            useTarget(str(info, "targetId"));
        }
        return;
    }
    if (method == u"Target.targetDestroyed") {
        if (str(params, "targetId") != m_targetId)
            return;
        // The user closed the window: the next opening makes another.
        m_ready = false;
        m_targetId.clear();
        m_sessionId.clear();
        endLoad(QStringLiteral("the Chromium window was closed"));
        return;
    }
    if (sessionId.isEmpty() || sessionId != m_sessionId)
        return;
    if (method == u"Page.lifecycleEvent") {
        if (str(params, "name") != u"load" || str(params, "frameId") != m_targetId)
            return;
        m_lastLoaded = str(params, "loaderId");
        if (!m_loaderId.isEmpty() && m_lastLoaded == m_loaderId)
            endLoad();
    } else if (method == u"Page.frameStartedLoading") {
        if (str(params, "frameId") == m_targetId)
            m_dialogReported = false;
    } else if (method == u"Page.javascriptDialogOpening") {
        onDialog(params);
    } else if (method == u"Fetch.requestPaused") {
        onRequestPaused(params);
    } else if (method == u"Fetch.authRequired") {
        // A null answer shows the server's own page for the challenge.
        send(QStringLiteral("Fetch.continueWithAuth"),
             {{QStringLiteral("requestId"), params.value("requestId")},
              {QStringLiteral("authChallengeResponse"),
               QJsonObject{{QStringLiteral("response"),
                            m_opener == Opener::Person ? "Default" : "CancelAuth"}}}});
    } else if (method == u"Runtime.bindingCalled") {
        if (str(params, "name") == keyBinding)
            emit personTyped();
    } else if (method == u"Inspector.targetCrashed") {
        endLoad(QStringLiteral("the page's renderer crashed"));
        replaceTarget();
    }
}

void ChromiumEngine::onDialog(const QJsonObject &params)
{
    const QString type = str(params, "type");
    send(QStringLiteral("Page.handleJavaScriptDialog"),
         {{QStringLiteral("accept"), type != u"confirm" && type != u"prompt"}});
    if (!std::exchange(m_dialogReported, true))
        reportDroppedDialog(QUrl(str(params, "url")), dialogKind(type));
}

void ChromiumEngine::onRequestPaused(const QJsonObject &params)
{
    // Asks the server even where the cache holds a copy it takes for fresh:
    // an opening the server never sees keeps nothing in use. What the page
    // brings along may still come from the cache.
    QJsonArray headers;
    const QJsonObject given = params.value("request").toObject().value("headers").toObject();
    for (auto header = given.begin(); header != given.end(); ++header) {
        if (header.key().compare(u"Cache-Control", Qt::CaseInsensitive) != 0)
            headers.append(QJsonObject{{QStringLiteral("name"), header.key()},
                                       {QStringLiteral("value"), header.value()}});
    }
    headers.append(QJsonObject{{QStringLiteral("name"), "Cache-Control"},
                               {QStringLiteral("value"), "max-age=0"}});
    send(QStringLiteral("Fetch.continueRequest"),
         {{QStringLiteral("requestId"), params.value("requestId")},
          {QStringLiteral("headers"), headers}});
}

void ChromiumEngine::onGone(const QString &why)
{
    // The next opening starts the browser again.
    m_ready = false;
    m_findingTarget = false;
    m_targetId.clear();
    m_sessionId.clear();
    m_firstPageWait.stop();
    m_answerWait.stop();
    endLoad(why);
}

void ChromiumEngine::endLoad(const QString &failure)
{
    if (!m_deadline.loading())
        return;
    if (m_failure.isEmpty())
        m_failure = failure;
    m_loaderId.clear();
    m_pendingAddress.clear();
    m_deadline.loadFinished();
}

void ChromiumEngine::onLoadEnded()
{
    const LoadOutcome outcome = LoadOutcome::endingNow(m_overran, m_failure);
    m_overran = false;
    reportLoadEnd(outcome);
}

void ChromiumEngine::lookAtPage(const QString &script, std::function<void(const QVariant &)> answer)
{
    if (!m_ready)
        return;
    // In a world of our own, where the page's scripts cannot change what the
    // look sees.
    send(
        QStringLiteral("Page.createIsolatedWorld"),
        {{QStringLiteral("frameId"), m_targetId}, {QStringLiteral("worldName"), keyWatchWorld}},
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
