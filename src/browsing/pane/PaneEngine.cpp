#include "browsing/pane/PaneEngine.h"

#include "browsing/pane/BrowserPane.h"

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
