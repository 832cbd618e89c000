#include "addresslist/WriteError.h"

#include <QString>

#include <cerrno>
#include <cstring>

namespace {

QString reason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("磁盘已满 / the disk is full");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额 / the disk quota is used up");
    case EROFS:
        return QStringLiteral("文件系统只读 / the file system is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限 / no permission to write");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

} // namespace

Failure writeError(int errorNumber)
{
    QString message = QStringLiteral("Stream write error");
    if (errorNumber != 0)
        message += QStringLiteral(": ") + reason(errorNumber);
    return Failure(message);
}
