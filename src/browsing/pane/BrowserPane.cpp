#include "browsing/pane/BrowserPane.h"

#include "browsing/AddressToOpen.h"
#include "browsing/Sandbox.h"
#include "browsing/pane/BrowserProfile.h"
#include "browsing/pane/SignInDialog.h"
#include "browsing/pane/StillPicture.h"
#include "browsing/pane/WebPage.h"
#include "platform/Failure.h"
#include "platform/ProcessTree.h"
#include "platform/widgets/InputWatch.h"

#include <QAuthenticator>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>

#include <csignal>
#include <unistd.h>

using namespace std::chrono_literals;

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

BrowserPane::BrowserPane(QWidget *parent) : QWebEngineView(parent)
{
    const QFileInfo helper(helperProgramPath());
    if (!helper.isFile() || !helper.isExecutable())
        throw Failure(
            QStringLiteral("Cannot create the browser: %1 is missing").arg(helper.filePath()));
    refuseRootWithSandbox(QStringLiteral("无法创建浏览器"),
                          QStringLiteral("Cannot create the browser"));
    auto *webPage = new WebPage(browserProfile(), this);
    setPage(webPage);
    connect(page(), &QWebEnginePage::loadStarted, this, &BrowserPane::onLoadStarted);
    connect(webPage, &WebPage::documentCreated, this, &BrowserPane::onDocumentCreated);
    connect(webPage, &WebPage::documentLoaded, this, [this] {
        if (m_document == Document::Created)
            m_document = Document::Loaded;
    });
    connect(page(), &QWebEnginePage::navigationRequested, this,
            &BrowserPane::onNavigationRequested);
    connect(page(), &QWebEnginePage::authenticationRequired, this,
            &BrowserPane::onAuthenticationRequired);
    connect(page(), &QWebEnginePage::urlChanged, this, &BrowserPane::onUrlChanged);
    auto *input = new InputWatch(this);
    for (auto pressed : {&InputWatch::keyPressed, &InputWatch::buttonPressed})
        connect(input, pressed, this, [this] { m_sincePersonInput.start(); });
    connect(input, &InputWatch::keyPressed, this, &BrowserPane::personTyped);
    // What the page has shown so far stays in view.
    connect(&m_opening, &OpeningLoad::overrun, this, [this] { stop(); });
    connect(&m_opening, &OpeningLoad::ended, this, &BrowserPane::loadEnded);
    // A load's end is taken from this report rather than from loadFinished,
    // which comes before it and without the reason of a failure. A failed
    // load is reported as an error page; the failure stays the outcome.
    connect(page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                    if (!info.isErrorPage()) {
                        m_opening.setFailure({});
                        m_opening.setHttpStatus(0);
                    }
                    return;
                }
                // The engine reports a page with an error status as failed;
                // the server answered all the same, as Chromium reports it.
                const bool errorStatus =
                    info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
                if (errorStatus)
                    m_opening.setHttpStatus(info.errorCode());
                else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                    m_opening.setFailure(info.errorString());
                onLoadFinished();
            });
    m_checkAtLimit.setSingleShot(true);
    connect(&m_checkAtLimit, &QTimer::timeout, this,
            [this] { m_rendererCheck.check(page(), [] {}); });
}

BrowserPane::~BrowserPane()
{
    // The page is deleted after this object's members; what it reports while
    // it goes must not reach them.
    page()->disconnect(this);
}

void BrowserPane::setSoundOn(bool on)
{
    page()->setAudioMuted(!on);
}

void BrowserPane::rest()
{
    if (m_stillPicture)
        return;
    m_stillPicture = new StillPicture(this);
    page()->setVisible(false);
    page()->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
}

void BrowserPane::wake()
{
    if (!m_stillPicture)
        return;
    // As the view would have it: a page in a minimised window stays hidden,
    // and the engine slows it down as it does any hidden page.
    page()->setVisible(isVisible() && !window()->isMinimized());
    page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    m_stillPicture->deleteLater(); // after the event that woke the page
    m_stillPicture = nullptr;
}

void BrowserPane::resizeEvent(QResizeEvent *event)
{
    QWebEngineView::resizeEvent(event);
    if (m_stillPicture)
        m_stillPicture->setGeometry(rect());
}

void BrowserPane::openAddress(const QString &text, Opener opener)
{
    m_pendingAddress = asTheEngineShowsIt(addressToOpen(text));
    // The engine takes another fragment of the page shown for a move within
    // that page: nothing is fetched and no load is reported. Such an address
    // is fetched again once the engine has moved to it.
    const QUrl shown = url();
    const bool sameDocument =
        m_pendingAddress.hasFragment() && m_pendingAddress != shown &&
        m_pendingAddress.adjusted(QUrl::RemoveFragment) == shown.adjusted(QUrl::RemoveFragment);
    m_reloadWhenShown = sameDocument ? m_pendingAddress : QUrl();
    // The page being left is stopped first, so that a load of its own cannot
    // take the opening's place.
    triggerPageAction(QWebEnginePage::Stop);
    endRendererOverMemoryLimit();
    startOpening(opener);
    // The engine would give the page to the same renderer if it is of the
    // same site; one that does not answer would never show it.
    m_rendererCheck.check(page(), [this] { loadTarget(); });
}

