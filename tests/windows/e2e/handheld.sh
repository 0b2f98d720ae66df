#!/usr/bin/env bash
# The handheld in view: its outline (nothing drawn or clickable outside it), its drags, its
# buttons' pressed pictures, the keys and the Game A button changing the display.
source "$(dirname "$0")/lib.sh"
e2e_begin handheld
reg_set SoundMode REG_SZ 2
reg_set FirstRun REG_SZ 1
play_stored_mode || fatal "PLAY did not bring the handheld to the centre"
# Waiting for its timers the program sleeps: after PLAY, the pointer still resting where PLAY
# was clicked, and in Time1. (A tooltip that shows checks the pointer ten times a second.)
sleeps() {  # sleeps WHEN: at most 30 wake-ups a second (each call to Wine's server counts)
    local woke
    woke=$(wakeups_in 3)
    check "$1 the program wakes at most 30 times a second ($woke in 3 s)" test "${woke:-999}" -le 90
}
sleeps "resting after PLAY"
read -r x y < <(handheld_at)
s=$(shot)
check "the handheld's window carries the program's icon (taskbar, Alt+Tab)" \
    bash -c "xprop -id $(handheld) _NET_WM_ICON | grep -q 'Icon (32 x 32)'"

# Right after PLAY the display is as the window's creation leaves it. Inside the outline the
# window is the picture composed from the files: every black pixel in its place (20 %), and
# no colour off beyond the JPEG decoders' rounding (8 %).
inside=(10 40 520 280)
expected=$(compose_lit)
check "every segment lit and 8 in every cell, drawn as composed from the pictures" \
    alike "$(screen_part "$s" "$x" "$y" "${inside[@]}")" "$(crop "$expected" "${inside[@]}")" 0 20%
check "the colours are the pictures' own" \
    alike "$(screen_part "$s" "$x" "$y" "${inside[@]}")" "$(crop "$expected" "${inside[@]}")" 100

# The outline: the backdrop shows at the corners and through the side slots; the body
# picture inside.
for p in "2 2" "537 2" "2 356" "537 356" "3 82" "536 82" "3 105" "536 152" "3 177"; do
    read -r px py <<<"$p"
    check "the backdrop shows outside the outline at ($px, $py)" is_backdrop "$s" $((x + px)) $((y + py))
done
check "the body picture is drawn inside the outline" \
    alike "$(screen_part "$s" "$x" "$y" 20 290 150 60)" "$(body_part 20 290 150 60)" 30
check "the top edge is the body's, from its first row" \
    alike "$(screen_part "$s" "$x" "$y" 60 0 400 40)" "$(body_part 60 0 400 40)" 30 20%

# Tooltips, on a pressed button and on a drag control alike.
while read -r cx cy hint; do
    xdotool mousemove $((x + cx)) $((y + cy)) sleep 0.2 mousemove $((x + cx + 1)) $((y + cy + 1))
    check "resting on it shows \"$hint\"" wait_for 5 drew "$hint"
done <<'HINTS'
417 75 Click to start Game A
100 216 Press left arrow key to move left
HINTS

# The pointer's shape: the hand on the buttons that start something, the help cursor on
# the game's keys and on the disabled button, the arrow on the body.
while read -r cx cy want what; do
    xdotool mousemove $((x + cx)) $((y + cy))
    check_pointer "$what" "$want"
done <<'CURSORS'
417 75 hand2 Game-A
463 75 hand2 Game-B
124 77 hand2 Time
100 216 question_arrow Puls_Left
440 215 question_arrow Puls_Right
100 162 question_arrow Puls_Fire
76 76 question_arrow the-disabled-button
300 300 left_ptr the-body
CURSORS

# A click through a slot lands on the backdrop; one on the body does not.
before=$(backdrop_clicks)
click_at $((x + 3)) $((y + 82))
sleep 0.3
check "a click through the left slot reaches the backdrop" test "$(backdrop_clicks)" -gt "$before"
before=$(backdrop_clicks)
click_at $((x + 100)) $((y + 300))
sleep 0.3
check "a click on the body does not" test "$(backdrop_clicks)" = "$before"

# Drags from each kind of drag control move the window by the pointer's displacement.
while read -r what cx cy dx dy; do
    read -r x y < <(handheld_at)
    xdotool mousemove $((x + cx)) $((y + cy)) mousedown 1
    xdotool mousemove $((x + cx + dx / 2)) $((y + cy + dy / 2)) sleep 0.1
    xdotool mousemove $((x + cx + dx)) $((y + cy + dy)) sleep 0.1 mouseup 1
    check "a drag on $what moves the handheld by ($dx, $dy)" \
        wait_for 5 at_place "$(handheld)" $((x + dx)) $((y + dy))
done <<'DRAGS'
the-body 100 300 -60 -45
the-display 270 150 37 21
Puls_Left 100 215 -11 80
Puls_Set 77 77 50 -70
DRAGS
read -r x y < <(handheld_at)
check "the body is drawn at its new place" \
    alike "$(screen_part "$(shot)" "$x" "$y" 20 290 150 60)" "$(body_part 20 290 150 60)" 30

