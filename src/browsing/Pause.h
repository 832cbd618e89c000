#pragma once

#include <QString>

// A pause box's text as milliseconds: its whole number of seconds (10 where
// the text is not a whole number) times 1,000, wrapped to 32 bits: the timer
// takes a 32-bit count, and a huge pause wraps the same way wherever it runs.
qint32 pauseMs(const QString &secondsText);
