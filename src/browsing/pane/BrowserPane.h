#pragma once

#include <QWebEngineView>

class StillPicture;

// The browser pane: the view of the embedded engine's page, with the
// program's page and profile, and what a person does in it told. PaneEngine
// opens the pages in it.
class BrowserPane : public QWebEngineView
{
    Q_OBJECT
public:
    // Throws Failure when the browser engine cannot be started.
    explicit BrowserPane(QWidget *parent = nullptr);
    ~BrowserPane() override;

    // Freezes the page, its scripts, animations and timers, frames of
    // other sites too, showing a picture of it in its place: the engine
    // freezes no page in view. wake() lets it run again where it stopped.
    void rest();
    void wake();

signals:
    void personTyped(); // a key pressed in the pane
    void personActed(); // a key or a button pressed in the pane

protected:
    // The engine's menu without what would start a download or show nothing
    // here: saving, page source, the developer tools.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    StillPicture *m_stillPicture = nullptr; // while the page rests
};
