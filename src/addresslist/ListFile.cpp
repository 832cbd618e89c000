#include "addresslist/ListFile.h"

#include "addresslist/InPlaceRewrite.h"
#include "addresslist/WriteError.h"
#include "platform/Failure.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most text the list box takes: a list file larger than that is refused
// rather than shown cut short.
constexpr qint64 listCapacityBytes = 0x7FFFFFFE;

Failure failure(const char *message, const QString &path)
{
    return Failure(QString::fromLatin1(message).arg(QDir::toNativeSeparators(path)));
}

// An advisory lock on an open file, released when the file is closed.
bool lock(const QFile &file, int operation)
{
    return ::flock(file.handle(), operation | LOCK_NB) == 0;
}

// A rewrite in place that a kill cut short is undone before the list is read,
// by whoever may write it; a copy running at the same time holds it locked,
// and then the next read sees to it.
void putRightCutShortRewrite(const QString &path)
{
    if (!rewriteWasCutShort(path))
        return;
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        undoCutShortRewrite(-1, path); // nothing left to put right
        return;
    }
    if (openRegularFile(file, QIODevice::ReadWrite) && lock(file, LOCK_EX))
        undoCutShortRewrite(file.handle(), path);
}

// A file marked read-only stays untouched even for a user who could write it anyway.
bool isWritableFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    if (::stat(native.constData(), &status) != 0)
        return true; // nothing there yet
    return (status.st_mode & 0222) != 0 && ::access(native.constData(), W_OK) == 0;
}

} // namespace

std::optional<QByteArray> readListFile(const QString &path)
{
    putRightCutShortRewrite(path);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;

    QFile file(path);
    if (!openRegularFile(file) || !lock(file, LOCK_SH))
        throw failure("Cannot open file %1", path);
    if (file.size() > listCapacityBytes)
        throw Failure(QStringLiteral("Text exceeds memo capacity"));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("Stream read error"));
    return bytes;
}

void writeListBytes(QIODevice &device, const QByteArray &bytes)
{
    // A buffered device may take it all and fail only when it flushes.
    errno = 0;
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (device.write(bytes) != bytes.size() || (file && !file->flush()))
        throw writeError(file ? errno : 0);
}

void writeListFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isDir() || !isWritableFile(path))
        throw failure("Cannot create file %1", path);

    // Held on the file being replaced until the new one has taken its place.
    QFile current(path);
    if (info.exists() &&
        (!openRegularFile(current, QIODevice::ReadWrite) || !lock(current, LOCK_EX)))
        throw failure("Cannot create file %1", path);

    // Unbuffered, so that a write that fails (a full disk) says so at once:
    // the file is never put in place unless every byte reached the disk.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        writeListBytes(file, bytes);
        errno = 0;
        if (::fsync(file.handle()) != 0 || !file.commit())
            throw writeError(errno);
        return;
    }
    // Where no new file can be made beside the list (a shared folder in which
    // only the list itself is the user's to write), it is rewritten in place.
    if (!info.exists())
        throw failure("Cannot create file %1", path);
    const QByteArray previous = current.readAll();
    if (current.error() != QFileDevice::NoError)
        throw failure("Cannot create file %1", path);
    rewriteInPlace(current.handle(), path, previous, bytes);
}
