#include "browsing/pane/PaneEngine.h"

#include "browsing/pane/BrowserPane.h"

PaneEngine::PaneEngine(BrowserPane *pane) : PageEngine(pane), m_pane(pane)
{
    connect(pane, &BrowserPane::loadEnded, this, &PageEngine::loadEnded);
    connect(pane, &BrowserPane::personTyped, this, &PageEngine::personTyped);
}

void PaneEngine::openAddress(const QString &text, Opener opener)
{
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

const LoadOutcome &PaneEngine::lastOutcome() const
{
    return m_pane->lastOutcome();
}
