#!/usr/bin/env bash
# Runs a command on a private Xvfb server that this script starts and stops: 1024 x 768,
# or the size in BW_XVFB_SCREEN (WIDTHxHEIGHT).
set -u
fifo=$(mktemp -u); mkfifo "$fifo"
# -displayfd lets the server pick a free display, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 "${BW_XVFB_SCREEN:-1024x768}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 n <"$fifo"
rm -f "$fifo"
runtime=$(mktemp -d); chmod 700 "$runtime"
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$runtime"' EXIT
[ -n "${n:-}" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$n" XDG_RUNTIME_DIR=$runtime
"$@"
