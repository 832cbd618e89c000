#pragma once

#include "browsing/LoadOutcome.h"
#include "browsing/LoginWatch.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class Opening;

// One opening, as one line of the history file: tab-separated UTF-8 text,
// in the order of columnNames().
struct HistoryEntry
{
    QDateTime at; // local time
    int pass = 0; // 0 for a person's opening, as is line
    int line = 0; // from 1
    QString address;
    LoadOutcome::Kind outcome = LoadOutcome::Kind::Finished;
    QString reason; // the engine's, for a failed load
    int httpStatus = 0;
    qint64 tookMs = 0;
    LoginWatch::State login = LoginWatch::State::Off;

    // An opening that ended, with the login watch's view after it.
    static HistoryEntry of(const Opening &opening, LoginWatch::State login);

    // The file's first line names the columns.
    static QByteArray columnNames();
    // The line, with its line break. A tab or line break in the address or
    // the reason becomes a space, so that each opening stays one line.
    QByteArray toLine() const;
    // A line as toLine() writes it, with or without its break; nothing for
    // the column names or a line that is not one.
    static std::optional<HistoryEntry> fromLine(QByteArrayView line);
};

// The words the file uses, for the history window as well.
QString outcomeWord(LoadOutcome::Kind outcome);
QString loginWord(LoginWatch::State login);
