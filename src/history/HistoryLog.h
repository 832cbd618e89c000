#pragma once

#include "history/HistoryFile.h"

#include <QObject>
#include <QThread>

class QIODevice;

// Writes the history on a thread of its own, so that a slow or full disk
// never holds up the window. What goes wrong is told once, by failed(); the
// lines go on being tried.
class HistoryLog : public QObject
{
    Q_OBJECT
public:
    // Where the history is kept: $XDG_STATE_HOME/forumkeeper/history.log.
    static QString defaultPath();

    // `echo`, where given, gets each line as well (see setEcho()); it must
    // outlive this.
    explicit HistoryLog(const QString &path, QIODevice *echo = nullptr,
                        qint64 sizeLimit = HistoryFile::defaultSizeLimit,
                        QObject *parent = nullptr);
    // Every line handed over is written first.
    ~HistoryLog() override;

    // From the next line on, `echo` (which must outlive this) gets each line
    // as well; null for none.
    void setEcho(QIODevice *echo);
    void append(const QByteArray &line);
    // Waits until every line handed over is written.
    void flush();

signals:
    void failed(const QString &why);

private:
    QThread m_thread;
    QObject *m_writer; // lives on m_thread, and holds the file
    HistoryFile *m_file;
    QIODevice *m_echo;          // read and written on m_thread only
    bool m_failureTold = false; // read and written on m_thread only
};
