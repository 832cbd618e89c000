#include "browsing/chromium/FocusReturn.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Short enough that few keys go astray, long enough for a browser that
// starts slowly.
constexpr auto checkInterval = 20ms;
constexpr auto watchTime = 20s;

} // namespace

FocusReturn::FocusReturn(QObject *parent) : QObject(parent)
{
    m_watch.setInterval(checkInterval);
    connect(&m_watch, &QTimer::timeout, this, &FocusReturn::check);
}

void FocusReturn::expectWindowOf(qint64 pid)
{
    m_before = ActiveWindow::current();
    m_pid = pid;
    if (!m_before || pid <= 0) {
        m_watch.stop();
        return;
    }
    m_watchEnds.setRemainingTime(watchTime);
    m_watch.start();
}

void FocusReturn::check()
{
    const ActiveWindow::Id now = ActiveWindow::current();
    if (now == m_before) {
        if (m_watchEnds.hasExpired())
            m_watch.stop();
        return;
    }
    m_watch.stop();
    // A window the person chose meanwhile keeps the focus.
    if (ActiveWindow::processOf(now) == m_pid)
        ActiveWindow::activate(m_before);
}
