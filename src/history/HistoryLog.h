#pragma once

#include "history/HistoryFile.h"
#include "history/HistoryWriter.h"

#include <QObject>
#include <QThread>

#include <chrono>

class QIODevice;

// Writes the history on a thread of its own (HistoryWriter), so that a slow
// or full disk never holds up the window. What goes wrong is told once, by
// failed(); the lines go on being tried. Nothing here waits for the writer
// beyond a bound: a writer held up by the system (a hung network home) is
// left behind, and the program still ends.
class HistoryLog : public QObject
{
    Q_OBJECT
public:
    // How long flush() and the end wait for the lines handed over.
    static constexpr std::chrono::seconds flushWait{3};

    // Where the history is kept: $XDG_STATE_HOME/forumkeeper/history.log.
    static QString defaultPath();

    // `echo`, where given, gets each line as well (see setEcho()); it must
    // outlive this.
    explicit HistoryLog(const QString &path, QIODevice *echo = nullptr,
                        qint64 sizeLimit = HistoryFile::defaultSizeLimit,
                        QObject *parent = nullptr);
    // Every line handed over is written first, within flushWait.
    ~HistoryLog() override;

    // From the next line on, `echo` (which must outlive this) gets each line
    // as well; null for none.
    void setEcho(QIODevice *echo);
    void append(const QByteArray &line);
    // Waits until every line handed over is written, or flushWait has
    // passed; false for the latter.
    bool flush();

signals:
    void failed(const QString &why);

private:
    QThread *m_thread;       // ours, unless left behind
    HistoryWriter *m_writer; // lives on m_thread
};
