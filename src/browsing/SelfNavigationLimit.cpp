#include "browsing/SelfNavigationLimit.h"

#include <QCoreApplication>
#include <QDebug>

void SelfNavigationLimit::pageOpened()
{
    m_sinceLetThrough.invalidate();
    m_told = false;
}

bool SelfNavigationLimit::letThrough(const QUrl &from, const QUrl &to)
{
    if (m_interval <= std::chrono::milliseconds(0) || !m_sinceLetThrough.isValid() ||
        m_sinceLetThrough.hasExpired(m_interval.count())) {
        m_sinceLetThrough.start();
        return true;
    }
    if (!std::exchange(m_told, true))
        qWarning().noquote() << QCoreApplication::applicationName() + u':'
                             << QStringLiteral("held back %1 going to %2 by itself: a page may do "
                                               "so once every %3 s at most")
                                    .arg(from.toString(), to.toString(),
                                         QString::number(m_interval.count() / 1000.0));
    return false;
}
