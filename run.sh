#!/usr/bin/env bash
# Sets up what is missing, builds, and starts forumkeeper.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting forumkeeper on a virtual X server (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" build/forumkeeper
fi
exec build/forumkeeper
