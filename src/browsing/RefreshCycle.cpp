#include "browsing/RefreshCycle.h"

#include "browsing/Pause.h"
#include "platform/CodePage.h"

namespace {
constexpr quint32 firstTickMs = 1000;
constexpr qsizetype usableEntryBytes = 10; // shorter entries end the pass
} // namespace

void RefreshCycle::start(const QString &loopTimeText, const QString &listIntervalText)
{
    m_loopTimeMs = pauseMs(loopTimeText);
    m_listIntervalMs = pauseMs(listIntervalText);
    m_listIndex = 0;
    m_cycling = true;
    m_host.setTimerInterval(firstTickMs);
    m_host.setTimerEnabled(true);
}

void RefreshCycle::stop()
{
    m_cycling = false;
    m_listIndex = 0;
}

void RefreshCycle::tick()
{
    openListEntry();
    m_host.setTimerEnabled(false);
}

void RefreshCycle::pageLoaded()
{
    if (!m_cycling)
        return;
    const int lineCount = m_host.listLineCount();
    if (lineCount != m_listIndex && m_host.listLine(m_listIndex).size() >= usableEntryBytes) {
        m_host.setTimerInterval(static_cast<quint32>(m_listIntervalMs));
        m_host.setTimerEnabled(true);
        return;
    }
    m_listIndex = 0;
    m_host.setTimerInterval(static_cast<quint32>(m_loopTimeMs));
    m_host.setTimerEnabled(true);
}

void RefreshCycle::openListEntry()
{
    m_currentAddress = m_codePage.toUnicode(m_host.listLine(m_listIndex));
    m_host.openAddress(m_currentAddress);
    ++m_listIndex;
}