void BrowserPane::endRendererOverMemoryLimit()
{
    // The engine would keep the renderer, and what a huge page left in it,
    // for the pages of the same site that follow; a fresh one starts for
    // the next page.
    const qint64 renderer = page()->renderProcessPid();
    if (renderer <= 0)
        return;
    const qint64 bytes = ProcessTree::residentKiB(pid_t(renderer)) * 1024;
    // The number the engine reports may be that of a renderer already gone,
    // and by now another's: only a helper of ours is ended.
    if (bytes <= m_rendererMemoryLimit || renderer == ::getpid() ||
        !ProcessTree(::getpid()).pids().contains(pid_t(renderer)))
        return;
    qWarning().noquote() << QCoreApplication::applicationName() + u':'
                         << QStringLiteral("ended the renderer of %1, which held %2 MiB")
                                .arg(url().toString())
                                .arg(bytes >> 20);
    ::kill(pid_t(renderer), SIGKILL);
}

void BrowserPane::startOpening(Opener opener)
{
    ++m_openings;
    m_requested.clear();
    m_left = page()->requestedUrl();
    m_requestTaken = false;
    m_document = Document::None;
    m_selfNavigations.pageOpened();
    // Counted from the request, so that one the engine takes for no load at
    // all (a "javascript:" address, say) still ends.
    m_opening.begin(opener);
    countFromNow();
}

void BrowserPane::countFromNow()
{
    m_opening.restartClock();
    if (m_opening.limit() > 0ms)
        m_checkAtLimit.start(m_opening.limit());
}

void BrowserPane::loadTarget()
{
    if (m_pendingAddress.isEmpty())
        return; // already loaded for an earlier request that waited with this one
    m_requested = std::exchange(m_pendingAddress, QUrl());
    request(m_requested);
}

void BrowserPane::request(const QUrl &address)
{
    QWebEngineHttpRequest request(address);
    // Asks the server even where the cache holds a copy it takes for fresh
    // (a page with a Last-Modified date and no other word on caching): an
    // opening the server never sees keeps nothing in use. What the page
    // brings along may still come from the cache.
    if (isWebAddress(address))
        request.setHeader("Cache-Control", "max-age=0");
    load(request);
    takeRequest();
}

void BrowserPane::takeRequest()
{
    // The engine's reports reach us a turn of the event loop late. Those
    // already on their way were sent before it took up the request, so they
    // are about the page being left: one that keeps loading itself, say.
    // From then on the engine is loading the request and reports its end.
    QMetaObject::invokeMethod(
        this,
        [this, opening = m_openings] {
            if (opening == m_openings)
                m_requestTaken = true;
        },
        Qt::QueuedConnection);
}

void BrowserPane::onLoadStarted()
{
    // A newer load within the opening: the limit counts from now. A load the
    // page starts after its opening has ended is left to run on its own.
    if (m_opening.loading())
        countFromNow();
}

void BrowserPane::onLoadFinished()
{
    if (m_opening.loading() && m_requestTaken)
        m_opening.finish();
}

void BrowserPane::onDocumentCreated(const QUrl &address)
{
    if (m_document != Document::Awaited)
        return;
    // The engine lets a page's own navigation cancel the one under way: a
    // page that keeps reloading itself can take the opening's place, even
    // where its reload started a moment after the opening's request.
    if (!m_requested.isEmpty() && m_left != m_requested &&
        (page()->requestedUrl() == m_left || address == m_left)) {
        request(m_requested);
        return;
    }
    m_document = Document::Created;
    m_documentAddress = address;
}

void BrowserPane::onNavigationRequested(QWebEngineNavigationRequest &request)
{
    if (!request.isMainFrame())
        return;
    using R = QWebEngineNavigationRequest;
    if (m_opening.loading()) {
        if (request.navigationType() == R::TypedNavigation ||
            request.navigationType() == R::ReloadNavigation) {
            // The engine has taken up the pane's request (pages' own navigations
            // come as links, forms and redirects). The first document created
            // from now on is the opening's, or that of a redirect.
            m_document = Document::Awaited;
            return;
        }
        // A page that reloads itself before its load event has run never
        // loads at all: the engine takes each reload for a redirect of the
        // load before.
        const bool reloadsItself =
            m_document == Document::Created && request.url() == m_documentAddress;
        if (m_document != Document::Loaded && !reloadsItself)
            return; // part of the opening under way
        // The page moves on by itself. The engine reports no end of its
        // loading when that comes from the page's load handler.
        m_opening.finish();
    }
    if (!m_sincePersonInput.isValid() ||
        m_sincePersonInput.hasExpired(
            std::chrono::milliseconds(PageEngine::personInputLasts).count())) {
        if (!m_selfNavigations.letThrough(url(), request.url()))
            request.reject(); // the page stays as it is
        return;
    }
    m_sincePersonInput.invalidate();
    startOpening(Opener::Person);
    m_document = Document::Awaited;
    takeRequest();
    emit personOpened(request.url());
}

void BrowserPane::onAuthenticationRequired(const QUrl &address, QAuthenticator *authenticator)
{
    // A null authenticator cancels the challenge; the engine then shows the
    // server's own page for it.
    if (m_opening.opener() != Opener::Person || !askForSignIn(this, address, authenticator))
        *authenticator = QAuthenticator();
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

void BrowserPane::onUrlChanged(const QUrl &shown)
{
    if (m_reloadWhenShown.isEmpty() || shown != m_reloadWhenShown)
        return;
    m_reloadWhenShown.clear();
    triggerPageAction(QWebEnginePage::Reload);
}
