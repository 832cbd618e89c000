#include "browsing/chromium/SessionCookies.h"

#include "browsing/chromium/DevToolsConnection.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace {

// A cookie of the browser's as one to set again, until `expires`.
QJsonObject lasting(const QJsonObject &cookie, double expires)
{
    QJsonObject again{{QStringLiteral("expires"), expires}};
    for (const char *field : {"name", "value", "domain", "path", "secure", "httpOnly", "sameSite",
                              "priority", "sourceScheme", "sourcePort"}) {
        if (cookie.contains(QLatin1String(field)))
            again.insert(QLatin1String(field), cookie.value(QLatin1String(field)));
    }
    return again;
}

} // namespace

void SessionCookies::keep(DevToolsConnection *browser)
{
    if (!browser || !browser->isOpen())
        return;
    browser->send(
        QStringLiteral("Storage.getCookies"), {}, {},
        [this, browser = QPointer(browser)](const QJsonObject &result, const QString &error) {
            if (!error.isEmpty() || !browser)
                return;
            const double expires = double(QDateTime::currentSecsSinceEpoch() + lifetime.count());
            QJsonArray lastingNow;
            for (const QJsonValue &value : result.value("cookies").toArray()) {
                const QJsonObject cookie = value.toObject();
                if (!cookie.value("session").toBool() || cookie.contains("partitionKey"))
                    continue;
                const QJsonObject again = lasting(cookie, expires);
                m_kept.insert(QStringList{cookie.value("name").toString(),
                                          cookie.value("domain").toString(),
                                          cookie.value("path").toString()}
                                  .join(u'\n'),
                              again);
                lastingNow.append(again);
            }
            if (!lastingNow.isEmpty())
                browser->send(QStringLiteral("Storage.setCookies"),
                              {{QStringLiteral("cookies"), lastingNow}});
        });
}

void SessionCookies::restore(DevToolsConnection *browser) const
{
    if (m_kept.isEmpty())
        return;
    QJsonArray cookies;
    for (const QJsonObject &cookie : m_kept)
        cookies.append(cookie);
    browser->send(QStringLiteral("Storage.setCookies"), {{QStringLiteral("cookies"), cookies}});
}
