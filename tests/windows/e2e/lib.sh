# Sourced by the e2e tests of the real exe: each test gets its own Xvfb with a coloured
# backdrop behind the program, its own copy of the build's Wine prefix (the registry files
# copied, the rest hard-linked: the program writes nothing else), and judges what it sees by
# the screen's pixels against the pictures, by the registry and by the strings Wine draws.
# Everything it starts it stops by process id; `wineserver -k` only for its own prefix.
# The prefix, home and display come from wine-env.sh.
set -euo pipefail
e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$e2e_here/../../.." && pwd)
build=${BW_BUILD_DIR:?the build folder (build-windows)}
exe="$build/brindlewick.exe"
pictures="$source_dir/assets/pictures"
key='HKCU\Software\Quillmoss\Brindlewick'
backdrop='#3060A0'
failures=0
exe_pid=""
xev_pid=""
work=""

e2e_stop() {
    if [ -n "$exe_pid" ]; then kill "$exe_pid" 2>/dev/null || true; fi
    if [ -n "${bell_pid:-}" ]; then kill "$bell_pid" 2>/dev/null || true; wait "$bell_pid" 2>/dev/null || true; fi
    if [ -n "${test_prefix:-}" ]; then WINEPREFIX="$test_prefix" wineserver -k 2>/dev/null || true; fi
    if [ -n "$xev_pid" ]; then kill "$xev_pid" 2>/dev/null || true; wait "$xev_pid" 2>/dev/null || true; fi
    if declare -F wine_env_stop >/dev/null; then wine_env_stop; fi
    [ -n "$work" ] || return 0
    if [ "$failures" -eq 0 ]; then rm -rf "$work"; else echo "kept for a look: $work" >&2; fi
}

# e2e_begin NAME: the display (wine-env.sh's own Xvfb), a copy of the build's prefix, the
# environment.
e2e_begin() {
    work=$(mktemp -d "$build/e2e-$1.XXXXXX")
    trap e2e_stop EXIT
    unset BW_WINE_KEEP_DISPLAY
    BW_WINEPREFIX="$build/wine-prefix" source "$e2e_here/../wine-env.sh"
    if [ -n "${BW_WINE32_PROBE:-}" ] && ! wine_runs_32bit; then
        echo "e2e: skipped: this Wine cannot run 32-bit programs (Debian's wine32:i386 is not installed)"
        exit 77
    fi
    test_prefix="$work/prefix"
    wine_own_prefix "$test_prefix" || fatal "the build's prefix could not be copied"
    # Wine traces every string it draws (how a box's text is read) and every shell open; the
    # programs that would open a link or a text file are not started.
    export WINEDEBUG=-all,+text,+exec
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebrowser.exe,notepad.exe=d"
    # Clicks that reach the backdrop are logged.
    xev -root -event button >"$work/backdrop.log" 2>&1 &
    xev_pid=$!
    shots=0
}

check() {  # check WHAT COMMAND...: a named assertion
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}

fatal() {  # fatal WHAT: a failure after which the test cannot go on
    echo "FAILED: $1" >&2
    failures=$((failures + 1))
    exit 1
}

# Wine reports a fault of any of the program's threads on its output, even one that did not
# change what the test saw.
no_fault() { ! grep -h 'Unhandled' "$work"/run-*.log >&2; }

e2e_end() {
    check "the program never faulted" no_fault
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
}

# wait_for SECONDS COMMAND...: polls until the command succeeds; false after the time.
wait_for() {
    local until=$((SECONDS + $1))
    shift
    while ! "$@"; do
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.1
    done
}

reg_set() { wine reg add "$key" /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1; }
reg_get() {  # reg_get NAME: "TYPE DATA", or nothing when absent
    wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v name="$1" 'tolower($1) == tolower(name) { print $2, $3 }'
}
is_reg() { [ "$(reg_get "$1")" = "$2" ]; }  # is_reg NAME "REG_SZ 0"

# start_exe [FOLDER [ARGS...]]: the program started in FOLDER (the build folder by default).
start_exe() {
    start_args=("$@")
    local folder=${1:-$build}
    shift || true
    run_log="$work/run-$((++shots)).log"
    (cd "$folder" && exec wine "$exe" "$@") >"$run_log" 2>&1 &
    exe_pid=$!
}
# wait_exit: waits for the program's end (its status in exit_status) and its server's, so
# that the registry is on disk. Not in a subshell: the program is this shell's child.
wait_exit() {
    exit_status=0
    wait "$exe_pid" || exit_status=$?
    exe_pid=""
    wineserver -w
}
running() { [ -n "$exe_pid" ] && kill -0 "$exe_pid" 2>/dev/null; }
# wait_for_start SECONDS COMMAND...: after start_exe, polls for the program's first sign
# (COMMAND) until it shows, the program ends or the time is up; whether it showed. A start
# that Wine's own start.exe, which starts every program, says it could not make (none of the
# program ran: seen once in seventy starts on a loaded machine) is made once more.
wait_for_start() {
    local seconds=$1
    shift
    wait_for "$seconds" shown_or_ended "$@" || true
    if ! "$@" && ! running && grep -q 'ShellExecuteEx failed' "$run_log"; then
        echo "Wine could not start the program; started once more" >&2
        wineserver -w
        start_exe "${start_args[@]}"
        wait_for "$seconds" shown_or_ended "$@" || true
    fi
    "$@"
}
shown_or_ended() { "$@" || ! running; }

