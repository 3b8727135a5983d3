#!/bin/sh
# Runs a command on the X server of DISPLAY under a window manager (openbox) that keeps the
# room of the tests' panels free, as a desktop does; the command's exit status. With
# ZENTROVA_XFT_DPI the server's resources give that Xft.dpi, as a desktop scaled in its settings.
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
if [ -n "$ZENTROVA_XFT_DPI" ]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$ZENTROVA_XFT_DPI" || exit 1
fi
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit $status
