#pragma once

#include "browsing/ListPlace.h"
#include "browsing/LoadDeadline.h"
#include "browsing/LoadOutcome.h"

#include <QDateTime>
#include <QObject>

#include <chrono>

// One opening of a page, from its request to its end: who opened it, the
// address as it was handed over, its place in the list, when it began, its
// load bounded in time (LoadDeadline), why it failed, the page's HTTP status,
// and how it ended, the look's signs included. It tells the end of its load
// once; the engine that made it lets it go when the next opening begins, so
// that a late reply or a queued call, which holds a QPointer to it, finds it
// gone or no longer the one under way.
class Opening : public QObject
{
    Q_OBJECT
public:
    enum class Opener { Program, Person };

    // Counted from now; a zero limit for none.
    Opening(Opener opener, const QString &address, ListPlace place, std::chrono::milliseconds limit,
            QObject *parent = nullptr);

    Opener opener() const { return m_opener; }
    const QString &address() const { return m_address; }
    ListPlace place() const { return m_place; }
    const QDateTime &startedAt() const { return m_startedAt; }
    std::chrono::steady_clock::time_point startedSteady() const { return m_startedSteady; }
    std::chrono::milliseconds limit() const { return m_deadline.limit(); }

    // From the opening's start until its load ends.
    bool loading() const { return m_deadline.loading(); }
    // A newer load of the opening started: the limit counts from now.
    void restartClock() { m_deadline.loadStarted(); }

    // The engine's words for a failure; empty for none.
    void setFailure(const QString &failure) { m_failure = failure; }
    const QString &failure() const { return m_failure; }
    void setHttpStatus(int status) { m_httpStatus = status; }

    // The engine reports the load's end; one given up is ended already.
    void finish() { m_deadline.loadFinished(); }

    // How it ended, once loadEnded() has come; the look adds its signs.
    const LoadOutcome &outcome() const { return m_outcome; }
    void setLook(const PageSigns &signs, int httpStatus);

signals:
    void overrun(); // stop the load: the limit has passed
    void loadEnded();

private:
    const Opener m_opener;
    const QString m_address;
    const ListPlace m_place;
    const QDateTime m_startedAt = QDateTime::currentDateTime();
    const std::chrono::steady_clock::time_point m_startedSteady = std::chrono::steady_clock::now();
    LoadDeadline m_deadline;
    bool m_overran = false;
    QString m_failure;
    int m_httpStatus = 0;
    LoadOutcome m_outcome;
};
