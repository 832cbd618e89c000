#pragma once

#include <QString>

// The program's settings, kept apart from the list file (which holds the list
// alone) in $XDG_CONFIG_HOME/forumkeeper/forumkeeper.ini. A file that is no
// regular file, or larger than any the program writes, is not read: stderr
// says so, and the defaults hold.
QString storedLoginText();
// Throws Failure, with the reason, where the setting could not be kept.
void storeLoginText(const QString &text);
