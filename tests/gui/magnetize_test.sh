#!/bin/sh
# The magnetized cursor on a virtual display, checked by pixel probes: on the RC step (tau = 1 ms)
# "Magnetize" from V(OUT)'s popup menu and the pointer at the 1 ms column put the marker on the
# row of 0.632 with the pale-yellow box beside it; the pointer outside the waveform area changes
# nothing, and Escape in select mode takes the box away. On a 0 -> 5 V ramp "Magnetize Logic
# Points" snaps to the 10 %, 50 % and 90 % levels, and M leaves a marker (a green line and its
# text) that a Full Fit keeps at its point. Run on a virtual display:
#   magnetize_test.sh <korva> <pixel_probe> <scratch>
set -eu
korva=$1
probe=$2
dir=$3

. "$(dirname "$0")/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"
cat > "$dir/rc.cir" <<'CIR'
* RC step, tau = 1 ms
V1 in 0 PWL(0 0 1u 1)
R1 in out 1k
C1 out 0 1u
.TRAN 10u 5m
.TRACE TRAN V(OUT) Min=0 Max=1
.END
CIR
cat > "$dir/ramp.cir" <<'CIR'
* 0 -> 5 V ramp over 10 us
V1 in 0 PWL(0 0 10u 5)
R1 in 0 1k
.LOWLEVEL 0
.HIGHLEVEL 5
.TRAN 10n 10u
.TRACE TRAN V(IN) Min=0 Max=5
.END
CIR
cat > "$dir/config/korva.tcl" <<'TCL'
after 300 {
    KORVA_RunMenuCommand transientrun
    after 500 {
        exec import -window root -depth 8 [file join $env(KORVA_CONFIG_DIR) run.ppm]
        close [open [file join $env(KORVA_CONFIG_DIR) ready] w]
    }
}
TCL
# run <circuit>: korva on it ($pid), once the start-up script ran the transient.
run() {
    rm -f "$dir/config/ready"
    "$korva" --no-logo "$dir/$1" >"$dir/out" 2>&1 &
    pid=$!
    until_true "no run after 30 s" test -e "$dir/config/ready"
}
# frame: the waveform area of the run's screenshot (left and right columns, band top and bottom).
frame() {
    shot="$dir/config/run.ppm"
    left=$(verticals "$shot" | head -n 1)
    right=$(verticals "$shot" | tail -n 1)
    top=$(horizontals "$shot" | sed -n 2p)
    bottom=$(horizontals "$shot" | sed -n 3p)
    [ -n "$left" ] && [ -n "$bottom" ] || fail "no waveform area in the transient window of $1"
}
pid=
trap 'kill $pid 2>/dev/null || true' EXIT
run rc.cir
frame rc.cir

# The popup menu of V(OUT)'s label; "Magnetize" is its fifth item.
xdotool mousemove --sync $((left / 2)) $((top + 8)) click 3
sleep 0.5
xdotool key Down Down Down Down Down Return
sleep 0.3
x=$(awk -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + (r - l) / 5 + 0.5 }')
middle=$(((top + bottom) / 2))
# box <screenshot>: the face's first column, first row and last row, empty when there is none.
box() {
    "$probe" "$1" hruns 255 255 192 5 |
        awk 'NR == 1 { l = $2; t = $1 } { if ($2 < l) l = $2; b = $1 } END { if (NR) print l, t, b }'
}
tries=0
until [ -n "$(box "$dir/config/snap.ppm" 2>/dev/null)" ]; do
    tries=$((tries + 1))
    [ $tries -lt 20 ] || fail "no readout box after the pointer moved to 1 ms"
    xdotool mousemove --sync $((x + 1)) "$middle" mousemove --sync "$x" "$middle"
    sleep 0.3
    import -window root -depth 8 "$dir/config/snap.ppm"
done
set -- $(box "$dir/config/snap.ppm")
# The face runs from 12 pixels right of the marker, and ends 13 rows above it.
marker_x=$(($1 - 12))
marker_y=$(($3 + 13))
want=$(awk -v a="$top" -v b="$bottom" 'BEGIN { printf "%.1f", b - (1 - exp(-1)) * (b - a) }')
awk -v got="$marker_y" -v want="$want" 'BEGIN { d = got - want; exit !(d <= 2 && d >= -2) }' ||
    fail "the marker lies on row $marker_y, wanted $want (0.632)"
[ $((marker_x - x)) -le 2 ] && [ $((x - marker_x)) -le 2 ] ||
    fail "the marker lies in column $marker_x, wanted $x"