# Game A: pressed, its picture gives way to the body's; moved, it drags nothing.
read -r gx gy gw gh < <(grep -o 'X(Puls_GameA, [0-9, ]*' "$source_dir/src/panel/layout.h" | tr -d ',' | cut -d' ' -f2-)
xdotool mousemove $((x + gx + 15)) $((y + gy + 7)) mousedown 1
sleep 0.3
pressed=$(screen_part "$(shot)" "$x" "$y" "$gx" "$gy" "$gw" "$gh")
xdotool mousemove $((x + gx + 45)) $((y + gy + 37)) sleep 0.2
check "moving with Game A held does not drag" at_place "$(handheld)" "$x" "$y"
xdotool mousemove $((x + gx + 15)) $((y + gy + 7)) mouseup 1
sleep 0.3
released=$(screen_part "$(shot)" "$x" "$y" "$gx" "$gy" "$gw" "$gh")
check "pressed, Game A shows the body's picture" alike "$pressed" "$(body_part "$gx" "$gy" "$gw" "$gh")" 10
check "pressed, Game A's own picture is gone" unlike "$pressed" "$pictures/Puls_GameA.jpg"
check "released, Game A shows its own picture" alike "$released" "$pictures/Puls_GameA.jpg" 10

# The first press turned the clock on; the second starts Game A.
check "the clock took over the display" dark "$(shot)" "$x" "$y" Im_Omino2
check "it shows Time1" lit "$(shot)" "$x" "$y" Im_Time1
xdotool mousemove 5 5
sleep 1  # the tooltip that showed sees the pointer go
sleeps "resting in Time1"
click_at $((x + gx + 15)) $((y + gy + 7))
check "Game A starts: its label lights" wait_for 5 lit "$(shot)" "$x" "$y" Im_GameA
check "the player stands in the middle lane" lit "$(shot)" "$x" "$y" Im_Omino2
lane_lit() { lit "$(shot)" "$x" "$y" "$1"; }
press_until() { xdotool key "$1"; sleep 0.2; lane_lit "$2"; }
# The controls come on when the start sequence has run (3 s).
check "Left moves the player to the left lane" wait_for 10 press_until Left Im_Omino1
check "the middle lane is empty then" dark "$(shot)" "$x" "$y" Im_Omino2
xdotool key Right
sleep 0.2
xdotool key Right
sleep 0.3
check "Right twice: the right lane" lane_lit Im_Omino3
# Alt throws; it opens no menu, so the next arrow still moves the player.
xdotool key alt
sleep 0.3
xdotool key Left
sleep 0.3
check "after Alt, Left still moves the player" lane_lit Im_Omino2
# A held arrow moves the player one lane only, however long the keyboard repeats it, and its
# button stays pressed while held.
# The keys do nothing while a miss is shown (the game goes on meanwhile): a hold that left
# the player where it was is tried again.
read -r lx ly lw lh < <(grep -o 'X(Puls_Left, [0-9, ]*' "$source_dir/src/panel/layout.h" | tr -d ',' | cut -d' ' -f2-)
for try in 1 2 3 4; do
    wait_for 10 press_until Right Im_Omino3
    xdotool keydown Left
    sleep 1.5  # long past the X server's auto-repeat delay
    held=$(shot)
    xdotool keyup Left
    sleep 0.3
    lit "$held" "$x" "$y" Im_Omino3 || break
    sleep 1
done
check "Left held from the right lane: the middle lane" lit "$held" "$x" "$y" Im_Omino2
check "Left held: not on to the left lane" dark "$held" "$x" "$y" Im_Omino1
check "Left held: its button shows pressed" \
    alike "$(screen_part "$held" "$x" "$y" "$lx" "$ly" "$lw" "$lh")" "$(body_part "$lx" "$ly" "$lw" "$lh")" 10
# The ball's first stage shows for 100 ms: the screen is taken back to back from just before
# the key. A ball still in flight or in a hit sequence takes no new throw: three tries.
throw_seen() {
    local frames="$work/frames" f
    burst >"$frames" &
    local taking=$!
    sleep 0.05
    xdotool key ctrl
    wait "$taking"
    for f in $(cat "$frames"); do
        for seg in Im_Sparo2A Im_Sparo2B; do lit "$f" "$x" "$y" "$seg" && return 0; done
    done
    return 1
}
sleep 0.5
seen=1
for try in 1 2 3; do throw_seen && { seen=0; break; }; sleep 0.5; done
check "Ctrl throws a ball up the player's lane" test "$seen" = 0
check "the handheld still stands where it was dragged" at_place "$(handheld)" "$x" "$y"
# The system's close (what the taskbar's close sends) ends the program as Exit does.
xdotool key alt+F4
wait_exit
check "the system's close ends the program with status 0" test "$exit_status" = 0
e2e_end
