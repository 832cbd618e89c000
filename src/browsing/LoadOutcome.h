#pragma once

#include <QString>
#include <QTime>

#include <chrono>
#include <optional>

// What a page showed once loaded, of the signs that tell whether its visitor
// is logged in: the text the user named (their name, say), a password field,
// which forum software shows to guests only, and a link or button to log out,
// which it shows to logged-in visitors only.
struct PageSigns
{
    bool loginText = false;
    bool passwordField = false;
    bool logOut = false;

    bool operator==(const PageSigns &) const = default;
};

// How a page load ended, for the person at the window.
struct LoadOutcome
{
    enum class Kind { Finished, GivenUp, Failed };

    LoadOutcome() = default;
    LoadOutcome(Kind kind, QTime at, QString reason = {})
        : kind(kind), at(at), reason(std::move(reason))
    {
    }

    Kind kind = Kind::Finished;
    QTime at;           // when it ended, local time
    QString reason;     // the engine's words, for a failed load
    int httpStatus = 0; // the page's, where the engine knows it; 0 where not
    std::chrono::steady_clock::time_point endedAt = std::chrono::steady_clock::now();
    // Looked at after a load that finished; absent where the page could not be.
    std::optional<PageSigns> signs;

    // A page the server gave: finished with no error status.
    bool served() const { return kind == Kind::Finished && (httpStatus == 0 || httpStatus < 400); }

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
