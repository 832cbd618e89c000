#pragma once

#include "browsing/ListPlace.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

class CodePage;

// The refresh cycle: Start arms the timer for a second; each tick opens the
// next list entry; each page-loaded event arms the timer again with the list
// interval when the entry after the one opened is usable, or with the loop
// time (and goes back to the first entry) when it is not. Stop switches the
// cycle and its timer off: nothing more is opened. While the user types into
// the page, the next entry waits until typing has paused for a while, so that
// the opening does not throw the text away.
class RefreshCycle
{
public:
    // What the cycle works on, provided by the window.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual int listLineCount() const = 0;
        virtual QString listLine(int index) const = 0; // a display line, empty past the end
        // Entry `place.line` of pass `place.pass`.
        virtual void openAddress(const QString &address, ListPlace place) = 0;
        virtual void setTimerInterval(quint32 milliseconds) = 0;
        virtual void setTimerEnabled(bool enabled) = 0;
    };

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // How long after the user's last key press in the page the next entry waits.
    static constexpr std::chrono::seconds typingHold{30};

    // What the cycle is doing, for the window to show.
    enum class Phase {
        Stopped,
        Opening,       // the entry listIndex() - 1 is loading
        Waiting,       // for the tick that opens entry listIndex()
        Stalled,       // a pause of 0 was chosen: no tick will come
        HeldForTyping, // the tick came while the user was typing
    };

    // Which of the pauses was chosen last.
    enum class PauseKind {
        FirstTick, // the second after Start
        ListInterval,
        LoopTime,
        TypingHold,
    };

    RefreshCycle(Host &host, const CodePage &codePage, Clock clock = std::chrono::steady_clock::now)
        : m_host(host), m_codePage(codePage), m_clock(std::move(clock))
    {
    }

    void start(const QString &loopTimeText, const QString &listIntervalText);
    void stop();
    void tick();
    void pageLoaded();
    void userTyped();

    qint32 loopTimeMs() const { return m_loopTimeMs; }
    qint32 listIntervalMs() const { return m_listIntervalMs; }
    qint32 listIndex() const { return m_listIndex; }
    bool cycling() const { return m_cycling; }
    const QString &currentAddress() const { return m_currentAddress; }
    Phase phase() const { return m_phase; }
    int pass() const { return m_pass; } // 1 for the first pass after Start, 0 before it
    // The pause chosen last, by Start, a page-loaded event or typing.
    quint32 chosenPauseMs() const { return m_pauseMs; }
    PauseKind chosenPauseKind() const { return m_pauseKind; }

private:
    QByteArray entryBytes(int index) const;
    void openListEntry();
    void arm(quint32 milliseconds, PauseKind kind);

    Host &m_host;
    const CodePage &m_codePage;
    Clock m_clock;

    qint32 m_loopTimeMs = 0;
    qint32 m_listIntervalMs = 0;
    qint32 m_listIndex = 0; // the entry the next tick opens
    bool m_cycling = false;
    QString m_currentAddress; // the entry last opened, as handed to the browser
    Phase m_phase = Phase::Stopped;
    int m_pass = 0;
    quint32 m_pauseMs = 0;
    PauseKind m_pauseKind = PauseKind::FirstTick;
    std::chrono::steady_clock::time_point m_lastTyped;
    bool m_typed = false;
};
