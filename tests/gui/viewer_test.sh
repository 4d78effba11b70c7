#!/bin/sh
# Waveform windows on a virtual display, checked by pixel probes: an RC step drawn by a
# transient run meets 1 - exp(-t/tau), and a Bode plot of an RC low-pass has its decade lines
# and its -3 dB and -45 degree points where the scales put them. A run the user makes longer at
# its end goes on to its new end time. A paused run keeps its window
# and writes what a batch run writes; the operating-point monitor lists its values. The frame
# lines (colour 0) give the waveform area and the bands. Run on a virtual display (on_display.sh):
#   viewer_test.sh <korva> <pixel_probe> <scratch>
set -eu
korva=$1
probe=$2
dir=$3

. "$(dirname "$0")/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"
cat > "$dir/rc.cir" <<'CIR'
* RC step, tau = 1 ms
V1 in 0 PWL(0 0 1u 1) AC 1
R1 in out 1k
C1 out 0 1u
.TRAN 10u 5m
.TRACE TRAN V(OUT) Min=0 Max=1
.AC DEC 20 10 1MEG
.TRACE AC VDB(OUT) Min=-60 Max=10
.TRACE AC VP(OUT) Min=-100 Max=10
.END
CIR
cat > "$dir/config/korva.tcl" <<'TCL'
set dir $env(KORVA_CONFIG_DIR)
proc shot {name} { exec import -window root -depth 8 [file join $::dir $name] }
after 300 {
    KORVA_RunMenuCommand transientrun
    after 500 {
        shot transient.ppm
        close [open [file join $dir ready] w]
    }
}
TCL

# Starts korva on the circuit and waits for the start-up script's screenshot; stop ends it.
start() {
    start_only "$1"
    wait_ready
}
start_only() {
    rm -f "$dir/config/ready"
    "$korva" --no-logo "$dir/$1" >"$dir/out" 2>&1 &
    pid=$!
}
# wait_for <file the start-up script makes> <what it means>
wait_for() {
    tries=0
    while [ ! -e "$dir/config/$1" ]; do
        tries=$((tries + 1))
        [ $tries -lt 300 ] || fail "no $2 after 30 s: $(cat "$dir/out")"
        kill -0 $pid 2>/dev/null || fail "korva ended early: $(cat "$dir/out")"
        sleep 0.1
    done
}
wait_ready() {
    wait_for ready screenshot
}
stop() {
    kill $pid
    wait $pid 2>/dev/null || true
}

# check_step <screenshot> [<r g b> [<end time in ms>]]: the step meets 1 - exp(-t/tau) at 1, 2
# and 3 ms in a window that shows 0 to the end time (5 ms unless given).
check_step() {
    check_view "$1" "${2:-0 255 255}" 0 "${3:-5}" 0 1 1 2 3
}

# answer <key>: the run's question at its end (a box with the caption alone) gets the key.
answer() {
    box=$(timeout 20 xdotool search --sync --onlyvisible --name '^KORVA$' | head -n 1)
    [ -n "$box" ] || fail "no question at the end of the run: $(cat "$dir/out")"
    xdotool windowfocus --sync "$box" key "$1"
    tries=0
    while xdotool search --onlyvisible --name '^KORVA$' | grep -qx "$box"; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "the question stayed after $1"
        sleep 0.1
    done
}

start rc.cir
stop
check_step "$dir/config/transient.ppm"
ends_at "$dir/rc.tmf" 0.005 "the run nobody was asked about"

# tcl_helpers: the procedures the start-up scripts below share: screenshots, marks for the
# test, steps with the window drawn between them, and waiting for the test's marks.
tcl_helpers() {
    cat <<'TCL'
set dir $env(KORVA_CONFIG_DIR)
proc shot {name} { exec import -window root -depth 8 [file join $::dir $name] }
proc mark {name} { close [open [file join $::dir $name] w] }
proc steps {list} {
    if {[llength $list] == 0} return
    uplevel #0 [lindex $list 0]
    after 300 [list steps [lrange $list 1 end]]
}
proc waitFor {name then} {
    if {![file exists [file join $::dir $name]]} {
        after 50 [list waitFor $name $then]
        return
    }
    uplevel #0 $then
}
TCL
}

