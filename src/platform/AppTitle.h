#pragma once

#include <QString>

// The program's title, as the error box and the desktop show it: the file name
// of the executable, cut at its first period, every character after the first
// in lower case ("TOOL.EXE" gives "Tool", "my.tool.exe" gives "my").
QString applicationTitle(const QString &executablePath);
