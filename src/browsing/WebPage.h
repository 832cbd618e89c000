#pragma once

#include <QWebEnginePage>

// The page shown in the browser pane. Pages that ask for a new window
// (target=_blank, window.open) are opened in the pane itself.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
};
