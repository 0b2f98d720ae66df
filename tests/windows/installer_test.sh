#!/usr/bin/env bash
# The installer and its uninstaller under Wine, in a prefix made afresh for this test (the
# Wine server of that prefix is the test's own, so it is stopped with wineserver -k):
#   installer_test.sh SETUP.EXE RELEASE-FOLDER PREFIX
# RELEASE-FOLDER holds what the zip holds; the installed files must be exactly those.
set -euo pipefail
setup=$1 release=$2
export BW_WINEPREFIX=$3
rm -rf "$BW_WINEPREFIX" "$BW_WINEPREFIX.home"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
stop() { wineserver -k 2>/dev/null || true; wine_env_stop; }
trap stop EXIT

if [ -n "${BW_WINE32_PROBE:-}" ] && ! wine_runs_32bit; then
    echo "installer_test: skipped: this Wine cannot run 32-bit programs (Debian's wine32:i386" \
        "is not installed; dpkg --add-architecture i386 && apt-get update && apt-get install wine32:i386)"
    exit 77
fi

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

windows_path() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
settings_key='HKCU\Software\Quillmoss\Brindlewick'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brindlewick'
# One value of a key as regedit shows it ("" when there is none).
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
# Every file under a folder with its checksum, by its path in the folder.
listing() { (cd "$1" && find . -type f -exec sha256sum {} + | sort -k 2); }
# The uninstaller hands over to a copy of itself in the temporary folder and ends: its work
# is done when every program of the prefix has ended.
uninstall() { wine "$(unix_path "$(reg_value "$uninstall_key" UninstallString | tr -d '"')")" /S "$@"; wineserver -w; }

wine_dir=$(windows_path LOCALAPPDATA)'\Programs\Brindlewick'
installed=$(unix_path "$wine_dir")
shortcut=$(unix_path "$(windows_path APPDATA)"'\Microsoft\Windows\Start Menu\Programs\Brindlewick.lnk')

# High scores of an earlier install, which an uninstall keeps unless asked.
wine reg add "$settings_key" /v HiScoreA /t REG_SZ /d 1230 /f >/dev/null 2>&1
wine reg add "$settings_key" /v HiScoreB /t REG_SZ /d 4560 /f >/dev/null 2>&1

installed_as_released() {
    diff <( (listing "$release"; cd "$installed" && sha256sum ./uninstall.exe) | sort -k 2) <(listing "$installed")
}
# The documents as the source's, with Windows' line ends.
documents_in_crlf() {
    local doc
    for doc in readme.txt whatsnew.txt; do
        cmp -s <(sed 's/$/\r/' "$here/../../data/$doc") "$installed/$doc" || return 1
    done
}
hex() { od -An -tx1 -v | tr -d ' \n'; }
# Two bytes, least significant first.
le16() { printf '%02x%02x' $(($1 % 256)) $(($1 / 256)); }
# A shell link's target is a local path of the system's code page ending in a zero byte, its
# working folder a UTF-16 string after its length in characters (Wine counts the string's
# ending zero too).
shortcut_starts_installed_exe() {
    local link target folder n=${#wine_dir}
    link=$(hex <"$shortcut")
    target=$(printf '%s\0' "$wine_dir\brindlewick.exe" | hex)
    folder=$(printf '%s' "$wine_dir" | iconv -t UTF-16LE | hex)
    [[ $link == *"$target"* ]] &&
        [[ $link == *"$(le16 "$n")$folder"* || $link == *"$(le16 $((n + 1)))$folder"* ]]
}
listed_as_installed() {
    [ "$(reg_value "$uninstall_key" DisplayName)" = "Brindlewick (Orvane) Simulator" ] &&
        [ "$(reg_value "$uninstall_key" UninstallString)" = "\"$wine_dir\\uninstall.exe\"" ] &&
        [ "$(reg_value "$uninstall_key" InstallLocation)" = "$wine_dir" ]
}
# The Start menu's way: the shortcut opened by the shell, waited for. The program shows its
# own launcher (judged by that window, as Wine's start exits 0 also when nothing ran), whose
# close by the window system (Alt+F4) ends it.
launcher_up() { xdotool search --onlyvisible --name '^About Brindlewick\.\.\.$' >/dev/null 2>&1; }
starts_from_shortcut() {
    local started status=0 seen=1
    wine start /wait "$(winepath -w "$shortcut")" &
    started=$!
    local until=$((SECONDS + 30))
    until launcher_up || [ "$SECONDS" -ge "$until" ]; do sleep 0.2; done
    if launcher_up; then
        seen=0
        xdotool key alt+F4
    else
        echo "the launcher did not come up" >&2
        kill "$started" 2>/dev/null || true
    fi
    wait "$started" || status=$?
    [ "$seen" = 0 ] && [ "$status" = 0 ] && ! launcher_up
}
scores_kept() {
    [ "$(reg_value "$settings_key" HiScoreA)" = 1230 ] && [ "$(reg_value "$settings_key" HiScoreB)" = 4560 ]
}

status=0
wine "$setup" /S || status=$?
check "the silent install ends with status 0 (it was $status)" [ "$status" = 0 ]
check "the installed files are the release's, and the uninstaller" installed_as_released
check "readme.txt and whatsnew.txt are installed with Windows' line ends" documents_in_crlf
check "the Start-menu shortcut starts the installed exe in its folder" shortcut_starts_installed_exe
check "the uninstaller is listed among the installed programs" listed_as_installed
check "the program starts from the shortcut, shows its launcher, and ends with status 0" starts_from_shortcut

uninstall
check "the uninstall removes the installed folder" [ ! -e "$installed" ]
check "the uninstall removes the shortcut" [ ! -e "$shortcut" ]
check "the uninstall removes its entry" eval '! key_exists "$uninstall_key"'
check "the uninstall keeps the high scores" scores_kept

# Asked to, the uninstall deletes the settings too; a file of the player's in the folder stays.
wine "$setup" /S
echo "my notes" >"$installed/notes.txt"
uninstall /DELETESETTINGS
check "/DELETESETTINGS deletes the settings key" eval '! key_exists "$settings_key"'
check "the player's own file stays, alone in its folder" \
    eval '[ "$(cd "$installed" && find . | sort | tr "\n" " ")" = ". ./notes.txt " ]'

echo "installer_test: $failures failed"
[ "$failures" = 0 ]
