#include "addresslist/InPlaceRewrite.h"

#include "addresslist/ListFilePath.h"
#include "addresslist/WriteError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The copy of both lists: a line naming the kind of file, the list file's
// path in hexadecimal, a line with the file's device and inode and the sizes
// of the new and the previous list, then the new list and the previous one.
constexpr QByteArrayView journalMagic = "forumkeeper unfinished save 2\n";

QString journalFolder()
{
    return userDataFolder() + QStringLiteral("/unfinished-saves");
}

QString journalPath(const QString &path)
{
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(path)), QCryptographicHash::Sha1)
            .toHex();
    return journalFolder() + u'/' + QString::fromLatin1(key);
}

struct Journal
{
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray newList;
    QByteArray previous;
};

void warn(const QString &path, const char *chinese, const char *english)
{
    qWarning().noquote() << QCoreApplication::applicationName() + u':'
                         << QString::fromUtf8(chinese).arg(QDir::toNativeSeparators(path)) + u' ' +
                                QString::fromUtf8(english).arg(QDir::toNativeSeparators(path));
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

// Asks the file system for the blocks the new list needs, without changing
// the file; where it cannot set them aside, at least the free room is counted.
// Returns errno, or 0.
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

// Where the journal is put in place by a rename, the folder must reach the
// disk too before the list is touched, or a power cut could lose the journal.
int syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Returns errno, or 0.
int writeJournal(int fd, const QString &path, const QByteArray &previous, const QByteArray &bytes)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return errno;
    errno = 0;
    if (!QDir().mkpath(journalFolder()))
        return errno != 0 ? errno : EACCES;
    const QByteArray journal = QFile::encodeName(journalPath(path));
    const QByteArray unfinished = journal + ".new";
    const int out = ::open(unfinished.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return errno;
    const QByteArray content = journalMagic.toByteArray() + QFile::encodeName(path).toHex() + '\n' +
                               QByteArray::number(quint64(status.st_dev)) + ' ' +
                               QByteArray::number(quint64(status.st_ino)) + ' ' +
                               QByteArray::number(bytes.size()) + ' ' +
                               QByteArray::number(previous.size()) + '\n' + bytes + previous;
    int error = overwrite(out, content); // synced with it
    ::close(out);
    if (error == 0 && ::rename(unfinished.constData(), journal.constData()) != 0)
        error = errno;
    if (error == 0)
        error = syncFolder(journalFolder());
    if (error != 0)
        ::unlink(unfinished.constData());
    return error;
}

std::optional<Journal> readJournal(const QString &path)
{
    QFile file(journalPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = file.readAll();
    if (!all.startsWith(journalMagic))
        return std::nullopt;
    const qsizetype pathEnd = all.indexOf('\n', journalMagic.size());
    const qsizetype fieldsEnd = pathEnd < 0 ? -1 : all.indexOf('\n', pathEnd + 1);
    if (fieldsEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = all.sliced(pathEnd + 1, fieldsEnd - pathEnd - 1).split(' ');
    const qsizetype newSize = fields.value(2).toLongLong();
    const qsizetype previousSize = fields.value(3).toLongLong();
    if (fields.size() != 4 || newSize < 0 || previousSize < 0 ||
        all.size() - fieldsEnd - 1 != newSize + previousSize)
        return std::nullopt;
    Journal journal;
    journal.path =
        QByteArray::fromHex(all.sliced(journalMagic.size(), pathEnd - journalMagic.size()));
    journal.device = dev_t(fields[0].toULongLong());
    journal.inode = ino_t(fields[1].toULongLong());
    journal.newList = all.sliced(fieldsEnd + 1, newSize);
    journal.previous = all.sliced(fieldsEnd + 1 + newSize);
    return journal;
}

void forgetJournal(const QString &path)
{
    QFile::remove(journalPath(path));
    QFile::remove(journalPath(path) + QStringLiteral(".new"));
}

// What a rewrite of `previous` with `newList` (or the undoing of one) can
// leave when cut short: at each place, a byte of one list or the other.
bool isMixOf(const QByteArray &file, const QByteArray &newList, const QByteArray &previous)
{
    if (file.size() > std::max(newList.size(), previous.size()) ||
        file.size() < std::min(newList.size(), previous.size()))
        return false;
    for (qsizetype at = 0; at < file.size(); ++at) {
        const bool ofNew = at < newList.size() && file[at] == newList[at];
        const bool ofPrevious = at < previous.size() && file[at] == previous[at];
        if (!ofNew && !ofPrevious)
            return false;
    }
    return true;
}

} // namespace

void rewriteInPlace(int fd, const QString &path, const QByteArray &previous,
                    const QByteArray &bytes)
{
    if (const int error = reserveRoom(fd, bytes.size()))
        throw writeError(error);
    // The list's disk may have room where the copy's has none: the message
    // names the folder that failed.
    if (const int error = writeJournal(fd, path, previous, bytes))
        throw Failure(
            QStringLiteral("%1（%2）")
                .arg(writeError(error).message(), QDir::toNativeSeparators(journalFolder())));
    const int error = overwrite(fd, bytes);
    // Undone at once where the room set aside was not enough after all; what
    // cannot be undone now is undone at the next read.
    if (error == 0 || overwrite(fd, previous) == 0)
        forgetJournal(path);
    if (error)
        throw writeError(error);
}

bool rewriteWasCutShort(const QString &path)
{
    return QFile::exists(journalPath(path)) ||
           QFile::exists(journalPath(path) + QStringLiteral(".new"));
}

void undoCutShortRewrite(int fd, const QString &path)
{
    const std::optional<Journal> journal = readJournal(path);
    if (!journal || journal->path != QFile::encodeName(path)) {
        // Cut short before the copy was whole, and so before the list was
        // touched; or not this file's.
        if (!journal)
            forgetJournal(path);
        return;
    }
    if (fd < 0) {
        forgetJournal(path); // the file has gone: nothing to put right
        return;
    }
    // A file put in the list's place since is another's, whatever it holds.
    struct stat status;
    const bool sameFile = ::fstat(fd, &status) == 0 && status.st_dev == journal->device &&
                          status.st_ino == journal->inode;
    QByteArray now;
    if (sameFile) {
        now.resize(status.st_size);
        if (::pread(fd, now.data(), now.size(), 0) != now.size())
            return; // kept for a read that goes through
        if (now == journal->newList) {
            forgetJournal(path);
            return;
        }
    }
    if (!sameFile || !isMixOf(now, journal->newList, journal->previous)) {
        warn(path, "列表文件 %1 在上次保存被中断之后又被改写过，保持它现在的内容。",
             "The list file %1 was written again after a save of it was cut short; it is kept "
             "as it is.");
        forgetJournal(path);
        return;
    }
    if (overwrite(fd, journal->previous) != 0) {
        warn(path, "保存列表文件 %1 时被中断，未能恢复保存前的列表，下次启动时再试。",
             "The save of the list file %1 was cut short, and the list from before it could not "
             "be put back; the next start tries again.");
        return;
    }
    forgetJournal(path);
    warn(path, "保存列表文件 %1 时被中断，已恢复保存前的列表。",
         "The save of the list file %1 was cut short; the list from before it is back.");
}
