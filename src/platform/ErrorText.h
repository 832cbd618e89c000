#pragma once

#include <QString>

// The text the error box shows for an error message: a full stop is added
// when the last character sorts after "." (letters, digits, Chinese text),
// and nothing when the message already ends in ".", a blank, "!" or ")".
QString errorBoxText(const QString &message);
