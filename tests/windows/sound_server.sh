#!/usr/bin/env bash
# Runs a command (a Windows test under wine-run.sh) beside a private PulseAudio server with a
# null sink that the test starts, stops and records through requests: the test writes a
# request file into BW_SOUND_RIG and waits for the answer file (a Windows program under Wine
# cannot start or signal Linux processes itself). Every process started here is stopped by
# its process id; the folder goes when the command ends. The command's status is this
# script's.
#   start         the server (and a stream of silence that keeps the idle null sink running)
#   stop          the server, the stream and any recording
#   record        a new recording of the sink's monitor, 16-bit mono at 22050 Hz; answers its
#                 file's name once its first samples have arrived
#   stop-record   ends the recording
#   inputs        the names of the applications with a stream on the sink, one a line
#   threads NAME  for each thread of the process named NAME (Wine names it after its exe):
#                 its id and how often it has gone to sleep, "ID COUNT" a line
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/pulse_server.sh"
dir=$(mktemp -d "${TMPDIR:-/tmp}/bw-sound-rig.XXXXXX")
pulse_init "$dir"
controller=""

# A thread's voluntary context switches: each is a wait it went into, so a thread that
# sleeps without waking keeps its count. The process is this run's, told by its folder
# (another build's test of the same name may run beside it).
threads_of() {
    local pid task ours=""
    for pid in $(pgrep -x "$1"); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "BW_SOUND_RIG=$BW_SOUND_RIG" &&
            ours=$pid
    done
    [ -n "$ours" ] || return 0
    for task in /proc/"$ours"/task/*; do
        echo "${task##*/} $(sed -n 's/^voluntary_ctxt_switches:[[:space:]]*//p' "$task/status")"
    done
}

answer() {
    case "$1" in
        threads\ *) threads_of "${1#threads }" ;;
        start) pulse_start && echo ok ;;
        stop) pulse_stop && echo ok ;;
        record) pulse_record && basename "$pulse_recording" ;;
        stop-record) pulse_stop_record && echo ok ;;
        inputs) pulse_inputs ;;
        *) echo "unknown request: $1" ;;
    esac
}

serve() {
    while :; do
        if [ -f "$dir/request" ]; then
            request=$(cat "$dir/request")
            rm -f "$dir/request"
            answer "$request" >"$dir/answer.tmp"
            mv "$dir/answer.tmp" "$dir/answer"
        fi
        sleep 0.02
    done
}

cleanup() {
    pulse_stop_pid "$controller"
    rm -rf "$dir"
}
trap cleanup EXIT

export BW_SOUND_RIG="Z:${dir//\//\\}"
# The controller runs in a subshell of its own: what it starts it stops when told to, or
# when it is stopped itself.
( trap 'pulse_stop; exit 0' TERM; serve ) &
controller=$!

status=0
"$@" || status=$?
exit "$status"
