#pragma once

#include "main/Engines.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What the program is asked to do on its command line.
struct StartOptions
{
    bool startCycle = false; // --start: as if Start were pressed once the window is up
    std::chrono::milliseconds loadTimeLimit;
    // --loop-time, --list-interval: the pause boxes' text at start, where given.
    std::optional<QString> loopTime;
    std::optional<QString> listInterval;
    std::chrono::milliseconds restAfter;          // --rest-after
    bool soundOn = false;                         // --sound: pages may play sound
    EngineChoice engine = EngineChoice::Embedded; // --engine
    // --login-text: the text only a logged-in visitor sees, for this run.
    std::optional<QString> loginText;
    bool logToStandardOutput = false; // --log: each history line on stdout too
};

// The outcome of reading the command line: options to start with, or a text
// to print (help, version, or what is wrong) and the exit code to end with.
struct CommandLine
{
    std::optional<StartOptions> options;
    QString output;
    bool isError = false;
};

// `arguments` as the program received them, program name first. Engine flags
// after "--webEngineArgs" are the engine's and are not read here.
CommandLine readCommandLine(const QStringList &arguments);

// The manual page's entries for the options, as groff reads them, from the
// table --help shows: one ".TP" paragraph each.
QString manPageOptions();

// Whether the arguments ask only for help or the version, which needs no
// display: then readCommandLine() can be answered before the GUI starts.
bool asksForHelpOrVersion(const QStringList &arguments);
