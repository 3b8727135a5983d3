#!/bin/sh
# Runs a command on the X server of DISPLAY under a window manager (openbox) that keeps a
# panel's room free at the bottom of the screen, as a desktop does; the command's exit status.
config="$(dirname "$0")/openbox-rc.xml"
openbox --config-file "$config" --sm-disable >/dev/null 2>&1 &
manager=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK _NET_WORKAREA 2>/dev/null | grep -q '_NET_WORKAREA(CARDINAL)'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$manager" 2>/dev/null; then
        echo "the window manager did not start" >&2
        kill "$manager" 2>/dev/null
        exit 1
    fi
    sleep 0.1
done
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit $status
