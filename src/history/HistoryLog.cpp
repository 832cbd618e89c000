#include "history/HistoryLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSemaphore>

#include <memory>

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
    : QObject(parent), m_thread(new QThread), m_writer(new HistoryWriter(path, sizeLimit, echo))
{
    m_thread->setObjectName(QStringLiteral("history"));
    m_writer->moveToThread(m_thread);
    connect(m_writer, &HistoryWriter::failed, this, &HistoryLog::failed);
    connect(m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    m_thread->start(QThread::LowPriority);
}

HistoryLog::~HistoryLog()
{
    const bool written = flush();
    m_thread->quit();
    if (written && m_thread->wait(std::chrono::milliseconds(flushWait).count())) {
        delete m_thread;
        return;
    }
    // Held up in the system: the writer and its thread are left to end by
    // themselves, or with the program.
    qWarning().noquote() << QCoreApplication::applicationName() + u':'
                         << QStringLiteral("the history's last lines may not be written");
}

void HistoryLog::setEcho(QIODevice *echo)
{
    QMetaObject::invokeMethod(m_writer, [writer = m_writer, echo] { writer->setEcho(echo); });
}

void HistoryLog::append(const QByteArray &line)
{
    QMetaObject::invokeMethod(m_writer, [writer = m_writer, line] { writer->append(line); });
}

bool HistoryLog::flush()
{
    const auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(m_writer, [done] { done->release(); });
    return done->tryAcquire(1, std::chrono::milliseconds(flushWait).count());
}
