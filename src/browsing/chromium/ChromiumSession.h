#pragma once

#include "browsing/chromium/DevToolsConnection.h"

#include <QJsonObject>
#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>

// One page of the browser, attached over the connection: its target and
// session, its set-up, the commands sent to it and the events it reports.
// What it can answer by itself it answers: page dialogs (an alert dismissed,
// confirm() and prompt() as Cancel, "leave this page?" as leave, one line on
// stderr per document), and each opening's request, which is sent to the
// server even where the cache holds a copy. Once closed it hears nothing
// more: a reply that comes after that is dropped with it.
class ChromiumSession : public QObject
{
    Q_OBJECT
public:
    // What a script of our own in each page calls on a person's key, and on
    // a person's click with "pointer": it lives in a world of its own, which
    // the page's scripts cannot reach.
    static constexpr QLatin1StringView keyBinding{"forumkeeperKeyPressed"};
    static constexpr QLatin1StringView ownWorld{"forumkeeper"};
    // What the page's alert(), confirm() and prompt() call instead of
    // showing a dialog. The page can call it too, to no more effect than a
    // dialog of its own would have.
    static constexpr QLatin1StringView dialogBinding{"forumkeeperDialogDropped"};
    // The attribute that marks the list a person pressed on, for the choice.
    static constexpr QLatin1StringView listMark{"data-forumkeeper-list"};

    ChromiumSession(DevToolsConnection *connection, const QString &targetId,
                    QObject *parent = nullptr);

    const QString &targetId() const { return m_targetId; }

    // Attaches to the page and sets it up: settingUp() once attached,
    // scriptsInForce() once the scripts of our own are in every document to
    // come, ready() once the openings' requests are watched too.
    void attach();
    void send(const QString &method, const QJsonObject &params = {},
              DevToolsConnection::Reply reply = {});
    // Runs `script` in the main frame, in a world of our own, where the
    // page's scripts cannot change what it sees; `answer` gets its value,
    // or is never called. A page made anew meanwhile hears neither reply.
    void evaluateInOwnWorld(const QString &script, std::function<void(const QVariant &)> answer);
    // Answers a sign-in challenge: as the browser would for a person, or
    // cancelled, which shows the server's own page for it.
    void answerAuth(const QJsonValue &requestId, bool forPerson);
    // Hears nothing more, and goes once the event loop runs again.
    void close();
    // Asked of each document the main frame is to load, other than one a
    // server redirected to: false drops it, leaving the page as it is.
    // Without it every one loads.
    void setNavigationFilter(std::function<bool(const QUrl &address)> mayLoad)
    {
        m_mayLoad = std::move(mayLoad);
    }

signals:
    void settingUp();
    void scriptsInForce();
    void ready();
    // The main frame's load event, for the load of `loaderId`.
    void loaded(const QString &loaderId);
    // The main frame's document of `loaderId`, from `address`, has come.
    void committed(const QString &loaderId, const QUrl &address);
    // A document of the main frame asks to go to `address`.
    void navigationRequested(const QUrl &address);
    // The main frame starts to load another document, that of `loaderId`.
    void navigationStarted(const QString &loaderId);
    // The server answered a document of the main frame with `status`; 0
    // where no answer came (a network error).
    void documentAnswered(int status);
    // A sign-in challenge; answered with answerAuth().
    void authRequired(const QJsonValue &requestId);
    void personTyped();
    void personClicked();
    // The CSS cursor over what a person's pointer moves on now.
    void pointerShapeChanged(const QString &cssCursor);
    // Where the caret (or the field a person types into) is, in the page's pixels.
    void caretMoved(const QRect &box);
    // A person pressed on a list (<select>): where (x, y), its options
    // ({text, disabled}) and the one chosen now (current).
    void listOpened(const QJsonObject &list);
    // Page.fileChooserOpened's parameters: the page asks for files.
    void fileChooserOpened(const QJsonObject &params);
    void crashed();
    // Page.screencastFrame's parameters: a frame of what the page shows.
    void screencastFrame(const QJsonObject &params);

private:
    void setUpScripts();
    void addScripts();
    void watchRequests();
    void onEvent(const QString &method, const QJsonObject &params, const QString &sessionId);
    void onLifecycleEvent(const QJsonObject &params);
    void onFrameStartedLoading(const QJsonObject &params);
    void onFrameNavigated(const QJsonObject &params);
    void onFrameRequestedNavigation(const QJsonObject &params);
    void onFrameStartedNavigating(const QJsonObject &params);
    void onDialog(const QJsonObject &params);
    void reportDialog(const QUrl &address, const QString &kind);
    void onRequestPaused(const QJsonObject &params);
    void onAuthRequired(const QJsonObject &params);
    void onBindingCalled(const QJsonObject &params);
    void onCrashed(const QJsonObject &params);

    DevToolsConnection *m_connection;
    QString m_targetId; // also the id of its main frame
    QString m_sessionId;
    bool m_closed = false;
    bool m_dialogReported = false; // for the document shown
    std::function<bool(const QUrl &)> m_mayLoad;
};