# eventually <what> <command...>: the command (which takes its own screenshot) until it holds:
# the mouse's events reach the window some time after xdotool sent them, and a mark the test
# leaves for the start-up script must not overtake them.
eventually() {
    what=$1
    shift
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ $tries -lt 30 ] || fail "$what"
        sleep 0.2
    done
}
# shows <screenshot name> <check_view arguments after the screenshot>
shows() {
    shot="$dir/config/$1"
    shift
    import -window root -depth 8 "$shot" && (check_view "$shot" "$@") >/dev/null 2>&1
}

# The graph commands by their command words, a step at a time with the window drawn between:
# Vertical Fit widens the data's 0 to 0.99326 by a tenth on each side, Vertical Fit From
# Pattern comes back to the directive's 0 to 1, Full Fit fits both axes. A zoom dragged from
# the 1 ms column to the 2 ms column shows 1 to 2 ms, Zoom Out then 0 to 4 ms; showing the net
# alone fits it as the vertical fit does. A plain click with the area zoom armed zooms around
# the point clicked, which comes to the middle of the band; after Escape a click zooms no more.
cp "$dir/config/korva.tcl" "$dir/config/korva.tcl.first"
{ tcl_helpers; cat <<'TCL'; } > "$dir/config/korva.tcl"
after 300 {
    steps {
        {KORVA_RunMenuCommand transientrun}
        {KORVA_RunMenuCommand hfit}
        {shot hfit.ppm}
        {KORVA_RunMenuCommand patternfit}
        {shot patternfit.ppm}
        {KORVA_RunMenuCommand fullfit}
        {shot fullfit.ppm}
        {KORVA_RunMenuCommand zoomx}
        {mark armed}
        {waitFor dragged {steps {
            {shot zoomx.ppm}
            {KORVA_RunMenuCommand zoomout}
            {shot zoomout.ppm}
            {KORVA_ShowNet OUT show tran}
            {shot shownet.ppm}
            {KORVA_RunMenuCommand zoomarea}
            {mark areaarmed}
            {waitFor clicked {steps {
                {shot zoomarea.ppm}
                {mark ready}
            }}}
        }}}
    }
}
TCL
rm -f "$dir/config/armed" "$dir/config/dragged" "$dir/config/areaarmed" "$dir/config/clicked"
start_only rc.cir
wait_for armed "armed zoom"
shot="$dir/config/fullfit.ppm"
left=$(verticals "$shot" | head -n 1)
right=$(verticals "$shot" | tail -n 1)
middle=$(horizontals "$shot" | sed -n '2p;3p' | awk 'NR == 1 { a = $1 } NR == 2 { print int(($1 + a) / 2) }')
[ -n "$left" ] && [ -n "$middle" ] || fail "no waveform area to drag in"
at() { awk -v t="$1" -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + t / 5 * (r - l) + 0.5 }'; }
xdotool mousemove --sync "$(at 1)" "$middle" mousedown 1 mousemove --sync "$(at 1.5)" "$middle" \
    mousemove --sync "$(at 2)" "$middle" mouseup 1
eventually "the dragged zoom is not shown" \
    shows live.ppm "0 255 255" 1 2 -0.099326 1.092586 1.1 1.5 1.9
touch "$dir/config/dragged"
wait_for areaarmed "armed area zoom"
# The step's point at 2 ms in the view of 0 to 4 ms fitted from -0.099326 to 1.092586.
shot="$dir/config/shownet.ppm"
top=$(horizontals "$shot" | sed -n 2p)
bottom=$(horizontals "$shot" | sed -n 3p)
point_x=$(awk -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + 2 / 4 * (r - l) + 0.5 }')
point_y=$(awk -v a="$top" -v b="$bottom" \
    'BEGIN { printf "%d", b - (1 - exp(-2) + 0.099326) / 1.191912 * (b - a) + 0.5 }')
