#!/usr/bin/env bash
# Sets up what is missing for building and running (not what the tests need:
# ./test.sh adds that), builds, and starts forumkeeper with the arguments given.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh

launch=(build/forumkeeper "$@") # ./run.sh --start --loop-time 60
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
        echo "Started with sudo: running forumkeeper as $SUDO_USER."
        chown -R "$SUDO_USER": build # the list file is kept beside the program
        as_user=(runuser -u "$SUDO_USER" --)
    else
        # The browser engine will not start as root with its sandbox on.
        echo "Running as root: the browser engine's sandbox is switched off for this run."
        echo "Start forumkeeper as an ordinary user to keep it on."
        export QTWEBENGINE_DISABLE_SANDBOX=1
    fi
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "${as_user[@]}" "${launch[@]}"
fi

echo "No display found: starting forumkeeper on a virtual X server (xvfb-run)."
# Once the server is up, the program's process id is kept and the way to look
# at its window said (by the shell xvfb-run starts, hence the single quotes).
pid_file=build/forumkeeper-on-xvfb.pid
rm -f "$pid_file"
# shellcheck disable=SC2016
look='echo $$ >"$0"
echo "Its display is $DISPLAY. To see the window:"
echo "  DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY import -window root forumkeeper.png (package imagemagick)"
echo "Ctrl+C ends it."
exec "$@"'
# xvfb-run and its server in a session of their own, out of reach of the
# terminal's Ctrl+C, which is handed to the program alone as SIGTERM: it saves
# its list and ends, and xvfb-run ends the server after it. (Ctrl+C reaching
# the server too would take the window from under the program.)
setsid --wait "${as_user[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" \
    sh -c "$look" "$PWD/$pid_file" "${launch[@]}" &
child=$!
end_program() { # shellcheck disable=SC2317 # called by the trap
    kill -TERM "$(cat "$pid_file" 2>/dev/null)" 2>/dev/null || kill -TERM "$child" 2>/dev/null || true
}
trap end_program INT TERM HUP
# A trapped signal ends a wait early; the last one gives the exit code.
while kill -0 "$child" 2>/dev/null; do wait "$child" || true; done
wait "$child" && status=0 || status=$?
rm -f "$pid_file"
exit "$status"
