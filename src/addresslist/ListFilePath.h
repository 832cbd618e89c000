#pragma once

#include <QDir>
#include <QString>

// Where the address list is kept: "my.ini" in the directory of the executable.
// The directory ends at the last separator after the first character; a path
// with none gives the list file at the root.
QString listFilePath(const QString &executablePath, QChar separator = QDir::separator());
