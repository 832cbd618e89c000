#include "history/HistoryFile.h"

#include "history/HistoryEntry.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/file.h>
#include <sys/stat.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file's identity and size, or nothing where it cannot be told.
std::optional<struct stat> statusOf(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

} // namespace

HistoryFile::HistoryFile(QString path, qint64 sizeLimit)
    : m_path(std::move(path)), m_sizeLimit(sizeLimit)
{
}

QString HistoryFile::append(const QByteArray &line)
{
    if (!m_file.isOpen() || rotatedAway()) {
        m_file.close();
        if (QString error = open(); !error.isEmpty())
            return error;
    }
    if (m_file.size() > 0 && m_file.size() + line.size() > m_sizeLimit) {
        if (QString error = rotate(); !error.isEmpty())
            return error;
    }
    if (m_file.size() == 0 && m_file.write(HistoryEntry::columnNames()) < 0)
        return m_file.errorString();
    // Unbuffered, appended: the line reaches the file's end in one write,
    // and a write the disk refuses is told here, not lost later.
    if (m_file.write(line) != line.size()) {
        const QString error = m_file.errorString();
        m_file.close(); // opened again, at its end, for the next line
        return error;
    }
    return {};
}

QString HistoryFile::open()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make %1: %2").arg(folder, systemError());
    m_file.setFileName(m_path);
    QString whyNot;
    if (!openRegularFile(m_file, QIODevice::WriteOnly | QIODevice::Append, &whyNot))
        return whyNot;
    return {};
}

bool HistoryFile::rotatedAway() const
{
    struct stat open
    {
    };
    const std::optional<struct stat> named = statusOf(m_path);
    return ::fstat(m_file.handle(), &open) != 0 || !named || named->st_ino != open.st_ino ||
           named->st_dev != open.st_dev;
}

QString HistoryFile::rotate()
{
    // One copy rotates; another that finds the file over the limit after it
    // would rename the new file over the full one.
    QFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.open(QIODevice::WriteOnly) || ::flock(lock.handle(), LOCK_EX) != 0)
        return QStringLiteral("cannot lock %1: %2").arg(lock.fileName(), systemError());
    const bool stillFull = !rotatedAway() && m_file.size() > 0;
    m_file.close();
    if (stillFull) {
        const QString older = m_path + QStringLiteral(".1");
        // rename() replaces the older file in one step.
        if (std::rename(QFile::encodeName(m_path).constData(),
                        QFile::encodeName(older).constData()) != 0)
            return QStringLiteral("cannot rename %1 to %2: %3").arg(m_path, older, systemError());
    }
    return open(); // the lock goes with `lock`
}
