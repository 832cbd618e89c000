#include "browsing/pane/PaneEngine.h"

#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/WebPage.h"

#include <QWebEngineScript>

PaneEngine::PaneEngine(BrowserPane *pane) : PageEngine(pane), m_pane(pane)
{
    connect(pane, &BrowserPane::loadEnded, this, &PaneEngine::reportLoadEnd);
    connect(pane, &BrowserPane::personTyped, this, &PageEngine::personTyped);
    connect(pane, &BrowserPane::personOpened, this, [this](const QUrl &address) {
        beginOpening(Opener::Person);
        emit personOpened(address.toString());
    });
}

void PaneEngine::openAddress(const QString &text, Opener opener)
{
    beginOpening(opener);
    m_pane->openAddress(text, opener);
}

void PaneEngine::setLoadTimeLimit(std::chrono::milliseconds limit)
{
    m_pane->setLoadTimeLimit(limit);
}

void PaneEngine::setSoundOn(bool on)
{
    m_pane->setSoundOn(on);
}

void PaneEngine::setRendererMemoryLimit(qint64 bytes)
{
    m_pane->setRendererMemoryLimit(bytes);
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
