#!/usr/bin/env bash
# Builds the Debian package (tools/package.sh) and checks its control fields,
# its files and lintian's verdict; then installs it with apt-get into a clean
# root of this machine's Debian release, runs it there (--version, and a short
# start on the offscreen platform as an ordinary user, whose list then lands
# in their data folder), removes it and checks that nothing of it is left.
# Runs as root with the Debian archive at hand; the root is kept in
# $FORUMKEEPER_CI_CACHE between runs, and each run installs into a layer over
# it that is thrown away.
#   tst_package.sh <source dir>
set -euo pipefail
source_dir=$(realpath "$1")
source "$source_dir/tests/support/check.sh"
cache=${FORUMKEEPER_CI_CACHE:-/var/cache/forumkeeper-ci}
id=io.github.quillfen.forumkeeper

deb=$("$source_dir/tools/package.sh" | tail -n 1)
echo "Package: $deb ($(du -k "$deb" | cut -f1) KiB)"
field() { dpkg-deb --field "$deb" "$1"; }
dpkg-deb --info "$deb"

check "named forumkeeper_<version>_<arch>.deb" \
    test "$(basename "$deb")" = "forumkeeper_$(field Version)_$(field Architecture).deb"
check "version from the project" grep -q "^1\.[0-9]*+" <<<"$(field Version)"
check "maintainer, section and homepage filled in" \
    test -n "$(field Maintainer)" -a "$(field Section)" = web -a -n "$(field Homepage)"
check "description in English" grep -q "embedded web browser" <<<"$(field Description)"
check "description in Chinese" grep -q "挂论坛工具" <<<"$(field Description)"
check "depends on the libraries it links" grep -q "libqt6webenginewidgets6" <<<"$(field Depends)"
check "depends on a Chinese font" grep -q "fonts-wqy-microhei" <<<"$(field Depends)"
check "suggests chromium, for --engine chromium" test "$(field Suggests)" = chromium
check "recommends Qt's Wayland platform, for a desktop with Wayland alone" \
    grep -qw "qt6-wayland" <<<"$(field Recommends)"
# Qt loads it by itself, so no library names it: the window's icon.
svg_plugins=$(dpkg-query --search '*/iconengines/libqsvgicon.so' | cut -d: -f1)
check "depends on the SVG icon plugin ($svg_plugins)" grep -qw "$svg_plugins" <<<"$(field Depends)"

files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
for file in /usr/bin/forumkeeper /usr/share/applications/$id.desktop \
    /usr/share/icons/hicolor/scalable/apps/$id.svg /usr/share/metainfo/$id.metainfo.xml \
    /usr/share/man/man1/forumkeeper.1.gz /usr/share/doc/forumkeeper/copyright \
    /usr/share/doc/forumkeeper/changelog.gz; do
    check "holds $file" grep -qxF "$file" <<<"$files"
done
check "holds nothing else (holds: ${files//$'\n'/ })" test "$(wc -l <<<"$files")" = 7

lintian_report=$(lintian --info "$deb" 2>&1) && lintian_ok=true || lintian_ok=false
echo "lintian:"
sed 's/^/  /' <<<"$lintian_report"
check "lintian finds no errors" $lintian_ok

# The clean root, and a layer over it for this run.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
"$source_dir/tools/debian-root.sh" "$codename" "$cache/$codename"
work=$(mktemp -d)
root=$work/root
mounted=()
clean_up() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount --lazy "${mounted[i]}"; done
    rm -rf "$work"
}
trap clean_up EXIT
mkdir -p "$work/upper" "$work/work" "$root" "$cache/$codename-debs"
mount -t overlay overlay -o "lowerdir=$cache/$codename,upperdir=$work/upper,workdir=$work/work" "$root"
mounted+=("$root")
# Downloaded packages are kept for the next run.
mount --bind "$cache/$codename-debs" "$root/var/cache/apt/archives"
mounted+=("$root/var/cache/apt/archives")
in_root() { "$source_dir/tools/in-root.sh" "$root" "$@"; }

cp "$deb" "$root/tmp/"
in_root useradd --create-home forum
in_root apt-get update -qq
check "apt-get installs the package with what it needs" in_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q "/tmp/$(basename "$deb")"

as_user() {
    in_root runuser -u forum -- env HOME=/home/forum QT_QPA_PLATFORM=offscreen \
        QTWEBENGINE_DISABLE_SANDBOX=1 "$@"
}
version=$(as_user forumkeeper --version) || true
check "forumkeeper --version answers (answered: $version)" \
    test "$version" = "forumkeeper $(field Version | cut -d+ -f1)"
# Started, and once its browser pane runs (the engine's helper processes are
# there) asked to end as a session's end would: it saves its list and exits
# 0. The user cannot write to /usr/bin, so the list goes to their data folder.
as_user sh -c 'forumkeeper & program=$!
    until grep -qsx QtWebEngineProc /proc/[0-9]*/comm; do
        kill -0 $program 2>/dev/null || break
        sleep 0.2
    done
    kill -TERM $program; wait $program' && started=0 || started=$?
check "starts offscreen and ends cleanly when asked (exit code $started)" test "$started" = 0
check "the list lands in the user's data folder" test -f "$root/home/forum/.local/share/forumkeeper/my.ini"

check "apt-get removes it" in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q forumkeeper
check "dpkg no longer knows it" test -z "$(in_root dpkg-query --show --showformat='${Status}' forumkeeper 2>/dev/null)"
left=()
for file in $files /usr/bin/my.ini; do
    [ ! -e "$root$file" ] || left+=("$file")
done
check "nothing of it is left (left: ${left[*]})" test ${#left[@]} = 0
checks_done
