#!/bin/sh
# Runs a command on the X server that DISPLAY names, under openbox, once
# openbox has taken the screen; openbox is ended with the command.
#   with-window-manager.sh COMMAND [ARG...]
set -u
ready=$(mktemp -u "${TMPDIR:-/tmp}/openbox-ready.XXXXXX")
openbox --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
tries=0
while [ ! -e "$ready" ]; do
    if ! kill -0 "$wm" 2>/dev/null; then
        echo "openbox did not start" >&2
        exit 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 1200 ]; then
        echo "openbox did not take the screen within two minutes" >&2
        kill "$wm"
        exit 1
    fi
    sleep 0.1
done
rm -f "$ready"
ZENTROVO_TEST_WINDOW_MANAGER=openbox "$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
