#include "RefreshCycle.h"

#include "CodePage.h"
#include "Pause.h"

namespace {
constexpr quint32 firstTickMs = 1000;
constexpr qsizetype usableEntryBytes = 10; // shorter entries end the pass
} // namespace

void RefreshCycle::start(const QString &loopTimeText, const QString &listIntervalText)
{
    LoopTimeMs = pauseMs(loopTimeText);
    ListIntervalMs = pauseMs(listIntervalText);
    ListIndex = 0;
    Cycling = 1;
    m_host.setTimerInterval(firstTickMs);
    m_host.setTimerEnabled(true);
}

void RefreshCycle::stop()
{
    Cycling = 0;
    ListIndex = 0;
}

void RefreshCycle::tick()
{
    NavigateToListEntry();
    m_host.setTimerEnabled(false);
}

void RefreshCycle::pageLoaded()
{
    if (Cycling != 1)
        return;
    const int lineCount = m_host.listLineCount();
    if (lineCount != ListIndex && m_host.listLine(ListIndex).size() >= usableEntryBytes) {
        m_host.setTimerInterval(static_cast<quint32>(ListIntervalMs));
        m_host.setTimerEnabled(true);
        return;
    }
    ListIndex = 0;
    m_host.setTimerInterval(static_cast<quint32>(LoopTimeMs));
    m_host.setTimerEnabled(true);
}

void RefreshCycle::NavigateToListEntry()
{
    CurrentUrl = m_codePage.toUnicode(m_host.listLine(ListIndex));
    m_host.navigate(CurrentUrl);
    ++ListIndex;
}
