#pragma once

#include <QHash>
#include <QJsonObject>

#include <chrono>

class DevToolsConnection;

// A forum's login "for this session", kept as the embedded pane keeps it:
// the cookies that would end with the browser are written back into its own
// store with a lifetime, where they outlive a browser that was closed, and
// the program; and kept here, to be set again in a browser that ended before
// it wrote its store. Partitioned cookies are the embedding sites'; they stay
// as they are.
class SessionCookies
{
public:
    // The longest Chromium keeps any cookie.
    static constexpr std::chrono::seconds lifetime{400LL * 24 * 3600};

    // After an opening: the session cookies the browser has now are made to last.
    void keep(DevToolsConnection *browser);
    // In a browser just started: every cookie made to last so far.
    void restore(DevToolsConnection *browser) const;

private:
    // By name, domain and path, as the browser tells cookies apart: one made
    // to last once is no session cookie the next time, and stays here.
    QHash<QString, QJsonObject> m_kept;
};
