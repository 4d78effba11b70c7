#!/bin/sh
# The FFT dialog on a virtual display: the 1 kHz sine of a 10 ms transient, chosen from its
# label's popup menu, transformed with t0 = 0, tn = 10m and n = 1000; the FFT window's text dump
# has its largest magnitude in the 1 kHz row. Run on a virtual display (on_display.sh):
#   fft_dialog_test.sh <korva> <pixel_probe> <scratch>
set -eu
korva=$1
probe=$2
dir=$3

. "$(dirname "$0")/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"
cat >"$dir/sin.cir" <<'CIR'
* A 1 kHz sine
V1 IN 0 SIN(0 1 1k)
R1 IN 0 1k
.TRAN 10u 10m
.TRACE TRAN V(IN) Min=-1 Max=1
.END
CIR
# The run and its picture; once the spectrum is there, the dump of the front (FFT) window.
cat >"$dir/config/korva.tcl" <<'TCL'
proc dump_when_ready {} {
    global env
    if {[file exists [file join $env(KORVA_CONFIG_DIR) transformed]]} {
        KORVA_RunMenuCommand asciitable
    } else {
        after 200 dump_when_ready
    }
}
after 300 {
    KORVA_RunMenuCommand transientrun
    after 500 {
        exec import -window root -depth 8 [file join $env(KORVA_CONFIG_DIR) run.ppm]
        close [open [file join $env(KORVA_CONFIG_DIR) ready] w]
        dump_when_ready
    }
}
TCL
cd "$dir"
"$korva" --no-logo "$dir/sin.cir" >"$dir/out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
until_true "the run" test -e "$dir/config/ready"
# The sine crosses the band's lines: its label sits below the header line.
shot="$dir/config/run.ppm"
left=$(verticals "$shot" | head -n 1)
header=$(horizontals "$shot" | head -n 1)
[ -n "$left" ] && [ -n "$header" ] || fail "no waveform area in the transient window"
# "FFT..." is the fifth item from the bottom of the label's popup menu that can be chosen.
xdotool mousemove --sync $((left / 2)) $((header + 24)) click 3
sleep 0.5
xdotool key Up Up Up Up Up Return
dialog=$(window "Fast Fourier Transform")
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# tn and n, the second and third value fields of "Enter t0, tn and n".
xdotool mousemove $((X + 252)) $((Y + 260)) click --repeat 3 --delay 80 1
xdotool type 10m
xdotool mousemove $((X + 252)) $((Y + 291)) click --repeat 3 --delay 80 1
xdotool type 1000
keys "$dialog" Return
gone "$dialog" "the FFT dialog"
sleep 0.5
touch "$dir/config/transformed"
dialog=$(window "Dump waveforms in text format")
keys "$dialog" Return
until_true "the text dump" test -s "$dir/sin.dat"
sleep 0.5
kill $pid
wait $pid 2>/dev/null || true
# FREQ, the magnitude REC(V(IN)) in dB, its phase: the largest magnitude at 1 kHz.
head -n 1 "$dir/sin.dat" | grep -q '^FREQ  *REC(V(IN))' ||
    fail "sin.dat does not hold REC(V(IN)): $(head -n 3 "$dir/sin.dat")"
peak=$(awk 'NF >= 2 && $1 + 0 == $1 && (rows++ == 0 || $2 > best) { best = $2; at = $1 }
            END { print at + 0 }' "$dir/sin.dat")
awk -v f="$peak" 'BEGIN { exit !(f > 999.999 && f < 1000.001) }' ||
    fail "the largest magnitude is at $peak Hz: $(cat "$dir/sin.dat")"
echo "FFT dialog: ok"
