#include "addresslist/ListFilePath.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

QString listFilePath(const QString &executablePath, QChar separator)
{
    const QString fileName = QStringLiteral("my.ini");
    const qsizetype last = executablePath.lastIndexOf(separator);
    if (last < 1)
        return separator + fileName;
    return executablePath.left(last + 1) + fileName;
}

QString listFileLocation(const QString &executablePath)
{
    const QString beside = listFilePath(executablePath);
    const QFileInfo besideInfo(beside);
    // access() rather than the folder's mode bits: it answers for this user,
    // with their groups, ACLs and a read-only mount.
    if (besideInfo.exists() || ::access(QFile::encodeName(besideInfo.path()), W_OK) == 0)
        return beside;
    return userDataFolder() + QStringLiteral("/my.ini");
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/forumkeeper");
}
