#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// A one-timer-per-object component with the settings Interval and Enabled:
//  - setting either to the value it holds does nothing, so enabling an enabled
//    timer does not restart its countdown;
//  - a new Interval restarts a running countdown at once with the new length;
//  - Interval 0 never fires;
//  - Interval is unsigned 32-bit, and a long one is waited in full;
//  - while enabled it fires every Interval milliseconds, measured precisely;
//  - when no countdown can be had, the setting that asked for one throws
//    "Not enough timers available" and keeps its new value.
// QTimer alone restarts on an equal interval, fires continuously at 0, holds
// only a signed interval and may fire coarsely, hence this wrapper.
class IntervalTimer : public QObject
{
    Q_OBJECT
public:
    explicit IntervalTimer(QObject *parent = nullptr);
    ~IntervalTimer() override;

    quint32 interval() const { return m_interval; }
    void setInterval(quint32 milliseconds);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Time until the next tick, or -1 ms when no countdown runs.
    std::chrono::milliseconds remainingTime() const;

signals:
    void timeout();

private:
    friend class IntervalTimerTestSeam;
    using Clock = std::chrono::steady_clock;

    void updateCountdown();
    Clock::duration period() const;
    void armFor(Clock::duration wait);
    void onStep();

    quint32 m_interval = 1000;
    bool m_enabled = false;
    bool m_holdsCountdown = false;
    Clock::time_point m_deadline;
    QTimer m_step;

    // Countdowns the process may hold at once; the system's own limit.
    static inline int s_countdownLimit = 10000;
    static inline int s_countdownsInUse = 0;
    // How many times faster than real time countdowns run; only tests change it.
    static inline double s_clockRate = 1.0;
};
