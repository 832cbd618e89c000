#pragma once

#include <QString>
#include <QTime>

// How a page load ended, for the person at the window.
struct LoadOutcome
{
    enum class Kind { Finished, GivenUp, Failed };
    Kind kind = Kind::Finished;
    QTime at;       // when it ended, local time
    QString reason; // the engine's words, for a failed load

    // A load ending now: given up at the time limit, failed with the
    // engine's words, or finished.
    static LoadOutcome endingNow(bool givenUp, const QString &failure)
    {
        const Kind kind = givenUp             ? Kind::GivenUp
                          : failure.isEmpty() ? Kind::Finished
                                              : Kind::Failed;
        return {kind, QTime::currentTime(), failure};
    }
};
