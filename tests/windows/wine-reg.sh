#!/usr/bin/env bash
# The registry of a test prefix (BW_WINEPREFIX, as wine-run.sh takes it), through Wine's own
# reg.exe, for tests that check what the Windows program stored or set up what it finds:
#   wine-reg.sh value KEY NAME          prints "TYPE DATA" (e.g. "REG_SZ 120"); status 1 when
#                                       there is no such value
#   wine-reg.sh set KEY NAME TYPE DATA  e.g. set 'HKCU\Software\Quillmoss\Brindlewick' HiScoreA REG_DWORD 5
#   wine-reg.sh delete KEY [NAME]       the value, or the key with all below it
#   wine-reg.sh import FILE             a .reg file, as regedit would import it
#   wine-reg.sh export KEY FILE         the key as regedit exports it (UTF-16LE, a mark, CRLF)
# FILE is a path of this system; Wine sees it through its Z: drive.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# reg.exe opens no window: no display is started for it.
run() { env -u DISPLAY BW_WINE_KEEP_DISPLAY=1 "$here/wine-run.sh" reg "$@"; }
winpath() { local p; p=$(realpath -m "$1"); printf 'Z:%s' "${p//\//\\}"; }

command=${1:-}
shift || true
case "$command" in
    value)
        [ $# -eq 2 ] || { echo "usage: wine-reg.sh value KEY NAME" >&2; exit 2; }
        out=$(run query "$1" /v "$2" 2>/dev/null) || exit 1
        # "    NAME    TYPE    DATA": the line after the key's, NAME matched without case.
        printf '%s\n' "$out" | tr -d '\r' | awk -v name="$2" '
            /^    / { sub(/^    /, ""); n = index($0, "    "); if (tolower(substr($0, 1, n - 1)) != tolower(name)) next
                      rest = substr($0, n + 4); t = index(rest, "    ")
                      if (t == 0) { print rest } else { print substr(rest, 1, t - 1) " " substr(rest, t + 4) }
                      found = 1; exit }
            END { exit !found }'
        ;;
    set)
        [ $# -eq 4 ] || { echo "usage: wine-reg.sh set KEY NAME TYPE DATA" >&2; exit 2; }
        run add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null
        ;;
    delete)
        case $# in
            1) run delete "$1" /f >/dev/null ;;
            2) run delete "$1" /v "$2" /f >/dev/null ;;
            *) echo "usage: wine-reg.sh delete KEY [NAME]" >&2; exit 2 ;;
        esac
        ;;
    import)
        [ $# -eq 1 ] || { echo "usage: wine-reg.sh import FILE" >&2; exit 2; }
        run import "$(winpath "$1")" >/dev/null
        ;;
    export)
        [ $# -eq 2 ] || { echo "usage: wine-reg.sh export KEY FILE" >&2; exit 2; }
        run export "$1" "$(winpath "$2")" /y >/dev/null
        ;;
    *)
        sed -n '2,10s/^# \{0,1\}//p' "$0" >&2
        exit 2
        ;;
esac
