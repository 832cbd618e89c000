#pragma once

#include "platform/IntervalTimer.h"

// What tests may change of every timer: how many countdowns the system grants,
// and how fast the timers' clock runs.
class IntervalTimerTestSeam
{
public:
    static void setCountdownLimit(int limit) { IntervalTimer::s_countdownLimit = limit; }
    static void setClockRate(double rate) { IntervalTimer::s_clockRate = rate; }
};
