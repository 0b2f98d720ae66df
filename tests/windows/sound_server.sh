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
set -euo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/bw-sound-rig.XXXXXX")
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
socket="$dir/runtime/pulse/native"
client_env=(env HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" PULSE_SERVER="unix:$socket")
server="" keep_alive="" recorder="" recordings=0 controller=""

stop_pid() { if [ -n "$1" ]; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi; }
stop_recording() { stop_pid "$recorder"; recorder=""; }
stop_server() { stop_recording; stop_pid "$keep_alive"; keep_alive=""; stop_pid "$server"; server=""; }

start_server() {
    [ -n "$server" ] && return 0
    "${client_env[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        -L module-native-protocol-unix -L "module-null-sink sink_name=bw_sink" \
        </dev/null >/dev/null 2>>"$dir/server.log" &
    server=$!
    for _ in $(seq 200); do
        "${client_env[@]}" pactl info >/dev/null 2>&1 && break
        sleep 0.05
    done
    # An idle null sink takes up a new stream only every two seconds: a silent stream keeps
    # it running at a sound card's pace.
    "${client_env[@]}" pacat --playback --raw --format=s16le --rate=22050 --channels=1 \
        --latency-msec=20 /dev/zero </dev/null >/dev/null 2>>"$dir/pacat.log" &
    keep_alive=$!
    sleep 2.5
}

# parec loses what reaches the sink before it is connected: wait for its first samples.
start_recording() {
    stop_recording
    recordings=$((recordings + 1))
    local file="recording-$recordings.raw"
    "${client_env[@]}" parec -d bw_sink.monitor --raw --format=s16le --rate=22050 --channels=1 \
        --latency-msec=20 </dev/null >"$dir/$file" 2>>"$dir/parec.log" &
    recorder=$!
    for _ in $(seq 100); do
        [ -s "$dir/$file" ] && break
        sleep 0.05
    done
    echo "$file"
}

answer() {
    case "$1" in
        start) start_server && echo ok ;;
        stop) stop_server && echo ok ;;
        record) start_recording ;;
        stop-record) stop_recording && echo ok ;;
        inputs) "${client_env[@]}" pactl list sink-inputs 2>/dev/null |
                    sed -n 's/^[[:space:]]*application.name = "\(.*\)"$/\1/p' || true ;;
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
    stop_pid "$controller"
    rm -rf "$dir"
}
trap cleanup EXIT

# The controller runs in a subshell of its own: what it starts it stops when told to, or
# when it is stopped itself.
( trap 'stop_server; exit 0' TERM; serve ) &
controller=$!

export PULSE_SERVER="unix:$socket" BW_SOUND_RIG="Z:${dir//\//\\}"
status=0
"$@" || status=$?
exit "$status"
