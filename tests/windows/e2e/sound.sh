#!/usr/bin/env bash
# The real exe's sound at a private PulseAudio null sink: on each sound mode Game A's start
# plays Start.wav, and it reaches the sink once and whole; with no sound server at PLAY the
# handheld comes up and the game plays on silently, and once a server comes up the game's
# next sounds are heard. The recordings are searched with the tests' own matcher
# (find_sound.exe, under Wine).
source "$(dirname "$0")/lib.sh"
source "$e2e_here/../pulse_server.sh"
e2e_begin sound
pulse_init "$work/pulse"
trap 'pulse_stop; e2e_stop' EXIT
reg_set FirstRun REG_SZ 1
finder="$build/tests/windows/find_sound.exe"

win_path() { echo "Z:${1//\//\\}"; }
# found FILE: where the sound file stands in the last recording, "AT EDGE" a line.
found() {
    wine "$finder" "$(win_path "$pulse_recording")" "$(win_path "$source_dir/data/SOUND/$1")" \
        2>/dev/null | tr -d '\r'
}
heard() { [ -n "$(found "$1")" ]; }
# Once, from silence, its opening not cut off.
heard_once_whole() {
    local places
    places=$(found "$1")
    [ "$(grep -c . <<<"$places")" = 1 ] && awk '{ exit !($2 >= 0 && $2 < 0.4) }' <<<"$places"
}

game_a() {  # the middle of Puls_GameA (402, 68, 30 x 14)
    local l t
    read -r l t < <(handheld_at)
    click_at $((l + 417)) $((t + 75))
}
start_game() {  # the first press turns the clock on
    game_a
    sleep 0.3
    game_a
}
exit_program() {
    click_at 342 505  # on the handheld's body, which takes the keys
    xdotool key Escape
    wait_exit
}

for mode in 0 1; do
    name=$([ "$mode" = 0 ] && echo "Windows MM" || echo "DirectSound")
    pulse_start
    reg_set SoundMode REG_SZ "$mode"
    pulse_record
    play_stored_mode || fatal "$name: PLAY did not bring the handheld"
    start_game
    sleep 2.5
    exit_program
    pulse_stop_record
    check "$name: Start.wav reaches the sink once and whole" heard_once_whole Start.wav
    pulse_stop
done

reg_set SoundMode REG_SZ 0
check "no server at PLAY: the handheld comes up" play_stored_mode
start_game
sleep 1
check "the game goes on without a server" running
pulse_start
pulse_record
sleep 6  # the enemy comes and goes, with its sound
pulse_stop_record
check "a server that comes later: the game's next sounds are heard" heard Enemy.wav
exit_program
check "and Esc ends it" test "$exit_status" = 0
e2e_end
