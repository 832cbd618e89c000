#include "browsing/SiteStorageLimit.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

QString SiteStorageLimit::siteOf(const QUrl &address)
{
    if (address.scheme() != u"http" && address.scheme() != u"https")
        return {};
    return address
        .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                  QUrl::RemoveFragment)
        .toString();
}

QStringList SiteStorageLimit::measured(const QString &site, qint64 bytes)
{
    m_kept.insert(site, bytes);
    QStringList toClear;
    if (bytes > m_perSite)
        toClear << site;
    qint64 inAll = 0;
    for (auto kept = m_kept.cbegin(); kept != m_kept.cend(); ++kept)
        if (!toClear.contains(kept.key()))
            inAll += *kept;
    if (inAll > m_inAll) {
        QStringList largestFirst = m_kept.keys();
        std::sort(largestFirst.begin(), largestFirst.end(),
                  [this](const QString &a, const QString &b) { return m_kept[a] > m_kept[b]; });
        for (const QString &other : std::as_const(largestFirst)) {
            if (inAll <= m_inAll)
                break;
            if (toClear.contains(other))
                continue;
            toClear << other;
            inAll -= m_kept[other];
        }
    }
    for (const QString &clear : std::as_const(toClear)) {
        if (!m_told.contains(clear)) {
            m_told.insert(clear);
            qWarning().noquote()
                << QCoreApplication::applicationName() + u':'
                << QStringLiteral("cleared what %1 kept in the browser's storage (%2 MiB; at most "
                                  "%3 MiB a site, %4 MiB in all); its cookies stay")
                       .arg(clear)
                       .arg(m_kept[clear] >> 20)
                       .arg(m_perSite >> 20)
                       .arg(m_inAll >> 20);
        }
    }
    return toClear;
}

void SiteStorageLimit::cleared(const QString &site)
{
    m_kept.insert(site, 0);
}
