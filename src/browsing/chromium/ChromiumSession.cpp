#include "browsing/chromium/ChromiumSession.h"

#include "browsing/DroppedDialog.h"
#include "browsing/NoServiceWorkers.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

namespace {

QString dialogKind(const QString &type)
{
    return type == u"beforeunload" ? QStringLiteral("leave-page question") : type;
}

// Each of alert(), confirm() and prompt() answers as the dialog dismissed
// would, and tells us of itself with the frame's address.
QString noDialogsScript()
{
    return QStringLiteral("for (const [name, answer] of [['alert', undefined], ['confirm', false], "
                          "['prompt', null]]) {"
                          "  const tell = window.%1;"
                          "  Object.defineProperty(window, name, {value: () => {"
                          "    if (typeof tell === 'function') tell(name + ' ' + location.href);"
                          "    return answer;"
                          "  }, writable: false, configurable: false});"
                          "}")
        .arg(ChromiumSession::dialogBinding);
}

} // namespace

ChromiumSession::ChromiumSession(DevToolsConnection *connection, const QString &targetId,
                                 QObject *parent)
    : QObject(parent), m_connection(connection), m_targetId(targetId)
{
    connect(connection, &DevToolsConnection::event, this, &ChromiumSession::onEvent);
}

void ChromiumSession::send(const QString &method, const QJsonObject &params,
                           DevToolsConnection::Reply reply)
{
    m_connection->send(method, params, m_sessionId,
                       [self = QPointer(this), reply = std::move(reply)](const QJsonObject &result,
                                                                         const QString &error) {
                           if (self && !self->m_closed && reply)
                               reply(result, error);
                       });
}

void ChromiumSession::close()
{
    m_closed = true;
    disconnect();
    deleteLater();
}

void ChromiumSession::attach()
{
    m_connection->send(
        QStringLiteral("Target.attachToTarget"),
        {{QStringLiteral("targetId"), m_targetId}, {QStringLiteral("flatten"), true}}, {},
        [self = QPointer(this)](const QJsonObject &result, const QString &error) {
            if (!self || self->m_closed || !error.isEmpty())
                return;
            self->m_sessionId = stringField(result, "sessionId");
            emit self->settingUp();
            self->setUpScripts();
        });
}

void ChromiumSession::setUpScripts()
{
    send(QStringLiteral("Page.enable"));
    send(QStringLiteral("Page.setLifecycleEventsEnabled"), {{QStringLiteral("enabled"), true}});
    send(QStringLiteral("Inspector.enable"));
    // A file chooser (an avatar to upload) is the window's own dialog.
    send(QStringLiteral("Page.setInterceptFileChooserDialog"), {{QStringLiteral("enabled"), true}});
    // A person's keys are heard by a listener in a script world of our own.
    // The page's scripts can neither call it nor reach it with key events of
    // their own, which are not trusted, so a page cannot hold the cycle by
    // playing a person. The binding reaches the worlds of pages to come only
    // with Runtime on, which reports the page's console calls and exceptions
    // too: they come without the stacks, which a noisy page would make large.
    send(QStringLiteral("Runtime.enable"));
    send(QStringLiteral("Runtime.setMaxCallStackSizeToCapture"), {{QStringLiteral("size"), 0}});
    send(
        QStringLiteral("Runtime.addBinding"),
        {{QStringLiteral("name"), keyBinding}, {QStringLiteral("executionContextName"), ownWorld}});
    send(QStringLiteral("Runtime.addBinding"), {{QStringLiteral("name"), dialogBinding}});
    addScripts();
}

