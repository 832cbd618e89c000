#pragma once

#include "browsing/LoginWatch.h"

#include <QDateTime>
#include <QObject>

#include <chrono>

class HistoryLog;

// Follows each opening from its start to its end: judges the login by the
// page (LoginWatch) and writes the opening into the history. An opening that
// a newer one replaced before it ended is not told of; the newer one is.
class OpeningJournal : public QObject
{
    Q_OBJECT
public:
    explicit OpeningJournal(HistoryLog *log, QObject *parent = nullptr);

    void setLog(HistoryLog *log) { m_log = log; }
    LoginWatch &loginWatch() { return m_watch; }
    const LoginWatch &loginWatch() const { return m_watch; }
    // What the watch keeps of each page is kept in this file (see
    // LoginSignsFile) from now on, and taken from it.
    void keepLoginSignsIn(const QString &path);
    // The watch's login text, with what the file kept for it.
    void setLoginText(const QString &text);

    // An opening begins: of list line `line` (from 1) in pass `pass`, or
    // with both 0, of an address a person asked for.
    void opened(int pass, int line, const QString &address);
    // The opening last begun has ended.
    void ended(const LoadOutcome &outcome);

signals:
    // The page of the opening that found it so (its line: LoginWatch::lostAtLine()).
    void loginLost(const QString &address);
    void loginRestored(const QString &address);

private:
    HistoryLog *m_log;
    LoginWatch m_watch;
    QString m_signsPath;
    int m_pass = 0;
    int m_line = 0;
    QString m_address;
    QDateTime m_openedAt;
    std::chrono::steady_clock::time_point m_openedSteady;
    bool m_open = false;
};
