/*
 * Gives argument lists to readCommandLine and asksForHelpOrVersion inside the test process, and
 * starts the built program where exit codes, output streams or a missing display matter. A reading
 * either carries options or leaves them empty with a text in output, and isError then tells a
 * refusal from an answer such as the help. Most tests are tables: a slot ending in _data fills the
 * rows, and its namesake runs once for each. The manual page is checked against the help text, so
 * the two have to change together.
 */
#include "browsing/PageEngine.h"
#include "main/CommandLine.h"
#include "main/Startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void options_data();
    void options();
    void sound_data();
    void sound();
    void engine_data();
    void engine();
    void loginWatchAndLog_data();
    void loginWatchAndLog();
    void restAfter_data();
    void restAfter();
    void wrongOptions_data();
    void wrongOptions();
    void helpAndVersion();
    void manualPageHasEveryOption();
    void helpAndVersionNeedNoDisplay();
};

void TestCommandLine::initTestCase()
{
    // Needed before the tests: helpAndVersion compares the version line with the application's
    // name and version, and wants that version not to be empty.
    prepareApplicationIdentity();
}

// Runs before each row as well as each test. It has to, because Qt Test forgets these patterns
// when a test function ends; set once in initTestCase, the check would not last.
void TestCommandLine::init()
{
    // Whatever Qt says while the line is read lands on the user's console.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

// The two pauses have no columns here: options() works out what to expect from the arguments.
void TestCommandLine::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("startCycle");
    QTest::addColumn<int>("loadTimeLimitSeconds");
    QTest::newRow("none") << QStringList() << false << 60;
    QTest::newRow("start") << QStringList{"--start"} << true << 60;
    QTest::newRow("load timeout") << QStringList{"--load-timeout", "5"} << false << 5;
    // The largest value taken: 2147483 s is 2147483000 ms, which still fits a signed 32-bit count
    // of milliseconds (at most 2147483647).
    QTest::newRow("longest load timeout")
        << QStringList{"--load-timeout", "2147483"} << false << 2147483;
    QTest::newRow("load timeout with =") << QStringList{"--load-timeout=120"} << false << 120;
    // Zero is a valid value and arrives as zero seconds, not as the 60 used when the option is
    // absent.
    QTest::newRow("no load timeout") << QStringList{"--load-timeout", "0", "--start"} << true << 0;
    // Covers both spellings, a separate value and one after an equals sign. A row with one pause
    // must have both, 60 and 5, since options() expects them together.
    QTest::newRow("pauses") << QStringList{"--start", "--loop-time", "60", "--list-interval=5"}
                            << true << 60;
    // What goes into the boxes is what they read: the digits alone.
    QTest::newRow("pauses with blanks")
        << QStringList{"--loop-time", "60 ", "--list-interval=\t5"} << false << 60;
    // What follows --webEngineArgs must not be read as an option of the program, or the row would
    // be refused like --bogus in wrongOptions.
    QTest::newRow("engine flags are the engine's")
        << QStringList{"--start", "--webEngineArgs", "--remote-debugging-port=0"} << true << 60;
}

void TestCommandLine::options()
{
    QFETCH(QStringList, arguments);
    const CommandLine read = readCommandLine(QStringList{"forumkeeper"} + arguments);
    // Must come before the options are dereferenced; when they are missing, the message in output
    // is what the failure prints.
    QVERIFY2(read.options, qPrintable(read.output));
    QTEST(read.options->startCycle, "startCycle");
    QFETCH(int, loadTimeLimitSeconds);
    QCOMPARE(read.options->loadTimeLimit, std::chrono::seconds(loadTimeLimitSeconds));
    // Looks for a whole list element, not a part of one: a row written as --loop-time=60 would
    // count as having no pauses.
    const bool pauses = arguments.contains(u"--loop-time");
    // The pauses are kept as text, so "60 " has to come back as exactly "60". An option that was
    // not given stays nullopt rather than becoming a default.
    QCOMPARE(read.options->loopTime, pauses ? std::optional<QString>("60") : std::nullopt);
    QCOMPARE(read.options->listInterval, pauses ? std::optional<QString>("5") : std::nullopt);
}

void TestCommandLine::sound_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("soundOn");
    QTest::newRow("muted") << QStringList{"--start"} << false;
    QTest::newRow("sound") << QStringList{"--sound"} << true;
}

