#pragma once

#include "browsing/LoadOutcome.h"
#include "browsing/SiteStorageLimit.h"

#include <QObject>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <functional>

// What shows the pages: it opens an address, as a list entry or for a person,
// and tells once of the end of each opening, failed loads and loads given up
// at the time limit included, so that whoever waits for a page never waits for
// ever. The embedded pane and a browser of its own both serve.
//
// A page that finished loading is looked at before its end is told: whether
// it shows the login text and a password field (see pageLookScript()).
class PageEngine : public QObject
{
    Q_OBJECT
public:
    enum class Opener { Program, Person };

    // How long a page may take to answer the look before its end is told
    // without it.
    static constexpr std::chrono::seconds lookTime{2};
    // A navigation that starts this soon after a click or a key in the page
    // is taken for the person's doing, as the engine itself takes user
    // activation.
    static constexpr std::chrono::seconds personInputLasts{5};

    explicit PageEngine(QObject *parent = nullptr);

    // Opens the address for `text` (see addressToOpen()). Its load ends, with
    // loadEnded(), even where the engine starts none.
    virtual void openAddress(const QString &text, Opener opener = Opener::Program) = 0;

    // How long a load may take before it is given up; zero for no limit.
    virtual void setLoadTimeLimit(std::chrono::milliseconds limit) = 0;

    // Sound is off unless switched on.
    virtual void setSoundOn(bool on) = 0;

    // A renderer that has grown past this by the time the next address is
    // opened is ended, and the page shown by a fresh one: one huge forum page must not
    // keep its memory while the pages after it are shown.
    static constexpr qint64 defaultRendererMemoryLimit = qint64(1) << 30;
    virtual void setRendererMemoryLimit(qint64 bytes) = 0;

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
    void loadEnded(const LoadOutcome &outcome);
    // A person pressed a key in a page: someone may be writing a reply there.
    void personTyped();
    // A person opened `address` by clicking in the page: an opening of its
    // own, in place of any under way, whose end loadEnded() tells.
    void personOpened(const QString &address);

protected:
    // For the engine: the opening's load has ended. A page that finished
    // loading is looked at first.
    void reportLoadEnd(const LoadOutcome &outcome);
    // For the engine, as an opening begins, before it touches the page: a
    // look still under way is given up, and the opening before told of
    // without it; a resting page runs again.
    void beginOpening(Opener opener);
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
    void finishLook();
    void tellLoadEnded();
    void restLater();
    void wake();
    void boundSiteStorage();

    QString m_loginText;
    LoadOutcome m_lastOutcome;
    QTimer m_lookWait;
    quint64 m_looks = 0;
    Opener m_opener = Opener::Program; // of the opening last begun
    bool m_loadEnded = false;
    std::chrono::milliseconds m_restAfter = defaultRestAfter;
    QTimer m_restWait;
    bool m_resting = false;
    SiteStorageLimit m_storage;
};
