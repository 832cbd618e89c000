# How tests and benchmarks are registered; included from the top level so that
# tests/ and bench/ may be added in any order.

# Every test runs without a screen and with a home of its own under the build
# tree, so that no browser profile, cache or lock file lands in the user's
# home. The browser engine refuses to run as root with its sandbox on, and the
# test machines run as root.
set(FORUMKEEPER_TEST_HOMES ${CMAKE_BINARY_DIR}/test-homes)
function(forumkeeper_test_environment name)
    set(home ${FORUMKEEPER_TEST_HOMES}/${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;LC_ALL=C.UTF-8;HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_CONFIG_HOME=${home}/.config;XDG_STATE_HOME=${home}/.local/state"
        FIXTURES_REQUIRED test_homes)
    set_property(GLOBAL APPEND PROPERTY FORUMKEEPER_TESTS ${name})
endfunction()

# forumkeeper_test(<name> LABEL <unit|engine|wayland> TIMEOUT <s> LIBRARIES <libs...> SOURCES <files...>
#                  [ON_ENGINES [<ENGINE>_FUNCTIONS <function[:row]...>]...] [SESSION_BUS]
#                  [X_DISPLAY])
# A run that skips anything shows as skipped (see tests/RunQtTest.sh).
# ON_ENGINES registers the test once more for each engine besides the
# embedded one (FORUMKEEPER_OTHER_ENGINES), as <name>_<engine>, with its
# windows on that engine (tests/support/TestEngine.h), for the test functions
# (and rows) listed for it (CHROMIUM_FUNCTIONS for chromium), or all of them.
# SESSION_BUS runs the test on a D-Bus session bus of its own; X_DISPLAY on a
# virtual X display of its own (xvfb-run), where windows and focus are real.
function(forumkeeper_test name)
    set(function_lists)
    foreach(engine ${FORUMKEEPER_OTHER_ENGINES})
        string(TOUPPER ${engine} upper)
        list(APPEND function_lists ${upper}_FUNCTIONS)
    endforeach()
    cmake_parse_arguments(PARSE_ARGV 1 test "ON_ENGINES;SESSION_BUS;X_DISPLAY" "LABEL;TIMEOUT"
        "LIBRARIES;SOURCES;${function_lists}")
    add_executable(${name} ${test_SOURCES})
    target_link_libraries(${name} PRIVATE ${test_LIBRARIES} forumkeeper_test_support)
    # Each in a directory of its own: the window keeps its list file beside
    # the executable.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name})
    set(runner ${PROJECT_SOURCE_DIR}/tests/RunQtTest.sh)
    if(test_SESSION_BUS)
        set(runner dbus-run-session -- ${runner})
    endif()
    if(test_X_DISPLAY)
        set(runner xvfb-run -a -s "-screen 0 1280x1024x24" ${runner})
    endif()
    add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS ${test_LABEL} TIMEOUT ${test_TIMEOUT}
        SKIP_RETURN_CODE 77)
    forumkeeper_test_environment(${name})
    if(test_X_DISPLAY)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=xcb)
    endif()
    if(NOT test_ON_ENGINES)
        return()
    endif()
    foreach(engine ${FORUMKEEPER_OTHER_ENGINES})
        string(TOUPPER ${engine} upper)
        set(on ${name}_${engine})
        add_test(NAME ${on} COMMAND ${runner} $<TARGET_FILE:${name}> ${test_${upper}_FUNCTIONS})
        set_tests_properties(${on} PROPERTIES LABELS "${test_LABEL};${engine}"
            TIMEOUT ${test_TIMEOUT} SKIP_RETURN_CODE 77)
        forumkeeper_test_environment(${on})
        set_property(TEST ${on} APPEND PROPERTY ENVIRONMENT FORUMKEEPER_TEST_ENGINE=${engine})
        # All keep their list beside the same executable.
        set_tests_properties(${name} ${on} PROPERTIES RESOURCE_LOCK ${name}_directory)
    endforeach()
endfunction()

# The tests' homes are made before the first test and removed after the last,
# which also checks that the user's real home got nothing from them. Called
# once every test is registered.
function(forumkeeper_test_homes)
    get_property(tests GLOBAL PROPERTY FORUMKEEPER_TESTS)
    string(REPLACE ";" "," tests "${tests}")
    set(homes -DHOMES=${FORUMKEEPER_TEST_HOMES} -DNAMES=${tests}
        -DSNAPSHOT=${CMAKE_BINARY_DIR}/real-home-before-tests.txt)
    add_test(NAME test_homes COMMAND ${CMAKE_COMMAND} -DMODE=setup ${homes}
        -P ${PROJECT_SOURCE_DIR}/tests/TestHomes.cmake)
    add_test(NAME home_untouched COMMAND ${CMAKE_COMMAND} -DMODE=check ${homes}
        -P ${PROJECT_SOURCE_DIR}/tests/TestHomes.cmake)
    set_tests_properties(test_homes PROPERTIES FIXTURES_SETUP test_homes TIMEOUT 60)
    set_tests_properties(home_untouched PROPERTIES FIXTURES_CLEANUP test_homes TIMEOUT 60)
endfunction()
