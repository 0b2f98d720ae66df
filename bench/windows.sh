#!/usr/bin/env bash
# The Windows program's figures under Debian's Wine, each beside a bare Win32 window that
# does nothing (bench/bare_window.exe) and the ratio, in one run on one private Xvfb and
# prefix (the e2e tests' set-up). Wine is warmed by one start of each before anything is
# timed; then, in ROUNDS rounds that alternate which of the two goes first:
#   start to the launcher's first paint / the bare window's (the screen's pixels show the
#     launcher's picture / the window's white fill), median;
#   PLAY to the handheld's first paint (its body picture at its centred place) / a click in
#     the bare window to the first paint of the grey window it opens there, median;
#   working set (VmRSS of the Windows program's own process) after PLAY / after the click;
#   CPU, the program's process plus the prefix's wineserver, over all rounds: idle in Time1
#     / the bare window idle, then in Game B with a key every 150 ms / the same keys;
#   the exe's size.
# Figures, not assertions:
#   BW_BUILD_DIR=build-windows [BW_BENCH_SECONDS=10] [BW_BENCH_ROUNDS=3] bench/windows.sh
export BW_BUILD_DIR=${BW_BUILD_DIR:-build-windows}
BW_BUILD_DIR=$(cd "$BW_BUILD_DIR" && pwd)

source "$(dirname "$0")/../tests/windows/e2e/lib.sh"
set +e  # figures, not checks: a failed step shows as an empty figure
e2e_begin bench
export WINEDEBUG=-all  # the e2e tests' traces of every drawn string would cost CPU
reg_set SoundMode REG_SZ 2
reg_set FirstRun REG_SZ 1
bare="$build/bench/bare_window.exe"
seconds=${BW_BENCH_SECONDS:-10}
rounds=${BW_BENCH_ROUNDS:-3}
screen="$work/screen.xwd"
own_pid=""  # the Windows program's own Linux process; exe_pid is its wine launcher

now() { date +%s%N; }
ms_since() { echo $((($(now) - $1) / 1000000)); }
# Waits, polling every 10 ms, until COMMAND succeeds; false after 30 s.
until_true() {
    local end=$((SECONDS + 30))
    while ! "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.01
    done
}

# --- processes -------------------------------------------------------------------------

