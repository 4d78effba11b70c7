#!/bin/sh
# The trace dialogs on a virtual display: a SPICE raw file written by ngspice, named on the
# command line, opens the generic window and "Add analog trace" on its signals; the trace added
# meets 1 - exp(-t/tau), and the converted file is gone once the dialog closes. A transient run
# of a circuit without trace directives offers the dialog first and writes the directive of the
# trace chosen. A logic history named on the command line lists its signal in "Add logic trace",
# which draws it at its levels. The text dump of the transient window sampled every 1 ms meets
# 1 - exp(-t/tau). Run on a virtual
# display (on_display.sh):
#   trace_dialogs_test.sh <korva> <pixel_probe> <scratch>
set -eu
korva=$1
probe=$2
dir=$3

. "$(dirname "$0")/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"
mkdir "$dir/tmp"
export TMPDIR="$dir/tmp"
command -v ngspice >/dev/null || { echo "ngspice is not installed: skipped"; exit 0; }
cat >"$dir/ng.cir" <<'CIR'
* RC step, tau = 1 ms
V1 in 0 PWL(0 0 1u 1)
R1 in out 1k
C1 out 0 1u
.tran 10u 5m
.end
CIR
# add_out <dialog>: the find filter keeps the output node alone, which the list then selects;
# Add, then Close (the buttons of the bottom row).
add_out() {
    keys "$1" alt+f Tab
    xdotool type '*out*'
    keys "$1" Tab space
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + 288)) $((Y + HEIGHT - 25)) click 1
    sleep 1
    xdotool mousemove $((X + 380)) $((Y + HEIGHT - 25)) click 1
    gone "$1" "the dialog"
}

(cd "$dir" && ngspice -b -r rc.raw ng.cir >ngspice.log 2>&1) || fail "ngspice: $(cat "$dir/ngspice.log")"

"$korva" --no-logo "$dir/rc.raw" >"$dir/out" 2>&1 &
pid=$!
dialog=$(window "Add analog trace")
ls "$dir"/tmp/korva-*.tmf >/dev/null 2>&1 || fail "no converted file in \$TMPDIR while the dialog runs"
add_out "$dialog"
sleep 0.5
import -window root -depth 8 "$dir/generic.ppm"
kill $pid
wait $pid 2>/dev/null || true
! ls "$dir"/tmp/korva-* >/dev/null 2>&1 || fail "a converted file stayed in \$TMPDIR"
[ "$(ls "$dir" | grep -c '^rc\.raw')" -eq 1 ] || fail "a file was written beside rc.raw"

# The step between its first and last row (0 and 5 ms) meets 1 - exp(-t/tau) at 1, 2, 3 ms.
shot="$dir/generic.ppm"
left=$(verticals "$shot" | head -n 1)
right=$(verticals "$shot" | tail -n 1)
top=$(horizontals "$shot" | sed -n 2p)
bottom=$(horizontals "$shot" | sed -n 3p)
[ -n "$left" ] && [ -n "$bottom" ] || fail "no waveform area in the generic window"
first=$(trace_row "$shot" $((left + 1)) "$top" "$bottom")
last=$(trace_row "$shot" $((right - 1)) "$top" "$bottom")
[ -n "$first" ] && [ -n "$last" ] || fail "no trace in the generic window"
for t in 1 2 3; do
    x=$(awk -v t=$t -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + t / 5 * (r - l) + 0.5 }')
    want=$(awk -v t=$t -v a="$first" -v b="$last" \
        'BEGIN { printf "%.1f", a - (1 - exp(-t)) / (1 - exp(-5)) * (a - b) }')
    near "$(trace_row "$shot" "$x" "$top" "$bottom")" "$want" "v(out) at $t ms"
done

grep -v '^\.tran' "$dir/ng.cir" | sed 's/^\.end/.TRAN 10u 5m\n.END/' >"$dir/rc.cir"
cat >"$dir/config/korva.tcl" <<'TCL'
after 300 { KORVA_RunMenuCommand transientrun; after 500 { KORVA_RunMenuCommand asciitable } }
TCL
cd "$dir"
start rc.cir
add_out "$(window "Add analog trace")"
until_true "the trace directive" grep -q '^\.Trace  Tran   V(OUT) Min=' "$dir/rc.cir"
# The dump's step field gets 1m in place of the display step.
dialog=$(window "Dump waveforms in text format")
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 246)) $((Y + 116)) click --repeat 3 --delay 80 1
xdotool type 1m
keys "$dialog" Return
until_true "the text dump" test -s "$dir/rc.dat"
sleep 0.5
kill $pid
wait $pid 2>/dev/null || true
awk 'NF == 2 && $1 + 0 == $1 {
         rows++
         want = 1 - exp(-$1 / 1e-3)
         if ($2 - want > 1e-3 || want - $2 > 1e-3) bad = bad " " $1
     }
     END { exit !(rows == 6 && bad == "") }' "$dir/rc.dat" ||
    fail "rc.dat does not hold 1 - exp(-t/tau) every 1 ms: $(cat "$dir/rc.dat")"

cat >"$dir/logic.cir" <<'CIR'
* A stimulus signal saved in the logic history
.WAVEFORM stim
0 A=0
1000 A=1
2000 A=0
3000 A=1
FINISH
V1 IN 0 DC 1
R1 IN 0 1k
.TRAN 10n 5u
.LPRINT A
.END
CIR
rm -f "$dir/config/korva.tcl"
"$korva" -b -t "$dir/logic.cir" >"$dir/batch.out" 2>&1 || fail "batch run: $(cat "$dir/batch.out")"
"$korva" --no-logo "$dir/logic.bhf" >"$dir/out" 2>&1 &
pid=$!
dialog=$(window "Add logic trace")
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# A double click on the list's one entry adds it.
xdotool mousemove $((X + 40)) $((Y + 160)) click --repeat 2 --delay 80 1
sleep 1
keys "$dialog" Escape
gone "$dialog" "the logic dialog"
sleep 0.5
shot="$dir/logic.ppm"
import -window root -depth 8 "$shot"
kill $pid
wait $pid 2>/dev/null || true
# Low until 1 us, high until 2 us, low until 3 us, then high: two rows of the trace's colour.
left=$(verticals "$shot" | head -n 1)
right=$(verticals "$shot" | tail -n 1)
level() {
    x=$(awk -v t="$1" -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + t / 5 * (r - l) + 0.5 }')
    trace_row "$shot" "$x" 150 400
}
low=$(level 0.5)
high=$(level 1.5)
[ -n "$low" ] && [ -n "$high" ] && [ "$high" -lt "$low" ] || fail "A is not drawn low then high"
[ "$(level 2.5)" = "$low" ] && [ "$(level 3.5)" = "$high" ] || fail "A does not follow its levels"
echo "trace dialogs: ok"
