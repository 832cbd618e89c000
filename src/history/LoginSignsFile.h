#pragma once

#include "browsing/LoadOutcome.h"

#include <QHash>
#include <QString>

// What the login watch kept of each list page (LoginWatch::knownSigns()), so
// that the next run can tell a login lost while the program was stopped: a
// small JSON file beside the history. The login text is kept as a digest
// only, and what was kept for another text is not taken.
namespace LoginSignsFile {

// login-signs.json, in the history's folder.
QString besideHistory(const QString &historyPath);

// Nothing where the file is missing, unreadable, of another login text, or
// not what write() makes.
QHash<QString, PageSigns> read(const QString &path, const QString &loginText);
// Replaces the file whole, or leaves it as it was; false where it could not.
bool write(const QString &path, const QString &loginText, const QHash<QString, PageSigns> &signs);

} // namespace LoginSignsFile
