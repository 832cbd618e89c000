#include "browsing/OpeningLoad.h"

OpeningLoad::OpeningLoad(QObject *parent) : QObject(parent)
{
    connect(&m_deadline, &LoadDeadline::overrun, this, [this] {
        m_overran = true;
        emit overrun();
    });
    connect(&m_deadline, &LoadDeadline::ended, this, [this] {
        LoadOutcome outcome = LoadOutcome::endingNow(m_overran, m_failure);
        outcome.httpStatus = m_httpStatus;
        m_overran = false;
        emit ended(outcome);
    });
}

void OpeningLoad::begin(Opener opener)
{
    m_opener = opener;
    m_overran = false;
    m_failure.clear();
    m_httpStatus = 0;
    m_deadline.loadStarted();
}
