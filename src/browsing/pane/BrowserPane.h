#pragma once

#include "browsing/LoadOutcome.h"
#include "browsing/OpeningLoad.h"
#include "browsing/PageEngine.h"
#include "browsing/SelfNavigationLimit.h"
#include "browsing/pane/RendererCheck.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWebEngineView>

#include <chrono>

class QAuthenticator;
class QWebEngineNavigationRequest;
class StillPicture;

// The browser pane: opens an address and reports the end of each opening
// exactly once, failed loads and loads given up after the time limit
// included, so that whoever waits for a page never waits for ever.
//
// An opening ends when its first load has ended. What the page then loads by
// itself (reloads, script navigations, refreshes) is its own affair: it is
// not waited for and ends nothing, and the next opening replaces it; it is
// let through only as often as SelfNavigationLimit allows. A page that a
// person opens by clicking in it is an opening of its own.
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
class BrowserPane : public QWebEngineView
{
    Q_OBJECT
public:
    using Opener = PageEngine::Opener;

    // Throws Failure when the browser engine cannot be started.
    explicit BrowserPane(QWidget *parent = nullptr);
    ~BrowserPane() override;

    // Opens the address for `text` (see addressToOpen()). Its load ends, with
    // loadEnded(), even where the engine starts none.
    void openAddress(const QString &text, Opener opener = Opener::Program);

    // How long a load may take before it is given up, and how long after an
    // opening its renderer must still answer; zero for no limit.
    void setLoadTimeLimit(std::chrono::milliseconds limit) { m_opening.setLimit(limit); }
    // How often a page may move on by itself once its opening has ended.
    void setSelfNavigationInterval(std::chrono::milliseconds interval)
    {
        m_selfNavigations.setInterval(interval);
    }

    // Sound is off unless switched on.
    void setSoundOn(bool on);
    void setRendererMemoryLimit(qint64 bytes) { m_rendererMemoryLimit = bytes; }

    // Freezes the page, its scripts, animations and timers, frames of
    // other sites too, showing a picture of it in its place: the engine
    // freezes no page in view. wake() lets it run again where it stopped.
    void rest();
    void wake();

signals:
    void loadEnded(const LoadOutcome &outcome);
    void personTyped(); // a key pressed in the pane
    // A person opened `address` by clicking in the page: an opening of its
    // own, whose end loadEnded() tells.
    void personOpened(const QUrl &address);

protected:
    // The engine's menu without what would start a download or show nothing
    // here: saving, page source, the developer tools.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void endRendererOverMemoryLimit();
    void startOpening(Opener opener);
    void countFromNow();
    void loadTarget();
    void request(const QUrl &address);
    void takeRequest();
    void onLoadStarted();
    void onLoadFinished();
    void onDocumentCreated(const QUrl &address);
    void onNavigationRequested(QWebEngineNavigationRequest &request);
    void onAuthenticationRequired(const QUrl &address, QAuthenticator *authenticator);
    void onUrlChanged(const QUrl &shown);

    OpeningLoad m_opening;
    RendererCheck m_rendererCheck;
    qint64 m_rendererMemoryLimit = PageEngine::defaultRendererMemoryLimit;
    QTimer m_checkAtLimit;
    QUrl m_pendingAddress; // to be loaded once the renderer has answered
    QUrl m_reloadWhenShown;
    // The opening under way
    quint64 m_openings = 0;
    QUrl m_requested;           // by the pane
    QUrl m_left;                // the page shown before, as it was requested
    bool m_requestTaken = true; // by the engine
    enum class Document { None, Awaited, Created, Loaded } m_document = Document::None;
    QUrl m_documentAddress;                 // of the opening's document, once created
    QElapsedTimer m_sincePersonInput;       // a click or a key in the page
    SelfNavigationLimit m_selfNavigations;  // of the page shown
    StillPicture *m_stillPicture = nullptr; // while the page rests
};
