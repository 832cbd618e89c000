#pragma once

#include <QElapsedTimer>
#include <QUrl>

#include <chrono>

// How often a page may move its top frame on by itself once its opening has
// ended: a reload, a refresh, `location` set by a script, a form a script
// submits. A page that does so as soon as it has loaded would otherwise ask
// its server many times a second for as long as it is shown, nobody watching,
// and forums ban an address that asks at such a rate. The first such move
// after an opening goes at once (a forum's "redirecting…" page still lands),
// the next only once the interval has passed since the last one let through
// (a page that refreshes itself every minute still does); one that comes
// sooner is dropped, not put off, and said once per page on stderr. What the
// program opens and what a person clicks are not the page's own and are not
// asked about.
class SelfNavigationLimit
{
public:
    static constexpr std::chrono::seconds defaultInterval{10};

    explicit SelfNavigationLimit(std::chrono::milliseconds interval = defaultInterval)
        : m_interval(interval)
    {
    }
    // Zero lets every one through.
    void setInterval(std::chrono::milliseconds interval) { m_interval = interval; }

    // A page is opened anew, by the program or by a person.
    void pageOpened();
    // The page shown at `from` moves on to `to` by itself: true where it may.
    bool letThrough(const QUrl &from, const QUrl &to);

private:
    std::chrono::milliseconds m_interval;
    QElapsedTimer m_sinceLetThrough; // invalid: none yet since the opening
    bool m_told = false;
};