xdotool mousemove --sync "$point_x" "$point_y" click 1
sleep 0.3
touch "$dir/config/clicked"
wait_ready
# centred <screenshot>: the trace crosses the middle column on the band's middle row.
centred() {
    near "$(trace_row "$1" $(((left + right) / 2)) "$top" "$bottom")" $(((top + bottom) / 2)) \
        "the point clicked in $(basename "$1")"
}
centred "$dir/config/zoomarea.ppm"
window=$(timeout 10 xdotool search --sync --name '^KORVA 5\.5\.0' | head -n 1)
xdotool windowfocus --sync "$window" key Escape
xdotool mousemove --sync $((left + (right - left) / 4)) $((top + (bottom - top) / 4)) click 1
sleep 0.5
import -window root -depth 8 "$dir/config/escaped.ppm"
centred "$dir/config/escaped.ppm"
stop
check_view "$dir/config/hfit.ppm" "0 255 255" 0 5 -0.099326 1.092586 1 2 3
check_view "$dir/config/patternfit.ppm" "0 255 255" 0 5 0 1 1 2 3
check_view "$dir/config/fullfit.ppm" "0 255 255" 0 5 -0.099326 1.092586 1 2 3
check_view "$dir/config/zoomx.ppm" "0 255 255" 1 2 -0.099326 1.092586 1.1 1.5 1.9
check_view "$dir/config/zoomout.ppm" "0 255 255" 0 4 -0.099326 1.092586 1 2 3
check_view "$dir/config/shownet.ppm" "0 255 255" 0 4 -0.099326 1.092586 1 2 3
mv "$dir/config/korva.tcl.first" "$dir/config/korva.tcl"

# Annotations: a rectangle dragged from (1 ms, 0.8) to (3 ms, 0.2) is drawn in colour 2 (green)
# and keeps its left side at 1 ms when a zoom shows 0 to 2.5 ms; a text dragged out asks for its
# words and draws them.
cp "$dir/config/korva.tcl" "$dir/config/korva.tcl.first"
{ tcl_helpers; cat <<'TCL'; } > "$dir/config/korva.tcl"
after 300 {
    KORVA_RunMenuCommand transientrun
    KORVA_RunMenuCommand addrect
    mark armed
    waitFor drawn {
        KORVA_RunMenuCommand zoomx
        mark zoomarmed
        waitFor zoomed {
            KORVA_RunMenuCommand addtext
            mark textarmed
        }
    }
}
TCL
rm -f "$dir/config/armed" "$dir/config/drawn" "$dir/config/zoomarmed" "$dir/config/zoomed" \
    "$dir/config/textarmed"
start_only rc.cir
wait_for armed "armed rectangle"
sleep 0.3
import -window root -depth 8 "$dir/config/before.ppm"
left=$(verticals "$dir/config/before.ppm" | head -n 1)
right=$(verticals "$dir/config/before.ppm" | tail -n 1)
top=$(horizontals "$dir/config/before.ppm" | sed -n 2p)
bottom=$(horizontals "$dir/config/before.ppm" | sed -n 3p)
[ -n "$left" ] && [ -n "$bottom" ] || fail "no waveform area to draw in"
# at <ms> [<shown ms>], row <value>: pixels of the window showing 0 to the shown time.
at() { awk -v t="$1" -v e="${2:-5}" -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + t / e * (r - l) + 0.5 }'; }
row() { awk -v v="$1" -v a="$top" -v b="$bottom" 'BEGIN { printf "%d", b - v * (b - a) + 0.5 }'; }
drag() {
    xdotool mousemove --sync "$1" "$2" mousedown 1 mousemove --sync $((($1 + $3) / 2)) $((($2 + $4) / 2)) \
        mousemove --sync "$3" "$4" mouseup 1
}
# green_sides <screenshot name> <column>...: a green vertical run of at least 20 pixels at each.
green_sides() {
    shot="$dir/config/$1"
    shift
    import -window root -depth 8 "$shot" || return 1
    for x in "$@"; do
        "$probe" "$shot" vruns 0 255 0 20 |
            awk -v x="$x" '$1 >= x - 2 && $1 <= x + 2 { found = 1 } END { exit !found }' ||
            return 1
    done
}
drag "$(at 1)" "$(row 0.8)" "$(at 3)" "$(row 0.2)"
eventually "no rectangle sides at 1 and 3 ms" green_sides rectangle.ppm "$(at 1)" "$(at 3)"
touch "$dir/config/drawn"
wait_for zoomarmed "armed zoom"
middle=$(row 0.5)
drag "$left" "$middle" "$(at 2.5)" "$middle"
eventually "the rectangle left 1 ms on the zoom" green_sides zoomedrect.ppm "$(at 1 2.5)"
touch "$dir/config/zoomed"
wait_for textarmed "armed text"
drag "$(at 0.2 2.5)" "$(row 0.5)" "$(at 0.8 2.5)" "$(row 0.5)"
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Enter text string$' | head -n 1)
[ -n "$box" ] || fail "no text dialog for the annotation"
xdotool windowfocus --sync "$box" key ctrl+a type 'Hello'
xdotool key Return
# green_text: pieces of green ink on the text's row, from where its drag started.
green_text() {
    import -window root -depth 8 "$dir/config/text.ppm" &&
        "$probe" "$dir/config/text.ppm" hruns 0 255 0 1 |
        awk -v a="$(at 0.2 2.5)" -v b="$(at 0.8 2.5)" -v r="$(row 0.5)" \
            '$2 >= a - 2 && $3 <= b + 60 && $1 >= r - 15 && $1 <= r + 5 { n++ } END { exit !(n >= 5) }'
}
eventually "no annotation text drawn" green_text
stop
mv "$dir/config/korva.tcl.first" "$dir/config/korva.tcl"

