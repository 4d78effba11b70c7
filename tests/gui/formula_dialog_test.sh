#!/bin/sh
# The formula dialog on a virtual display: in the transient window of the RC step a formula
# trace D = V(IN) - V(OUT) is added by typing; the window's text dump holds it on exp(-t/tau)
# every 1 ms, and Save writes its directive into the circuit. Run on a virtual display
# (on_display.sh):
#   formula_dialog_test.sh <korva> <scratch>
set -eu
korva=$1
dir=$2

. "$(dirname "$0")/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"
cat >"$dir/rc.cir" <<'CIR'
* RC step, tau = 1 ms
V1 IN 0 PWL(0 0 1u 1)
R1 IN OUT 1k
C1 OUT 0 1u
.TRAN 10u 5m
.TRACE Tran V(OUT)
.PRINT V(IN) V(OUT)
.END
CIR
# The run, the formula dialog, then (once it closed) the dump of the window and Save.
cat >"$dir/config/korva.tcl" <<'TCL'
after 300 {
    KORVA_RunMenuCommand transientrun
    after 500 {
        KORVA_RunMenuCommand addformula
        after 300 { KORVA_RunMenuCommand asciitable }
    }
}
TCL
cd "$dir"
start rc.cir
dialog=$(window "Add or edit a formula")
# The name field has the focus; the formula field follows; Return views, Escape closes.
xdotool windowfocus --sync "$dialog"
xdotool type D
keys "$dialog" Tab
xdotool type 'V(IN)-V(OUT)'
keys "$dialog" Return
keys "$dialog" Escape
gone "$dialog" "the formula dialog"
dialog=$(window "Dump waveforms in text format")
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 246)) $((Y + 116)) click --repeat 3 --delay 80 1
xdotool type 1m
keys "$dialog" Return
until_true "the text dump" test -s "$dir/rc.dat"
keys "$main" ctrl+s
until_true "the formula's directive" grep -q '{D = V(IN) - V(OUT)}' "$dir/rc.cir"
quit
# The rows 0 to 5 ms: TIME, V(OUT), D; the step starts after the first row.
awk 'NF == 3 && $1 + 0 == $1 {
         rows++
         want = $1 > 0 ? exp(-$1 / 1e-3) : 0
         if ($3 - want > 1e-3 || want - $3 > 1e-3) bad = bad " " $1
     }
     END { exit !(rows == 6 && bad == "") }' "$dir/rc.dat" ||
    fail "rc.dat does not hold D = exp(-t/tau) every 1 ms: $(cat "$dir/rc.dat")"
echo "formula dialog: ok"
