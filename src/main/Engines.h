#pragma once

#include <QLatin1StringView>
#include <QList>

#include <functional>

class PageEngine;
class QWidget;

// What shows the pages: the embedded pane, or Debian's Chromium in a window of its own.
enum class EngineChoice { Embedded, Chromium };

// The engines, one row each: the command line, the window, the tests and
// the benchmarks all go by this table. A new engine is a folder of its own
// under browsing/, one library, and one row here (and its name in
// FORUMKEEPER_OTHER_ENGINES in the top CMakeLists.txt, for the tests that run on
// every engine).
struct Engine
{
    EngineChoice choice;
    QLatin1StringView name; // as --engine and FORUMKEEPER_TEST_ENGINE give it
    // What it is, for --engine's help: Chinese, then English.
    const char *chinese;
    const char *english;
    // What is in the window in the pages' place, and the engine, both
    // children of `window`. Throws Failure where the engine cannot be had.
    struct Made
    {
        PageEngine *engine;
        QWidget *widget;
    };
    std::function<Made(QWidget *window)> make;
    // Throws Failure, saying what to install, where the engine cannot run here.
    std::function<void()> checkInstalled;

    static const QList<Engine> &all();
    static const Engine &of(EngineChoice choice);
    // Null for a name that is none of theirs.
    static const Engine *named(QStringView name);
};
