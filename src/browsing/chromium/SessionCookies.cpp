#include "browsing/chromium/SessionCookies.h"

#include "browsing/chromium/DevToolsConnection.h"

#include <QDateTime>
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
            QJsonArray kept;
            for (const QJsonValue &value : result.value("cookies").toArray()) {
                const QJsonObject cookie = value.toObject();
                if (cookie.value("session").toBool() && !cookie.contains("partitionKey"))
                    kept.append(lasting(cookie, expires));
            }
            if (kept.isEmpty())
                return;
            m_kept = kept;
            restore(browser);
        });
}

void SessionCookies::restore(DevToolsConnection *browser) const
{
    if (!m_kept.isEmpty())
        browser->send(QStringLiteral("Storage.setCookies"), {{QStringLiteral("cookies"), m_kept}});
}
