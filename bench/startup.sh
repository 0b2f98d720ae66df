#!/usr/bin/env bash
# Start-up cost: process start to the first paint of the first window in view (for the
# simulator its launcher: the handheld stays unmapped until PLAY), for the simulator and for
# a minimal Qt Widgets program showing one 540 x 358 window, alternated in one run so the
# ratio is fair on a busy machine. Both run on Qt's offscreen platform, where a window is
# painted as soon as it is shown wherever it stands.
#   bench/startup.sh [build folder] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-20}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$root/tools/private-session.sh" "$tmp/session"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export QT_LOGGING_RULES="brindlewick.startup.info=true"

once() {  # prints the milliseconds from start to "first paint"
    local log=$tmp/log start end pid
    : >"$log"
    start=$(date +%s%N)
    (cd "$root/data" && exec "$@") >"$log" 2>&1 &
    pid=$!
    until grep -q 'first paint' "$log"; do sleep 0.001; done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    echo $(((end - start) / 100000))  # tenths of a millisecond
}

median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.1f", m/10}'; }

: >"$tmp/sim"; : >"$tmp/base"
once "$build/brindlewick" >/dev/null  # warm the file cache for both
once "$build/bench/baseline_window" >/dev/null
for _ in $(seq "$runs"); do
    once "$build/brindlewick" >>"$tmp/sim"
    once "$build/bench/baseline_window" >>"$tmp/base"
done
sim=$(median <"$tmp/sim"); base=$(median <"$tmp/base")
echo "first paint, median of $runs runs: simulator $sim ms, baseline $base ms"
awk -v s="$sim" -v b="$base" 'BEGIN { printf "ratio simulator / baseline: %.2f\n", s / b }'
