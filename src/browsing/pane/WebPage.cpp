#include "browsing/pane/WebPage.h"

#include "browsing/DroppedDialog.h"
#include "browsing/NoServiceWorkers.h"

#include <QCoreApplication>
#include <QUuid>
#include <QWebEngineCertificateError>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// The engine asks "leave this page?" (beforeunload) through the confirm()
// hook, with this text of its own.
bool isLeavePageQuestion(const QString &message)
{
    return message == QCoreApplication::translate("QWebEnginePage",
                                                  "Are you sure you want to leave this page? "
                                                  "Changes that you made may not be saved.");
}

} // namespace

WebPage::WebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent), m_documentReport(QUuid::createUuid().toString())
{
    setAudioMuted(true);
    // In a world of its own: the page's scripts can neither see nor imitate it.
    QWebEngineScript reporter;
    reporter.setName(QStringLiteral("document-report"));
    reporter.setWorldId(QWebEngineScript::ApplicationWorld);
    reporter.setInjectionPoint(QWebEngineScript::DocumentCreation);
    reporter.setRunsOnSubFrames(false);
    reporter.setSourceCode(
        QStringLiteral("console.debug('%1 created ' + location.href);"
                       "addEventListener('load', () => console.debug('%1 loaded'));")
            .arg(m_documentReport));
    scripts().insert(reporter);
    QWebEngineScript noServiceWorkers;
    noServiceWorkers.setName(QStringLiteral("no-service-workers"));
    noServiceWorkers.setWorldId(QWebEngineScript::MainWorld);
    noServiceWorkers.setInjectionPoint(QWebEngineScript::DocumentCreation);
    noServiceWorkers.setRunsOnSubFrames(true);
    noServiceWorkers.setSourceCode(noServiceWorkersScript());
    scripts().insert(noServiceWorkers);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    connect(this, &QWebEnginePage::permissionRequested, this,
            [](QWebEnginePermission permission) { permission.deny(); });
#else
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
#endif
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_reportedThisLoad = false; });
}

QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    return this;
}

void WebPage::javaScriptAlert(const QUrl &, const QString &)
{
    reportDropped(QStringLiteral("alert"));
}

bool WebPage::javaScriptConfirm(const QUrl &, const QString &message)
{
    if (isLeavePageQuestion(message)) {
        reportDropped(QStringLiteral("leave-page question"));
        return true;
    }
    reportDropped(QStringLiteral("confirm"));
    return false;
}

bool WebPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    reportDropped(QStringLiteral("prompt"));
    return false;
}

void WebPage::measureStorage()
{
    runJavaScript(
        QStringLiteral("navigator.storage.estimate().then(estimate => console.debug("
                       "'%1 storage ' + estimate.usage + ' ' + location.origin), () => {});")
            .arg(m_documentReport),
        QWebEngineScript::ApplicationWorld);
}

void WebPage::clearStorage()
{
    // In the site's own realm: a world of the program's own shares its storage.
    runJavaScript(QStringLiteral(R"js((() => {
  try { localStorage.clear(); } catch (e) {}
  if (globalThis.indexedDB && indexedDB.databases)
    indexedDB.databases().then(all => all.forEach(d => indexedDB.deleteDatabase(d.name)), () => {});
  if (globalThis.caches)
    caches.keys().then(all => all.forEach(name => caches.delete(name)), () => {});
})())js"),
                  QWebEngineScript::ApplicationWorld);
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                       const QString &)
{
    const QString created = m_documentReport + QStringLiteral(" created ");
    const QString storage = m_documentReport + QStringLiteral(" storage ");
    if (message.startsWith(created)) {
        emit documentCreated(QUrl(message.mid(created.size())));
    } else if (message == m_documentReport + QStringLiteral(" loaded")) {
        emit documentLoaded();
    } else if (message.startsWith(storage)) {
        const QString measured = message.mid(storage.size());
        emit storageMeasured(measured.section(u' ', 1), measured.section(u' ', 0, 0).toLongLong());
    }
}

void WebPage::reportDropped(const QString &kind)
{
    if (std::exchange(m_reportedThisLoad, true))
        return;
    reportDroppedDialog(url(), kind);
}
