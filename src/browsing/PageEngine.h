#pragma once

#include "browsing/LoadOutcome.h"
#include "browsing/Opening.h"
#include "browsing/SelfNavigationLimit.h"
#include "browsing/SiteStorageLimit.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <functional>

// What shows the pages: it opens an address, as a list entry or for a person,
// and tells once of the end of each opening, failed loads and loads given up
// at the time limit included, so that whoever waits for a page never waits for
// ever. The embedded pane and a browser of its own both serve.
//
// Each opening is an Opening this makes and lets go when the next begins. Its
// steps are the same on every engine and taken here, each a hook the engine
// implements: a look still under way is given up, a resting page runs again,
// the page being left is stopped (stopLoading()), a renderer over its memory
// limit is ended (pageRenderers(), endRenderer()), the renderer is asked
// whether it answers (askRenderer(), rendererDidNotAnswer()), and the page
// is navigated (navigate()). The engine tells when the opening's document has
// loaded (Opening::finish()); a load over its limit is stopped (stopLoading()).
// A renderer that stops answering (a script that loops for ever) is ended at
// the time limit of a load, or when the next opening begins.
//
// A page that finished loading is looked at before its end is told: whether
// it shows the login text and a password field (see pageLookScript()).
class PageEngine : public QObject
{
    Q_OBJECT
public:
    using Opener = Opening::Opener;

    // How long a page may take to answer the look before its end is told
    // without it.
    static constexpr std::chrono::seconds lookTime{2};
    // How long a renderer may take to answer before its page is taken for hung.
    static constexpr std::chrono::seconds answerTime{1};
    // A navigation that starts this soon after a click or a key in the page
    // is taken for the person's doing, as the engine itself takes user
    // activation.
    static constexpr std::chrono::seconds personInputLasts{5};

    explicit PageEngine(QObject *parent = nullptr);

    // Opens the address for `text` (see addressToOpen()), for the list's
    // `place` where the cycle opens it. Its load ends, with loadEnded(), even
    // where the engine starts none.
    void openAddress(const QString &text, Opener opener = Opener::Program, ListPlace place = {});

    // How long a load may take before it is given up; zero for no limit.
    // From the next opening on.
    void setLoadTimeLimit(std::chrono::milliseconds limit) { m_loadTimeLimit = limit; }
    std::chrono::milliseconds loadTimeLimit() const { return m_loadTimeLimit; }

    // Sound is off unless switched on.
    virtual void setSoundOn(bool on) = 0;

    // A renderer that has grown past this by the time the next address is
    // opened is ended, and the page shown by a fresh one: one huge forum page must not
    // keep its memory while the pages after it are shown.
    static constexpr qint64 defaultRendererMemoryLimit = qint64(1) << 30;
    void setRendererMemoryLimit(qint64 bytes) { m_rendererMemoryLimit = bytes; }

    // How often a page may move on by itself once its opening has ended
    // (see SelfNavigationLimit).
    void setSelfNavigationInterval(std::chrono::milliseconds interval)
    {
        m_selfNavigations.setInterval(interval);
    }

    // The text that only a logged-in visitor sees; empty for none.
    void setLoginText(const QString &text) { m_loginText = text; }

    // A page the cycle opened rests once this long has passed since its load
    // ended and since the last sign of a person at the window: its scripts
    // and animations stop (see restPage()), what it shows stays in view,
    // until the next opening or a person. Nothing rests for zero. A forum
    // that counts a visitor as online by requests loses nothing: the next
    // opening asks as before. A page a person opened never rests.
    static constexpr std::chrono::seconds defaultRestAfter{10};
    void setRestAfter(std::chrono::milliseconds after) { m_restAfter = after; }
    // A person is at the window: a resting page runs again, and rests again
    // only once nobody has been there for the time above.
    void personPresent();
    bool resting() const { return m_resting; }

    // What a site may keep beside its cookies (see SiteStorageLimit), looked
    // at as each opening's load ends.
    void setSiteStorageLimits(qint64 perSite, qint64 inAll) { m_storage.setLimits(perSite, inAll); }

    // How the load that ended last ended.
    const LoadOutcome &lastOutcome() const { return m_lastOutcome; }

signals:
    // An opening has ended, looked at where it finished; loadEnded() follows
    // with its outcome.
    void openingEnded(const Opening &opening);
    void loadEnded(const LoadOutcome &outcome);
    // A person pressed a key in a page: someone may be writing a reply there.
    void personTyped();
    // A person opened `address` by clicking in the page: an opening of its
    // own, in place of any under way, whose end loadEnded() tells.
    void personOpened(const QString &address);

protected:
    // The opening under way, or the one that ended last; null before the first.
    Opening *opening() const { return m_opening; }
    // Whether `opening` is the one under way and still loading: what a late
    // reply asks before it acts.
    bool stillLoading(const Opening *opening) const
    {
        return opening && opening == m_opening && opening->loading();
    }

