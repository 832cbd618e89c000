#include "main/CommandLine.h"

#include "browsing/LoadDeadline.h"
#include "browsing/PageEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

const QString engineArguments = QStringLiteral("--webEngineArgs");

QStringList ownArguments(const QStringList &arguments)
{
    const qsizetype engineStart = arguments.indexOf(engineArguments);
    return engineStart < 0 ? arguments : arguments.first(engineStart);
}

// The program's own messages come in Chinese and in English, as the README does.
QString bilingual(const QString &chinese, const QString &english)
{
    return chinese + u'\n' + english + u'\n';
}

// Seconds for a pause or a time limit: a whole number that the timers, counting
// milliseconds in a signed 32-bit number, can hold.
constexpr int longestSeconds = std::numeric_limits<int>::max() / 1000;

// Digits alone, with no sign: what is taken here must be what a pause box
// reads, and a blank left in the box would make it read no number.
std::optional<int> seconds(const QString &text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(),
                                         [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool isNumber = false;
    const int value = digits.toInt(&isNumber);
    if (!isNumber || value > longestSeconds)
        return std::nullopt;
    return value;
}

CommandLine error(const QString &chinese, const QString &english)
{
    CommandLine result;
    result.output =
        bilingual(chinese, english) + bilingual(QStringLiteral("用 --help 查看用法。"),
                                                QStringLiteral("See --help for how to use it."));
    result.isError = true;
    return result;
}

CommandLine notSeconds(const QString &name, const QString &value)
{
    return error(QStringLiteral("--%1 要的是 0 到 %2 的整数秒，不是“%3”。")
                     .arg(name)
                     .arg(longestSeconds)
                     .arg(value),
                 QStringLiteral("--%1 takes a whole number of seconds from 0 to %2, not '%3'.")
                     .arg(name)
                     .arg(longestSeconds)
                     .arg(value));
}

// One option: its name, the name of its value (none for a switch), its help
// in Chinese and English, and how its value goes into the options. `read` is
// called where the option is given, or has a default; it returns an error
// where the value is wrong.
struct Option
{
    QString name;
    QString valueName;
    QString chinese;
    QString english;
    QString defaultValue;
    std::function<std::optional<CommandLine>(const QString &value, StartOptions &options)> read;
};

// --engine's help, from the table of engines: "embedded（内置，默认）或 chromium（…）".
QString engineHelp(bool chinese)
{
    QStringList engines;
    for (const Engine &row : Engine::all())
        engines << (chinese ? QStringLiteral("%1（%2）") : QStringLiteral("%1 (%2)"))
                       .arg(row.name, QString::fromUtf8(chinese ? row.chinese : row.english));
    return chinese
               ? QStringLiteral("显示网页的浏览器：%1。").arg(engines.join(QStringLiteral("或 ")))
               : QStringLiteral("What shows the pages: %1.")
                     .arg(engines.join(QStringLiteral(" or ")));
}

std::optional<CommandLine> pauseBox(const QString &name, const QString &value,
                                    std::optional<QString> &box)
{
    const std::optional<int> given = seconds(value);
    if (!given)
        return notSeconds(name, value);
    box = QString::number(*given);
    return std::nullopt;
}

std::optional<CommandLine> duration(const QString &name, const QString &value,
                                    std::chrono::milliseconds &into)
{
    const std::optional<int> given = seconds(value);
    if (!given)
        return notSeconds(name, value);
    into = std::chrono::seconds(*given);
    return std::nullopt;
}

const QList<Option> &options()
{
    static const QList<Option> table{
        {QStringLiteral("start"),
         {},
         QStringLiteral("窗口打开后立即开始挂论坛。"),
         QStringLiteral("Start walking the list once the window is up, as the Start button does."),
         {},
         [](const QString &, StartOptions &options) -> std::optional<CommandLine> {
             options.startCycle = true;
             return std::nullopt;
         }},
        {QStringLiteral("load-timeout"), QStringLiteral("seconds"),
         QStringLiteral("网页超过这么多秒还没载入完就放弃，接着打开下一个；0 表示一直等。"),
         QStringLiteral("Give up a page that has not finished loading after this many seconds "
                        "and go on with the list; 0 waits for ever. Default: %1.")
             .arg(LoadDeadline::defaultLimit.count()),
         QString::number(LoadDeadline::defaultLimit.count()),
         [](const QString &value, StartOptions &options) {
             return duration(QStringLiteral("load-timeout"), value, options.loadTimeLimit);
         }},
        {QStringLiteral("loop-time"),
         QStringLiteral("seconds"),
         QStringLiteral("“循环时间”框开始时的秒数（默认 1）。"),
         QStringLiteral("The loop time box's seconds at start (otherwise 1)."),
         {},
         [](const QString &value, StartOptions &options) {
             return pauseBox(QStringLiteral("loop-time"), value, options.loopTime);
         }},
        {QStringLiteral("list-interval"),
         QStringLiteral("seconds"),
         QStringLiteral("“列表间隔”框开始时的秒数（默认 1）。"),
         QStringLiteral("The list interval box's seconds at start (otherwise 1)."),
         {},
         [](const QString &value, StartOptions &options) {
             return pauseBox(QStringLiteral("list-interval"), value, options.listInterval);
         }},
        {QStringLiteral("sound"),
         {},
         QStringLiteral("允许网页发出声音；不加时静音。"),
         QStringLiteral("Let pages play sound; without it they are muted."),
         {},
         [](const QString &, StartOptions &options) -> std::optional<CommandLine> {
             options.soundOn = true;
             return std::nullopt;
         }},
        {QStringLiteral("engine"), QStringLiteral("name"), engineHelp(true), engineHelp(false),
         QStringLiteral("embedded"),
         [](const QString &value, StartOptions &options) -> std::optional<CommandLine> {
             if (const Engine *named = Engine::named(value)) {
                 options.engine = named->choice;
                 return std::nullopt;
             }
             QStringList names;
             for (const Engine &row : Engine::all())
                 names << row.name;
             return error(QStringLiteral("--engine 要的是 %1，不是“%2”。")
                              .arg(names.join(QStringLiteral(" 或 ")), value),
                          QStringLiteral("--engine takes %1, not '%2'.")
                              .arg(names.join(QStringLiteral(" or ")), value));
         }},
        {QStringLiteral("rest-after"), QStringLiteral("seconds"),
         QStringLiteral("挂论坛等待时，网页载入完这么多秒后、又没有人碰窗口，就暂停网页的脚本和动画"
                        "（画面不变），下次打开网页或有人碰窗口时继续；0 表示网页一直运行。"),
         QStringLiteral("While the cycle waits, pause a page's scripts and animations (what it "
                        "shows stays) this many seconds after it loaded, if nobody has been at "
                        "the window; the next opening, or a person, lets it run again. 0: pages "
                        "always run. Default: %1.")
             .arg(PageEngine::defaultRestAfter.count()),
         QString::number(PageEngine::defaultRestAfter.count()),
         [](const QString &value, StartOptions &options) {
             return duration(QStringLiteral("rest-after"), value, options.restAfter);
         }},
        {QStringLiteral("login-text"),
         QStringLiteral("text"),
         QStringLiteral(
             "网页只在登录后显示的文字（例如用户名）：网页显示过它、后来不见了，就算登录已失效"
             "（除此之外总按“退出”链接和密码框判断）。空文字表示不用。"
             "不加时用“登录检查”里保存的。"),
         QStringLiteral("The text a page shows only to a logged-in user (your user name, say): "
                        "a page that showed it and no longer does counts as logged out (the "
                        "way to log out and password fields count as well). Empty: none. "
                        "Otherwise the one kept from the 登录检查 dialog."),
         {},
         [](const QString &value, StartOptions &options) -> std::optional<CommandLine> {
             options.loginText = value.trimmed();
             return std::nullopt;
         }},
        {QStringLiteral("log"),
         {},
         QStringLiteral("每次打开网页的记录也写到标准输出（例如给 systemd 的日志）。"),
         QStringLiteral("Also write each line of the history to the standard output (for a "
                        "systemd journal)."),
         {},
         [](const QString &, StartOptions &options) -> std::optional<CommandLine> {
             options.logToStandardOutput = true;
             return std::nullopt;
         }},
    };
    return table;
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        bilingual(QStringLiteral(
                      "挂论坛工具：在内置浏览器里反复打开列表中的论坛网页，让它们保持在线。\n"
                      "列表保存在程序旁边的 my.ini 里；那里没有 my.ini 而程序所在的目录又不可写时，"
                      "保存在 ~/.local/share/forumkeeper/my.ini。"),
                  QStringLiteral("Opens a list of forum pages again and again in a browser "
                                 "pane, to keep them in use.\nThe list is kept in my.ini beside "
                                 "the program or, when there is none and the program's folder is "
                                 "not\nwritable, in $XDG_DATA_HOME/forumkeeper/my.ini (usually "
                                 "~/.local/share/forumkeeper/my.ini)."))
            .trimmed());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const Option &option : options())
        parser.addOption(QCommandLineOption(option.name, option.chinese + option.english,
                                            option.valueName, option.defaultValue));

    if (!parser.parse(ownArguments(arguments)))
        return error(QStringLiteral("命令行有误：%1").arg(parser.errorText()), parser.errorText());
    CommandLine result;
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
        const QString argument = parser.positionalArguments().first();
        return error(QStringLiteral("多余的参数“%1”。").arg(argument),
                     QStringLiteral("Unexpected argument '%1'.").arg(argument));
    }
    StartOptions given;
    for (const Option &option : options()) {
        if (!parser.isSet(option.name) && option.defaultValue.isEmpty())
            continue;
        // A switch has no value: Qt 6.8 warns on the console where one is asked of it.
        const QString value = option.valueName.isEmpty() ? QString() : parser.value(option.name);
        if (std::optional<CommandLine> wrong = option.read(value, given))
            return *wrong;
    }
    result.options = given;
    return result;
}

QString manPageOptions()
{
    // As groff reads it: backslashes and hyphens as such, no line taken for
    // a request.
    const auto roff = [](QString text) {
        text.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
        return text.startsWith(u'.') || text.startsWith(u'\'') ? QStringLiteral("\\&") + text
                                                               : text;
    };
    QString page;
    for (const Option &option : options()) {
        page += QStringLiteral(".TP\n");
        page +=
            option.valueName.isEmpty()
                ? QStringLiteral(".B \\-\\-%1\n").arg(roff(option.name))
                : QStringLiteral(".BI \\-\\-%1 \" %2\"\n").arg(roff(option.name), option.valueName);
        page += roff(option.english) + u'\n';
    }
    return page;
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
