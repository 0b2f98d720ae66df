#!/usr/bin/env bash
# A stored value of another type: the store's error box at the launcher's creation, and the
# program goes on (PLAY left enabled without a choice plays without sound).
source "$(dirname "$0")/lib.sh"
e2e_begin damaged_value
reg_set SoundMode REG_DWORD 1
reg_set FirstRun REG_SZ 1
start_exe
title='Brindlewick \(Orvane\) Simulator'
check "the store's error comes up in a box" wait_for_start 30 box_up "$title"
check "the box names the value" drew "Invalid data type for 'SoundMode'"
xdotool key Return
check "the launcher comes up after it" wait_for 10 has_window 'About Brindlewick\.\.\.'
set_backdrop
launcher_click 127 325
check "PLAY still brings the handheld" wait_for 10 at_place "$(handheld)" 242 205
check "nothing was written over the damaged value" is_reg SoundMode "REG_DWORD 0x1"
check "the program goes on" running
xdotool key Escape
wait_exit
check "Esc ends it with status 0" test "$exit_status" = 0
e2e_end
