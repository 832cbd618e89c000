#pragma once

#include <QWebEngineView>

// The browser pane: opens an address and reports the end of every load,
// failed ones included, so that whoever waits for a page never waits for ever.
class BrowserPane : public QWebEngineView
{
    Q_OBJECT
public:
    // Throws Failure when the browser engine cannot be started.
    explicit BrowserPane(QWidget *parent = nullptr);

    // Opens `address` as typed; a bare host name is completed the way browsers
    // do, and empty or malformed text gives a blank page.
    void Navigate(const QString &address);

signals:
    void DocumentComplete();

private:
    void onUrlChanged(const QUrl &shown);

    QUrl m_reloadWhenShown;
};
