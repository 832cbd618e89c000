#pragma once

#include "TTimer.h"

// What tests may change of every timer: how many countdowns the system grants,
// and how fast the timers' clock runs.
class TTimerTestSeam
{
public:
    static void setCountdownLimit(int limit) { TTimer::s_countdownLimit = limit; }
    static void setClockRate(double rate) { TTimer::s_clockRate = rate; }
};
