#include "browsing/pane/BrowserPane.h"

#include "browsing/PaneAddress.h"
#include "browsing/pane/BrowserProfile.h"
#include "browsing/pane/WebPage.h"
#include "platform/Failure.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QWebEngineLoadingInfo>

#include <unistd.h>

namespace {

// The engine renders in a helper program; without it the pane cannot work,
// and the engine would abort the whole program on first use.
QString helperProgramPath()
{
    const QString configured = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!configured.isEmpty())
        return configured;
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
           QStringLiteral("/QtWebEngineProcess");
}

// The engine aborts the program when started as root with its sandbox on.
bool sandboxRefusesToStart()
{
    const bool disabled =
        qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(u"--no-sandbox") ||
        QCoreApplication::arguments().contains(u"--no-sandbox");
    return ::geteuid() == 0 && !disabled;
}

// The engine's own form of an address, as url() gives it back: "/" for an
// empty path, no default port, no "." or ".." segments.
QUrl asTheEngineShowsIt(QUrl address)
{
    address = address.adjusted(QUrl::NormalizePathSegments);
    const bool web = address.scheme() == u"http" || address.scheme() == u"https";
    if (web && address.path().isEmpty())
        address.setPath(QStringLiteral("/"));
    if (address.port() == (address.scheme() == u"https" ? 443 : 80) && web)
        address.setPort(-1);
    return address;
}

} // namespace

BrowserPane::BrowserPane(QWidget *parent) : QWebEngineView(parent)
{
    const QFileInfo helper(helperProgramPath());
    if (!helper.isFile() || !helper.isExecutable())
        throw Failure(
            QStringLiteral("Cannot create the browser: %1 is missing").arg(helper.filePath()));
    if (sandboxRefusesToStart())
        throw Failure(QStringLiteral(
            "无法创建浏览器：它不能以 root 身份在沙盒开启时运行，请以普通用户启动本程序。\n"
            "Cannot create the browser: it does not run as root with its "
            "sandbox on; start the program as an ordinary user"));
    setPage(new WebPage(browserProfile(), this));
    connect(page(), &QWebEnginePage::loadStarted, &m_deadline, &LoadDeadline::loadStarted);
    connect(page(), &QWebEnginePage::loadFinished, &m_deadline, &LoadDeadline::loadFinished);
    // What the page has shown so far stays in view.
    connect(&m_deadline, &LoadDeadline::overrun, this, [this] {
        m_overran = true;
        stop();
    });
    connect(&m_deadline, &LoadDeadline::ended, this, &BrowserPane::onLoadEnded);
    connect(page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                    m_failure.clear();
                else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                    m_failure = info.errorString();
            });
    connect(page(), &QWebEnginePage::urlChanged, this, &BrowserPane::onUrlChanged);
}

BrowserPane::~BrowserPane()
{
    // The page is deleted after this object's members; what it reports while
    // it goes must not reach them.
    page()->disconnect(this);
    page()->disconnect(&m_deadline);
}

void BrowserPane::openAddress(const QString &text)
{
    const QUrl target = asTheEngineShowsIt(paneAddress(text));
    // The engine takes another fragment of the page shown for a move within
    // that page: nothing is fetched and no load is reported. Such an address
    // is fetched again once the engine has moved to it.
    const QUrl shown = url();
    const bool sameDocument =
        target.hasFragment() && target != shown &&
        target.adjusted(QUrl::RemoveFragment) == shown.adjusted(QUrl::RemoveFragment);
    m_reloadWhenShown = sameDocument ? target : QUrl();
    m_overran = false;
    m_failure.clear();
    // Counted from the request, so that one the engine takes for no load at
    // all (a "javascript:" address, say) still ends.
    m_deadline.loadStarted();
    load(target);
}

void BrowserPane::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    using P = QWebEnginePage;
    for (P::WebAction unwanted :
         {P::SavePage, P::ViewSource, P::InspectElement, P::DownloadLinkToDisk,
          P::DownloadImageToDisk, P::DownloadMediaToDisk})
        menu->removeAction(pageAction(unwanted));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void BrowserPane::onLoadEnded()
{
    using Kind = LoadOutcome::Kind;
    const Kind kind = m_overran             ? Kind::GivenUp
                      : m_failure.isEmpty() ? Kind::Finished
                                            : Kind::Failed;
    m_lastOutcome = {kind, QTime::currentTime(), m_failure};
    m_overran = false;
    emit loadEnded();
}

void BrowserPane::onUrlChanged(const QUrl &shown)
{
    if (m_reloadWhenShown.isEmpty() || shown != m_reloadWhenShown)
        return;
    m_reloadWhenShown.clear();
    triggerPageAction(QWebEnginePage::Reload);
}
