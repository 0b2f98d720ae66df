#!/usr/bin/env bash
# The handheld at a whole-number scale: from the DPI Wine reports (the desktop's LogPixels
# at 192 gives 2) and from --scale 3, which wins over it. Judged by the window's size, its
# pixels against the pictures drawn for that scale, and its outline scaled with them.
# Wine shows one monitor of one DPI and sends no WM_DPICHANGED: moving between monitors is
# left to the rule's unit table.
export BW_WINE_SCREEN=2400x1700x24
source "$(dirname "$0")/lib.sh"
e2e_begin scale
reg_set SoundMode REG_SZ 2
reg_set FirstRun REG_SZ 1
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1

in_view() { [ -n "$(handheld)" ] && [ "$(handheld_at | cut -d' ' -f1)" -ge 0 ]; }
# play_at SCALE [ARGS...]: the launcher at that scale, then PLAY and the handheld in view.
play_at() {
    scale=$1
    shift
    start_to_launcher "$build" "$@"
    read -r _ _ lw lh < <(geometry "$(launcher)")
    check "the launcher is drawn at $scale x (its client 255 x 348 times $scale within its frame)" \
        test "$lw" -ge $((255 * scale)) -a "$lw" -le $((255 * scale + 16)) -a "$lh" -ge $((348 * scale))
    launcher_click 127 325
    wait_for 10 in_view || fatal "PLAY did not bring the handheld at $scale x into view"
    wait_for 10 handheld_painted || true  # the checks that follow say what is wrong
}

# The body, the buttons and every segment, composed from the pictures of that scale.
drawn_as_composed() {
    local s x y
    s=$(shot)
    read -r x y < <(handheld_at)
    local inside=($((10 * scale)) $((40 * scale)) $((520 * scale)) $((280 * scale)))
    local expected
    expected=$(compose_lit)
    check "at $scale x every segment is lit and drawn as composed from the @${scale}x pictures" \
        alike "$(screen_part "$s" "$x" "$y" "${inside[@]}")" "$(crop "$expected" "${inside[@]}")" \
        0 20%
    # The decoders' colour upsampling differs along the red edges, longer in the larger
    # pictures (about 1400 pixels at 2 x, 300 at 3 x; a wrong picture differs by far more).
    check "at $scale x the colours are the pictures' own" \
        alike "$(screen_part "$s" "$x" "$y" "${inside[@]}")" "$(crop "$expected" "${inside[@]}")" \
        $((500 * scale * scale))
    # The outline scaled: the backdrop in the corners and the slots, the body beside them.
    local p px py
    for p in "2 2" "537 356" "3 82" "536 82" "3 177"; do
        read -r px py <<<"$p"
        check "at $scale x the backdrop shows outside the outline at ($px, $py)" \
            is_backdrop "$s" $((x + px * scale)) $((y + py * scale))
    done
    check "at $scale x the body is drawn just inside the left slot" \
        not_backdrop "$s" $((x + 3 * scale)) $((y + 60 * scale))
    # A click through the left slot reaches the backdrop; one on the body does not.
    local before
    before=$(backdrop_clicks)
    click_at $((x + 3 * scale)) $((y + 82 * scale))
    sleep 0.3
    check "at $scale x a click through the left slot reaches the backdrop" \
        test "$(backdrop_clicks)" -gt "$before"
    before=$(backdrop_clicks)
    click_at $((x + 100 * scale)) $((y + 300 * scale))
    sleep 0.3
    check "at $scale x a click on the body does not" test "$(backdrop_clicks)" = "$before"
}
not_backdrop() { ! is_backdrop "$@"; }

play_at 2
read -r _ _ w h < <(geometry "$(handheld)")
check "LogPixels 192 gives the handheld at 2 x: 1080 x 716" test "$w $h" = "1080 716"
drawn_as_composed
xdotool key alt+F4
wait_exit

play_at 3 --scale 3
read -r _ _ w h < <(geometry "$(handheld)")
check "--scale 3 wins over the DPI: 1620 x 1074" test "$w $h" = "1620 1074"
drawn_as_composed
e2e_end