# With V(IN) in a graph of its own above V(OUT): a click in its label column below the label
# selects the graph, Delete removes it, and Save writes the one graph left where the first
# trace directive stood; other lines stay as they were.
cat > "$dir/sel.cir" <<'CIR'
* RC step, two graphs
V1 in 0 PWL(0 0 1u 1)
R1 in out 1k
.TRACE TRAN V(IN)
C1 out 0 1u
.TRAN 10u 5m
.TRACE TRAN V(OUT) Min=0 Max=1
.END
CIR
cp "$dir/config/korva.tcl" "$dir/config/korva.tcl.first"
{ tcl_helpers; cat <<'TCL'; } > "$dir/config/korva.tcl"
after 300 {
    KORVA_RunMenuCommand transientrun
    close [open [file join $dir ran] w]
    waitFor clicked {
        KORVA_RunMenuCommand remove
        KORVA_RunMenuCommand save
        close [open [file join $dir ready] w]
    }
}
TCL
rm -f "$dir/config/ran" "$dir/config/clicked"
start_only sel.cir
wait_for ran "run with two graphs"
sleep 0.5
import -window root -depth 8 "$dir/config/two.ppm"
left=$(verticals "$dir/config/two.ppm" | head -n 1)
top=$(horizontals "$dir/config/two.ppm" | sed -n 2p)
bottom=$(horizontals "$dir/config/two.ppm" | sed -n 3p)
[ -n "$left" ] && [ -n "$bottom" ] || fail "no graphs to select"
xdotool mousemove --sync $((left / 2)) $(((top + bottom) / 2)) click 1
# The graph's mark inverts the label column's black to white.
tries=0
until import -window root -depth 8 "$dir/config/marked.ppm" &&
    "$probe" "$dir/config/marked.ppm" hruns 255 255 255 $((left / 2)) |
    awk -v a="$top" -v b="$bottom" '$1 > a && $1 < b { found = 1 } END { exit !found }'; do
    tries=$((tries + 1))
    [ $tries -lt 20 ] || fail "no mark on the clicked graph"
    sleep 0.2
done
touch "$dir/config/clicked"
wait_ready
stop
mv "$dir/config/korva.tcl.first" "$dir/config/korva.tcl"
[ "$(grep -c '^\.[Tt][Rr][Aa][Cc][Ee]' "$dir/sel.cir")" = 1 ] ||
    fail "trace directives after Save: $(grep -i '^\.trace' "$dir/sel.cir")"
sed -n 4p "$dir/sel.cir" |
    grep -qx '\.Trace  Tran   V(OUT) Min=0\.0000000E+00 Max=1\.0000000E+00' ||
    fail "the first directive's line holds: $(sed -n 4p "$dir/sel.cir")"
for line in 'R1 in out 1k' 'C1 out 0 1u' '.TRAN 10u 5m' '.END'; do
    grep -qxF "$line" "$dir/sel.cir" || fail "Save lost the line $line"
done

# When the preferences let the user be asked, Yes at the end makes the run half as long again
# and it goes on; No at its new end ends it, with the whole run in the master file.
printf '[Transient]\nask_if_continue=yes\n' >>"$dir/config/korva.ini"
start_only rc.cir
answer Return
answer Escape
wait_ready
stop
sed -i '/^ask_if_continue=/d' "$dir/config/korva.ini"
ends_at "$dir/rc.tmf" 0.0075 "the run made longer"
check_step "$dir/config/transient.ppm" "0 255 255" 7.5

