#pragma once

#include <QString>

// The text the error box shows for an error message: a full stop is added
// when the last character sorts after "." (letters, digits, Chinese text),
// and nothing when the message already ends in ".", a blank, "!" or ")".
QString errorBoxText(const QString &message);

// The message of the exception being handled, as the box would show it
// before the full-stop rule.
QString currentExceptionMessage() noexcept;

// Where no box may come up (the session is ending, nobody is asked): the
// message goes to the standard error output instead.
void logCurrentException() noexcept;
