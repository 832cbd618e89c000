#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

// How much the sites the program shows may keep in the engine's profile
// beside their cookies (local storage, IndexedDB, cache storage, file
// systems): a page that writes a gigabyte at each visit (a broken or hostile
// script, an advertisement) would otherwise fill the user's disk within a
// day, and a full disk stops every save. A site over its limit, or the
// largest sites where all of them together are over theirs, have that
// storage cleared; their cookies, the logins, stay. Said once per site on
// stderr.
class SiteStorageLimit
{
public:
    static constexpr qint64 defaultPerSite = qint64(50) << 20;
    static constexpr qint64 defaultInAll = qint64(500) << 20;

    void setLimits(qint64 perSite, qint64 inAll)
    {
        m_perSite = perSite;
        m_inAll = inAll;
    }

    // The site of `address`, as the engines name it ("https://forum.example",
    // with a port where it has one); empty for anything but a web page.
    static QString siteOf(const QUrl &address);

    // `site` (an origin, as "https://forum.example") keeps `bytes` now:
    // returns the sites whose storage is to be cleared.
    QStringList measured(const QString &site, qint64 bytes);
    // The engine has cleared what `site` kept.
    void cleared(const QString &site);

private:
    qint64 m_perSite = defaultPerSite;
    qint64 m_inAll = defaultInAll;
    QHash<QString, qint64> m_kept; // by site, as last measured
    QSet<QString> m_told;
};
