#include "history/OpeningJournal.h"

#include "history/HistoryEntry.h"
#include "history/HistoryLog.h"

OpeningJournal::OpeningJournal(HistoryLog *log, QObject *parent) : QObject(parent), m_log(log) {}

void OpeningJournal::opened(int pass, int line, const QString &address)
{
    m_pass = pass;
    m_line = line;
    m_address = address;
    m_openedAt = QDateTime::currentDateTime();
    m_openedSteady = std::chrono::steady_clock::now();
    m_open = true;
}

void OpeningJournal::ended(const LoadOutcome &outcome)
{
    if (!std::exchange(m_open, false))
        return; // an end the engine tells of an opening that was not ours
    const LoginWatch::Verdict verdict = m_watch.judge(m_line, m_address, outcome);
    if (m_log) {
        HistoryEntry entry;
        entry.at = m_openedAt;
        entry.pass = m_pass;
        entry.line = m_line;
        entry.address = m_address;
        entry.outcome = outcome.kind;
        entry.reason = outcome.reason;
        entry.httpStatus = outcome.httpStatus;
        entry.tookMs = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                               outcome.endedAt - m_openedSteady)
                                               .count());
        entry.login = verdict.state;
        m_log->append(entry.toLine());
    }
    if (verdict.change == LoginWatch::Change::Lost)
        emit loginLost(m_address);
    else if (verdict.change == LoginWatch::Change::Restored)
        emit loginRestored(m_address);
}
