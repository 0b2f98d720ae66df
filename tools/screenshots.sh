#!/usr/bin/env bash
# Takes the two screenshots by which the handheld's look is judged, from the real program on
# a private X server of 1024 x 768:
#   lit.png   every segment lit, right after the launcher's PLAY;
#   game.png  a game of Game A in play, a ball in flight.
# Each also at 3x with nearest-neighbour zoom (lit-3x.png, game-3x.png), to check the pixels.
#
#   tools/screenshots.sh [build folder] [output folder]
#
# Defaults: build/ and screenshots/ in the checkout. Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
program=$build/brindlewick
[ -x "$program" ] || { echo "screenshots: $program is not built" >&2; exit 1; }

work=$(mktemp -d)
chmod 700 "$work"
xvfb=""
app=""
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A settings file that already holds "(no sound)" and the first-run marker, so PLAY is enabled
# and no notice stands in front of the handheld.
. "$root/tools/private-session.sh" "$work/session"
mkdir -p "$XDG_CONFIG_HOME/Quillmoss"
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Quillmoss\Brindlewick]' '"SoundMode"="2"' '"FirstRun"="1"' '' \
    >"$XDG_CONFIG_HOME/Quillmoss/Brindlewick.reg"

# -displayfd lets the server choose a free display.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 n <"$work/display" || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$n" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy

(cd "$root/data" && exec "$program") &
app=$!

launcher=$(xdotool search --sync --onlyvisible --name '^About Brindlewick\.\.\.$' | head -n 1)
sleep 0.5
xdotool mousemove --window "$launcher" 127 325 click 1  # "- PLAY -"
# The handheld's window exists only from PLAY on.
handheld=$(xdotool search --sync --onlyvisible --name '^Brindlewick \(Orvane\) Simulator$' | head -n 1)

# PLAY centres the handheld: (1024 - 540) / 2, (768 - 358) / 2.
left=242
top=205
for _ in $(seq 100); do
    eval "$(xdotool getwindowgeometry --shell "$handheld")"
    [ "$X" = "$left" ] && [ "$Y" = "$top" ] && break
    sleep 0.05
done
[ "$X" = "$left" ] && [ "$Y" = "$top" ] || { echo "screenshots: the handheld did not come into view" >&2; exit 1; }
sleep 0.5

shoot() {
    /usr/bin/import -window root -crop "540x358+$left+$top" +repage "$out/$1.png"
    /usr/bin/convert "$out/$1.png" -filter point -resize 300% "$out/$1-3x.png"
}
shoot lit

# Game A: the first press turns the clock on, the second starts a game; after the start
# jingle the player has the controls and the first enemy comes.
press_game_a() {
    xdotool mousemove --window "$handheld" 417 75 mousedown 1
    sleep 0.15
    xdotool mouseup 1
}
press_game_a
sleep 0.6
press_game_a
sleep 4.2
xdotool windowfocus --sync "$handheld"
xdotool key --window "$handheld" Right
sleep 0.3
xdotool key --window "$handheld" ctrl
sleep 0.12
shoot game
echo "screenshots: $out/lit.png, $out/game.png"
