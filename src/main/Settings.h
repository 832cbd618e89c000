#pragma once

#include <QString>

// The program's settings, kept apart from the list file (which holds the list
// alone) in $XDG_CONFIG_HOME/forumkeeper/forumkeeper.ini.
QString storedLoginText();
void storeLoginText(const QString &text);
