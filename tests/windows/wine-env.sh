# Sourced by the scripts that run Windows programs under Wine: a prefix of the build's own
# (BW_WINEPREFIX, by default build-windows/wine-prefix beside this checkout), never the
# user's ~/.wine, a private home and a private Xvfb display. wine_env_stop stops the
# display, by process id; the sourcing script calls it when it ends.
wine_env_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=${BW_WINEPREFIX:-$wine_env_here/../../build-windows/wine-prefix}
mkdir -p "$(dirname "$prefix")"
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")

# wine_home PREFIX: Wine writes menu entries and file associations into the home it is given:
# each prefix gets one of its own beside it, made the one the environment names.
wine_home() {
    local home="$1.home"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime"
    chmod 700 "$home/runtime"
    export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime"
}
wine_home "$prefix"
# A 64-bit prefix runs 32-bit programs too (through WoW64) where Debian's wine32 is installed.
export WINEPREFIX="$prefix" WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
# No Mono or Gecko installer prompts, no menu entries, and no debugger: a program that faults
# ends at once, the fault on its output, where a debugger would hold the server up for ever.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d"

xvfb=""
wine_env_stop() { if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; fi; }
if [ -z "${BW_WINE_KEEP_DISPLAY:-}" ]; then
    fifo=$(mktemp -u); mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${BW_WINE_SCREEN:-1024x768x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb=$!
    read -r -t 20 display <"$fifo" || { echo "wine: Xvfb did not start" >&2; rm -f "$fifo"; wine_env_stop; exit 1; }
    rm -f "$fifo"
    export DISPLAY=":$display"
fi

# The prefix is made once, under a lock, so that tests run side by side share it; it is made
# beside its place and renamed into it when whole, so a run cut short never leaves a
# half-made prefix that later runs would take for a made one. One made before wine32 was
# installed lacks the 32-bit system folder: it is brought up to date.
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
        # Wine picks its audio driver once per process, falling back to ALSA when no sound
        # server answers; named alone, the PulseAudio driver is tried again at each open, so
        # a sound server that comes later is found (as on a desktop whose server restarts).
        WINEPREFIX="$prefix.new" wine reg add 'HKCU\Software\Wine\Drivers' /v Audio \
            /t REG_SZ /d pulse /f >/dev/null 2>&1
        WINEPREFIX="$prefix.new" wineserver -w
        touch "$prefix.new/.made"
        rm -rf "$prefix"
        mv "$prefix.new" "$prefix"
    elif ! grep -q '^"Audio"="pulse"' "$prefix/user.reg"; then  # made before the line above
        wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d pulse /f >/dev/null 2>&1
        wineserver -w
    elif [ -d /usr/lib/i386-linux-gnu/wine ] && [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
        wineboot -u >/dev/null 2>&1
        wineserver -w
    fi
) 9>"$prefix.lock"

# wine_own_prefix DIR: a copy of the build's prefix in DIR (the registry files copied, the
# rest hard-linked: the programs write nothing else), with a home of its own, made the one
# the environment names. Its wineserver is its own: tests whose timing matters are not held
# up by the other tests' processes in the build's prefix. Those tests run meanwhile: a file
# of theirs that goes while the tree is copied is no loss (cp says "No such file or
# directory"); anything else fails the copy, with cp's words on the error output.
wine_own_prefix() {
    local dir=$1 errors
    errors=$(mktemp)
    mkdir -p "$dir"
    cp -al "$prefix/drive_c" "$prefix/dosdevices" "$dir/" 2>"$errors" || true
    find "$prefix" -maxdepth 1 -type f -exec cp -t "$dir/" {} + 2>>"$errors" || true
    if grep -v 'No such file or directory' "$errors" | grep -q .; then
        cat "$errors" >&2
        rm -f "$errors"
        return 1
    fi
    rm -f "$errors"
    wine_home "$dir"
    export WINEPREFIX="$dir"
}

# Whether this Wine runs 32-bit programs, told by the output of one (BW_WINE32_PROBE): a Wine
# without its 32-bit part exits 0 without running it, so its exit status tells nothing.
wine_runs_32bit() {
    [ "$(wine "$BW_WINE32_PROBE" 2>/dev/null | tr -d '\r')" = "32-bit Windows programs run" ]
}
