#pragma once

#include <QDir>
#include <QString>

// "my.ini" in the directory of the executable. The directory ends at the last
// separator after the first character; a path with none gives the list file
// at the root.
QString listFilePath(const QString &executablePath, QChar separator = QDir::separator());

// Where the address list is kept: beside the executable when a list is there
// already or the user may make one there (a portable copy, the user's own
// install). A program installed for everybody, in /usr/bin, has a folder no
// user can write, so each user keeps the list in their own data folder,
// $XDG_DATA_HOME/forumkeeper/my.ini; that file and its folder are made by the
// first save.
QString listFileLocation(const QString &executablePath);

// The user's own folder of the program's data, $XDG_DATA_HOME/forumkeeper;
// it may not exist yet.
QString userDataFolder();
