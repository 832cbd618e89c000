#pragma once

#include "browsing/PageEngine.h"
#include "browsing/chromium/ChromiumLoadWatch.h"
#include "browsing/chromium/ChromiumProcess.h"
#include "browsing/chromium/ChromiumSession.h"
#include "browsing/chromium/PersonInPage.h"
#include "browsing/chromium/Screencast.h"
#include "browsing/chromium/SessionCookies.h"

#include <QJsonObject>
#include <QLockFile>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <memory>

class DevToolsConnection;

// Pages shown in Debian's Chromium, headless and driven over its DevTools
// protocol, what it draws shown in the program's window (Screencast) and a
// person's input there handed on (personInput()); Chromium is the engine the
// distribution keeps patched.
// It holds to what the embedded pane holds to: each opening ends once, at the
// latest at the time limit, when the page is stopped; page dialogs are
// answered without a person and each opening asks the server for the page
// (see ChromiumSession); downloads are refused; a script cannot open a window
// without a click (the browser's own pop-up blocker, on in every profile); a
// sign-in challenge is cancelled unless a person opened the page; sound is
// off unless switched on; a key a person presses in a page is told, so that
// the cycle holds while someone types. A renderer that does not answer is
// ended; after it, or a crash, the page's next navigation starts a fresh one,
// for the same page. A browser that ended is started again by the next
// opening. The browser is closed, its profile
// kept, when this goes. Permissions are refused, print() does nothing, a
// login "for this session" outlives the browser, and a page moves on by
// itself only as often as SelfNavigationLimit allows, as in the pane.
class ChromiumEngine : public PageEngine
{
    Q_OBJECT
public:
    // How long a browser just started may take to show its window's page, a
    // page just made to set itself up, and a renderer asked to crash to end.
    static constexpr std::chrono::seconds firstPageTime{5};

    // Throws Failure where Chromium cannot start (see ChromiumProcess::checkCanStart()),
    // or another copy of the program has its profile.
    // The browser starts once the event loop runs, with the settings made by then.
    explicit ChromiumEngine(const ChromiumProcess::Settings &settings, QObject *parent = nullptr);
    // On `browser`, which a test may play. Throws Failure where another copy
    // of the program has the profile.
    ChromiumEngine(const ChromiumProcess::Settings &settings,
                   std::unique_ptr<ChromiumProcess> browser, QObject *parent = nullptr);

    // From the browser's next start on.
    void setSoundOn(bool on) override { m_settings.soundOn = on; }

    // What the page shows, for the view in the window.
    Screencast &screencast() { return m_screencast; }
    // What a person does in the page through the view.
    PersonInPage &personInPage() { return m_personInPage; }

protected:
    // A DevTools command to the page; for a test, a person's input too.
    void send(const QString &method, const QJsonObject &params = {},
              std::function<void(const QJsonObject &, const QString &)> reply = {});
    void stopLoading(std::function<void()> stopped) override;
    QList<qint64> pageRenderers() override;
    void endRenderer(qint64 process) override;
    bool askRenderer(std::function<void()> answered) override;
    void rendererDidNotAnswer() override;
    void navigate(Opening &opening) override;
    void lookAtPage(const QString &script, std::function<void(const QVariant &)> answer) override;
    bool restPage() override;
    void wakePage() override;
    void measureSiteStorage(std::function<void(const QString &, qint64)> measured) override;
    bool clearSiteStorage(const QString &site) override;

private:
    void holdProfile();
    void watchTheRenderer();
    void startBrowser();
    void setUpBrowser();
    void onBrowserEvent(const QString &method, const QJsonObject &params);
    void takePopup(const QJsonObject &targetInfo);
    void makeTarget();
    void useTarget(const QString &targetId);
    void dropPage();
    void onRendererHung();
    void renewRenderer();
    void replaceTarget();
    void navigateWhenReady();
    bool mayLoad(const QUrl &address);
    void onRendererCrashed();
    void onGone(const QString &why);
    void dropLoadWatch();
    void endLoad(const QString &failure = {});

    ChromiumProcess::Settings m_settings;
    // Chromium hands a second start on the same profile to the browser
    // already running it: that browser's windows would be ours.
    std::unique_ptr<QLockFile> m_profileLock;
    std::unique_ptr<ChromiumProcess> m_browser;
    DevToolsConnection *m_connection = nullptr;
    QPointer<ChromiumSession> m_page; // the page the openings go to
    QSet<QString> m_popups;           // pages it opened, waiting for their address
    bool m_findingTarget = false;
    bool m_ready = false; // attached, and the page set up

    // The opening under way
    QUrl m_pendingAddress;              // to be navigated to once the page is ready
    QPointer<ChromiumLoadWatch> m_load; // of the opening's navigation
    QString m_lastLoaded;               // the loader of the last main-frame load event
    struct Committed
    {
        QString loaderId;
        QUrl address;
    } m_committed; // the main frame's last document

    QTimer m_firstPageWait;
    QTimer m_setUpWait;
    QTimer m_renewWait;
    bool m_renewing = false;     // its renderer was asked to crash
    bool m_rendererGone = false; // crashed: the next navigation starts another
    SessionCookies m_sessionCookies;
    Screencast m_screencast;
    PersonInPage m_personInPage;
};
