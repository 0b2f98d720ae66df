# Sourced by the Windows tests that play to a sound server: a private PulseAudio server with a
# null sink in a folder of the test's, which Wine's winepulse reaches through PULSE_SERVER.
# Every process started here is stopped by its process id.
#   pulse_init DIR     the server's runtime folder and home under DIR; exports PULSE_SERVER
#   pulse_start        the server, and a stream of silence that keeps the idle sink running
#   pulse_stop         the server, that stream and any recording
#   pulse_record       a new recording of the sink's monitor (16-bit mono, 22050 Hz) into the
#                      file $pulse_recording, once its first samples have arrived
#   pulse_stop_record  ends the recording
#   pulse_inputs       the applications with a stream on the sink, one a line
pulse_init() {
    pulse_dir=$1
    mkdir -p "$pulse_dir/home" "$pulse_dir/runtime"
    chmod 700 "$pulse_dir/runtime"
    export PULSE_SERVER="unix:$pulse_dir/runtime/pulse/native"
    # A clean environment: the server and its clients keep their cookie and state in the
    # test's home, never in a config, data or state folder the caller's environment names.
    pulse_env=(env -i PATH="$PATH" HOME="$pulse_dir/home" XDG_RUNTIME_DIR="$pulse_dir/runtime"
        PULSE_SERVER="$PULSE_SERVER")
    pulse_server="" pulse_keep_alive="" pulse_recorder="" pulse_recordings=0 pulse_recording=""
}

pulse_stop_pid() { if [ -n "$1" ]; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi; }
pulse_stop_record() { pulse_stop_pid "$pulse_recorder"; pulse_recorder=""; }
pulse_stop() {
    pulse_stop_record
    pulse_stop_pid "$pulse_keep_alive"
    pulse_keep_alive=""
    pulse_stop_pid "$pulse_server"
    pulse_server=""
}

pulse_start() {
    [ -n "$pulse_server" ] && return 0
    "${pulse_env[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        -L module-native-protocol-unix -L "module-null-sink sink_name=bw_sink" \
        </dev/null >/dev/null 2>>"$pulse_dir/server.log" &
    pulse_server=$!
    for _ in $(seq 200); do
        "${pulse_env[@]}" pactl info >/dev/null 2>&1 && break
        sleep 0.05
    done
    # An idle null sink takes up a new stream only every two seconds: a silent stream keeps
    # it running at a sound card's pace.
    "${pulse_env[@]}" pacat --playback --raw --format=s16le --rate=22050 --channels=1 \
        --latency-msec=20 /dev/zero </dev/null >/dev/null 2>>"$pulse_dir/pacat.log" &
    pulse_keep_alive=$!
    sleep 2.5
}

# parec loses what reaches the sink before it is connected: wait for its first samples.
pulse_record() {
    pulse_stop_record
    pulse_recordings=$((pulse_recordings + 1))
    pulse_recording="$pulse_dir/recording-$pulse_recordings.raw"
    "${pulse_env[@]}" parec -d bw_sink.monitor --raw --format=s16le --rate=22050 --channels=1 \
        --latency-msec=20 </dev/null >"$pulse_recording" 2>>"$pulse_dir/parec.log" &
    pulse_recorder=$!
    for _ in $(seq 100); do
        [ -s "$pulse_recording" ] && break
        sleep 0.05
    done
}

pulse_inputs() {
    "${pulse_env[@]}" pactl list sink-inputs 2>/dev/null |
        sed -n 's/^[[:space:]]*application.name = "\(.*\)"$/\1/p' || true
}
