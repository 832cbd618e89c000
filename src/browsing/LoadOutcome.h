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
};
