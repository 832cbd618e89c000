#include "history/HistoryWriter.h"

#include <QFileDevice>

HistoryWriter::HistoryWriter(const QString &path, qint64 sizeLimit, QIODevice *echo)
    : m_file(path, sizeLimit), m_echo(echo)
{
}

void HistoryWriter::append(const QByteArray &line)
{
    if (m_echo) {
        m_echo->write(line);
        if (auto *file = qobject_cast<QFileDevice *>(m_echo))
            file->flush();
    }
    const QString error = m_file.append(line);
    if (!error.isEmpty() && !std::exchange(m_failureTold, true))
        emit failed(QStringLiteral("%1: %2").arg(m_file.path(), error));
}
