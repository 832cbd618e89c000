#include "addresslist/ListFilePath.h"

QString listFilePath(const QString &executablePath, QChar separator)
{
    const QString fileName = QStringLiteral("my.ini");
    const qsizetype last = executablePath.lastIndexOf(separator);
    if (last < 1)
        return separator + fileName;
    return executablePath.left(last + 1) + fileName;
}
