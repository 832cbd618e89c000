#pragma once

#include "main/Engines.h"
#include "platform/Failure.h"

#include <QtGlobal>

// The engine a window test runs on: the embedded pane, or the engine named in
// FORUMKEEPER_TEST_ENGINE where the test is registered to run on the others
// as well (see forumkeeper_test() in cmake/TestHelpers.cmake).
inline EngineChoice testEngine()
{
    const Engine *named = Engine::named(qEnvironmentVariable("FORUMKEEPER_TEST_ENGINE"));
    return named ? named->choice : EngineChoice::Embedded;
}

// Whether the engine to test on is not installed here.
inline bool testEngineMissing()
{
    try {
        Engine::of(testEngine()).checkInstalled();
        return false;
    } catch (const Failure &) {
        return true;
    }
}
