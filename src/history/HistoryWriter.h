#pragma once

#include "history/HistoryFile.h"

#include <QObject>

class QIODevice;

// HistoryLog's end on its thread: writes each line to the file, and to the
// echo where there is one. What goes wrong is told once, by failed(); the
// lines go on being tried.
class HistoryWriter : public QObject
{
    Q_OBJECT
public:
    HistoryWriter(const QString &path, qint64 sizeLimit, QIODevice *echo);

    // `echo` must outlive this; null for none.
    void setEcho(QIODevice *echo) { m_echo = echo; }
    void append(const QByteArray &line);

signals:
    void failed(const QString &why);

private:
    HistoryFile m_file;
    QIODevice *m_echo;
    bool m_failureTold = false;
};