of_this_prefix() { tr '\0' '\n' 2>/dev/null <"/proc/$1/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; }
# The process of this prefix that pgrep finds by ARGS (Wine names a program's Linux process
# after its exe; the wineserver's is wineserver or wineserver64).
process_named() {
    local p
    for p in $(pgrep "$@"); do of_this_prefix "$p" && { echo "$p"; return 0; }; done
    return 1
}
# How often the program's main thread woke (went to sleep and was woken) in SECONDS.
wakeups_in() {
    local own status before
    own=$(process_named -x "$(basename "$exe")") || return 1
    status=/proc/$own/task/$own/status
    before=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$status")
    sleep "$1"
    echo $(($(awk '/^voluntary_ctxt_switches/ { print $2 }' "$status") - before))
}

# The visible X windows named exactly NAME (Wine names each after its window's caption).
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
has_window() { [ -n "$(windows_named "$1")" ]; }
geometry() {  # geometry WINDOW: "LEFT TOP WIDTH HEIGHT"
    xdotool getwindowgeometry "$1" | tr ',x' '  ' |
        awk '/Position/ { l = $2; t = $3 } /Geometry/ { print l, t, $2, $3 }'
}
launcher() { windows_named 'About Brindlewick\.\.\.' | head -1; }
# The scale the program is expected to draw at: the tests of another scale set it.
scale=1
# The handheld: the window of the application's title that is the handheld's size.
handheld() {
    local w
    for w in $(xdotool search --name '^Brindlewick \(Orvane\) Simulator$' 2>/dev/null); do
        [ "$(geometry "$w" | cut -d' ' -f3-)" = "$((540 * scale)) $((358 * scale))" ] &&
            { echo "$w"; return; }
    done
}
# A box: a visible window of that caption that is not the handheld.
box_up() {
    local w
    for w in $(windows_named "$1"); do [ "$w" != "$(handheld)" ] && return 0; done
    return 1
}
no_box() { ! box_up "$1"; }
gone() { ! has_window "$1"; }
at_place() { [ "$(geometry "$1" | cut -d' ' -f1-2)" = "$2 $3" ]; }

# The top-left of a framed window's client area on the screen, for its client size.
client_origin() {  # client_origin WINDOW CLIENT_WIDTH CLIENT_HEIGHT
    read -r l t w h < <(geometry "$1")
    local side=$(((w - $2) / 2))
    echo $((l + side)) $((t + h - $3 - side))
}
click_at() { xdotool mousemove "$1" "$2" click "${3:-1}"; }
# pointer_is NAME: the display shows the pointer's shape of that X name (Wine's names for the
# system's cursors: left_ptr the arrow, hand2 the hand, question_arrow the help cursor).
pointer_is() { [ "$("$build/tests/windows/x_cursor_name")" = "$1" ]; }
# Wine names its cursors through the X cursor library of the exe's own architecture (Debian's
# wine32 recommends the i386 one); without it they have no names to tell them apart.
cursor_names_shown() {
    local arch=x86_64-linux-gnu
    [ -z "${BW_WINE32_PROBE:-}" ] || arch=i386-linux-gnu
    [ -e "/usr/lib/$arch/libXcursor.so.1" ]
}
# check_pointer WHAT NAME: over WHAT the pointer shows NAME, once it has settled.
check_pointer() {
    if cursor_names_shown; then
        check "over $1 the pointer is $2" wait_for 3 pointer_is "$2"
    else
        echo "skipped: over $1 the pointer is $2 (no X cursor library for this Wine's architecture)"
    fi
}
# click_in WINDOW CLIENT_WIDTH CLIENT_HEIGHT X Y [BUTTON]
click_in() {
    read -r ox oy < <(client_origin "$1" "$2" "$3")
    click_at $((ox + $4)) $((oy + $5)) "${6:-1}"
}
# launcher_click X Y [BUTTON]: at the launcher's place (X, Y) at scale 1.
launcher_click() {
    click_in "$(launcher)" $((255 * scale)) $((348 * scale)) $(($1 * scale)) $(($2 * scale)) "${@:3}"
}
# launcher_point X Y: the pointer moved to the launcher's place (X, Y) at scale 1.
launcher_point() {
    read -r ox oy < <(client_origin "$(launcher)" $((255 * scale)) $((348 * scale)))
    xdotool mousemove $((ox + $1 * scale)) $((oy + $2 * scale))
}
# choose_sound INDEX: opens the list and takes its entry INDEX by the keyboard.
choose_sound() {
    launcher_click 180 287
    sleep 0.3
    local i
    for ((i = 0; i <= $1; i++)); do xdotool key Down; done
    xdotool key Return
}

# The X server's bell, which Wine rings for the system's beep: xkbevd (beside Xvfb in the
# same Debian package) writes a line for every ring, one of them its own as it starts.
listen_for_bells() {
    printf 'Bell() shell "echo rung >> %s"\n' "$work/bells.log" >"$work/bells.cfg"
    : >"$work/bells.log"
    xkbevd -cfg "$work/bells.cfg" >/dev/null 2>&1 &
    bell_pid=$!
    wait_for 5 test -s "$work/bells.log" || fatal "the bell listener did not start"
    bell_mark
}
bells_rung() { wc -l <"$work/bells.log"; }
bell_mark() { bells_before=$(bells_rung); }  # counts from now on
# rang N: N rings since the mark (the listener's command may take a moment).
rang() {
    wait_for 3 test "$(bells_rung)" -ge $((bells_before + $1))
    sleep 0.5
    [ "$(bells_rung)" -eq $((bells_before + $1)) ]
}

# Wine drew the string (a box's text, a label).
drew() { grep -qF "L\"$1\"" "$run_log"; }
# The program asked the shell to open TARGET as the original does: the verb "open", no
# parameters, an empty working folder, the normal show state.
opened() {
    grep -qF "verb=L\"open\" file=L\"$1\" parm=(null) dir=L\"\" show=0x00000001" "$run_log"
}
# A Unix path as the program sees it, as Wine's trace writes it (backslashes doubled).
traced_path() { echo "Z:${1//\//\\\\}"; }

shot() {  # shot: a screenshot's file
    local file
    file=$(mktemp --suffix=.png "$work/shot-XXXXXX")
    import -window root "$file"
    echo "$file"
}
pixel() {  # pixel SHOT X Y: "#RRGGBB"
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'
}
crop() {  # crop IMAGE X Y W H: a file with that part
    local file
    file=$(mktemp --suffix=.png "$work/crop-XXXXXX")
    convert "$1" -crop "$4x$5+$2+$3" +repage "$file"
    echo "$file"
}
# The pixels of two pictures of one size that differ by more than FUZZ. Two JPEG decoders
# round alike within 8 %, but upsample the colour differently at sharp red edges (up to
# 20 % there): a picture's structure is compared at 20 %, a button's subtle pressed look
# at 8 %.
differing() { compare -metric AE -fuzz "${3:-8%}" "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
alike() { [ "$(differing "$1" "$2" "${4:-8%}")" -le "${3:-0}" ]; }  # alike A B [MAX [FUZZ]]
unlike() { [ "$(differing "$1" "$2")" -gt "${3:-20}" ]; }
is_backdrop() { [ "$(pixel "$1" "$2" "$3")" = "$backdrop" ]; }
set_backdrop() { xsetroot -solid "$backdrop"; }

# A segment's place in the window, from the layout table: "LEFT TOP WIDTH HEIGHT".
segment() {
    grep -o "X($1, [0-9]*, [0-9]*, [0-9]*, [0-9]*" "$source_dir/src/panel/layout.h" | tr -d ',' |
        cut -d' ' -f2-
}
dark_pixels() {  # dark_pixels IMAGE: how many of its pixels are nearly black
    convert "$1" -colorspace Gray -threshold 30% -format '%[fx:round(w*h*(1-mean))]' info:
}
# lit SHOT HANDHELD_LEFT HANDHELD_TOP SEGMENT: the segment shows at least 90 % of its
# picture's dark pixels; dark: at most 10 %.
segment_share() {
    read -r l t w h < <(segment "$4")
    local drawn own
    drawn=$(dark_pixels "$(crop "$1" $(($2 + l)) $(($3 + t)) "$w" "$h")")
    own=$(dark_pixels "$pictures/$4.bmp")
    echo $((100 * drawn / own))
}
lit() { [ "$(segment_share "$@")" -ge 90 ]; }
dark() { [ "$(segment_share "$@")" -le 10 ]; }

# What a failed start leaves to look at: whether the program still runs, what Wine said
# (its traces of drawn strings left out) and the windows on the display.
tell_state() {
    if running; then echo "the program is still running" >&2; else echo "the program has ended" >&2; fi
    grep -v ':trace:text:' "$run_log" | tail -n 20 >&2 || true
    # (None at all is an answer too: xdotool then fails, and the test must still say why.)
    { xdotool search --name '.' 2>/dev/null || true; } | while read -r w; do
        echo "window $w: $(xdotool getwindowname "$w" 2>/dev/null) ($(geometry "$w"))" >&2
    done
}
# The program's first steps: launcher up (a first start in a new prefix on a loaded machine
# can take tens of seconds), the backdrop painted (Wine paints the X root black as it starts).
launcher_up() { has_window 'About Brindlewick\.\.\.'; }
start_to_launcher() {
    start_exe "$@"
    wait_for_start 60 launcher_up || { tell_state; fatal "the launcher did not come up"; }
    set_backdrop
    wait_for 10 launcher_painted || true  # a test that looks at it says what is wrong
}
# PLAY with the stored mode, the handheld in view.
play_stored_mode() {
    start_to_launcher "$@"
    launcher_click 127 325
    wait_for 10 at_place "$(handheld)" 242 205 || return 1
    wait_for 10 handheld_painted || true
}
# A window is up a moment before its first paint has reached the screen, longer on a loaded
# machine: the launcher's picture drawn, the handheld's body (at the scale expected).
scaled_name() { if [ "$scale" = 1 ]; then echo "$1.jpg"; else echo "$1@${scale}x.jpg"; fi; }
launcher_painted() {
    local l t
    read -r l t < <(client_origin "$(launcher)" $((255 * scale)) $((348 * scale)))
    alike "$(crop "$(shot)" $((l + 27 * scale)) $((t + 56 * scale)) $((200 * scale)) $((133 * scale)))" \
        "$pictures/$(scaled_name Im_Piccina)" $((40 * scale * scale))
}
handheld_painted() {
    local l t part=($((20 * scale)) $((290 * scale)) $((150 * scale)) $((60 * scale)))
    read -r l t < <(handheld_at)
    alike "$(screen_part "$(shot)" "$l" "$t" "${part[@]}")" \
        "$(crop "$pictures/$(scaled_name Im_Base)" "${part[@]}")" $((30 * scale * scale))
}

# Screenshots taken back to back for about half a second, for what shows only briefly.
burst() {  # burst: the files, one a line
    local i file
    for i in $(seq 1 20); do
        file=$(mktemp --suffix=.xwd "$work/burst-XXXXXX")
        xwd -root -silent >"$file"
        echo "$file"
    done
}
# The handheld's place: "LEFT TOP".
handheld_at() { geometry "$(handheld)" | cut -d' ' -f1-2; }
# The body picture's part at a window rectangle, as a file.
body_part() { crop "$pictures/Im_Base.jpg" "$@"; }
# The screen's part at a rectangle of the handheld standing at (LEFT, TOP).
screen_part() {  # screen_part SHOT LEFT TOP X Y W H
    crop "$1" $(($2 + $4)) $(($3 + $5)) "$6" "$7"
}
backdrop_clicks() { grep -c '^ButtonPress' "$work/backdrop.log" || true; }

# The handheld as its creation leaves it, composed here from the picture files and the
# layout table, independently of the program: the body, the button pictures, then every
# segment in the table's order (the glyph sources hidden, 8 in every readout cell, the
# second and third miss marks borrowing the first's picture), each drawn black on white by
# multiplying. At a scale above 1 from the pictures drawn for it, the segments enlarged
# pixel by pixel.
compose_lit() {  # compose_lit: the file
    local out="$work/expected-lit-$scale.png"
    local at=""
    [ "$scale" = 1 ] || at="@${scale}x"
    local args=("$pictures/Im_Base$at.jpg")
    local name l t w h group own picture
    while read -r name l t w h; do
        args+=("$pictures/$name$at.jpg" -geometry "+$((l * scale))+$((t * scale))" -composite)
    done < <(grep -o 'X(Puls_[A-Za-z0-9]*, [0-9]*, [0-9]*, [0-9]*, [0-9]*)' \
        "$source_dir/src/panel/layout.h" | tr -d 'X(),')
    args+=(-compose Multiply)
    while read -r name l t w h group own; do
        case "$group" in
            LargeGlyph | SmallGlyph) continue ;;
            ReadoutCell) picture=Im_Num8; [ "$name" = Im_NumPos5 ] && picture=Im_Num8S ;;
            MissMark) picture=Im_Miss1 ;;
            *) picture=$name ;;
        esac
        args+=("(" "$pictures/$picture.bmp" -threshold 50% -sample "$((scale * 100))%" ")"
            -geometry "+$((l * scale))+$((t * scale))" -composite)
    done < <(grep -o 'X(Im_[A-Za-z0-9]*, [0-9]*, [0-9]*, [0-9]*, [0-9]*, [A-Za-z]*, [a-z]*)' \
        "$source_dir/src/panel/layout.h" | tr -d 'X(),')
    convert "${args[@]}" "$out"
    echo "$out"
}
