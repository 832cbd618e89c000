#include "browsing/LoadDeadline.h"

LoadDeadline::LoadDeadline(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire early and cut a page short
    connect(&m_timer, &QTimer::timeout, this, &LoadDeadline::onLimitReached);
}

void LoadDeadline::loadStarted()
{
    // A newer load replaces the one under way; the limit counts from now.
    m_state = State::Loading;
    m_timer.stop();
    if (m_limit.count() > 0)
        m_timer.start(m_limit);
}

void LoadDeadline::loadFinished()
{
    m_timer.stop();
    if (m_state == State::GivenUp)
        return; // the engine catching up with a load that has already ended
    m_state = State::Idle;
    emit ended();
}

void LoadDeadline::onLimitReached()
{
    if (m_state == State::Loading) {
        // The load ends with the engine's report of the stop, so that the
        // report cannot be taken for the end of whatever is opened next.
        m_state = State::Stopping;
        m_timer.start(stopGrace);
        emit overrun();
        return;
    }
    m_state = State::GivenUp;
    emit ended();
}
