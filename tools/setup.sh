#!/usr/bin/env bash
# Installs what building and running the program need on Debian 12 or 13
# (only what is missing), then configures and builds a CMake preset.
#
#   tools/setup.sh [--tests] [PRESET]
#
# --tests adds what the tests need besides (Weston, openbox, Chromium, D-Bus,
# the fonts and tools they check with); ./test.sh gives it. PRESET is
# "default" (into build/, the program with its tests and benchmarks),
# "sanitize" (into build-sanitize/, for the tests: it implies --tests) or
# "package" (the program alone into build-package/, with the tools that make
# and check the Debian package).
set -euo pipefail
cd "$(dirname "$0")/.."
tests=false
if [ "${1:-}" = --tests ]; then
    tests=true
    shift
fi
preset=${1:-default}
[ "$preset" = sanitize ] && tests=true

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# A system fresh from its installer may not have read its package lists yet.
if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
    $sudo apt-get update -qq
fi
# The SVG icon plugin (the window icon) has a package of its own from Debian
# 13 on; before, it came with the SVG library.
svg_plugins=libqt6svg6
apt-cache show qt6-svg-plugins >/dev/null 2>&1 && svg_plugins=qt6-svg-plugins

# Building and running the program.
packages=(
    build-essential cmake
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
    "$svg_plugins" libgl-dev
    qt6-translations-l10n # Qt's own texts in the user's language
    qt6-wayland          # the window on a desktop with Wayland alone
    xvfb xauth           # a virtual display where there is no real one (./run.sh)
    fonts-wqy-microhei   # the Chinese captions
)
if $tests; then
    packages+=(
        weston               # the tests' Wayland compositor
        openbox              # the window manager of the Chromium focus test
        fonts-dejavu-core fonts-urw-base35 # fonts the line-wrap tests measure
        locales              # the tests make a GBK locale
        desktop-file-utils appstream # the tests validate the menu entry and metainfo
        openssl              # the tests make a certificate nobody vouches for
        libnss3-tools        # and a certificate store such as a person's
        chromium             # the --engine chromium tests run it headless
        dbus-daemon dbus-bin # the login watch's test has a session bus of its own
        e2fsprogs            # chattr: a list file that even root cannot write
    )
fi
if [ "$preset" = package ]; then
    # dpkg-shlibdeps finds the package's Depends; the package's test checks
    # it with lintian and installs it into a Debian root it makes.
    packages+=(dpkg-dev lintian debootstrap)
fi
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$preset" = package ]; then
    # Hardened and optimised as Debian's own packages; CMake reads no CPPFLAGS.
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
