#include "browsing/RefreshCycle.h"

#include "browsing/Pause.h"
#include "platform/CodePage.h"

namespace {
constexpr quint32 firstTickMs = 1000;
constexpr qsizetype usableEntryBytes = 10; // shorter entries end the pass
// Entries are read in the 8-bit character set, longer ones cut to this many
// bytes (never inside a character).
constexpr qsizetype maxEntryBytes = 4096;
} // namespace

void RefreshCycle::start(const QString &loopTimeText, const QString &listIntervalText)
{
    m_loopTimeMs = pauseMs(loopTimeText);
    m_listIntervalMs = pauseMs(listIntervalText);
    m_listIndex = 0;
    m_cycling = true;
    m_pass = 0;
    arm(firstTickMs, PauseKind::FirstTick);
}

void RefreshCycle::stop()
{
    m_cycling = false;
    m_listIndex = 0;
    m_phase = Phase::Stopped;
    m_host.setTimerEnabled(false);
}

void RefreshCycle::tick()
{
    using namespace std::chrono;
    const auto sinceTyped = m_clock() - m_lastTyped;
    if (m_cycling && m_typed && sinceTyped < typingHold) {
        // A fresh countdown for what is left of the hold.
        m_host.setTimerEnabled(false);
        m_phase = Phase::HeldForTyping;
        m_pauseKind = PauseKind::TypingHold;
        m_pauseMs = static_cast<quint32>(ceil<milliseconds>(typingHold - sinceTyped).count());
        m_host.setTimerInterval(m_pauseMs);
        m_host.setTimerEnabled(true);
        return;
    }
    if (m_cycling && m_listIndex == 0)
        ++m_pass;
    openListEntry();
    m_host.setTimerEnabled(false);
    if (m_cycling)
        m_phase = Phase::Opening;
}

void RefreshCycle::pageLoaded()
{
    if (!m_cycling)
        return;
    const int lineCount = m_host.listLineCount();
    if (lineCount != m_listIndex && entryBytes(m_listIndex).size() >= usableEntryBytes) {
        arm(static_cast<quint32>(m_listIntervalMs), PauseKind::ListInterval);
        return;
    }
    m_listIndex = 0;
    arm(static_cast<quint32>(m_loopTimeMs), PauseKind::LoopTime);
}

void RefreshCycle::userTyped()
{
    m_lastTyped = m_clock();
    m_typed = true;
}

void RefreshCycle::arm(quint32 milliseconds, PauseKind kind)
{
    m_pauseMs = milliseconds;
    m_pauseKind = kind;
    m_phase = milliseconds == 0 ? Phase::Stalled : Phase::Waiting;
    m_host.setTimerInterval(milliseconds);
    m_host.setTimerEnabled(true);
}

QByteArray RefreshCycle::entryBytes(int index) const
{
    return m_codePage.leftBytes(m_codePage.fromUnicode(m_host.listLine(index)), maxEntryBytes);
}

void RefreshCycle::openListEntry()
{
    m_currentAddress = m_codePage.toUnicode(entryBytes(m_listIndex));
    m_host.openAddress(m_currentAddress, {m_pass, m_listIndex + 1});
    ++m_listIndex;
}
