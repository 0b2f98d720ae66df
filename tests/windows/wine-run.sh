#!/usr/bin/env bash
# Runs a Windows program under Wine (see wine-env.sh for the prefix, home and display) and
# exits with its status. A 32-bit program on a Wine that cannot run one is skipped: exit
# status 77, with the reason on the output. With BW_WINE_OWN_PREFIX set it runs in a copy of
# the build's prefix with a server of its own, removed when it ends.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
own=""
stop() {
    if [ -n "$own" ]; then
        WINEPREFIX="$own" wineserver -k 2>/dev/null || true
        rm -rf "$own" "$own.home"
    fi
    wine_env_stop
}
trap stop EXIT
if [ -n "${BW_WINE_OWN_PREFIX:-}" ]; then
    own=$(mktemp -d "$prefix-own.XXXXXX")
    wine_own_prefix "$own" || { echo "wine-run: the build's prefix could not be copied" >&2; exit 1; }
fi

if [ -n "${BW_WINE32_PROBE:-}" ] && ! wine_runs_32bit; then
    echo "wine-run: skipped: this Wine cannot run 32-bit programs (Debian's wine32:i386 is" \
        "not installed; dpkg --add-architecture i386 && apt-get update && apt-get install wine32:i386)"
    exit 77
fi
# The prefix's server and its own processes are shared by the tests that run side by side;
# started by a test's program they would hold that test's output open (and ctest waiting)
# until the last of them ends: they are started here without it.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

status=0
wine "$@" || status=$?
exit "$status"
