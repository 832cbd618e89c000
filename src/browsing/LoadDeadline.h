#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// Bounds every top-level load in time, so that a page that never arrives, or
// one whose images or scripts come from a host that hangs, cannot hold up
// whoever waits for the page for ever. A load that has not finished within the
// limit is given up: the engine is told to stop it, as a browser's Stop button
// does, and the load ends when the engine reports it stopped, or a little later
// if it never does. Each load ends once; what the engine reports about a load
// given up is dropped until the next load starts.
class LoadDeadline : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds defaultLimit{60};
    // How long a stopped load may take to report that it stopped.
    static constexpr std::chrono::seconds stopGrace{2};

    explicit LoadDeadline(QObject *parent = nullptr);

    // Zero means no limit. A new limit applies from the next load on.
    void setLimit(std::chrono::milliseconds limit) { m_limit = limit; }
    std::chrono::milliseconds limit() const { return m_limit; }
    // From a load's start until its end.
    bool loading() const { return m_state == State::Loading || m_state == State::Stopping; }

    // What the engine reports of the top-level document; a load also starts
    // when one is asked for.
    void loadStarted();
    void loadFinished();

signals:
    void overrun(); // stop the load: the limit has passed
    void ended();   // once per load, finished or given up

private:
    void onLimitReached();

    enum class State { Idle, Loading, Stopping, GivenUp };
    State m_state = State::Idle;
    std::chrono::milliseconds m_limit = defaultLimit;
    QTimer m_timer;
};
