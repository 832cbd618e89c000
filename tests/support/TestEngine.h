#pragma once

#include "browsing/chromium/ChromiumProcess.h"
#include "main/CommandLine.h"
#include "platform/Failure.h"

#include <QtGlobal>

// The engine a window test runs on: the embedded pane, or Chromium where the
// test is registered to run on it as well (FORUMKEEPER_TEST_ENGINE=chromium,
// see forumkeeper_test() in cmake/TestHelpers.cmake).
inline EngineChoice testEngine()
{
    return qEnvironmentVariable("FORUMKEEPER_TEST_ENGINE") == u"chromium" ? EngineChoice::Chromium
                                                                          : EngineChoice::Embedded;
}

// Whether the engine to test on is not installed here.
inline bool testEngineMissing()
{
    if (testEngine() != EngineChoice::Chromium)
        return false;
    try {
        ChromiumProcess::executable();
        return false;
    } catch (const Failure &) {
        return true;
    }
}
