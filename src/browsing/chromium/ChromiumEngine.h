#pragma once

#include "browsing/LoadDeadline.h"
#include "browsing/PageEngine.h"
#include "browsing/chromium/ChromiumProcess.h"

#include <QJsonObject>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <sys/types.h>

class DevToolsConnection;

// Pages shown in Debian's Chromium, in a window of its own, driven over its
// DevTools protocol; Chromium is the engine the distribution keeps patched.
// It holds to what the embedded pane holds to: each opening ends once, at the
// latest at the time limit, when the page is stopped; page dialogs are
// answered without a person (an alert dismissed, confirm() and prompt() as
// Cancel, "leave this page?" as leave, one line on stderr per load); downloads
// are refused; a script cannot open a window without a click (the browser's
// own pop-up blocker, on in every profile); each opening asks the server for
// the page; a sign-in challenge is cancelled unless a person opened the page;
// sound is off unless switched on; a key a person presses in a page is told,
// so that the cycle holds while someone types. A renderer that crashed or
// does not answer has its page closed and a new one made. A window the user
// closed, or a browser that ended, is started again by the next opening. The
// browser is closed, its profile kept, when this goes.
class ChromiumEngine : public PageEngine
{
    Q_OBJECT
public:
    // How long a renderer may take to answer before its page is taken for hung.
    static constexpr std::chrono::seconds answerTime{1};
    // How long a browser just started may take to show its window's page, and
    // a page just made to set itself up.
    static constexpr std::chrono::seconds firstPageTime{5};
    // What a script of our own in each page calls on a person's key: it lives
    // in a world of its own, which the page's scripts cannot reach.
    static constexpr QLatin1StringView keyBinding{"forumkeeperKeyPressed"};

    // Throws Failure where Chromium cannot start (see ChromiumProcess::checkCanStart()).
    // The browser starts once the event loop runs, with the settings made by then.
    explicit ChromiumEngine(const ChromiumProcess::Settings &settings, QObject *parent = nullptr);

    void openAddress(const QString &text, Opener opener = Opener::Program) override;
    void setLoadTimeLimit(std::chrono::milliseconds limit) override { m_deadline.setLimit(limit); }
    // From the browser's next start on.
    void setSoundOn(bool on) override { m_settings.soundOn = on; }
    void setRendererMemoryLimit(qint64 bytes) override { m_rendererMemoryLimit = bytes; }

    // Brings the browser's window to the front, starting the browser if needed.
    void showWindow();

protected:
    // A DevTools command to the page; for a test, a person's input too.
    void send(const QString &method, const QJsonObject &params = {},
              std::function<void(const QJsonObject &, const QString &)> reply = {});
    void lookAtPage(const QString &script, std::function<void(const QVariant &)> answer) override;

private:
    void startBrowser();
    void useTarget(const QString &targetId);
    void setUpPage(const QString &targetId);
    void enableFetch(const QString &targetId);
    void makeTarget();
    void replaceTarget();
    void navigate();
    void checkRenderer(bool thenNavigate);
    bool rendererOverMemoryLimit();
    void onEvent(const QString &method, const QJsonObject &params, const QString &sessionId);
    void onDialog(const QJsonObject &params);
    void onRequestPaused(const QJsonObject &params);
    void onGone(const QString &why);
    void endLoad(const QString &failure = {});
    void onLoadEnded();

    ChromiumProcess::Settings m_settings;
    ChromiumProcess m_browser;
    DevToolsConnection *m_connection = nullptr;
    QString m_targetId; // the page the openings go to; its id is its main frame's
    QString m_sessionId;
    bool m_findingTarget = false;
    bool m_ready = false; // attached, and the page set up

    // The opening under way
    quint64 m_openings = 0;
    Opener m_opener = Opener::Program;
    QUrl m_pendingAddress; // to be navigated to once the page is ready
    QString m_loaderId;
    QString m_lastLoaded; // the loader of the last main-frame load event
    bool m_overran = false;
    QString m_failure;
    bool m_dialogReported = false; // for the document shown
    LoadDeadline m_deadline;

    QTimer m_firstPageWait;
    QTimer m_answerWait;
    quint64 m_questions = 0;
    bool m_navigateAfterAnswer = false;
    qint64 m_rendererMemoryLimit = defaultRendererMemoryLimit;
    pid_t m_oversizedRenderer = 0; // the last one the page was made anew for
    QSet<pid_t> m_notOurRenderers;
};
