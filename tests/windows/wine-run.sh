#!/usr/bin/env bash
# Runs a Windows program under Wine (see wine-env.sh for the prefix, home and display) and
# exits with its status. A 32-bit program on a Wine that cannot run one is skipped: exit
# status 77, with the reason on the output.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
trap wine_env_stop EXIT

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
