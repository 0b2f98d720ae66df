#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build's own (BW_WINEPREFIX, by default
# build-windows/wine-prefix beside this checkout), never the user's ~/.wine, with a private
# home and a private Xvfb display that it stops, by process id, when the program ends. The
# program's exit status is this script's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
prefix=${BW_WINEPREFIX:-$here/../../build-windows/wine-prefix}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
bw_wine_env "$prefix"

xvfb=""
stop_display() { if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; fi; }
trap stop_display EXIT
if [ -z "${BW_WINE_KEEP_DISPLAY:-}" ]; then
    fifo=$(mktemp -u); mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb=$!
    read -r -t 20 display <"$fifo" || { echo "wine-run: Xvfb did not start" >&2; rm -f "$fifo"; exit 1; }
    rm -f "$fifo"
    export DISPLAY=":$display"
fi

bw_make_prefix "$prefix"

status=0
wine "$@" || status=$?
exit "$status"
