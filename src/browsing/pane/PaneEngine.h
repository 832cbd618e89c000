#pragma once

#include "browsing/PageEngine.h"

#include <QPointer>
#include <QUrl>

class BrowserPane;
class PaneLoadWatch;
class QAuthenticator;
class QWebEngineLoadingInfo;
class QWebEngineNavigationRequest;

// The embedded browser pane as the window's page engine.
//
// An opening ends when its first load has ended (see PaneLoadWatch). What
// the page then loads by itself (reloads, script navigations, refreshes) is
// its own affair: it is not waited for and ends nothing, and the next opening
// replaces it; it is let through only as often as SelfNavigationLimit allows.
// A page that a person opens by clicking in it is an opening of its own.
//
// Sign-in challenges are answered only for a person: one who opened the page
// with openAddress(..., Opener::Person) or by clicking in the pane gets a box
// for a name and password; for anything else the challenge is cancelled at
// once, so that a forum never sees a string of failed sign-ins.
//
// Each opening goes to the server, at least as a conditional request, even
// where the engine's cache holds the page. A renderer that stops answering
// (a script that loops for ever) is ended at the time limit or when the pane
// moves on, and the pane goes on as after a crash of the renderer.
class PaneEngine : public PageEngine
{
    Q_OBJECT
public:
    // Goes with the pane.
    explicit PaneEngine(BrowserPane *pane);

    void setSoundOn(bool on) override;

protected:
    void openingBegan(Opening &opening) override;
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
    void request(const QUrl &address);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onDocumentCreated(const QUrl &address);
    void onNavigationRequested(QWebEngineNavigationRequest &request);
    void onAuthenticationRequired(const QUrl &address, QAuthenticator *authenticator);
    void onUrlChanged(const QUrl &shown);
    void checkAtTheLimit();
    bool loading() const;
    PaneLoadWatch *load() const;

    BrowserPane *m_pane;
    QPointer<PaneLoadWatch> m_load; // of the opening's navigation
    QUrl m_left;                    // the page shown before, as it was requested
    QUrl m_shownBefore;             // and as it was shown
    QUrl m_reloadWhenShown;
    // Also a renderer that loops once its page has loaded is ended at the
    // time limit, counted as the load's.
    QTimer m_checkAtLimit;
    qint64 m_askedRenderer = 0; // whether it answers
    QUrl m_askedShown;          // for the report
    QMetaObject::Connection m_storageAnswer;
};