void TestCommandLine::sound()
{
    QFETCH(QStringList, arguments);
    const CommandLine read = readCommandLine(QStringList{"forumkeeper"} + arguments);
    QVERIFY2(read.options, qPrintable(read.output));
    QTEST(read.options->soundOn, "soundOn");
}

void TestCommandLine::engine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<EngineChoice>("engine");
    QTest::newRow("embedded unless told") << QStringList{"--start"} << EngineChoice::Embedded;
    QTest::newRow("embedded") << QStringList{"--engine=embedded"} << EngineChoice::Embedded;
    QTest::newRow("chromium") << QStringList{"--engine", "chromium", "--start"}
                              << EngineChoice::Chromium;
}

void TestCommandLine::engine()
{
    QFETCH(QStringList, arguments);
    const CommandLine read = readCommandLine(QStringList{"forumkeeper"} + arguments);
    QVERIFY2(read.options, qPrintable(read.output));
    QTEST(read.options->engine, "engine");
}

void TestCommandLine::loginWatchAndLog_data()
{
    QTest::addColumn<QStringList>("arguments");
    // An optional, because three cases differ: not given (nullopt), given with a text, and given
    // but empty.
    QTest::addColumn<std::optional<QString>>("loginText");
    QTest::addColumn<bool>("log");
    QTest::newRow("neither") << QStringList{"--start"} << std::optional<QString>() << false;
    QTest::newRow("a text, with blanks dropped") << QStringList{"--login-text", " 退出 ", "--log"}
                                                 << std::optional(QStringLiteral("退出")) << true;
    // The expected value is an optional that holds an empty string, which does not compare equal
    // to the nullopt of the first row.
    QTest::newRow("an empty text switches the text off")
        << QStringList{"--login-text="} << std::optional(QString()) << false;
}

void TestCommandLine::loginWatchAndLog()
{
    QFETCH(QStringList, arguments);
    QFETCH(std::optional<QString>, loginText);
    const CommandLine read = readCommandLine(QStringList{"forumkeeper"} + arguments);
    QVERIFY2(read.options, qPrintable(read.output));
    QCOMPARE(read.options->loginText, loginText);
    QTEST(read.options->logToStandardOutput, "log");
}

void TestCommandLine::restAfter_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("seconds");
    // Taken from the engine's constant, so a new default needs no change here as long as the
    // constant counts in seconds.
    QTest::newRow("not given") << QStringList() << int(PageEngine::defaultRestAfter.count());
    QTest::newRow("given") << QStringList{"--rest-after", "120"} << 120;
    QTest::newRow("never") << QStringList{"--rest-after=0"} << 0;
}

void TestCommandLine::restAfter()
{
    QFETCH(QStringList, arguments);
    const CommandLine read = readCommandLine(QStringList{"forumkeeper"} + arguments);
    QVERIFY2(read.options, qPrintable(read.output));
    QFETCH(int, seconds);
    QCOMPARE(read.options->restAfter, std::chrono::seconds(seconds));
}

void TestCommandLine::wrongOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A piece of the input that the error message has to repeat, so the user sees which part was
    // refused.
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "bogus";
    QTest::newRow("not a number") << QStringList{"--load-timeout", "soon"} << "soon";
    QTest::newRow("negative") << QStringList{"--load-timeout", "-5"} << "-5";
    // 4294968 s is 4294968000 ms, past even an unsigned 32-bit count; wrapped, it would become a
    // limit of 704 ms.
    QTest::newRow("beyond the timer") << QStringList{"--load-timeout", "4294968"} << "4294968";
    // With no value to quote, the message has to name the option instead.
    QTest::newRow("missing value") << QStringList{"--load-timeout"} << "load-timeout";
    QTest::newRow("an argument") << QStringList{"http://a.example/"} << "http://a.example/";
    // The second character is a capital letter O, not a zero.
    QTest::newRow("loop time not a number") << QStringList{"--loop-time", "6O"} << "6O";
    // QString::toInt would accept the plus sign, so a conversion alone is not enough to refuse
    // this.
    QTest::newRow("loop time with a sign") << QStringList{"--loop-time", "+5"} << "+5";
    // One second more than the longest load timeout accepted in options_data: 2147484000 ms
    // exceeds 2147483647.
    QTest::newRow("list interval beyond the timer")
        << QStringList{"--list-interval", "2147484"} << "2147484";
    QTest::newRow("unknown engine") << QStringList{"--engine", "firefox"} << "firefox";
    QTest::newRow("rest after a while") << QStringList{"--rest-after", "soon"} << "soon";
}

