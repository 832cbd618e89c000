#!/usr/bin/env bash
# Makes a Debian root with debootstrap, or reuses the one made before in the
# same folder once it has checked that it is whole.
#
#   tools/debian-root.sh SUITE FOLDER    e.g. trixie /var/cache/forumkeeper-ci/trixie
#
# The root comes from the Debian archive this machine's own apt sources name,
# so it takes no more network than apt does. It is a minimal system (apt and
# dpkg); what is installed in it later stays for the next run.
set -euo pipefail
(($# == 2)) || { sed -n '2,9s/^# \{0,1\}//p' "$0" >&2; exit 2; }
suite=$1
root=$(realpath -m -- "$2")

# The archive that serves this machine's own release, from one-line sources
# ("deb [options] URI suite components") or deb822 ones (URIs:, Suites:).
archive() {
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    {
        [ -f /etc/apt/sources.list ] &&
            awk -v suite="$codename" '$1 == "deb" {
                sub(/\[[^]]*\] */, "")
                if ($3 == suite) print $2 }' /etc/apt/sources.list
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            awk -v suite="$codename" '
                /^[ \t]*$/ { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ")) print uris
                             types = uris = suites = ""; next }
                /^Types:/ { types = substr($0, 7) }
                /^URIs:/ { uris = $2 }
                /^Suites:/ { suites = substr($0, 8) }
                END { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ")) print uris }
            ' "$file"
        done
        # The last list names the machine's own files.
        for file in /etc/apt/sources.list.d/*.list; do
            [ -f "$file" ] || continue
            awk -v suite="$codename" '$1 == "deb" { sub(/\[[^]]*\] */, ""); if ($3 == suite) print $2 }' "$file"
        done
    } | head -n 1
}

mirror=$(archive)
[ -n "$mirror" ] || { echo "debian-root.sh: no Debian archive found in /etc/apt/sources*" >&2; exit 1; }
stamp="$root/.debian-root"
made_from="$suite $mirror"

# A root counts as whole when its making finished (the stamp is written last),
# it came from the same suite and archive, dpkg has nothing half-installed and
# every packaged file is still there with its recorded checksum.
whole() {
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$made_from" ] &&
        [ -z "$(dpkg --root="$root" --audit 2>&1)" ] &&
        [ -z "$(dpkg --root="$root" --verify 2>&1 | grep -v '^??5?????? c ')" ]
}

mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9 # one maker at a time

if whole; then
    echo "Reusing the $suite root in $root."
    exit 0
fi
if [ -e "$root" ]; then
    echo "The $suite root in $root is not whole: making it again."
fi
rm -rf "$root" "$root.new"
echo "Making a $suite root in $root from $mirror."
debootstrap --variant=minbase "$suite" "$root.new" "$mirror" >"$root.log" 2>&1 ||
    { tail -n 20 "$root.log" >&2; exit 1; }
echo "$made_from" >"$root.new/.debian-root"
mv "$root.new" "$root"
