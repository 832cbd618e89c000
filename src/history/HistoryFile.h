#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The history file, appended to a line at a time. At the size limit it is
// renamed to "<path>.1", replacing the one before, and a new file begins, so
// that the history never takes more than twice the limit. A new file starts
// with the column names.
//
// Only a regular file is taken, opened without waiting: a FIFO or a device
// in its place is an error, not a wait for ever. Several copies of the
// program may write one history: each line goes whole to the file's end, the
// rotation is done once, under a lock, and a writer whose file another has
// rotated goes on in the new one.
class HistoryFile
{
public:
    static constexpr qint64 defaultSizeLimit = 1 << 20;

    explicit HistoryFile(QString path, qint64 sizeLimit = defaultSizeLimit);

    // Returns what went wrong, or an empty text; the line is then not there.
    QString append(const QByteArray &line);

    const QString &path() const { return m_path; }

private:
    QString open();
    bool rotatedAway() const;
    QString rotate();

    QString m_path;
    qint64 m_sizeLimit;
    QFile m_file;
};
