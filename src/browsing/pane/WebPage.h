#pragma once

#include <QWebEnginePage>

// The page shown in the browser pane. Windows that a click in the page opens
// (target=_blank links, buttons) open in the pane itself; the engine drops
// those a script opens by itself, such as pop-ups and pop-unders. Requests for
// the camera, the microphone, the position, notifications and the like are
// refused: an unattended tool has nobody to ask.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit WebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    // Pages' console messages are theirs: nobody reads them in an unattended
    // tool, and they would fill the terminal it was started from.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {
    }
};
