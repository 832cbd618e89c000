#include "history/HistoryEntry.h"

#include "browsing/Opening.h"

#include <QList>

#include <array>

namespace {

constexpr auto timeFormat = "yyyy-MM-dd HH:mm:ss";
constexpr QByteArrayView failedPrefix = "failed: ";

constexpr std::array outcomes{LoadOutcome::Kind::Finished, LoadOutcome::Kind::GivenUp,
                              LoadOutcome::Kind::Failed};
constexpr std::array logins{LoginWatch::State::Ok, LoginWatch::State::Lost,
                            LoginWatch::State::NotJudged, LoginWatch::State::Off};

QByteArray oneLine(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    for (char &c : bytes) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return bytes;
}

QByteArray number(qint64 value, bool emptyForZero = false)
{
    return emptyForZero && value == 0 ? QByteArray() : QByteArray::number(value);
}

} // namespace

QString outcomeWord(LoadOutcome::Kind outcome)
{
    switch (outcome) {
    case LoadOutcome::Kind::Finished:
        return QStringLiteral("finished");
    case LoadOutcome::Kind::GivenUp:
        return QStringLiteral("timed-out");
    case LoadOutcome::Kind::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

QString loginWord(LoginWatch::State login)
{
    switch (login) {
    case LoginWatch::State::Ok:
        return QStringLiteral("ok");
    case LoginWatch::State::Lost:
        return QStringLiteral("lost");
    case LoginWatch::State::NotJudged:
        return QStringLiteral("not-judged");
    case LoginWatch::State::Off:
        return QStringLiteral("off");
    }
    return {};
}

HistoryEntry HistoryEntry::of(const Opening &opening, LoginWatch::State login)
{
    const LoadOutcome &outcome = opening.outcome();
    HistoryEntry entry;
    entry.at = opening.startedAt();
    entry.pass = opening.place().pass;
    entry.line = opening.place().line;
    entry.address = opening.address();
    entry.outcome = outcome.kind;
    entry.reason = outcome.reason;
    entry.httpStatus = outcome.httpStatus;
    entry.tookMs = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                           outcome.endedAt - opening.startedSteady())
                                           .count());
    entry.login = login;
    return entry;
}

QByteArray HistoryEntry::columnNames()
{
    return "time\tpass\tline\taddress\toutcome\tstatus\tms\tlogin\n";
}

QByteArray HistoryEntry::toLine() const
{
    QByteArray outcomeText = outcomeWord(outcome).toUtf8();
    if (outcome == LoadOutcome::Kind::Failed)
        outcomeText = failedPrefix.toByteArray() + oneLine(reason);
    const QList<QByteArray> columns{at.toString(QLatin1StringView(timeFormat)).toUtf8(),
                                    number(pass, true),
                                    number(line, true),
                                    oneLine(address),
                                    outcomeText,
                                    number(httpStatus, true),
                                    number(tookMs),
                                    loginWord(login).toUtf8()};
    return columns.join('\t') + '\n';
}

std::optional<HistoryEntry> HistoryEntry::fromLine(QByteArrayView line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const QList<QByteArray> columns = line.toByteArray().split('\t');
    if (columns.size() != 8)
        return std::nullopt;
    HistoryEntry entry;
    entry.at = QDateTime::fromString(QString::fromUtf8(columns[0]), QLatin1StringView(timeFormat));
    if (!entry.at.isValid())
        return std::nullopt;
    entry.pass = columns[1].toInt();
    entry.line = columns[2].toInt();
    entry.address = QString::fromUtf8(columns[3]);
    const QByteArray &outcome = columns[4];
    if (outcome.startsWith(failedPrefix)) {
        entry.outcome = LoadOutcome::Kind::Failed;
        entry.reason = QString::fromUtf8(outcome.mid(failedPrefix.size()));
    } else {
        const auto known = std::find_if(outcomes.begin(), outcomes.end(), [&](auto kind) {
            return outcomeWord(kind).toUtf8() == outcome;
        });
        if (known == outcomes.end())
            return std::nullopt;
        entry.outcome = *known;
    }
    entry.httpStatus = columns[5].toInt();
    entry.tookMs = columns[6].toLongLong();
    const auto login = std::find_if(logins.begin(), logins.end(), [&](auto state) {
        return loginWord(state).toUtf8() == columns[7];
    });
    if (login == logins.end())
        return std::nullopt;
    entry.login = *login;
    return entry;
}
