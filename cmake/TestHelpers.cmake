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
#                  [ON_CHROMIUM [CHROMIUM_FUNCTIONS <function[:row]...>]] [SESSION_BUS])
# A run that skips anything shows as skipped (see tests/RunQtTest.sh).
# ON_CHROMIUM registers the test a second time, as <name>_chromium, with its
# windows on Debian's Chromium (tests/support/TestEngine.h), for the test
# functions (and rows) listed, or all of them. SESSION_BUS runs the test on a
# D-Bus session bus of its own.
function(forumkeeper_test name)
    cmake_parse_arguments(PARSE_ARGV 1 test "ON_CHROMIUM;SESSION_BUS" "LABEL;TIMEOUT"
        "LIBRARIES;SOURCES;CHROMIUM_FUNCTIONS")
    add_executable(${name} ${test_SOURCES})
    target_link_libraries(${name} PRIVATE ${test_LIBRARIES} forumkeeper_test_support)
    # Each in a directory of its own: the window keeps its list file beside
    # the executable.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name})
    set(runner ${PROJECT_SOURCE_DIR}/tests/RunQtTest.sh)
    if(test_SESSION_BUS)
        set(runner dbus-run-session -- ${runner})
    endif()
    add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS ${test_LABEL} TIMEOUT ${test_TIMEOUT}
        SKIP_RETURN_CODE 77)
    forumkeeper_test_environment(${name})
    if(test_ON_CHROMIUM)
        add_test(NAME ${name}_chromium COMMAND ${runner}
            $<TARGET_FILE:${name}> ${test_CHROMIUM_FUNCTIONS})
        set_tests_properties(${name}_chromium PROPERTIES LABELS "${test_LABEL};chromium"
            TIMEOUT ${test_TIMEOUT} SKIP_RETURN_CODE 77)
        forumkeeper_test_environment(${name}_chromium)
        set_property(TEST ${name}_chromium APPEND PROPERTY ENVIRONMENT
            FORUMKEEPER_TEST_ENGINE=chromium)
        # Both keep their list beside the same executable.
        set_tests_properties(${name} ${name}_chromium PROPERTIES
            RESOURCE_LOCK ${name}_directory)
    endif()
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