before=$(box "$dir/config/snap.ppm")

# Outside the waveform area the box stays where it was.
xdotool mousemove --sync $((left / 2)) "$middle"
sleep 0.5
import -window root -depth 8 "$dir/config/outside.ppm"
[ "$(box "$dir/config/outside.ppm")" = "$before" ] ||
    fail "the pointer outside the waveform area moved the box: $(box "$dir/config/outside.ppm")"

# Escape in select mode switches magnetize off: no pixel of the box is left.
window=$(timeout 10 xdotool search --sync --name '^KORVA 5\.5\.0' | head -n 1)
xdotool mousemove --sync "$x" "$middle"
xdotool windowfocus --sync "$window" key Escape
tries=0
while :; do
    import -window root -depth 8 "$dir/config/escape.ppm"
    [ -n "$(box "$dir/config/escape.ppm")" ] || break
    tries=$((tries + 1))
    [ $tries -lt 20 ] || fail "the box stayed after Escape"
    sleep 0.2
done

# Logic points of the ramp: the first trace's popup, "Magnetize Logic Points" its eighth item.
kill $pid
wait $pid 2>/dev/null || true
run ramp.cir
frame ramp.cir
xdotool mousemove --sync $((left / 2)) $((top + 8)) click 3
sleep 0.5
xdotool key Down Down Down Down Down Down Down Down Return
sleep 0.3
# column <volts>, row <volts>: where the ramp (0 to 5 V over the window's 10 us) passes the level,
# and that level's row in the band of 0 to 5 V.
column() { awk -v v="$1" -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + v / 5 * (r - l) + 0.5 }'; }
row() { awk -v v="$1" -v a="$top" -v b="$bottom" 'BEGIN { printf "%d", b - v / 5 * (b - a) + 0.5 }'; }
# snaps_to <volts>: the pointer 12 rows above the level's point; the marker lands on its row.
# The box's face ends 13 rows above the marker, or, near the top of the band where the box goes
# below the marker, begins on its row.
snaps_to() {
    x=$(column "$1")
    want=$(row "$1")
    tries=0
    while :; do
        xdotool mousemove --sync $((x + 1)) $((want - 12)) mousemove --sync "$x" $((want - 12))
        sleep 0.3
        import -window root -depth 8 "$dir/config/level.ppm"
        set -- "$1" $(box "$dir/config/level.ppm")
        if [ $# -eq 4 ]; then
            got=$(($4 + 13))
            [ "$3" -le $((want - 12)) ] || got=$3
            [ $((got - want)) -gt 2 ] || [ $((want - got)) -gt 2 ] || return 0
        fi
        tries=$((tries + 1))
        [ $tries -lt 20 ] || fail "the marker for $1 V lies on row ${got:-none}, wanted $want"
    done
}
snaps_to 0.5
snaps_to 4.5
snaps_to 2.5

# green_at <screenshot> <column> <row>: a pixel of colour 2 (green) within 2 rows there.
green_at() {
    "$probe" "$1" column "$2" 0 255 0 |
        awk -v r="$3" '$1 >= r - 2 && $1 <= r + 2 { found = 1 } END { exit !found }'
}
# marker_left <screenshot>: the line from the 2.5 V point down to the right, and text in green
# beyond its end.
marker_left() {
    green_at "$1" $((x + 5)) $((want + 5)) || return 1
    columns=0
    for c in $(seq $((x + 12)) $((x + 80))); do
        "$probe" "$1" column "$c" 0 255 0 |
            awk -v r="$want" '$1 >= r && $1 <= r + 30 { found = 1 } END { exit !found }' &&
            columns=$((columns + 1))
    done
    [ $columns -ge 5 ]
}
marker_left "$dir/config/level.ppm" && fail "a green marker before M"
window=$(timeout 10 xdotool search --sync --name '^KORVA 5\.5\.0' | head -n 1)
xdotool windowfocus --sync "$window" key m
tries=0
until import -window root -depth 8 "$dir/config/marker.ppm" && marker_left "$dir/config/marker.ppm"; do
    tries=$((tries + 1))
    [ $tries -lt 20 ] || fail "no green line and text after M"
    sleep 0.2
done
# Full Fit spreads the band over -0.5 to 5.5 V: 2.5 V keeps its middle row, 5 us its column.
xdotool key alt+w
sleep 1
import -window root -depth 8 "$dir/config/fullfit.ppm"
marker_left "$dir/config/fullfit.ppm" || fail "the marker did not survive Full Fit"
