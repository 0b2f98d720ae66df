# Sourced: Wine's environment for a prefix of the build's own, never the user's ~/.wine, with
# a private home; and bw_make_prefix, which makes the shared prefix once, under a lock, so
# that tests run side by side share it.

# The 64-bit loader itself: Debian's `wine` takes the 32-bit one whenever wine32:i386 is
# installed, and that one cannot start anything in a 64-bit prefix made without it.
export WINELOADER=/usr/lib/wine/wine64
wine() { "$WINELOADER" "$@"; }
bw_wine_env() {  # bw_wine_env PREFIX
    export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
    # Wine writes menu entries and file associations into the home it is given: give it its own.
    local home="$1.home"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime"
    chmod 700 "$home/runtime"
    export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime"
    # No Mono or Gecko installer prompts, no menu entries.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

bw_make_prefix() {  # bw_make_prefix PREFIX (with bw_wine_env PREFIX in effect)
    mkdir -p "$1"
    (
        flock 9
        if [ ! -f "$1/system.reg" ]; then
            wine wineboot.exe -i >/dev/null 2>&1
            # No window manager runs under the tests' Xvfb: without this every hide waits 2 s
            # for a withdrawn state.
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
            wineserver -w
        fi
    ) 9>"$1.lock"
}
