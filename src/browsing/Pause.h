#pragma once

#include <QString>

// A pause box's text as milliseconds: its whole number of seconds (10 where
// the text is not a whole number) times 1,000, wrapped to 32 bits as the
// timer has always received it.
qint32 pauseMs(const QString &secondsText);
