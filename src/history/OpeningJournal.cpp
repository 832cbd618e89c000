#include "history/OpeningJournal.h"

#include "history/HistoryEntry.h"
#include "history/HistoryLog.h"
#include "history/LoginSignsFile.h"

#include <QCoreApplication>
#include <QDebug>

OpeningJournal::OpeningJournal(HistoryLog *log, QObject *parent) : QObject(parent), m_log(log) {}

void OpeningJournal::keepLoginSignsIn(const QString &path)
{
    m_signsPath = path;
    m_watch.setKnownSigns(LoginSignsFile::read(path, m_watch.loginText()));
}

void OpeningJournal::setLoginText(const QString &text)
{
    if (text == m_watch.loginText())
        return;
    m_watch.setLoginText(text);
    if (!m_signsPath.isEmpty())
        m_watch.setKnownSigns(LoginSignsFile::read(m_signsPath, text));
}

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
    if (verdict.signsKept && !m_signsPath.isEmpty() &&
        !LoginSignsFile::write(m_signsPath, m_watch.loginText(), m_watch.knownSigns()))
        qWarning().noquote()
            << QCoreApplication::applicationName() + u':'
            << QStringLiteral("cannot keep the login watch's signs in %1").arg(m_signsPath);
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