void ChromiumSession::addScripts()
{
    const QString keyWatch =
        QStringLiteral(
            "addEventListener('keydown', event => { if (event.isTrusted) %1(''); }, "
            "true);"
            "addEventListener('pointerdown', event => {"
            "  if (event.isTrusted) %1('pointer');"
            "}, true);"
            // The pointer's shape over what it moves on, told when it changes.
            "let shape = '';"
            "addEventListener('mousemove', event => {"
            "  if (!event.isTrusted || !(event.target instanceof Element)) return;"
            "  let now = getComputedStyle(event.target).cursor;"
            "  if (now == 'auto') now = event.target.closest('a[href]') ? 'pointer'"
            "    : event.target.closest('input, textarea, [contenteditable]') ? 'text'"
            "    : 'default';"
            "  if (now != shape) { shape = now; %1('cursor ' + now); }"
            "}, true);"
            // Where the input method's candidates go: at the caret in
            // editable text, at a field's start in a field.
            "let caret = '';"
            "const tellCaret = () => {"
            "  const field = document.activeElement;"
            "  let box = null;"
            "  if (field && field.matches('input, textarea')) box = field.getBoundingClientRect();"
            "  else if (getSelection().rangeCount) box = "
            "getSelection().getRangeAt(0).getBoundingClientRect();"
            "  if (!box) return;"
            "  const now = [box.left, box.top, Math.max(box.width, 1), "
            "box.height].map(Math.round).join(' ');"
            "  if (now != caret) { caret = now; %1('caret ' + now); }"
            "};"
            "document.addEventListener('selectionchange', tellCaret, true);"
            "addEventListener('focusin', tellCaret, true);")
            .arg(keyBinding);
    // The page's renderer handles these in order, but the browser answers
    // Fetch.enable without it: Fetch comes once the page's last is answered,
    // so that all are in force for the first load.
    send(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
         {{QStringLiteral("source"), noServiceWorkersScript()}});
    // Chromium would show its print preview, which waits for a person; the
    // pane prints nothing either.
    send(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
         {{QStringLiteral("source"), "Object.defineProperty(window, 'print', "
                                     "{value: () => {}, writable: false, configurable: false});"}});
    // A dialog that Chromium shows brings its window to the front, taking
    // the keys of whatever program a person is using: the page gets the
    // answers the dialog would have got, and no dialog is shown. Chromium
    // still answers the questions that come without these (see onDialog()).
    send(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
         {{QStringLiteral("source"), noDialogsScript()}});
    // Headless, Chromium draws a list's popup into no frame that is sent:
    // a person's press on a list is told instead, and the window shows it.
    const QString listWatch =
        QStringLiteral("addEventListener('mousedown', event => {"
                       "  const list = event.isTrusted && event.button == 0 &&"
                       "    event.target instanceof Element && event.target.closest('select');"
                       "  if (!list || list.multiple || list.size > 1 || list.disabled) return;"
                       "  event.preventDefault();"
                       "  list.focus();"
                       "  for (const marked of document.querySelectorAll('[%2]'))"
                       "    marked.removeAttribute('%2');"
                       "  list.setAttribute('%2', '');"
                       "  const box = list.getBoundingClientRect();"
                       "  %1('select ' + JSON.stringify({x: box.left, y: box.bottom,"
                       "    current: list.selectedIndex, options: Array.from(list.options,"
                       "      option => ({text: option.text, disabled: option.disabled}))}));"
                       "}, true);")
            .arg(keyBinding, listMark);
    send(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
         {{QStringLiteral("source"), listWatch}, {QStringLiteral("worldName"), ownWorld}});
    send(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
         {{QStringLiteral("source"), keyWatch}, {QStringLiteral("worldName"), ownWorld}},
         [this](const QJsonObject &, const QString &) {
             emit scriptsInForce();
             watchRequests();
         });
}

void ChromiumSession::watchRequests()
{
    send(QStringLiteral("Fetch.enable"),
         {{QStringLiteral("patterns"),
           QJsonArray{QJsonObject{{QStringLiteral("resourceType"), "Document"}}}},
          {QStringLiteral("handleAuthRequests"), true}},
         [this](const QJsonObject &, const QString &error) {
             if (error.isEmpty())
                 emit ready();
         });
}

void ChromiumSession::onEvent(const QString &method, const QJsonObject &params,
                              const QString &sessionId)
{
    using Handler = void (ChromiumSession::*)(const QJsonObject &);
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("Page.lifecycleEvent"), &ChromiumSession::onLifecycleEvent},
        {QStringLiteral("Page.frameStartedLoading"), &ChromiumSession::onFrameStartedLoading},
        {QStringLiteral("Page.frameNavigated"), &ChromiumSession::onFrameNavigated},
        {QStringLiteral("Page.frameRequestedNavigation"),
         &ChromiumSession::onFrameRequestedNavigation},
        {QStringLiteral("Page.frameStartedNavigating"), &ChromiumSession::onFrameStartedNavigating},
        {QStringLiteral("Page.javascriptDialogOpening"), &ChromiumSession::onDialog},
        {QStringLiteral("Fetch.requestPaused"), &ChromiumSession::onRequestPaused},
        {QStringLiteral("Fetch.authRequired"), &ChromiumSession::onAuthRequired},
        {QStringLiteral("Runtime.bindingCalled"), &ChromiumSession::onBindingCalled},
        {QStringLiteral("Inspector.targetCrashed"), &ChromiumSession::onCrashed},
        {QStringLiteral("Page.screencastFrame"), &ChromiumSession::screencastFrame},
        {QStringLiteral("Page.fileChooserOpened"), &ChromiumSession::fileChooserOpened},
    };
    if (m_closed || m_sessionId.isEmpty() || sessionId != m_sessionId)
        return;
    if (const Handler handler = handlers.value(method))
        (this->*handler)(params);
}

void ChromiumSession::onLifecycleEvent(const QJsonObject &params)
{
    if (stringField(params, "name") == u"load" && stringField(params, "frameId") == m_targetId)
        emit loaded(stringField(params, "loaderId"));
}

void ChromiumSession::onFrameStartedLoading(const QJsonObject &params)
{
    if (stringField(params, "frameId") == m_targetId)
        m_dialogReported = false;
}

void ChromiumSession::onFrameNavigated(const QJsonObject &params)
{
    const QJsonObject frame = params.value("frame").toObject();
    if (stringField(frame, "id") == m_targetId)
        emit committed(stringField(frame, "loaderId"),
                       QUrl(stringField(frame, "url") + stringField(frame, "urlFragment")));
}