void TestCommandLine::wrongOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const CommandLine read = readCommandLine(QStringList{"forumkeeper"} + arguments);
    QVERIFY(!read.options);
    // Help and version leave the options empty too; this flag is what sets a refusal apart.
    QVERIFY(read.isError);
    QVERIFY2(read.output.contains(says), qPrintable(read.output));
    QVERIFY2(read.output.contains(u"--help"), qPrintable(read.output)); // where to look next
}

void TestCommandLine::helpAndVersion()
{
    const CommandLine help = readCommandLine({"forumkeeper", "--help"});
    QVERIFY(!help.options && !help.isError);
    for (const char *option :
         {"--start", "--load-timeout <seconds>", "--loop-time <seconds>",
          "--list-interval <seconds>", "--engine <name>", "QTWEBENGINE_DISABLE_SANDBOX=1",
          "--version", "my.ini", ".local/share/forumkeeper/my.ini", "挂论坛工具"})
        QVERIFY2(help.output.contains(QString::fromUtf8(option)), option);
    QVERIFY(asksForHelpOrVersion({"forumkeeper", "--start", "-h"}));
    // Short flags may be bundled, and either letter is enough.
    QVERIFY(asksForHelpOrVersion({"forumkeeper", "-hv"}));
    const CommandLine helpAll = readCommandLine({"forumkeeper", "--help-all"});
    QVERIFY(!helpAll.options && helpAll.output.contains(u"--load-timeout"));
    // Here --help comes after --webEngineArgs and so is an argument for the engine.
    QVERIFY(!asksForHelpOrVersion({"forumkeeper", "--start", "--webEngineArgs", "--help"}));
    // Qt's own options with a single dash contain the letters v and h. Read as bundles like -hv,
    // -reverse and -stylesheet would wrongly bring up the version or the help.
    QVERIFY(!asksForHelpOrVersion({"forumkeeper", "-reverse"}));
    QVERIFY(!asksForHelpOrVersion({"forumkeeper", "-stylesheet", "dark.qss"}));

    const CommandLine version = readCommandLine({"forumkeeper", "--version"});
    QVERIFY(!version.options && !version.isError);
    QCOMPARE(version.output, QCoreApplication::applicationName() + u' ' +
                                 QCoreApplication::applicationVersion() + u'\n');
    QVERIFY(!QCoreApplication::applicationVersion().isEmpty());
}

void TestCommandLine::helpAndVersionNeedNoDisplay()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these Qt finds no display to connect to, so both options have to be answered before
    // a QApplication is made.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    program.setProcessEnvironment(environment);
    for (const char *option : {"--help", "--version"}) {
        program.start(FORUMKEEPER_EXECUTABLE, {QString::fromLatin1(option)});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardOutput().contains("forumkeeper"));
    }
    // The refusal is tried in the full environment again. It must end with exit code 1 and write
    // to standard error, where help and version use standard output and 0.
    program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    program.start(FORUMKEEPER_EXECUTABLE, {"--load-timeout", "never"});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(program.readAllStandardError().contains("never"));
}

void TestCommandLine::manualPageHasEveryOption()
{
    // Made from the table --help shows: every option --help names is there.
    QFile page(QStringLiteral(FORUMKEEPER_MAN_PAGE));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(page.readAll());
    const CommandLine help = readCommandLine({QStringLiteral("forumkeeper"), "--help"});
    static const QRegularExpression option(QStringLiteral("--([a-z][a-z-]+)"));
    QStringList names;
    for (auto match = option.globalMatch(help.output); match.hasNext();)
        names << match.next().captured(1);
    names.removeAll(QStringLiteral("help-all")); // Qt's own
    names.removeDuplicates();
    // Guards the loop below: if the pattern found no names, the loop would check nothing and pass.
    QVERIFY(names.contains(QStringLiteral("rest-after")));
    // Copies each name because replace changes it. The page's source writes hyphens escaped, so
    // rest-after is looked for as \-\-rest\-after.
    for (QString name : std::as_const(names))
        QVERIFY2(
            manual.contains(QStringLiteral("\\-\\-") + name.replace(u'-', QStringLiteral("\\-"))),
            qPrintable(name));
}

// Makes a QCoreApplication only, so this test itself runs without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
