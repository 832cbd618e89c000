# Prepares the tests' own homes (MODE=setup) and, once every test has run,
# checks that the user's real home got nothing new from them and removes the
# tests' homes (MODE=check). HOMES is the folder of the tests' homes, NAMES
# the tests, SNAPSHOT the file that keeps the real home's listing between the
# two.
function(list_home result)
    set(entries "")
    foreach(place "" .local/share .cache .config)
        file(GLOB found LIST_DIRECTORIES true "$ENV{HOME}/${place}/*" "$ENV{HOME}/${place}/.*")
        list(APPEND entries ${found})
    endforeach()
    list(SORT entries)
    set(${result} "${entries}" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" NAMES "${NAMES}")
if(MODE STREQUAL "setup")
    file(REMOVE_RECURSE ${HOMES})
    foreach(name IN LISTS NAMES)
        file(MAKE_DIRECTORY ${HOMES}/${name})
    endforeach()
    list_home(before)
    file(WRITE ${SNAPSHOT} "${before}")
elseif(MODE STREQUAL "check")
    file(READ ${SNAPSHOT} before)
    list_home(after)
    list(REMOVE_ITEM after ${before})
    # Only what the tests could have left: other programs may write to the
    # home meanwhile.
    list(FILTER after INCLUDE REGEX "forumkeeper|tst_|QtWebEngine|QtProject|qttest|\\.pki")
    file(REMOVE_RECURSE ${HOMES})
    if(after)
        list(JOIN after "\n  " added)
        message(FATAL_ERROR "The tests left this in the user's home:\n  ${added}")
    endif()
    message(STATUS "The user's home ($ENV{HOME}) got nothing from the tests.")
endif()
