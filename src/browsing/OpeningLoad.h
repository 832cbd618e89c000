#pragma once

#include "browsing/LoadDeadline.h"
#include "browsing/LoadOutcome.h"
#include "browsing/PageEngine.h"

#include <QObject>

// What an engine keeps of the opening under way: who opened it, its load
// bounded in time (LoadDeadline), why it failed, the page's HTTP status, and
// its end, told once with how it ended.
class OpeningLoad : public QObject
{
    Q_OBJECT
public:
    using Opener = PageEngine::Opener;

    explicit OpeningLoad(QObject *parent = nullptr);

    // From the next opening on; zero for no limit.
    void setLimit(std::chrono::milliseconds limit) { m_deadline.setLimit(limit); }
    std::chrono::milliseconds limit() const { return m_deadline.limit(); }

    // An opening begins, counted from now: nothing of the one before is kept.
    void begin(Opener opener);
    // A newer load of the opening started: the limit counts from now.
    void restartClock() { m_deadline.loadStarted(); }
    // From the opening's start until its end.
    bool loading() const { return m_deadline.loading(); }
    Opener opener() const { return m_opener; }

    // The engine's words for a failure; empty for none.
    void setFailure(const QString &failure) { m_failure = failure; }
    const QString &failure() const { return m_failure; }
    void setHttpStatus(int status) { m_httpStatus = status; }

    // The engine reports the load's end; one given up is ended already.
    void finish() { m_deadline.loadFinished(); }

signals:
    void overrun(); // stop the load: the limit has passed
    void ended(const LoadOutcome &outcome);

private:
    LoadDeadline m_deadline;
    Opener m_opener = Opener::Program;
    bool m_overran = false;
    QString m_failure;
    int m_httpStatus = 0;
};