    // For the engine: a person's click in the page opened `address`, an
    // opening of its own that replaces any under way.
    Opening *beginPersonOpening(const QString &address);

    // For the engine: asks the renderer whether it answers, as an opening
    // does, and ends it where it does not.
    void checkRenderer() { askRendererThenNavigate(); }
    // For the engine: the renderer was ended, or its page or browser went,
    // while it was asked: the question is dropped, and an opening that
    // waited for the answer goes on.
    void dropRendererQuestion();

    // For the engine: a click or a key of a person in the page.
    void personActedInPage() { m_sincePersonInput.start(); }
    // For the engine: the page shown at `from` moves its top frame on to
    // `to` once its opening has ended. A person's doing, where a click or a
    // key came just before; the page's own, where SelfNavigationLimit lets it
    // through; or dropped.
    enum class MoveOn { ByPerson, ByPage, Dropped };
    MoveOn pageMovesOn(const QUrl &from, const QUrl &to);

    // An opening has begun, by the program or by a person, before any of
    // the steps below.
    virtual void openingBegan(Opening &) {}
    // Stops the page's loading, as a browser's Stop button does: the page
    // being left, before an opening, and a load over its limit. `stopped`,
    // where given, runs once the engine has stopped, unless the engine's own
    // report of the stop finishes the opening.
    virtual void stopLoading(std::function<void()> stopped = {}) = 0;
    // The processes that may be the page's renderer, for the memory limit.
    virtual QList<qint64> pageRenderers() = 0;
    // Ends the page's renderer `process`; the page's next navigation starts
    // a fresh one.
    virtual void endRenderer(qint64 process) = 0;
    // Asks the page's renderer for something only the thread that runs its
    // scripts can give; `answered` runs when it answers. False where there
    // is no renderer to ask (none yet, or one that is starting afresh).
    virtual bool askRenderer(std::function<void()> answered) = 0;
    // The renderer did not answer within answerTime: its page is taken for hung.
    virtual void rendererDidNotAnswer() = 0;
    // Navigates the page to `opening`'s address, now or once the engine can.
    virtual void navigate(Opening &opening) = 0;
    // Runs `script` in the page's main frame, in a world of the program's
    // own; `answer` gets its value, or is never called.
    virtual void lookAtPage(const QString &script,
                            std::function<void(const QVariant &)> answer) = 0;
    // Stops what the page runs, as far as the engine can, keeping in view
    // what it shows; false where the engine cannot tell when a person comes,
    // and the page runs on.
    virtual bool restPage() = 0;
    virtual void wakePage() = 0;
    // Tells `measured` how much the shown page's site (its origin) keeps
    // beside its cookies, or never.
    virtual void
    measureSiteStorage(std::function<void(const QString &site, qint64 bytes)> measured) = 0;
    // Clears what `site` keeps beside its cookies; false where the engine
    // cannot now.
    virtual bool clearSiteStorage(const QString &site) = 0;

private:
    Opening *beginOpening(Opener opener, const QString &address, ListPlace place);
    void endRendererOverMemoryLimit();
    void askRendererThenNavigate();
    void onRendererAnswered();
    void onOverrun();
    void lookAt(Opening *opening);
    void finishLook();
    void tellEnd(Opening *opening);
    void restLater();
    void wake();
    void boundSiteStorage();

    QPointer<Opening> m_opening;
    bool m_told = false; // the opening's end
    std::chrono::milliseconds m_loadTimeLimit = LoadDeadline::defaultLimit;
    LoadOutcome m_lastOutcome;

    // The renderer's answer
    QTimer m_answerWait;
    quint64 m_questions = 0;
    QPointer<Opening> m_toNavigate; // once the renderer has answered
    qint64 m_rendererMemoryLimit = defaultRendererMemoryLimit;
    qint64 m_oversizedRenderer = 0; // the last one ended for its size
    QSet<qint64> m_notOurRenderers;

    // The look
    QString m_loginText;
    QTimer m_lookWait;
    QPointer<Opening> m_looking;

    QElapsedTimer m_sincePersonInput;
    SelfNavigationLimit m_selfNavigations; // of the page shown

    std::chrono::milliseconds m_restAfter = defaultRestAfter;
    QTimer m_restWait;
    bool m_resting = false;
    SiteStorageLimit m_storage;
};
