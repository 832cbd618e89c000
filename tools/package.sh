#!/usr/bin/env bash
# Builds the Debian package of forumkeeper for the Debian release this runs
# on, from the install() rules (CMake preset "package", into build-package/,
# and CPack's DEB generator), and prints the package's path as its last line.
# Installs what building it needs first, as tools/setup.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh package
rm -f build-package/forumkeeper_*.deb
cpack --preset package
realpath build-package/forumkeeper_*.deb
