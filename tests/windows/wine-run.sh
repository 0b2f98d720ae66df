#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build's own (BW_WINEPREFIX, by default
# build-windows/wine-prefix beside this checkout), never the user's ~/.wine, with a private
# home and a private Xvfb display that it stops, by process id, when the program ends. The
# program's exit status is this script's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=${BW_WINEPREFIX:-$here/../../build-windows/wine-prefix}
mkdir -p "$(dirname "$prefix")"
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")

# Wine writes menu entries and file associations into the home it is given: give it its own.
home="$prefix.home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime"
chmod 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime"
export WINEPREFIX="$prefix" WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
# No Mono or Gecko installer prompts, no menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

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

# The prefix is made once, under a lock, so that tests run side by side share it; it is made
# beside its place and renamed into it when whole, so a run cut short never leaves a
# half-made prefix that later runs would take for a made one.
(
    flock 9
    if [ ! -f "$prefix/.made" ]; then
        rm -rf "$prefix.new"
        mkdir -p "$prefix.new"
        WINEPREFIX="$prefix.new" wineboot -i >/dev/null 2>&1
        # No window manager runs under the tests' Xvfb: without this every hide waits 2 s
        # for a withdrawn state.
        WINEPREFIX="$prefix.new" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed \
            /t REG_SZ /d N /f >/dev/null 2>&1
        WINEPREFIX="$prefix.new" wineserver -w
        touch "$prefix.new/.made"
        rm -rf "$prefix"
        mv "$prefix.new" "$prefix"
    fi
) 9>"$prefix.lock"

status=0
wine "$@" || status=$?
exit "$status"
