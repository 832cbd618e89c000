#!/usr/bin/env bash
# Makes a Debian root with debootstrap, or reuses the one made before in the
# same folder once it has checked that it is whole.
#
#   tools/debian-root.sh SUITE FOLDER    e.g. trixie /var/cache/forumkeeper-ci/trixie
#
# The root comes from the Debian archives this machine's own apt sources name
# (for SUITE: its release, updates and security updates), so it takes no more
# network than apt does. It is a minimal system (apt and dpkg); what is
# installed in it later stays for the next run.
set -euo pipefail
(($# == 2)) || { sed -n '2,10s/^# \{0,1\}//p' "$0" >&2; exit 2; }
suite=$1
root=$(realpath -m -- "$2")

# The archives of this machine's own release, one "URI suite" a line, from
# one-line sources ("deb [options] URI suite components") or deb822 ones
# (URIs:, Suites:): the release's own suite, its updates, its security
# updates.
host_sources() {
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    {
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk '$1 == "deb" { sub(/\[[^]]*\] */, ""); print $2, $3 }'
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            awk '
                function flush(  u, s, i, j) {
                    if (types ~ /(^| )deb( |$)/) {
                        split(uris, u, " "); split(suites, s, " ")
                        for (i in u) for (j in s) print u[i], s[j]
                    }
                    types = uris = suites = ""
                }
                /^[ \t]*$/ { flush() }
                /^Types:/ { types = substr($0, 7) }
                /^URIs:/ { uris = substr($0, 6) }
                /^Suites:/ { suites = substr($0, 8) }
                END { flush() }
            ' "$file"
        done
    } | awk -v release="$codename" '$2 == release || index($2, release "-") == 1' | sort -u
}

sources=$(host_sources)
mirror=$(awk '$2 !~ /-/ { print $1; exit }' <<<"$sources")
[ -n "$mirror" ] || { echo "debian-root.sh: no Debian archive found in /etc/apt/sources*" >&2; exit 1; }
# The same archives for the root's release: bookworm-security becomes trixie-security.
root_sources=$(awk -v suite="$suite" '{ sub(/^[^-]*/, suite, $2); print "deb", $1, $2, "main" }' <<<"$sources")
stamp="$root/.debian-root"

# A root counts as whole when its making finished (the stamp is written last),
# it has the same suites and archives, dpkg has nothing half-installed and
# every packaged file is still there with its recorded checksum.
whole() {
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$root_sources" ] &&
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
echo "$root_sources" >"$root.new/etc/apt/sources.list"
echo "$root_sources" >"$root.new/.debian-root"
mv "$root.new" "$root"
