#include "platform/IntervalTimer.h"

#include "platform/Failure.h"

#include <algorithm>

using namespace std::chrono;

IntervalTimer::IntervalTimer(QObject *parent) : QObject(parent)
{
    m_step.setSingleShot(true);
    m_step.setTimerType(Qt::PreciseTimer);
    connect(&m_step, &QTimer::timeout, this, &IntervalTimer::onStep);
}

IntervalTimer::~IntervalTimer()
{
    if (m_holdsCountdown)
        --s_countdownsInUse;
}

void IntervalTimer::setInterval(quint32 milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    updateCountdown();
}

void IntervalTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    updateCountdown();
}

milliseconds IntervalTimer::remainingTime() const
{
    if (!m_holdsCountdown)
        return milliseconds(-1);
    const auto left = duration_cast<milliseconds>((m_deadline - Clock::now()) * s_clockRate);
    return std::max(left, milliseconds(0));
}

void IntervalTimer::updateCountdown()
{
    m_step.stop();
    if (m_holdsCountdown) {
        --s_countdownsInUse;
        m_holdsCountdown = false;
    }
    if (!m_enabled || m_interval == 0)
        return;
    if (s_countdownsInUse >= s_countdownLimit)
        throw Failure(QStringLiteral("Not enough timers available"));
    ++s_countdownsInUse;
    m_holdsCountdown = true;
    m_deadline = Clock::now() + period();
    armFor(period());
}

IntervalTimer::Clock::duration IntervalTimer::period() const
{
    return duration_cast<Clock::duration>(milliseconds(m_interval) / s_clockRate);
}

void IntervalTimer::armFor(Clock::duration wait)
{
    // QTimer takes a signed 32-bit count of milliseconds; longer waits go in steps.
    constexpr milliseconds longestStep{24 * 60 * 60 * 1000};
    m_step.start(std::clamp(ceil<milliseconds>(wait), milliseconds(0), longestStep));
}

void IntervalTimer::onStep()
{
    const auto left = m_deadline - Clock::now();
    if (left > Clock::duration::zero()) {
        armFor(left);
        return;
    }
    // Next period counted from now, as a late tick does not shorten the next one.
    m_deadline = Clock::now() + period();
    armFor(period());
    emit timeout(); // may change the settings, which re-arm or stop the countdown
}
