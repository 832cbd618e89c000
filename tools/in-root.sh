#!/usr/bin/env bash
# Runs a command as root in a Debian root (see debian-root.sh), in a process
# namespace of its own: it sees only its own processes, and any it leaves
# behind end with it. /sys, /dev/pts and /dev/shm are mounted inside the root
# and unmounted however the command ends; its /proc belongs to the namespace
# and goes with it. The machine's name resolution is copied in.
#
#   tools/in-root.sh ROOT COMMAND [ARGUMENTS...]
set -euo pipefail
(($# >= 2)) || { sed -n '2,8s/^# \{0,1\}//p' "$0" >&2; exit 2; }
root=$(realpath -- "$1")
shift

mounted=()
unmount() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount --lazy "${mounted[i]}" || true
    done
}
trap unmount EXIT
mount_in() { # place in the root, mount arguments...
    mount "${@:2}" "$root$1"
    mounted+=("$root$1")
}

mount_in /sys -t sysfs -o ro sysfs
mount_in /dev/pts -t devpts -o newinstance,ptmxmode=0666,gid=5,mode=620 devpts
mount_in /dev/shm -t tmpfs -o mode=1777,nosuid,nodev shm # the engine's shared memory
cp -L /etc/resolv.conf "$root/etc/resolv.conf" # apt in the root downloads

# Not exec: the trap unmounts once the command is done.
unshare --pid --fork --mount-proc="$root/proc" chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM="${TERM:-dumb}" "$@"
