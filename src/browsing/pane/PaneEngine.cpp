#include "browsing/pane/PaneEngine.h"

#include "browsing/AddressToOpen.h"
#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/PaneLoadWatch.h"
#include "browsing/pane/SignInDialog.h"
#include "browsing/pane/WebPage.h"
#include "platform/ProcessTree.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineScript>

#include <csignal>
#include <unistd.h>

namespace {

bool isWebAddress(const QUrl &address)
{
    return address.scheme() == u"http" || address.scheme() == u"https";
}

// The engine's own form of an address, as url() gives it back: for web
// addresses "/" for an empty path, no default port, no "." or ".." segments.
// Other schemes keep their text: in "data:text/html,a/../b" the slashes are
// content, not a path.
QUrl asTheEngineShowsIt(QUrl address)
{
    if (!isWebAddress(address))
        return address;
    address = address.adjusted(QUrl::NormalizePathSegments);
    if (address.path().isEmpty())
        address.setPath(QStringLiteral("/"));
    if (address.port() == (address.scheme() == u"https" ? 443 : 80))
        address.setPort(-1);
    return address;
}

} // namespace

PaneEngine::PaneEngine(BrowserPane *pane) : PageEngine(pane), m_pane(pane)
{
    QWebEnginePage *page = pane->page();
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        // A newer load within the opening: the limit counts from now. A load
        // the page starts after its opening has ended is left to run on its own.
        if (loading()) {
            opening()->restartClock();
            checkAtTheLimit();
        }
    });
    // A load's end is taken from this report rather than from loadFinished,
    // which comes before it and without the reason of a failure.
    connect(page, &QWebEnginePage::loadingChanged, this, &PaneEngine::onLoadingChanged);
    auto *webPage = static_cast<WebPage *>(page);
    connect(webPage, &WebPage::documentCreated, this, &PaneEngine::onDocumentCreated);
    connect(webPage, &WebPage::documentLoaded, this, [this] {
        if (PaneLoadWatch *watch = load())
            watch->documentLoaded();
    });
    connect(page, &QWebEnginePage::navigationRequested, this, &PaneEngine::onNavigationRequested);
    connect(page, &QWebEnginePage::authenticationRequired, this,
            &PaneEngine::onAuthenticationRequired);
    connect(page, &QWebEnginePage::urlChanged, this, &PaneEngine::onUrlChanged);
    connect(pane, &BrowserPane::personActed, this, &PaneEngine::personActedInPage);
    m_checkAtLimit.setSingleShot(true);
    connect(&m_checkAtLimit, &QTimer::timeout, this, &PaneEngine::checkRenderer);
    connect(pane, &BrowserPane::personTyped, this, &PageEngine::personTyped);
}

bool PaneEngine::loading() const
{
    return opening() && opening()->loading();
}

PaneLoadWatch *PaneEngine::load() const
{
    // Until the opening's navigation, the watch of the one before is no part of it.
    return m_load && m_load->parent() == opening() ? m_load.get() : nullptr;
}

void PaneEngine::openingBegan(Opening &)
{
    // As the opening begins: its renderer may yet be asked whether it answers.
    m_left = m_pane->page()->requestedUrl();
    m_shownBefore = m_pane->url();
    checkAtTheLimit();
}

void PaneEngine::checkAtTheLimit()
{
    if (loadTimeLimit() > std::chrono::milliseconds(0))
        m_checkAtLimit.start(loadTimeLimit());
}

void PaneEngine::setSoundOn(bool on)
{
    m_pane->page()->setAudioMuted(!on);
}

void PaneEngine::stopLoading(std::function<void()>)
{
    // The engine reports the stop as the end of the load.
    m_pane->triggerPageAction(QWebEnginePage::Stop);
}

QList<qint64> PaneEngine::pageRenderers()
{
    // The number the engine reports may be that of a renderer already gone,
    // and by now another's: only a helper of ours is ended.
    const qint64 renderer = m_pane->page()->renderProcessPid();
    if (renderer <= 0 || renderer == ::getpid() ||
        !ProcessTree(::getpid()).pids().contains(pid_t(renderer)))
        return {};
    return {renderer};
}

void PaneEngine::endRenderer(qint64 process)
{
    // The engine starts a fresh one for the next page, as after a crash.
    ::kill(pid_t(process), SIGKILL);
}

bool PaneEngine::askRenderer(std::function<void()> answered)
{
    m_askedRenderer = m_pane->page()->renderProcessPid();
    if (m_askedRenderer <= 0)
        return false;
    m_askedShown = m_pane->url();
    // The page's text rather than a script: a script run in a page about to
    // be left holds back the collection of the pages left behind, about
    // 50 MiB more at the peak over ten real pages. The text runs no script.
    m_pane->page()->toPlainText([answered = std::move(answered)](const QString &) { answered(); });
    return true;
}

void PaneEngine::rendererDidNotAnswer()
{
    // A script that loops for ever holds its renderer at a full core for
    // good, Stop included, and the engine hands the next pages of the same
    // site to that same renderer, which never shows them; one that is only
    // busy answers between its tasks. A renderer that has ended meanwhile
    // (killed, crashed) is no longer the page's: its process number may
    // already be another's.
    if (m_pane->page()->renderProcessPid() != m_askedRenderer)
        return;
    qWarning().noquote() << QCoreApplication::applicationName() + u':'
                         << "ended the renderer of a page that did not answer:"
                         << m_askedShown.toString();
    ::kill(pid_t(m_askedRenderer), SIGKILL);
}