# A trace colour chosen in the registry draws the step. From here on the samples are kept in
# memory: every window below reads them back from there.
cat >> "$dir/config/registry.ini" <<'INI'
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\Viewer\Colors\Graphic\1]
R=dword:255
G=dword:0
B=dword:0
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\Viewer\Waveforms]
Memory=dword:1
INI
start rc.cir
stop
check_step "$dir/config/transient.ppm" "255 0 0"
[ -z "$("$probe" "$dir/config/transient.ppm" column "$x" 0 255 255)" ] ||
    fail "the default trace colour is still drawn"

# The red trace colour stays. 159.15 nF gives the Bode plot a 1 kHz corner with the same resistor.
sed -i 's/^C1 out 0 1u$/C1 out 0 159.15n/' "$dir/rc.cir"
sed -i 's/transientrun/acrun/; s/transient.ppm/bode.ppm/' "$dir/config/korva.tcl"
start rc.cir
shot="$dir/config/bode.ppm"
verticals=$(verticals "$shot")
left=$(echo "$verticals" | head -n 1)
right=$(echo "$verticals" | tail -n 1)
[ -n "$left" ] || fail "no waveform area in the small-signal window"
column() {
    awk -v f="$1" -v l="$left" -v r="$right" \
        'BEGIN { printf "%d", l + log(f / 10) / log(1e5) * (r - l) + 0.5 }'
}
for f in 100 1000 10000 100000; do
    x=$(column $f)
    echo "$verticals" | awk -v x="$x" '$1 >= x - 2 && $1 <= x + 2 { found = 1 } END { exit !found }' ||
        fail "no decade line at $f Hz (column $x; lines at $(echo $verticals))"
done
bands=$(horizontals "$shot")
top1=$(echo "$bands" | sed -n 2p)
bottom1=$(echo "$bands" | sed -n 3p)
bottom2=$(echo "$bands" | sed -n 4p)
[ -n "$bottom2" ] || fail "two bands wanted, frame lines at $(echo $bands)"
# row <value> <ymin> <ymax> <top> <bottom>
row() {
    awk -v v="$1" -v lo="$2" -v hi="$3" -v a="$4" -v b="$5" \
        'BEGIN { printf "%.1f", a + (hi - v) / (hi - lo) * (b - a) }'
}
for case in "1000 -3.01 -45" "100000 -40.0 -89.43"; do
    set -- $case
    x=$(column "$1")
    near "$(trace_row "$shot" "$x" "$top1" "$bottom1" "255 0 0")" \
        "$(row "$2" -60 10 "$top1" "$bottom1")" "VDB(OUT) at $1 Hz"
    near "$(trace_row "$shot" "$x" "$((bottom1 + 1))" "$bottom2" "255 0 0")" \
        "$(row "$3" -100 10 "$bottom1" "$bottom2")" "VP(OUT) at $1 Hz"
done

# Alt+P and Alt+M change the graphs per page (3 by default) in korva.ini, and the bands follow.
window=$(timeout 10 xdotool search --sync --name '^KORVA 5\.5\.0' | head -n 1)
[ -n "$window" ] || fail "no main window"
# A loaded machine may take a while to write the file and redraw: both are polled.
per_page() {
    xdotool windowfocus --sync "$window" key "$1"
    tries=0
    until grep -q "^analog_graph_per_page=$2\.0*\$" "$dir/config/korva.ini"; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] ||
            fail "$1: $(grep analog_graph_per_page "$dir/config/korva.ini" || echo no analog_graph_per_page)"
        sleep 0.1
    done
    whole=$((bottom2 - top1))
    tries=0
    while :; do
        import -window root -depth 8 "$dir/config/bands.ppm"
        height=$(horizontals "$dir/config/bands.ppm" | sed -n '2p;3p' | awk 'NR == 1 { a = $1 } NR == 2 { print $1 - a }')
        [ "$height" -ge $((whole * 3 / 2 / $2 - 2)) ] && [ "$height" -le $((whole * 3 / 2 / $2 + 2)) ] &&
            break
        tries=$((tries + 1))
        [ $tries -lt 20 ] || fail "$1: band of $height pixels for $2 per page (3 per page: $((whole / 2)))"
        sleep 0.5
    done
}
per_page alt+p 2
per_page alt+m 3
stop

