#!/bin/sh
# The library paths, source and wizard dialogs as a user meets them, on a virtual display:
# a global library path chosen and stored, the view of an analog source, a clock edited into
# its .CLK line and run without a reload, and the circuit wizard changing a capacitor, running
# the transient with it and putting it back. Every check reads back the files and the registry
# the dialogs leave. Run on a virtual display (on_display.sh):
#   source_dialogs_test.sh <korva> <scratch>
set -eu
korva=$1
dir=$2

. "$(dirname "$0")/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"

# value_at <master file> <seconds>: the first trace's value at the first row from that time on;
# the rows are pairs of doubles, aligned on the end of the file.
value_at() {
    size=$(stat -c %s "$1")
    tail -c $((16 * (size / 16 - 2))) "$1" | od -An -tf8 -v | tr -s ' ' '\n' | grep -v '^$' |
        paste - - | awk -v at="$2" '$1 >= at { print $2; exit }'
}
# near <value> <wanted>: within a hundredth.
near() {
    awk -v got="$1" -v want="$2" 'BEGIN { d = got - want; exit !(d < 0.01 && d > -0.01) }'
}
# click <window> <x> <y>: a click at that point of the window, which gets the focus first.
click() {
    xdotool windowfocus --sync "$1"
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.5
}
# menu <keys...>: a menu item chosen by keys from the menu bar.
menu() {
    keys "$main" F10 "$@" Return
}
pid=
trap 'kill $pid 2>/dev/null || true' EXIT

cat >"$dir/rc.cir" <<'CIR'
* RC step, tau = 1 ms
V1 in 0 PWL(0 0 1u 1)
VP p 0 PULSE(0 1 0 1n 1n 10u 20u)
RP p 0 1k
R1 in out 1k
C1 out 0 1u
.TRAN 10u 5m
.TRACE TRAN V(OUT) Min=0 Max=1
.END
CIR
cat >"$dir/clk.cir" <<'CIR'
* a clock
R1 A 0 1k
.CLK CK 0 SU0 5 SU1 .REP 10
.LTRACE TRAN CK
.TRAN 1n 30n
.END
CIR

# ---- Library paths: a global path added and stored --------------------------------------------
# The chooser starts in the working directory, the circuit's: OK takes it.
cat >"$dir/config/korva.tcl" <<'TCL'
after 300 { KORVA_RunMenuCommand loadlibrary }
TCL
start rc.cir
dialog=$(window 'Library paths')
click "$dialog" 144 444
chooser=$(window 'Please select a directory.')
keys "$chooser" Return
gone "$chooser" "the folder chooser"
click "$dialog" 532 497
gone "$dialog" "the dialog"
grep -qxF "Entry0=sz:\"$dir\"" "$dir/config/registry.ini" ||
    fail "no Entry0: $(cat "$dir/config/registry.ini")"
[ ! -e "$dir/userlib/KorvaLibPP.rpt" ] || fail "the empty report stayed"
rm "$dir/config/korva.tcl"

# ---- Analog sources: the view of a pulse source ------------------------------------------------
# Design is the menu bar's fourth menu, Analog Sources its first item.
menu Right Right Right Down
dialog=$(window 'Analog Source Selection')
click "$dialog" 100 40
keys "$dialog" End
click "$dialog" 139 269
view=$(window 'Source Edition')
keys "$view" Escape
gone "$view" "the source view"
keys "$dialog" alt+c
gone "$dialog" "the selection"

# ---- Circuit wizard: C1 doubled, run, refused quit, put back ----------------------------------
keys "$main" ctrl+t
until_true "the first run did not end at 5 ms" at_time "$dir/rc.tmf" 0.005
menu Right Right Down
wizard=$(window 'Circuit Wizard')
click "$wizard" 150 30
# The capacitor's line: after the temperature, the two source groups and the group title.
keys "$wizard" Down Down Down Down Down Down Down Down Down Down
rm "$dir/rc.tmf"
click "$wizard" 173 388
click "$wizard" 242 388
until_true "the wizard's run did not end at 5 ms" at_time "$dir/rc.tmf" 0.005
# C1 doubled: at 2 ms the output has risen by 1 - 1/e.
near "$(value_at "$dir/rc.tmf" 0.002)" 0.632 || fail "tau is not 2 ms: $(value_at "$dir/rc.tmf" 0.002)"
keys "$main" ctrl+q
sleep 1
kill -0 $pid 2>/dev/null || fail "Ctrl+Q quit with the wizard open"
keys "$wizard" alt+c
gone "$wizard" "the wizard"
# Closed, the wizard has put C1 back.
rm "$dir/rc.tmf"
keys "$main" ctrl+t
until_true "the last run did not end at 5 ms" at_time "$dir/rc.tmf" 0.005
near "$(value_at "$dir/rc.tmf" 0.002)" 0.865 || fail "tau is not 1 ms: $(value_at "$dir/rc.tmf" 0.002)"
quit

# ---- Logic sources: a clock edited in place, run without a reload -----------------------------
start clk.cir
# Logic Sources is the Design menu's second item.
menu Right Right Right Down Down
dialog=$(window 'Logic Source Selection')
click "$dialog" 100 40
click "$dialog" 139 269
editor=$(window 'Logic Source Edition')
click "$editor" 551 453
xdotool key ctrl+a
xdotool type 4
click "$editor" 719 688
gone "$editor" "the editor"
keys "$dialog" alt+c
gone "$dialog" "the selection"
[ "$(grep '^\.CLK' "$dir/clk.cir")" = '.CLK CK 0 SU0 6 SU1 .REP 10' ] ||
    fail "the .CLK line is $(grep '^\.CLK' "$dir/clk.cir")"
keys "$main" ctrl+t
until_true "the clock's run did not end" test -s "$dir/clk.bhf"
[ "$(grep -c 'Loading circuit' "$dir/out")" -le 1 ] || fail "the edit reloaded the circuit"
quit
