#pragma once

#include "browsing/RefreshCycle.h"
#include "platform/Failure.h"

#include <QList>
#include <QStringList>

// The window as the cycle sees it: a list of display lines, a browser that
// records what it was asked to open, and a timer that records its settings
// and each countdown they start (a new countdown only when the timer is
// switched on, or its interval changes while it is on).
class FakeCycleHost : public RefreshCycle::Host
{
public:
    QStringList entries;
    QStringList opened;
    quint32 interval = 1000;
    bool enabled = false;
    QList<quint32> countdowns;
    bool refuseTimers = false;

    int listLineCount() const override { return static_cast<int>(entries.size()); }
    QString listLine(int index) const override { return entries.value(index); }
    void openAddress(const QString &address, ListPlace) override { opened << address; }
    void setTimerInterval(quint32 milliseconds) override
    {
        if (milliseconds == interval)
            return;
        interval = milliseconds;
        countdownIfRunning();
    }
    void setTimerEnabled(bool on) override
    {
        if (on == enabled)
            return;
        enabled = on;
        countdownIfRunning();
    }

private:
    void countdownIfRunning()
    {
        if (!enabled || interval == 0)
            return;
        if (refuseTimers)
            throw Failure(QStringLiteral("Not enough timers available"));
        countdowns << interval;
    }
};
