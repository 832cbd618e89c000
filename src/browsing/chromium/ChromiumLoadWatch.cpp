#include "browsing/chromium/ChromiumLoadWatch.h"

#include "browsing/chromium/DevToolsConnection.h"

#include <QJsonObject>

ChromiumLoadWatch::ChromiumLoadWatch(const QString &lastLoaded, QObject *parent)
    : QObject(parent), m_lastLoaded(lastLoaded)
{
}

void ChromiumLoadWatch::navigated(const QJsonObject &result, const QString &error)
{
    QString failure = error.isEmpty() ? stringField(result, "errorText") : error;
    // An error status with an empty body, as a forum with its errors hidden
    // sends it: the server answered, and the page has finished, as in the pane.
    int status = 0;
    if (failure == u"net::ERR_HTTP_RESPONSE_CODE_FAILURE" && m_answeredStatus > 0) {
        status = m_answeredStatus;
        failure.clear();
    }
    const QString loader = stringField(result, "loaderId");
    if (!failure.isEmpty() || loader.isEmpty() || loader == m_lastLoaded)
        end(failure, status); // failed, a move within the page, or loaded already
    else
        m_loaderId = loader;
}

void ChromiumLoadWatch::loaded(const QString &loaderId)
{
    m_lastLoaded = loaderId;
    if (!m_loaderId.isEmpty() && loaderId == m_loaderId)
        end();
}

void ChromiumLoadWatch::committed(const QString &loaderId, const QUrl &address)
{
    m_committedLoader = loaderId;
    m_committedAddress = address;
    // Ended at once, the opening would have its page looked at half made.
    if (!m_loaderId.isEmpty() && m_startedSince.contains(loaderId))
        m_loaderId = loaderId;
}

void ChromiumLoadWatch::navigationRequested(const QUrl &address)
{
    // Each reload takes the place of the load before.
    if (!m_loaderId.isEmpty() && m_committedLoader == m_loaderId && address == m_committedAddress)
        end();
}

void ChromiumLoadWatch::end(const QString &failure, int httpStatus)
{
    if (std::exchange(m_ended, true))
        return;
    emit ended(failure, httpStatus);
}
