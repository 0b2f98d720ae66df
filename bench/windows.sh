#!/usr/bin/env bash
# The Windows program's figures under Debian's Wine, beside a bare Win32 window that does
# nothing (bench/bare_window.cpp), in one run on one private Xvfb and prefix (the e2e
# tests' set-up): start to the first window in view, PLAY to the handheld in view, working
# set after PLAY, CPU while idle in Time1 and in Game B with a key every 150 ms (program
# plus its wineserver), exe size. Figures, not assertions:
#   BW_BUILD_DIR=build-windows bench/windows.sh
export BW_BUILD_DIR=${BW_BUILD_DIR:-build-windows}
BW_BUILD_DIR=$(cd "$BW_BUILD_DIR" && pwd)

source "$(dirname "$0")/../tests/windows/e2e/lib.sh"
set +e  # figures, not checks: a failed step shows as an empty figure
e2e_begin bench
reg_set SoundMode REG_SZ 2
reg_set FirstRun REG_SZ 1
bare="$build/bench/bare_window.exe"
seconds=${BW_BENCH_SECONDS:-10}

now() { date +%s%N; }
ms_since() { echo $((($(now) - $1) / 1000000)); }
# Waits, polling every 10 ms, until COMMAND succeeds.
until_true() { while ! "$@"; do sleep 0.01; done; }
# The CPU clock ticks of a process (user plus system).
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# This prefix's wineserver.
server_pid() {
    local p
    for p in $(pgrep "^wineserver"); do
        { tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" || true; } | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return; }
    done
}
# cpu_share PID SECONDS [EVERY-150-MS-COMMAND]: the CPU share of PID and the server, in %.
cpu_share() {
    local server before end
    server=$(server_pid)
    before=$(($(ticks "$1") + $(ticks "$server")))
    end=$((SECONDS + $2))
    if [ -n "${3:-}" ]; then
        while [ "$SECONDS" -lt "$end" ]; do $3; sleep 0.15; done
    else
        sleep "$2"
    fi
    echo "scale=2; 100 * ($(ticks "$1") + $(ticks "$server") - $before) / $(getconf CLK_TCK) / $2" | bc
}
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
ratio() { echo "scale=2; $1 / $2" | bc; }

wineserver -w
wineserver -p 60  # one server for both, started before either is timed
# The bare window.
t=$(now)
(exec wine "$bare") >/dev/null 2>&1 &
bare_pid=$!
until_true has_window 'Bare window'
bare_start=$(ms_since "$t")
set_backdrop
sleep 1
bare_rss=$(rss_kb "$bare_pid")
bare_cpu=$(cpu_share "$bare_pid" "$seconds")
bare_keys_cpu=$(cpu_share "$bare_pid" "$seconds" "xdotool key Left")
kill "$bare_pid"; wait "$bare_pid" 2>/dev/null || true

# The program.
t=$(now)
start_exe
until_true has_window 'About Brindlewick\.\.\.'
launcher_start=$(ms_since "$t")
sleep 1
t=$(now)
launcher_click 127 325
until_true at_place "$(handheld)" 242 205
play=$(ms_since "$t")
sleep 1
rss=$(rss_kb "$exe_pid")
time1_cpu=$(cpu_share "$exe_pid" "$seconds")
read -r x y < <(handheld_at)
click_at $((x + 463)) $((y + 75))  # Game B
keys() { xdotool key --delay 0 Left; }
gameb_cpu=$(cpu_share "$exe_pid" "$seconds" keys)
xdotool key alt+F4
wait "$exe_pid" || true
exe_pid=""

exe_size=$(stat -c %s "$exe")
bare_size=$(stat -c %s "$bare")
printf '%-44s %12s %12s %8s\n' figure brindlewick bare ratio
printf '%-44s %12s %12s %8s\n' "start to first window in view (ms)" "$launcher_start" "$bare_start" "$(ratio "$launcher_start" "$bare_start")"
printf '%-44s %12s %12s %8s\n' "PLAY to the handheld in view (ms)" "$play" "-" "$(ratio "$play" "$bare_start")"
printf '%-44s %12s %12s %8s\n' "working set after PLAY (KiB)" "$rss" "$bare_rss" "$(ratio "$rss" "$bare_rss")"
printf '%-44s %12s %12s %8s\n' "CPU idle in Time1, with wineserver (%)" "$time1_cpu" "$bare_cpu" "-"
printf '%-44s %12s %12s %8s\n' "CPU in Game B, key every 150 ms (%)" "$gameb_cpu" "$bare_keys_cpu" "-"
printf '%-44s %12s %12s %8s\n' "exe size (bytes)" "$exe_size" "$bare_size" "$(ratio "$exe_size" "$bare_size")"
