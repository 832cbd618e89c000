#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString *whyNot, const QString &why)
{
    if (whyNot)
        *whyNot = why;
    return false;
}

bool failWithErrno(QString *whyNot)
{
    return fail(whyNot, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

bool openRegularFile(QFile &file, QIODevice::OpenMode mode, QString *whyNot)
{
    const QByteArray native = QFile::encodeName(file.fileName());
    const bool creates = mode.testFlag(QIODevice::Append);
    struct stat status;
    if (::stat(native.constData(), &status) != 0) {
        if (errno != ENOENT || !creates)
            return failWithErrno(whyNot);
    } else if (!S_ISREG(status.st_mode)) {
        return fail(whyNot, QStringLiteral("not a regular file"));
    }
    int flags = mode.testFlag(QIODevice::ReadWrite)              ? O_RDWR
                : mode.testFlag(QIODevice::WriteOnly) || creates ? O_WRONLY
                                                                 : O_RDONLY;
    if (creates)
        flags |= O_APPEND | O_CREAT;
    const int fd = ::open(native.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return failWithErrno(whyNot);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(whyNot, QStringLiteral("not a regular file"));
    }
    // Not waiting makes no difference to reading or writing a regular file.
    if (!file.open(fd, mode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(whyNot, file.errorString());
    }
    return true;
}
