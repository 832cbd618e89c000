#pragma once

#include "browsing/LoadOutcome.h"

#include <QString>
#include <QVariant>

#include <optional>

// The script each engine runs in a loaded page, in a world of the program's
// own that the page's scripts cannot reach: whether the page's visible text
// (and that of the shown frames of its own site) holds `loginText`, whether a
// password field is shown, whether a link or button to log out is, and the
// page's HTTP status where the engine's timing record has it. Hidden text does
// not count, nor does a field or link a person cannot see.
QString pageLookScript(const QString &loginText);

// The script's answer: the signs, and the status (0 where it had none).
struct PageLook
{
    PageSigns signs;
    int httpStatus = 0;
};
std::optional<PageLook> pageLookFrom(const QVariant &answer);
