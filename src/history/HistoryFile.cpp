#include "history/HistoryFile.h"

#include "history/HistoryEntry.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

HistoryFile::HistoryFile(QString path, qint64 sizeLimit)
    : m_path(std::move(path)), m_sizeLimit(sizeLimit)
{
}

QString HistoryFile::append(const QByteArray &line)
{
    if (!m_file.isOpen()) {
        if (QString error = open(); !error.isEmpty())
            return error;
    }
    if (m_file.size() > 0 && m_file.size() + line.size() > m_sizeLimit) {
        if (QString error = rotate(); !error.isEmpty())
            return error;
    }
    if (m_file.size() == 0 && m_file.write(HistoryEntry::columnNames()) < 0)
        return m_file.errorString();
    // Unbuffered: a write the disk refuses is told here, not lost later.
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
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return m_file.errorString();
    return {};
}

QString HistoryFile::rotate()
{
    m_file.close();
    const QString older = m_path + QStringLiteral(".1");
    // rename() replaces the older file in one step.
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(older).constData()) !=
        0)
        return QStringLiteral("cannot rename %1 to %2: %3").arg(m_path, older, systemError());
    return open();
}
