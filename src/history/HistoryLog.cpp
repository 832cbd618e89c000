#include "history/HistoryLog.h"

#include <QDir>
#include <QFileDevice>
#include <QIODevice>

QString HistoryLog::defaultPath()
{
    // Qt names no state folder: $XDG_STATE_HOME where it is an absolute path,
    // otherwise ~/.local/state, as desktops keep it.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.startsWith(u'/'))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/forumkeeper/history.log");
}

HistoryLog::HistoryLog(const QString &path, QIODevice *echo, qint64 sizeLimit, QObject *parent)
    : QObject(parent), m_writer(new QObject), m_file(new HistoryFile(path, sizeLimit)), m_echo(echo)
{
    m_thread.setObjectName(QStringLiteral("history"));
    m_writer->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

HistoryLog::~HistoryLog()
{
    flush();
    m_thread.quit();
    m_thread.wait();
    delete m_file;
}

void HistoryLog::setEcho(QIODevice *echo)
{
    QMetaObject::invokeMethod(m_writer, [this, echo] { m_echo = echo; });
}

void HistoryLog::append(const QByteArray &line)
{
    QMetaObject::invokeMethod(m_writer, [this, line] {
        if (m_echo) {
            m_echo->write(line);
            if (auto *file = qobject_cast<QFileDevice *>(m_echo))
                file->flush();
        }
        const QString error = m_file->append(line);
        if (!error.isEmpty() && !std::exchange(m_failureTold, true))
            emit failed(QStringLiteral("%1: %2").arg(m_file->path(), error));
    });
}

void HistoryLog::flush()
{
    QMetaObject::invokeMethod(
        m_writer, [] {}, Qt::BlockingQueuedConnection);
}
