#include "addresslist/UnsavedListNote.h"

#include "addresslist/ListFilePath.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

QString notePath()
{
    return userDataFolder() + QStringLiteral("/unsaved-list.txt");
}

} // namespace

void rememberUnsavedList(const QString &why)
{
    // Best effort: the same full disk may take this too, and stderr has it.
    QDir().mkpath(userDataFolder());
    QSaveFile file(notePath());
    if (file.open(QIODevice::WriteOnly) && file.write(why.toUtf8()) >= 0)
        file.commit();
}

QString takeUnsavedListNote()
{
    QFile file(notePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString why = QString::fromUtf8(file.read(64 * 1024)).trimmed();
    file.remove();
    return why;
}
