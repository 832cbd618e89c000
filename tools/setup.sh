#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (only what
# is missing), then configures and builds a CMake preset (default: "default",
# into build/; "sanitize" builds into build-sanitize/).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}

packages=(
    build-essential cmake
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-svg-dev
    qt6-translations-l10n # Qt's own texts in the user's language
    libgl-dev
    xvfb xauth           # a virtual display where there is no real one
    fonts-wqy-microhei   # the Chinese captions
    fonts-dejavu-core fonts-urw-base35 # fonts the line-wrap tests measure
    locales              # the tests make a GBK locale
    desktop-file-utils appstream # the tests validate the menu entry and metainfo
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
