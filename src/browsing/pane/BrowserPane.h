#pragma once

#include "browsing/LoadDeadline.h"
#include "browsing/LoadOutcome.h"

#include <QWebEngineView>

#include <chrono>

// The browser pane: opens an address and reports the end of every top-level
// load exactly once, failed loads and loads given up after the time limit
// included, so that whoever waits for a page never waits for ever.
class BrowserPane : public QWebEngineView
{
    Q_OBJECT
public:
    // Throws Failure when the browser engine cannot be started.
    explicit BrowserPane(QWidget *parent = nullptr);
    ~BrowserPane() override;

    // Opens the address for `text` (see paneAddress()). Its load ends, with
    // loadEnded(), even where the engine starts none.
    void openAddress(const QString &text);

    // How long a load may take before it is given up; zero for no limit.
    void setLoadTimeLimit(std::chrono::milliseconds limit) { m_deadline.setLimit(limit); }

    // How the load that ended last ended.
    const LoadOutcome &lastOutcome() const { return m_lastOutcome; }

signals:
    void loadEnded();

protected:
    // The engine's menu without what would start a download or show nothing
    // here: saving, page source, the developer tools.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void onUrlChanged(const QUrl &shown);
    void onLoadEnded();

    LoadDeadline m_deadline;
    QUrl m_reloadWhenShown;
    bool m_overran = false;
    QString m_failure;
    LoadOutcome m_lastOutcome;
};