# A stimulus signal traced by .LTRACE is recorded while the run goes: its level follows the
# stimulus (low, high, low, high in steps of 1 us).
cat > "$dir/logic.cir" <<'CIR'
* A stimulus signal in a logic graph
.WAVEFORM stim
0 A=0
1000 A=1
2000 A=0
3000 A=1
FINISH
V1 IN 0 DC 1
R1 IN 0 1k
.TRAN 10n 5u
.LTRACE TRAN A
.END
CIR
sed -i 's/acrun/transientrun/; s/bode.ppm/logic.ppm/' "$dir/config/korva.tcl"
start logic.cir
stop
shot="$dir/config/logic.ppm"
left=$(verticals "$shot" | head -n 1)
right=$(verticals "$shot" | tail -n 1)
top=$(horizontals "$shot" | sed -n 2p)
bottom=$(horizontals "$shot" | sed -n 3p)
[ -n "$left" ] && [ -n "$bottom" ] || fail "no logic band in the transient window"
level() {
    x=$(awk -v t="$1" -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + t / 5 * (r - l) + 0.5 }')
    row=$(trace_row "$shot" "$x" "$top" "$bottom" "255 0 0")
    [ -n "$row" ] || fail "no level of A at $1 us"
    echo "$row"
}
low=$(level 0.5)
high=$(level 1.5)
[ "$high" -lt "$low" ] || fail "A at 1.5 us (row $high) is not above A at 0.5 us (row $low)"
[ "$(level 2.5)" -eq "$low" ] && [ "$(level 3.5)" -eq "$high" ] && [ "$(level 4.5)" -eq "$high" ] ||
    fail "A does not follow its stimulus after 2 us"

# A click in the logic graph at 0.5 us shows the cursor line there (colour 1, from the top of the
# waveform area to the bottom); Alt++ jumps it to the next rise at 1 us, Alt+- to the fall at
# 2 us; at the last rise (3 us) Alt++ finds nothing and leaves it.
cp "$dir/config/korva.tcl" "$dir/config/korva.tcl.logic"
cat > "$dir/config/korva.tcl" <<'TCL'
after 300 {
    KORVA_RunMenuCommand transientrun
    close [open [file join $env(KORVA_CONFIG_DIR) ran] w]
}
TCL
rm -f "$dir/config/ran"
start_only logic.cir
wait_for ran "logic run"
sleep 0.5
at() { awk -v t="$1" -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + t / 5 * (r - l) + 0.5 }'; }
# cursor_at <us> <what>: red pixels down the column below the logic band (over a dotted grid
# line the XOR line is red on every other row).
cursor_at() {
    want=$(at "$1")
    tries=0
    while :; do
        import -window root -depth 8 "$dir/config/cursor.ppm"
        for x in $((want - 1)) $want $((want + 1)); do
            "$probe" "$dir/config/cursor.ppm" column "$x" 255 0 0 |
                awk -v b="$bottom" '$1 > b { n++ } END { exit !(n > 100) }' && break 2
        done
        tries=$((tries + 1))
        [ $tries -lt 20 ] || fail "$2: no cursor line at $1 us (column $want)"
        sleep 0.2
    done
}
xdotool mousemove --sync "$(at 0.5)" $(((top + bottom) / 2)) click 1
cursor_at 0.5 "a click"
window=$(timeout 10 xdotool search --sync --name '^KORVA 5\.5\.0' | head -n 1)
xdotool windowfocus --sync "$window" key alt+plus
cursor_at 1 "Alt++"
xdotool key alt+minus
cursor_at 2 "Alt+-"
xdotool key alt+plus
cursor_at 3 "Alt++"
xdotool key alt+plus
sleep 0.5
cursor_at 3 "Alt++ at the last rise"
stop
mv "$dir/config/korva.tcl.logic" "$dir/config/korva.tcl"

