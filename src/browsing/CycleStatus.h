#pragma once

#include "browsing/LoadOutcome.h"

#include <QString>

#include <chrono>
#include <optional>

class RefreshCycle;

// The status line's text: what the cycle does or waits for, the pass, and
// how the last page load ended. `remaining` is what is left of the running
// pause.
QString cycleStatusText(const RefreshCycle &cycle, std::chrono::milliseconds remaining,
                        const std::optional<LoadOutcome> &lastLoad);
