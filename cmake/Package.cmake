# A .deb of the install() rules for the Debian release this is built on, made
# by tools/package.sh (cpack). Its Depends come from the libraries the
# program links (dpkg-shlibdeps), the packages of the Qt plugins it loads and
# a Chinese font for its captions; it recommends Qt's translations.
set(maintainer "Quillfen <quillfen@users.noreply.github.com>")

# One version per release: a package built on Debian 12 links Debian 12's
# libraries, so a later release's package has a higher version.
cmake_host_system_information(RESULT os QUERY DISTRIB_INFO)
if(os_ID STREQUAL "debian")
    set(release deb${os_VERSION_ID})
else()
    string(REPLACE "." "" release "${os_ID}${os_VERSION_ID}")
endif()
if(NOT os_VERSION_ID)
    set(release ${os_VERSION_CODENAME}) # testing and unstable have no number
endif()
set(PACKAGE_VERSION ${PROJECT_VERSION}+${release})

# Qt loads its plugins by itself, so no library the program links names their
# packages: the one that draws windows on X11, and the one that draws the SVG
# icon (its own package from Debian 13 on).
set(plugin_packages "")
foreach(plugin platforms/libqxcb.so iconengines/libqsvgicon.so)
    set(file ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/${plugin})
    execute_process(COMMAND dpkg-query --search ${file}
        OUTPUT_VARIABLE found RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
        message(FATAL_ERROR "No installed package holds ${file}: run tools/setup.sh package")
    endif()
    string(REGEX REPLACE "[:,].*" "" package "${found}")
    list(APPEND plugin_packages ${package})
endforeach()
list(REMOVE_DUPLICATES plugin_packages)
list(JOIN plugin_packages ", " plugin_packages)

# The Debian changelog's date is the date of this version's release in the metainfo.
set(metainfo ${PROJECT_SOURCE_DIR}/data/io.github.quillfen.forumkeeper.metainfo.xml)
file(READ ${metainfo} releases)
if(NOT releases MATCHES "<release version=\"${PROJECT_VERSION}\" date=\"([0-9-]+)\"")
    message(FATAL_ERROR "${metainfo} has no release ${PROJECT_VERSION}")
endif()
execute_process(COMMAND date --rfc-email --utc --date ${CMAKE_MATCH_1}
    OUTPUT_VARIABLE RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(DISTRIBUTION ${os_VERSION_CODENAME})
set(DISTRIBUTION_NAME "${os_PRETTY_NAME}")
set(MAINTAINER ${maintainer})
set(debian ${PROJECT_SOURCE_DIR}/data/debian)
configure_file(${debian}/changelog.in changelog @ONLY)
execute_process(COMMAND gzip -9 --no-name --stdout ${CMAKE_CURRENT_BINARY_DIR}/changelog
    OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${debian}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME forumkeeper)
set(CPACK_PACKAGE_VERSION ${PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT ${maintainer})
set(CPACK_PACKAGE_DESCRIPTION_FILE ${debian}/description) # after the project's DESCRIPTION
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # forumkeeper_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${plugin_packages}, fonts-wqy-microhei | fonts-noto-cjk")
# Qt's own texts in the user's language; the window on a desktop with Wayland alone.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS chromium) # for --engine chromium
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0) # compress on every core
include(CPack)
