#!/usr/bin/env bash
# The right-click menu and its keys: F1 the about window (shown again after its close box),
# Reset Hiscores, F3 and F4 doing nothing, F2 the readme, Esc the end; the scores as stored
# text, kept across a restart.
source "$(dirname "$0")/lib.sh"
e2e_begin menu
reg_set SoundMode REG_SZ 2
reg_set FirstRun REG_SZ 1
reg_set HiScoreA REG_SZ 120
reg_set HiScoreB REG_SZ 3400
play_stored_mode || fatal "PLAY did not bring the handheld to the centre"
read -r x y < <(handheld_at)
about='About the author\.\.\.'

xdotool key F1
check "F1 shows the about window" wait_for 5 has_window "$about"
check "the about window stands at the screen's corner" at_place "$(windows_named "$about")" 0 0
read -r ax ay < <(client_origin "$(windows_named "$about")" 275 224)
# Inside the raised frame drawn over its edge.
check "its banner is Im_Foto" alike "$(crop "$(shot)" $((ax + 11)) $((ay + 11)) 248 80)" \
    "$(crop "$pictures/Im_Foto.jpg" 2 2 248 80)" 40 20%
for text in 'My real name:' 'Brindlewick team' 'My hobby:' 'Pixel art'; do
    check "the about window shows \"$text\"" drew "$text"
done
xdotool key alt+F4
check "its close box hides it" wait_for 5 gone "$about"
check "activating the handheld again brings no launcher" gone 'About Brindlewick\.\.\.'
click_at $((x + 100)) $((y + 300))
xdotool key F1
check "F1 shows it again" wait_for 5 has_window "$about"
xdotool key alt+F4
wait_for 5 gone "$about" || true

# The menu opens where the right button was pressed, over the display.
click_at $((x + 270)) $((y + 150)) 3
sleep 0.5
xdotool mousemove_relative 20 5
eval "$(xdotool getmouselocation --shell)"
menu=$WINDOW
check "a right click opens the menu" test "$menu" != "$(handheld)"
read -r ml mt mw mh < <(geometry "$menu")
check "the menu stands at the pointer" test "$ml $mt" = "$((x + 270)) $((y + 150))"
for text in 'About...' "View 'Readme.txt'" "View 'Whatsnew.txt'" "Open 'Manual.exe'" 'Reset Hiscores' 'E&xit'; do
    check "the menu shows \"$text\"" drew "$text"
done
# Reset Hiscores is the row above the last separator and Exit.
listen_for_bells
click_at $((ml + 40)) $((mt + mh - 35))
check "Reset Hiscores stores HiScoreA 0 as text" wait_for 5 is_reg HiScoreA "REG_SZ 0"
check "and HiScoreB 0" is_reg HiScoreB "REG_SZ 0"
check "and beeps" rang 1

# The disabled rows' keys do nothing.
click_at $((x + 100)) $((y + 300))
xdotool key F3 F4
sleep 1
check "F3 and F4 open nothing" test "$(xdotool search --onlyvisible --name '.' | wc -l)" = \
    "$(sleep 0.5; xdotool search --onlyvisible --name '.' | wc -l)"
check "and end nothing" running

xdotool key F2
check "F2 opens the readme of the data folder by its full path" \
    wait_for 5 opened "$(traced_path "$build/readme.txt")"
click_at $((x + 100)) $((y + 300))
xdotool key Escape
wait_exit
check "Esc ends the program with status 0" test "$exit_status" = 0
check "the scores reached the registry's file" grep -q '"HiScoreA"="0"' "$test_prefix/user.reg"

start_to_launcher
check "the scores are kept across a restart" is_reg HiScoreB "REG_SZ 0"
check "the mode is kept too" is_reg SoundMode "REG_SZ 2"
e2e_end