server_pid() { process_named '^wineserver'; }
# own_process EXE: waits for the Windows program's own process and sets own_pid to it.
own_process() { until_true own_pid_of "$(basename "$1")"; }
own_pid_of() { own_pid=$(process_named -x "$1"); }
# Starts EXE as start_exe does, and finds its own process.
launch() {
    run_log="$work/run-$((++shots)).log"
    (cd "$build" && exec wine "$1") >"$run_log" 2>&1 &
    exe_pid=$!
    own_process "$1"
}
# Stops the program by its own process; its launcher ends with it.
stop() {
    kill "$own_pid" 2>/dev/null
    wait "$exe_pid" 2>/dev/null
    until_true test ! -e "/proc/$own_pid"
    own_pid="" exe_pid=""
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # user plus system, all threads
cpu_ticks() { echo $(($(ticks "$1") + $(ticks "$(server_pid)"))); }
# busy_ticks PID [COMMAND]: the ticks of PID and the wineserver over the seconds, with
# COMMAND run every 150 ms.
busy_ticks() {
    local before end
    before=$(cpu_ticks "$1")
    end=$((SECONDS + seconds))
    if [ -n "${2:-}" ]; then
        while [ "$SECONDS" -lt "$end" ]; do $2; sleep 0.15; done
    else
        sleep "$seconds"
    fi
    echo $(($(cpu_ticks "$1") - before))
}
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
key_left() { xdotool key --delay 0 Left; }

# --- pixels ----------------------------------------------------------------------------

# A 5 x 4 grid of an image's pixels placed at LEFT TOP on the screen: "X Y R G B" lines.
picture_points() {  # picture_points IMAGE LEFT TOP
    convert "$1" -depth 8 txt:- | tr ',:()' '    ' | awk -v l="$2" -v t="$3" '
        NR == 1 { w = $5; h = $6; next }
        $1 % int(w / 6) == 0 && $2 % int(h / 5) == 0 && $1 > 0 && $2 > 0 &&
            $1 < w - w % 6 && $2 < h - h % 5 { print l + $1, t + $2, $3, $4, $5 }'
}
fill_points() {  # fill_points COLOUR LEFT TOP WIDTH HEIGHT
    local image="$work/fill-$1.png"
    convert -size "$4x$5" "xc:$1" "$image"
    picture_points "$image" "$2" "$3"
}
# The lines of points A whose colour B's points at the same places share (within 40).
agreeing() {
    awk 'NR == FNR { c[$1 " " $2] = $3 " " $4 " " $5; next }
        { split(c[$1 " " $2], o, " ")
          if (($1 " " $2) in c && (o[1] - $3) ^ 2 <= 1600 && (o[2] - $4) ^ 2 <= 1600 && (o[3] - $5) ^ 2 <= 1600) print }' "$2" "$1"
}
# A screenshot, and where its pixels lie: xwd's header, then its colour map, then the rows.
# Its pixel format follows the root window's visual of the moment, so it is read each time.
screenshot() {
    xwd -root -silent >"$screen"
    read -r header_size bits_per_pixel bytes_per_line ncolours < <(od -An -tu4 --endian=big -N 80 "$screen" |
        tr -s ' \n' ' ' | awk '{ print $1, $12, $13, $20 }')
    pixel_bytes=$((bits_per_pixel / 8))
    data_offset=$((header_size + 12 * ncolours))
}
# The screen shows each of the points' colours (within 40 a channel; xwd's pixels are
# little-endian B G R).
shows() {
    local x y r g b
    screenshot
    while read -r x y r g b; do
        od -An -tu1 -j $((data_offset + y * bytes_per_line + x * pixel_bytes)) -N 3 "$screen" |
            awk -v r="$r" -v g="$g" -v b="$b" '{ exit !(($3 - r) ^ 2 <= 1600 && ($2 - g) ^ 2 <= 1600 && ($1 - b) ^ 2 <= 1600) }' ||
            return 1
    done <"$1"
}
# Waits until the screen shows POINTS; the milliseconds since START.
ms_to_paint() {  # ms_to_paint START POINTS
    until_true shows "$2" && ms_since "$1"
}

# --- the two programs' rounds ----------------------------------------------------------

# The warm-up: each started once, its places learnt, nothing timed.
warm_up() {
    launch "$bare"
    until_true has_window 'Bare window'
    read -r bl bt bw bh < <(geometry "$(windows_named 'Bare window')")
    stop
    launch "$exe"
    until_true has_window 'About Brindlewick\.\.\.'
    read -r ll lt < <(client_origin "$(launcher)" 255 348)
    launcher_click 127 325
    until_true at_place "$(handheld)" 242 205
    stop
    set_backdrop
    # Inside the frame Wine draws: the client area's white.
    fill_points white $((bl + 20)) $((bt + 40)) $((bw - 40)) $((bh - 60)) >"$work/bare.points"
    fill_points grey50 242 205 540 358 >"$work/second.points"
    picture_points "$pictures/Im_Piccina.jpg" $((ll + 27)) $((lt + 56)) >"$work/launcher.points"
    # The body where the buttons and the lit segments of the handheld's first paint leave it.
    picture_points "$pictures/Im_Base.jpg" 242 205 >"$work/base.points"
    picture_points "$(compose_lit)" 242 205 >"$work/lit.points"
    agreeing "$work/base.points" "$work/lit.points" >"$work/handheld.points"
}

bare_round() {
    local t
    t=$(now)
    launch "$bare"
    bare_start+=("$(ms_to_paint "$t" "$work/bare.points")")
    sleep 1
    t=$(now)
    click_at $((bl + bw / 2)) $((bt + bh / 2))
    bare_play+=("$(ms_to_paint "$t" "$work/second.points")")
    sleep 1
    bare_rss+=("$(rss_kb "$own_pid")")
    bare_idle=$((bare_idle + $(busy_ticks "$own_pid")))
    bare_keys=$((bare_keys + $(busy_ticks "$own_pid" key_left)))
    stop
}

program_round() {
    local t x y
    t=$(now)
    launch "$exe"
    start+=("$(ms_to_paint "$t" "$work/launcher.points")")
    sleep 1
    t=$(now)
    launcher_click 127 325
    play+=("$(ms_to_paint "$t" "$work/handheld.points")")
    sleep 1
    rss+=("$(rss_kb "$own_pid")")
    read -r x y < <(handheld_at)
    # Game B's first press ends the start-up display and turns the clock on (Time1), the
    # second starts the game; the keys work once the controls come on, 3 s later.
    click_at $((x + 463)) $((y + 75))
    sleep 0.5
    if lit "$(shot)" "$x" "$y" Im_Time1; then
        time1=$((time1 + $(busy_ticks "$own_pid")))
    else
        time1_missed=$((time1_missed + 1))
    fi
    click_at $((x + 463)) $((y + 75))
    sleep 3.5
    key_left
    sleep 0.3
    if in_game_b "$x" "$y"; then
        game_b=$((game_b + $(busy_ticks "$own_pid" key_left)))
    else
        game_b_missed=$((game_b_missed + 1))
    fi
    stop
}
# Game B in play, the player moved to the left lane: told by the screen.
in_game_b() {
    local s
    s=$(shot)
    lit "$s" "$1" "$2" Im_GameB && lit "$s" "$1" "$2" Im_Omino1 && dark "$s" "$1" "$2" Im_Omino2
}

# --- the report ------------------------------------------------------------------------

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
share() { echo "scale=2; 100 * $1 / $(getconf CLK_TCK) / ($seconds * $rounds)" | bc; }
ratio() { if [ "$(echo "$2 > 0" | bc)" = 1 ]; then echo "scale=2; $1 / $2" | bc; else echo -; fi; }
row() { printf '%-52s %12s %12s %8s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")"; }

wineserver -w
wineserver -p  # one server for all, kept with the prefix's services until the end
start=() play=() rss=() bare_start=() bare_play=() bare_rss=()
time1=0 time1_missed=0 game_b=0 game_b_missed=0 bare_idle=0 bare_keys=0
warm_up
for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then bare_round; program_round; else program_round; bare_round; fi
done

echo "points judged: launcher $(wc -l <"$work/launcher.points"), handheld $(wc -l <"$work/handheld.points")," \
    "bare $(wc -l <"$work/bare.points"), grey $(wc -l <"$work/second.points")"
echo "rounds: $rounds, alternating; CPU over ${seconds} s a round; starts: ${start[*]} / ${bare_start[*]} ms;" \
    "PLAY: ${play[*]} / ${bare_play[*]} ms"
printf '%-52s %12s %12s %8s\n' figure brindlewick bare ratio
row "start to first paint (ms, median)" "$(median "${start[@]}")" "$(median "${bare_start[@]}")"
row "PLAY to the handheld's first paint (ms, median)" "$(median "${play[@]}")" "$(median "${bare_play[@]}")"
row "working set after PLAY (KiB, median)" "$(median "${rss[@]}")" "$(median "${bare_rss[@]}")"
if [ "$time1_missed" -eq 0 ]; then
    row "CPU idle in Time1, with wineserver (%)" "$(share "$time1")" "$(share "$bare_idle")"
else
    row "CPU idle in Time1: not shown in $time1_missed round(s)" - "$(share "$bare_idle")"
fi
if [ "$game_b_missed" -eq 0 ]; then
    row "CPU in Game B, key every 150 ms, with wineserver (%)" "$(share "$game_b")" "$(share "$bare_keys")"
else
    row "CPU in Game B: not in play in $game_b_missed round(s)" - "$(share "$bare_keys")"
fi
row "exe size (bytes)" "$(stat -c %s "$exe")" "$(stat -c %s "$bare")"
