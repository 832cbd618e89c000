#!/usr/bin/env bash
# Sets up what is missing, builds, and starts forumkeeper with the arguments given.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh

launch=(build/forumkeeper "$@") # ./run.sh --start --loop-time 60
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting forumkeeper on a virtual X server (xvfb-run)."
    launch=(xvfb-run -a -s "-screen 0 1280x1024x24" "${launch[@]}")
fi
if [ "$(id -u)" -eq 0 ]; then
    if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
        echo "Started with sudo: running forumkeeper as $SUDO_USER."
        chown -R "$SUDO_USER": build # the list file is kept beside the program
        exec runuser -u "$SUDO_USER" -- "${launch[@]}"
    fi
    # The browser engine will not start as root with its sandbox on.
    echo "Running as root: the browser engine's sandbox is switched off for this run."
    echo "Start forumkeeper as an ordinary user to keep it on."
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "${launch[@]}"
