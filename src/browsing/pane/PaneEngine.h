#pragma once

#include "browsing/PageEngine.h"

class BrowserPane;

// The embedded browser pane as the window's page engine.
class PaneEngine : public PageEngine
{
    Q_OBJECT
public:
    // Goes with the pane.
    explicit PaneEngine(BrowserPane *pane);

    void openAddress(const QString &text, Opener opener = Opener::Program) override;
    void setLoadTimeLimit(std::chrono::milliseconds limit) override;
    void setSoundOn(bool on) override;
    void setRendererMemoryLimit(qint64 bytes) override;

protected:
    void lookAtPage(const QString &script, std::function<void(const QVariant &)> answer) override;
    bool restPage() override;
    void wakePage() override;
    void measureSiteStorage(std::function<void(const QString &, qint64)> measured) override;
    bool clearSiteStorage(const QString &site) override;

private:
    BrowserPane *m_pane;
    QMetaObject::Connection m_storageAnswer;
};