void ChromiumSession::onFrameRequestedNavigation(const QJsonObject &params)
{
    if (stringField(params, "frameId") == m_targetId)
        emit navigationRequested(QUrl(stringField(params, "url")));
}

void ChromiumSession::onFrameStartedNavigating(const QJsonObject &params)
{
    const QString type = stringField(params, "navigationType");
    if (stringField(params, "frameId") == m_targetId && type != u"sameDocument" &&
        type != u"historySameDocument")
        emit navigationStarted(stringField(params, "loaderId"));
}

void ChromiumSession::onDialog(const QJsonObject &params)
{
    const QString type = stringField(params, "type");
    send(QStringLiteral("Page.handleJavaScriptDialog"),
         {{QStringLiteral("accept"), type != u"confirm" && type != u"prompt"}});
    reportDialog(QUrl(stringField(params, "url")), dialogKind(type));
}

void ChromiumSession::reportDialog(const QUrl &address, const QString &kind)
{
    if (!std::exchange(m_dialogReported, true)) // one line per load
        reportDroppedDialog(address, kind);
}

void ChromiumSession::onRequestPaused(const QJsonObject &params)
{
    const bool mainFrame = stringField(params, "frameId") == m_targetId;
    if (params.contains(QLatin1StringView("responseStatusCode")) ||
        params.contains(QLatin1StringView("responseErrorReason"))) {
        // The main frame's answer, asked for below: an error status with an
        // empty body fails the navigation, which then tells no status.
        if (mainFrame)
            emit documentAnswered(params.value("responseStatusCode").toInt());
        send(QStringLiteral("Fetch.continueRequest"),
             {{QStringLiteral("requestId"), params.value("requestId")}});
        return;
    }
    const QJsonObject request = params.value("request").toObject();
    if (m_mayLoad && mainFrame && !params.contains(QLatin1StringView("redirectedRequestId")) &&
        !m_mayLoad(QUrl(stringField(request, "url")))) {
        // Aborted, as a navigation put aside: nothing is shown in its place.
        send(QStringLiteral("Fetch.failRequest"),
             {{QStringLiteral("requestId"), params.value("requestId")},
              {QStringLiteral("errorReason"), "Aborted"}});
        return;
    }
    // Asks the server even where the cache holds a copy it takes for fresh:
    // an opening the server never sees keeps nothing in use. What the page
    // brings along may still come from the cache.
    QJsonArray headers;
    const QJsonObject given = request.value("headers").toObject();
    for (auto header = given.begin(); header != given.end(); ++header) {
        if (header.key().compare(u"Cache-Control", Qt::CaseInsensitive) != 0)
            headers.append(QJsonObject{{QStringLiteral("name"), header.key()},
                                       {QStringLiteral("value"), header.value()}});
    }
    headers.append(QJsonObject{{QStringLiteral("name"), "Cache-Control"},
                               {QStringLiteral("value"), "max-age=0"}});
    send(QStringLiteral("Fetch.continueRequest"),
         {{QStringLiteral("requestId"), params.value("requestId")},
          {QStringLiteral("headers"), headers},
          {QStringLiteral("interceptResponse"), mainFrame}});
}

void ChromiumSession::onAuthRequired(const QJsonObject &params)
{
    emit authRequired(params.value("requestId"));
}

void ChromiumSession::evaluateInOwnWorld(const QString &script,
                                         std::function<void(const QVariant &)> answer)
{
    send(
        QStringLiteral("Page.createIsolatedWorld"),
        {{QStringLiteral("frameId"), m_targetId}, {QStringLiteral("worldName"), ownWorld}},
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

void ChromiumSession::answerAuth(const QJsonValue &requestId, bool forPerson)
{
    send(QStringLiteral("Fetch.continueWithAuth"),
         {{QStringLiteral("requestId"), requestId},
          {QStringLiteral("authChallengeResponse"),
           QJsonObject{{QStringLiteral("response"), forPerson ? "Default" : "CancelAuth"}}}});
}

void ChromiumSession::onBindingCalled(const QJsonObject &params)
{
    const QString name = stringField(params, "name");
    if (name == keyBinding) {
        const QString payload = stringField(params, "payload");
        if (payload == u"pointer")
            emit personClicked();
        else if (payload.startsWith(u"cursor "))
            emit pointerShapeChanged(payload.mid(7));
        else if (payload.startsWith(u"caret ")) {
            const QStringList box = payload.mid(6).split(u' ');
            if (box.size() == 4)
                emit caretMoved(
                    QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()));
        } else if (payload.startsWith(u"select "))
            emit listOpened(QJsonDocument::fromJson(payload.mid(7).toUtf8()).object());
        else
            emit personTyped();
    } else if (name == dialogBinding) {
        const QString payload = stringField(params, "payload");
        const QString kind = payload.section(u' ', 0, 0);
        const bool known = kind == u"alert" || kind == u"confirm" || kind == u"prompt";
        if (known)
            reportDialog(QUrl(payload.section(u' ', 1)), kind);
    }
}

void ChromiumSession::onCrashed(const QJsonObject &)
{
    emit crashed();
}
