#include "addresslist/InPlaceRewrite.h"

#include "addresslist/ListFilePath.h"
#include "addresslist/WriteError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The copy of the previous list: a line naming the kind of file, the list
// file's path, the new list's size and digest, then the previous list's bytes.
constexpr QByteArrayView journalMagic = "forumkeeper unfinished save 1\n";

QString journalPath(const QString &path)
{
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(path)), QCryptographicHash::Sha1)
            .toHex();
    return userDataFolder() + QStringLiteral("/unfinished-saves/") + QString::fromLatin1(key);
}

QByteArray digest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

struct Journal
{
    qint64 newSize = -1;
    QByteArray newDigest;
    QByteArray previous;
};

void writeJournal(const QString &path, const QByteArray &previous, const QByteArray &bytes)
{
    const QString journal = journalPath(path);
    QDir().mkpath(QFileInfo(journal).path());
    QSaveFile file(journal);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw writeError(errno ? errno : EACCES);
    const QByteArray header = journalMagic.toByteArray() + QFile::encodeName(path) + '\n' +
                              QByteArray::number(bytes.size()) + ' ' + digest(bytes) + '\n';
    errno = 0;
    if (file.write(header) != header.size() || file.write(previous) != previous.size() ||
        ::fsync(file.handle()) != 0 || !file.commit())
        throw writeError(errno ? errno : EIO);
}

std::optional<Journal> readJournal(const QString &path)
{
    QFile file(journalPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = file.readAll();
    Journal journal;
    if (!all.startsWith(journalMagic))
        return journal; // not ours to read: nothing to undo
    const qsizetype pathEnd = all.indexOf('\n', journalMagic.size());
    const qsizetype sizeEnd = pathEnd < 0 ? -1 : all.indexOf('\n', pathEnd + 1);
    if (sizeEnd < 0)
        return journal;
    const QList<QByteArray> fields = all.sliced(pathEnd + 1, sizeEnd - pathEnd - 1).split(' ');
    if (fields.size() != 2)
        return journal;
    journal.newSize = fields[0].toLongLong();
    journal.newDigest = fields[1];
    journal.previous = all.sliced(sizeEnd + 1);
    return journal;
}

// Asks the file system for the blocks the new list needs, without changing
// the file; where it cannot set them aside, at least the free room is counted.
int reserveRoom(int fd, qint64 size)
{
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    struct stat status;
    struct statvfs room;
    if (::fstat(fd, &status) != 0 || ::fstatvfs(fd, &room) != 0)
        return errno;
    const qint64 needed = size - status.st_size;
    return needed > qint64(room.f_bavail) * qint64(room.f_frsize) ? ENOSPC : 0;
}

// Writes `bytes` over the whole file; returns errno, or 0.
int overwrite(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.constData() + done, bytes.size() - done, done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        done += written;
    }
    if (::ftruncate(fd, bytes.size()) != 0 || ::fdatasync(fd) != 0)
        return errno;
    return 0;
}

} // namespace

void rewriteInPlace(int fd, const QString &path, const QByteArray &previous,
                    const QByteArray &bytes)
{
    if (const int error = reserveRoom(fd, bytes.size()))
        throw writeError(error);
    writeJournal(path, previous, bytes);
    const int error = overwrite(fd, bytes);
    // Undone at once where the room set aside was not enough after all; what
    // cannot be undone now is undone at the next read.
    if (error == 0 || overwrite(fd, previous) == 0)
        QFile::remove(journalPath(path));
    if (error)
        throw writeError(error);
}

bool rewriteWasCutShort(const QString &path)
{
    return QFile::exists(journalPath(path));
}

bool finishCutShortRewrite(int fd, const QString &path)
{
    const std::optional<Journal> journal = readJournal(path);
    if (!journal)
        return true;
    if (journal->newSize >= 0) {
        QByteArray now(journal->newSize, Qt::Uninitialized);
        struct stat status;
        const bool newListWhole = ::fstat(fd, &status) == 0 && status.st_size == journal->newSize &&
                                  ::pread(fd, now.data(), now.size(), 0) == now.size() &&
                                  digest(now) == journal->newDigest;
        if (!newListWhole) {
            if (overwrite(fd, journal->previous) != 0)
                return false;
            qWarning().noquote() << QCoreApplication::applicationName() + u':'
                                 << QStringLiteral(
                                        "保存列表文件 %1 时被中断，已恢复保存前的列表。 "
                                        "The save of the list file %1 was cut short; the list from "
                                        "before it is back.")
                                        .arg(QDir::toNativeSeparators(path));
        }
    }
    QFile::remove(journalPath(path));
    return true;
}