void PaneEngine::navigate(Opening &opening)
{
    const QUrl address = asTheEngineShowsIt(addressToOpen(opening.address()));
    // The engine takes another fragment of the page shown for a move within
    // that page: nothing is fetched and no load is reported. Such an address
    // is fetched again once the engine has moved to it.
    const bool sameDocument =
        address.hasFragment() && address != m_shownBefore &&
        address.adjusted(QUrl::RemoveFragment) == m_shownBefore.adjusted(QUrl::RemoveFragment);
    m_reloadWhenShown = sameDocument ? address : QUrl();
    m_load = new PaneLoadWatch(m_left, &opening);
    request(address);
}

void PaneEngine::request(const QUrl &address)
{
    QWebEngineHttpRequest request(address);
    // Asks the server even where the cache holds a copy it takes for fresh
    // (a page with a Last-Modified date and no other word on caching): an
    // opening the server never sees keeps nothing in use. What the page
    // brings along may still come from the cache.
    if (isWebAddress(address))
        request.setHeader("Cache-Control", "max-age=0");
    m_pane->load(request);
    m_load->requested(address);
}

void PaneEngine::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (!loading())
        return;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        if (!info.isErrorPage()) {
            opening()->setFailure({});
            opening()->setHttpStatus(0);
        }
        return;
    }
    // The engine reports a page with an error status as failed; the server
    // answered all the same, as Chromium reports it. A failed load is
    // reported as an error page; the failure stays the outcome.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        opening()->setHttpStatus(info.errorCode());
    else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
        opening()->setFailure(info.errorString());
    if (const PaneLoadWatch *watch = load(); watch && watch->loadFinished())
        opening()->finish();
}

void PaneEngine::onDocumentCreated(const QUrl &address)
{
    if (PaneLoadWatch *watch = load();
        watch && watch->documentCreated(address, m_pane->page()->requestedUrl()))
        request(watch->requestedAddress());
}

void PaneEngine::onNavigationRequested(QWebEngineNavigationRequest &request)
{
    if (!request.isMainFrame())
        return;
    using R = QWebEngineNavigationRequest;
    if (loading()) {
        // Before the opening's navigation there is nothing to tell apart.
        PaneLoadWatch *watch = load();
        if (!watch)
            return;
        const bool byThePane = request.navigationType() == R::TypedNavigation ||
                               request.navigationType() == R::ReloadNavigation;
        if (!watch->navigationRequested(byThePane, request.url()))
            return; // part of the opening under way
        opening()->finish();
    }
    switch (pageMovesOn(m_pane->url(), request.url())) {
    case MoveOn::ByPage:
        return;
    case MoveOn::Dropped:
        request.reject(); // the page stays as it is
        return;
    case MoveOn::ByPerson:
        break;
    }
    Opening *opened = beginPersonOpening(request.url().toString());
    m_load = new PaneLoadWatch(m_left, opened);
    m_load->personNavigated();
}

void PaneEngine::onAuthenticationRequired(const QUrl &address, QAuthenticator *authenticator)
{
    // A null authenticator cancels the challenge; the engine then shows the
    // server's own page for it.
    if (!opening() || opening()->opener() != Opener::Person ||
        !askForSignIn(m_pane, address, authenticator))
        *authenticator = QAuthenticator();
}

void PaneEngine::onUrlChanged(const QUrl &shown)
{
    if (m_reloadWhenShown.isEmpty() || shown != m_reloadWhenShown)
        return;
    m_reloadWhenShown.clear();
    m_pane->triggerPageAction(QWebEnginePage::Reload);
}

void PaneEngine::lookAtPage(const QString &script, std::function<void(const QVariant &)> answer)
{
    // A page that goes answers with nothing, from its destructor, to an
    // engine that may be going too: no answer, as promised.
    m_pane->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                  [answer = std::move(answer)](const QVariant &value) {
                                      if (value.isValid())
                                          answer(value);
                                  });
}

bool PaneEngine::restPage()
{
    m_pane->rest();
    return true;
}

void PaneEngine::wakePage()
{
    m_pane->wake();
}

void PaneEngine::measureSiteStorage(std::function<void(const QString &, qint64)> measured)
{
    const QString site = SiteStorageLimit::siteOf(m_pane->url());
    if (site.isEmpty())
        return;
    // The engine's scripts give no promise's value back: the page's answer
    // comes as a report of its own (WebPage::storageMeasured).
    // One question at a time: a page left before it answered answers no more.
    auto *page = static_cast<WebPage *>(m_pane->page());
    disconnect(m_storageAnswer);
    m_storageAnswer =
        connect(page, &WebPage::storageMeasured, this,
                [this, site, measured = std::move(measured)](const QString &origin, qint64 bytes) {
                    disconnect(m_storageAnswer);
                    if (origin == site)
                        measured(site, bytes);
                });
    page->measureStorage();
}

bool PaneEngine::clearSiteStorage(const QString &site)
{
    // The engine clears no site's storage but from a page of that site.
    if (SiteStorageLimit::siteOf(m_pane->url()) != site)
        return false;
    static_cast<WebPage *>(m_pane->page())->clearStorage();
    return true;
}
