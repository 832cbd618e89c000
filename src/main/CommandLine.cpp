#include "main/CommandLine.h"

#include "browsing/LoadDeadline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {

const QString engineArguments = QStringLiteral("--webEngineArgs");

QStringList ownArguments(const QStringList &arguments)
{
    const qsizetype engineStart = arguments.indexOf(engineArguments);
    return engineStart < 0 ? arguments : arguments.first(engineStart);
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "挂论坛工具: opens a list of forum pages again and again in a browser pane, to keep "
        "them in use.\nThe list is kept in my.ini beside the program."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption start(
        QStringLiteral("start"),
        QStringLiteral("Start walking the list once the window is up, as the Start button does."));
    const QCommandLineOption loadTimeout(
        QStringLiteral("load-timeout"),
        QStringLiteral("Give up a page that has not finished loading after this many seconds "
                       "and go on with the list; 0 waits for ever. Default: %1.")
            .arg(LoadDeadline::defaultLimit.count()),
        QStringLiteral("seconds"), QString::number(LoadDeadline::defaultLimit.count()));
    parser.addOptions({start, loadTimeout});

    CommandLine result;
    if (!parser.parse(ownArguments(arguments))) {
        result.output = parser.errorText() + u'\n';
        result.isError = true;
        return result;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.output = QCoreApplication::applicationName() + u' ' +
                        QCoreApplication::applicationVersion() + u'\n';
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.output =
            QStringLiteral("Unexpected argument '%1'.\n").arg(parser.positionalArguments().first());
        result.isError = true;
        return result;
    }
    // The limit is counted in milliseconds in a signed 32-bit timer.
    constexpr int longestLimitSeconds = std::numeric_limits<int>::max() / 1000;
    bool isNumber = false;
    const int seconds = parser.value(loadTimeout).toInt(&isNumber);
    if (!isNumber || seconds < 0 || seconds > longestLimitSeconds) {
        result.output = QStringLiteral("--load-timeout takes a whole number of seconds from 0 "
                                       "to %1, not '%2'.\n")
                            .arg(longestLimitSeconds)
                            .arg(parser.value(loadTimeout));
        result.isError = true;
        return result;
    }
    result.options = StartOptions{parser.isSet(start), std::chrono::seconds(seconds)};
    return result;
}

bool asksForHelpOrVersion(const QStringList &arguments)
{
    for (const QString &argument : ownArguments(arguments)) {
        if (argument == u"--help" || argument == u"--help-all" || argument == u"--version")
            return true;
        // Short options may come together, as in -hv; Qt's own single-dash
        // options (-reverse, -stylesheet) hold other letters.
        const bool shortOptions = argument.size() > 1 && argument[0] == u'-' && argument[1] != u'-';
        if (shortOptions && std::all_of(argument.begin() + 1, argument.end(),
                                        [](QChar c) { return c == u'h' || c == u'v'; }))
            return true;
    }
    return false;
}
