#!/usr/bin/env bash
# Installs forumkeeper for the current user, or removes it again.
#
#   tools/install.sh [--prefix DIR] [--autostart [--loop-time S] [--list-interval S]]
#                                                   build and install
#   tools/install.sh [--prefix DIR] --uninstall     remove; the list (my.ini) stays
#
# The files are those the Debian package installs (the install() rules). The
# program goes into a folder the user owns (default ~/.local/opt/forumkeeper),
# where it keeps its list, my.ini, beside itself. A menu entry, the icon and
# the AppStream metainfo go where the XDG rules say; --autostart adds a login
# entry that starts the program with --start, so the list is walked again
# after a reboot, with a loop time of 60 and a list interval of 5 seconds
# unless --loop-time and --list-interval say otherwise.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"

id=io.github.quillfen.forumkeeper
prefix="$HOME/.local/opt/forumkeeper"
build=""      # a build tree to install from, instead of building one
autostart=false
loop_time=60
list_interval=5
uninstall=false
value() { # option, remaining arguments...
    (($# > 1)) || { echo "install.sh: $1 needs a value" >&2; exit 2; }
    realpath -m -- "$2" # relative to where the command was given
}
while (($#)); do
    case "$1" in
    --prefix) prefix=$(value "$@"); shift ;;
    --build) build=$(value "$@"); shift ;;
    --autostart) autostart=true ;;
    --loop-time | --list-interval)
        [[ "${2:-}" =~ ^[0-9]{1,7}$ ]] || { echo "install.sh: $1 takes whole seconds" >&2; exit 2; }
        if [ "$1" = --loop-time ]; then loop_time=$((10#$2)); else list_interval=$((10#$2)); fi
        shift ;;
    --uninstall) uninstall=true ;;
    -h | --help) sed -n '2,14s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "install.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
    shift
done

data="${XDG_DATA_HOME:-$HOME/.local/share}"
config="${XDG_CONFIG_HOME:-$HOME/.config}"
desktop_entry="$data/applications/$id.desktop"
icon="$data/icons/hicolor/scalable/apps/$id.svg"
metainfo="$data/metainfo/$id.metainfo.xml"
login_entry="$config/autostart/$id.desktop"

cd "$source_dir"

# Menus pick up new entries by themselves; an icon cache that is already
# there is brought up to date, none is made.
refresh_icon_cache() {
    if [ -f "$data/icons/hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
        gtk-update-icon-cache -q -t "$data/icons/hicolor" || true
    fi
}

if $uninstall; then
    rm -f "$prefix/forumkeeper" "$desktop_entry" "$icon" "$metainfo" "$login_entry"
    rmdir "$prefix" 2>/dev/null || true # kept while my.ini is in it
    refresh_icon_cache
    echo "forumkeeper removed. Its list, if any, stays in $prefix/my.ini."
    exit 0
fi

if [ -z "$build" ]; then
    tools/setup.sh
    build=build
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null

# Exec= quoting: the path in double quotes; \ " ` $ escaped for the quotes and
# the backslashes once more for the entry's string; % doubled.
exec_line=$(printf '%s' "$prefix/forumkeeper" | sed 's/%/%%/g; s/[\\"`$]/\\\\&/g')
exec_line="\"$exec_line\""
shopt -u patsub_replacement 2>/dev/null || true # "&" in a path is just "&"
# The package's menu entry finds the program on the PATH; the user's names it.
entry=$(<"$stage/share/applications/$id.desktop")
package_exec=$'\nExec=forumkeeper\n'
[[ $entry == *$package_exec* ]] || { echo "install.sh: unexpected Exec line in $id.desktop" >&2; exit 1; }
entry_starting() { # Exec= value
    printf '%s\n' "${entry/$package_exec/$'\n'Exec=$1$'\n'}"
}

install -d "$prefix" "$(dirname "$desktop_entry")" "$(dirname "$icon")" "$(dirname "$metainfo")"
install -m 755 "$stage/bin/forumkeeper" "$prefix/forumkeeper"
install -m 644 "$stage/share/icons/hicolor/scalable/apps/$id.svg" "$icon"
install -m 644 "$stage/share/metainfo/$id.metainfo.xml" "$metainfo"
entry_starting "$exec_line" >"$desktop_entry"
if $autostart; then
    install -d "$(dirname "$login_entry")"
    entry_starting "$exec_line --start --loop-time $loop_time --list-interval $list_interval" \
        >"$login_entry"
fi
refresh_icon_cache
echo "forumkeeper installed in $prefix, with a menu entry."
$autostart && echo "It starts at login and begins walking its list (--start), with a loop time of" \
    "$loop_time and a list interval of $list_interval seconds."
echo "Remove it with: tools/install.sh --uninstall --prefix \"$prefix\""
