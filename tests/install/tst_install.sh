#!/usr/bin/env bash
# Installs the built program into a temporary home, with the menu entry and
# the login entry, checks where everything landed and that it validates, then
# uninstalls and checks that only the list is left.
#   tst_install.sh <source dir> <build tree>
set -euo pipefail
source_dir=$1 build=$2
source "$source_dir/tests/support/check.sh"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_DATA_HOME XDG_CONFIG_HOME # the XDG defaults under HOME

id=io.github.quillfen.forumkeeper
prefix="$home/.local/opt/forumkeeper"
"$source_dir/tools/install.sh" --build "$build" --autostart >/dev/null

check "program in ~/.local/opt/forumkeeper" test -x "$prefix/forumkeeper"
check "menu entry in ~/.local/share/applications" test -f "$home/.local/share/applications/$id.desktop"
check "icon in the hicolor theme" test -f "$home/.local/share/icons/hicolor/scalable/apps/$id.svg"
check "metainfo in ~/.local/share/metainfo" test -f "$home/.local/share/metainfo/$id.metainfo.xml"
check "login entry in ~/.config/autostart" test -f "$home/.config/autostart/$id.desktop"
check "menu entry starts the installed program" \
    grep -qxF "Exec=\"$prefix/forumkeeper\"" "$home/.local/share/applications/$id.desktop"
check "login entry starts the cycle with the usual pauses" \
    grep -qxF "Exec=\"$prefix/forumkeeper\" --start --loop-time 60 --list-interval 5" \
    "$home/.config/autostart/$id.desktop"
check "entries validate" desktop-file-validate \
    "$home/.local/share/applications/$id.desktop" "$home/.config/autostart/$id.desktop"
check "metainfo validates" appstreamcli validate --no-net "$home/.local/share/metainfo/$id.metainfo.xml"
check "installed program answers --version" "$prefix/forumkeeper" --version

"$source_dir/tools/install.sh" --build "$build" --autostart --loop-time 300 --list-interval 010 >/dev/null
check "login entry takes the pauses given" \
    grep -qxF "Exec=\"$prefix/forumkeeper\" --start --loop-time 300 --list-interval 10" \
    "$home/.config/autostart/$id.desktop"
check "pauses that are not whole seconds are refused" \
    bash -c '! "$0" --build "$1" --autostart --loop-time "1;x" 2>/dev/null' "$source_dir/tools/install.sh" "$build"

printf 'http://bbs.example.com/\r\n' >"$prefix/my.ini"
"$source_dir/tools/install.sh" --uninstall >/dev/null
left=$(cd "$home" && find . -type f | sort)
check "uninstall leaves only the list (left: $left)" test "$left" = "./.local/opt/forumkeeper/my.ini"
checks_done
