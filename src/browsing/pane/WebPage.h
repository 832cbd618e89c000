#pragma once

#include <QWebEnginePage>

// The page shown in the browser pane, set for a window that nobody may be
// watching. Windows that a click in the page opens (target=_blank links,
// buttons) open in the pane itself; the engine drops those a script opens by
// itself, such as pop-ups and pop-unders. Requests for the camera, the
// microphone, the position, notifications, full screen and the like are
// refused, and so is a certificate the engine does not trust. No question of
// the page's ever waits for an answer: an alert is dismissed, confirm() and
// prompt() are answered as Cancel, and "leave this page?" as leave; stderr
// gets one line about it per page load. The page starts muted.
//
// The engine reports the end of its loading, which goes on while the page
// loads itself again and again; the page also tells when each of its documents
// is created and has loaded, through a script of its own.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit WebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Asks how much the page's site keeps beside its cookies: told by
    // storageMeasured(), unless the page goes first.
    void measureStorage();
    // Clears what the page's site keeps beside its cookies.
    void clearStorage();

signals:
    void documentCreated(const QUrl &address);
    void documentLoaded(); // its load event has run
    void storageMeasured(const QString &site, qint64 bytes);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message,
                          const QString &defaultValue, QString *result) override;
    // Pages' console messages are theirs: nobody reads them in an unattended
    // tool, and they would fill the terminal it was started from.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override;

private:
    void reportDropped(const QString &kind);

    const QString m_documentReport; // what the script of its own writes to the console
    bool m_reportedThisLoad = false;
};
