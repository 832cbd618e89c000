#include "browsing/Opening.h"

Opening::Opening(Opener opener, const QString &address, ListPlace place,
                 std::chrono::milliseconds limit, QObject *parent)
    : QObject(parent), m_opener(opener), m_address(address), m_place(place)
{
    connect(&m_deadline, &LoadDeadline::overrun, this, [this] {
        m_overran = true;
        emit overrun();
    });
    connect(&m_deadline, &LoadDeadline::ended, this, [this] {
        m_outcome = LoadOutcome::endingNow(m_overran, m_failure);
        m_outcome.httpStatus = m_httpStatus;
        emit loadEnded();
    });
    m_deadline.setLimit(limit);
    m_deadline.loadStarted();
}

void Opening::setLook(const PageSigns &signs, int httpStatus)
{
    m_outcome.signs = signs;
    if (httpStatus > 0)
        m_outcome.httpStatus = httpStatus;
}
