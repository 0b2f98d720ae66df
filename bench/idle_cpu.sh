#!/usr/bin/env bash
# Idle cost: the CPU time that two builds of the simulator take while they stand in the
# clock's Time1 with no game controller plugged in, as a percentage of one core. Both run
# side by side on one private X server over the same seconds, so the ratio is fair on a
# busy machine. Each has a home of its own, with "(no sound)" chosen.
#   bench/idle_cpu.sh <build folder A> <build folder B> [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=("$(cd "$1" && pwd)" "$(cd "$2" && pwd)")
seconds=${3:-60}

tmp=$(mktemp -d)
chmod 700 "$tmp"
xvfb=""
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null || true; done
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 n <"$tmp/display" || { echo "idle_cpu: Xvfb did not start" >&2; exit 1; }

# Starts one build in a private home, presses PLAY and then Time, which turns the clock on in
# Time1 (the handheld is centred at (242, 205) on this screen).
start() {
    local i=$1 session=$tmp/session$1
    mkdir -p "$session/config/Quillmoss"
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Quillmoss\Brindlewick]' '"SoundMode"="2"' '"FirstRun"="1"' '' \
        >"$session/config/Quillmoss/Brindlewick.reg"
    (. "$root/tools/private-session.sh" "$session"
     export DISPLAY=":$n" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
     cd "$root/data" && exec "${builds[$i]}/brindlewick") >/dev/null 2>&1 &
    pids[$i]=$!
    local launcher handheld X=-1
    launcher=$(DISPLAY=":$n" xdotool search --sync --all --onlyvisible --pid "${pids[$i]}" \
        --name '^About Brindlewick\.\.\.$' | head -n 1)
    for _ in $(seq 20); do  # PLAY, until the handheld comes into view (mapped from PLAY on)
        DISPLAY=":$n" xdotool mousemove --window "$launcher" 127 325 click 1 2>/dev/null || true
        sleep 0.5
        handheld=$(DISPLAY=":$n" xdotool search --all --onlyvisible --pid "${pids[$i]}" \
            --name '^Brindlewick \(Orvane\) Simulator$' | head -n 1)
        [ -n "$handheld" ] || continue
        eval "$(DISPLAY=":$n" xdotool getwindowgeometry --shell "$handheld")"
        [ "$X" -ge 0 ] && break
    done
    [ "$X" -ge 0 ] || { echo "idle_cpu: PLAY did not bring the handheld up" >&2; exit 1; }
    sleep 0.5
    DISPLAY=":$n" xdotool mousemove --window "$handheld" 124 77 click 1  # Time
    sleep 0.5
}


# Nanoseconds on a CPU, over all the program's threads (/proc/PID/stat counts only whole
# hundredths of a second, more than a minute of the idle clock takes).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {print ns}'; }

start 0
start 1
sleep 2  # let both settle into Time1
before=("$(cpu_ns "${pids[0]}")" "$(cpu_ns "${pids[1]}")")
sleep "$seconds"
after=("$(cpu_ns "${pids[0]}")" "$(cpu_ns "${pids[1]}")")
for i in 0 1; do
    kill -0 "${pids[$i]}" || { echo "idle_cpu: ${builds[$i]}/brindlewick ended early" >&2; exit 1; }
    awk -v t=$((after[i] - before[i])) -v s="$seconds" -v b="${builds[$i]}" \
        'BEGIN { printf "%s: %.4f %% of one core in Time1 over %d s (%.1f ms of CPU)\n", b, 100 * t / 1e9 / s, s, t / 1e6 }'
done
