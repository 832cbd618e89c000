#include "browsing/AddressToOpen.h"

QUrl addressToOpen(const QString &text)
{
    const QUrl blank(QStringLiteral("about:blank"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'/'))
        return blank;
    // "host:port" also parses as a scheme and a path; the port tells them apart.
    const QUrl asTyped(trimmed);
    const QUrl withHttp(QStringLiteral("http://") + trimmed);
    if (asTyped.isValid() && !asTyped.scheme().isEmpty() && withHttp.port() == -1)
        return asTyped;
    if (!trimmed.contains(QStringLiteral("://")) && withHttp.isValid() &&
        !withHttp.host().isEmpty())
        return withHttp;
    return blank;
}
