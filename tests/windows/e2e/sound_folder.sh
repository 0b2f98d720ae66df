#!/usr/bin/env bash
# The data folder: a working folder without SOUND or readme.txt is replaced by the exe's own;
# one with readme.txt but no SOUND is kept, and PLAY with sound then shows the sound-folder
# box, stores SoundMode -1 and ends with status 1 without the handheld ever in view.
source "$(dirname "$0")/lib.sh"
e2e_begin sound_folder
reg_set SoundMode REG_SZ 0
reg_set FirstRun REG_SZ 1

mkdir -p "$work/elsewhere"
play_stored_mode "$work/elsewhere"
check "from an empty folder the exe's own data folder is used: PLAY with sound works" \
    at_place "$(handheld)" 242 205
xdotool key F2
check "and the readme opened is the exe folder's" \
    wait_for 5 opened "$(traced_path "$build/readme.txt")"
click_at 342 505
xdotool key Escape
wait_exit

mkdir -p "$work/no-sound"
cp "$build/readme.txt" "$work/no-sound/"
start_to_launcher "$work/no-sound"
launcher_click 127 325
check "PLAY shows the sound-folder box" wait_for 10 box_up 'Error'
check "its text" drew 'Sound folder unproperly installed. Read instructions then reinstall.'
check "the handheld stays out of view" at_place "$(handheld)" -600 -400
xdotool key Return
wait_exit
check "the program ends with status 1" test "$exit_status" = 1
check "SoundMode -1 is stored" is_reg SoundMode "REG_SZ -1"
check "and is on disk" grep -q '"SoundMode"="-1"' "$test_prefix/user.reg"
e2e_end