# A transient paused and continued five times by command words writes what a batch run writes.
# The fast sine on its own node makes the run long enough to pause five times even on a fast
# machine: its time steps, not the printed points, set the run's length.
# At the third pause the shell tries to close the running window (Ctrl+W, its close box, the
# close command words) and makes the file closed; the window must stay and draw the whole step.
cat > "$dir/pause.cir" <<'CIR'
* RC step, tau = 1 ms, beside a fast sine
V1 in 0 PWL(0 0 1u 1)
R1 in out 1k
C1 out 0 1u
V2 fast 0 SIN(0 1 20MEG)
R2 fast 0 1k
.TRAN 1u 5m
.TRACE TRAN V(OUT) Min=0 Max=1
.END
CIR
mkdir -p "$dir/batch"
cp "$dir/pause.cir" "$dir/batch/pause.cir"
cat > "$dir/config/korva.tcl" <<'TCL'
set dir $env(KORVA_CONFIG_DIR)
proc shot {name} { exec import -window root -depth 8 [file join $::dir $name] }
proc mark {name} { close [open [file join $::dir $name] w] }
set cycles 0
# A pause during the transient's first operating point is continued by that analysis's word.
proc continueRun {} {
    KORVA_RunMenuCommand transientrun
    KORVA_RunMenuCommand operatingpointrun
}
# Pause n waits in the run's own message loop until its continue comes; the third one until
# the shell has tried to close the window.
proc cycle {n} {
    if {$n == 3} {
        after 1 { mark paused; continueWhen closed }
    } else {
        after 1 continueRun
    }
    KORVA_RunMenuCommand pause
    incr ::cycles
    if {$n < 5} { after 1 [list cycle [expr {$n + 1}]] }
}
proc continueWhen {name} {
    if {![file exists [file join $::dir $name]]} {
        after 20 [list continueWhen $name]
        return
    }
    KORVA_RunMenuCommand close
    KORVA_RunMenuCommand closeall
    continueRun
}
after 300 {
    after 1 { cycle 1 }
    KORVA_RunMenuCommand transientrun
    set file [open [file join $dir cycles] w]
    puts $file $cycles
    close $file
    shot paused.ppm
    mark ready
}
TCL
"$korva" -b -t "$dir/batch/pause.cir" >"$dir/batch/out" 2>&1 || fail "batch run: $(cat "$dir/batch/out")"
rm -f "$dir/config/paused" "$dir/config/closed"
start_only pause.cir
wait_for paused "third pause"
# The middle row of the active window's caption (blue) and the column where its close box
# starts.
close_box() {
    import -window root -depth 8 "$dir/config/$1.ppm"
    "$probe" "$dir/config/$1.ppm" hruns 0 84 166 20 |
        awk 'NR == 1 { row = $1 + 12 } $1 == row { end = $3 + 1 } END { if (end) print row, end }'
}
caption=$(close_box caption)
set -- $caption
[ $# -eq 2 ] || fail "no active window while paused"
xdotool mousemove --sync $(($2 + 7)) "$1" click 1
window=$(timeout 10 xdotool search --sync --name '^KORVA 5\.5\.0' | head -n 1)
xdotool windowfocus --sync "$window" key ctrl+w
sleep 0.5
[ "$(close_box refused)" = "$caption" ] ||
    fail "the running window went on Ctrl+W or its close box"
touch "$dir/config/closed"
wait_ready
stop
[ "$(cat "$dir/config/cycles")" = 5 ] ||
    fail "the run ended after $(cat "$dir/config/cycles") of 5 pauses: make it longer"
cmp "$dir/pause.tmf" "$dir/batch/pause.tmf" || fail "the paused run's .tmf differs from the batch run's"
check_step "$dir/config/paused.ppm" "255 0 0"

# The operating-point monitor: its window lists the values of each iteration (colour 1 text).
cat > "$dir/monitor.cir" <<'CIR'
* Ladder watched while its operating point is found: nine values, a window of three rows
V1 n1 0 1
R1 n1 n2 1k
R2 n2 n3 1k
R3 n3 n4 1k
R4 n4 n5 1k
R5 n5 n6 1k
R6 n6 n7 1k
R7 n7 n8 1k
R8 n8 0 1k
.OP MONITOROP=YES
.END
CIR
# A pause with nothing running does nothing: the script goes on to its screenshot.
cat > "$dir/config/korva.tcl" <<'TCL'
set dir $env(KORVA_CONFIG_DIR)
after 300 {
    KORVA_RunMenuCommand operatingpointrun
    KORVA_RunMenuCommand pause
    exec import -window root -depth 8 [file join $dir monitor.ppm]
    close [open [file join $dir ready] w]
}
TCL
start monitor.cir
stop
lines=$("$probe" "$dir/config/monitor.ppm" hruns 255 0 0 1 | awk '{ print $1 }' | sort -nu |
    awk 'NR == 1 || $1 > last + 1 { lines++ } { last = $1 } END { print lines + 0 }')
[ "$lines" -ge 3 ] || fail "the operating-point window shows $lines lines of text, wanted its values"
echo "waveform window checks passed"
