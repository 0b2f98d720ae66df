#!/usr/bin/env bash
# The launcher's first run (no choice, PLAY disabled; a choice, PLAY, the notice) and the
# next run (the stored choice preselected, no notice).
source "$(dirname "$0")/lib.sh"
e2e_begin launcher

# The program's own options answer on the console they were given from, with no window.
options() {  # options ARGS...: the output, then the status on the last line
    local status=0
    (cd "$build" && wine "$exe" "$@" 2>&1) || status=$?
    echo "status $status"
}
check "--version prints the version" bash -c "[[ \"\$1\" == *'Version S3/1.00'*'status 0' ]]" _ "$(options --version)"
check "--help prints the usage" bash -c "[[ \"\$1\" == 'Usage: brindlewick'*'--scale N'*'status 0' ]]" _ "$(options --help)"
check "a wrong option is named, with the usage and status 2" \
    bash -c "[[ \"\$1\" == *\"unknown option '--bogus'\"*'Usage:'*'status 2' ]]" _ "$(options --bogus)"
check "a bad scale is named" bash -c "[[ \"\$1\" == *'--scale takes a whole number'*'status 2' ]]" _ "$(options --scale 9)"
check "none of them opened a window" gone 'About Brindlewick\.\.\.'

start_to_launcher
first=$(shot)
read -r lx ly < <(client_origin "$(launcher)" 255 348)
play_disabled=$(crop "$first" $((lx + 95)) $((ly + 313)) 65 25)
no_choice=$(crop "$first" $((lx + 133)) $((ly + 277)) 80 21)
check "the handheld waits out of view" at_place "$(handheld)" -600 -400
check "the launcher's picture is Im_Piccina" \
    alike "$(crop "$first" $((lx + 27)) $((ly + 56)) 200 133)" "$pictures/Im_Piccina.jpg" 40
for text in 'Brindlewick (Orvane, Glimmerdial)' 'Version S3/1.00' 'Select sound mode:' '- PLAY -'; do
    check "the launcher shows \"$text\"" drew "$text"
done

# The pointer's shape: the hand over the links, the arrow elsewhere; over PLAY the arrow
# while it is disabled (a disabled control takes no pointer: its window's shape shows).
pointer_over() {  # pointer_over X Y NAME WHAT
    launcher_point "$1" "$2"
    check_pointer "$4" "$3"
}
while read -r cx cy want what; do pointer_over "$cx" "$cy" "$want" "$what"; done <<'CURSORS'
128 231 hand2 the-web-link
128 255 hand2 the-mail-link
127 120 left_ptr the-picture
127 325 left_ptr the-disabled-PLAY
CURSORS

# The links open through the shell.
launcher_click 128 231
check "the web link opens the web site" wait_for 5 opened 'http://www.brindlewick.example/'
launcher_click 128 255
check "the mail link opens the mail link" wait_for 5 opened 'mailto:author@brindlewick.example'

# PLAY without a choice does nothing.
launcher_click 127 325
sleep 1
check "a disabled PLAY leaves the launcher up" has_window 'About Brindlewick\.\.\.'
check "a disabled PLAY leaves the handheld out of view" at_place "$(handheld)" -600 -400
check "nothing is stored before PLAY" test -z "$(reg_get SoundMode)"

choose_sound 0
sleep 0.5
chosen=$(shot)
play_enabled=$(crop "$chosen" $((lx + 95)) $((ly + 313)) 65 25)
windows_mm=$(crop "$chosen" $((lx + 133)) $((ly + 277)) 80 21)
check "a choice enables PLAY (its caption no longer greyed)" unlike "$play_disabled" "$play_enabled"
check "the list shows the choice" unlike "$no_choice" "$windows_mm"
pointer_over 127 325 hand2 the-enabled-PLAY

listen_for_bells
launcher_click 127 325
check "PLAY shows the first-run notice" wait_for 10 box_up 'Brindlewick \(Orvane\) Simulator'
check "with a beep" rang 1
check "the notice's text" drew 'This game lacks the instructions browser and box picture. If you own manual and box, please contact me!'
check "the launcher is gone" wait_for 5 gone 'About Brindlewick\.\.\.'
check "the handheld stands centred on the 1024 x 768 screen" at_place "$(handheld)" 242 205
check "SoundMode 0 is stored as text" is_reg SoundMode "REG_SZ 0"
check "FirstRun 1 is stored as text" is_reg FirstRun "REG_SZ 1"
xdotool key Return
check "OK closes the notice" wait_for 5 no_box 'Brindlewick \(Orvane\) Simulator'
xdotool key Escape
wait_exit
check "Esc ends the program with status 0" test "$exit_status" = 0

# The next run: Windows MM preselected, PLAY enabled, no notice.
start_to_launcher
again=$(shot)
read -r lx ly < <(client_origin "$(launcher)" 255 348)
check "the stored choice is preselected" unlike "$(crop "$again" $((lx + 133)) $((ly + 277)) 80 21)" "$no_choice"
check "PLAY is enabled at once" unlike "$(crop "$again" $((lx + 95)) $((ly + 313)) 65 25)" "$play_disabled"
bell_mark
launcher_click 127 325
check "PLAY brings the handheld" wait_for 10 at_place "$(handheld)" 242 205
sleep 1
check "no notice on a later run" no_box 'Brindlewick \(Orvane\) Simulator'
check "and no beep" rang 0
check "the choice is still stored" is_reg SoundMode "REG_SZ 0"
xdotool key Escape
wait_exit
check "Esc ends the later run too" test "$exit_status" = 0
e2e_end
