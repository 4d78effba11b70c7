#!/bin/sh
# The set-up dialogs as a user meets them, on a virtual display, with keys only; every check
# reads back the files the runs leave. The transient dialog opens collapsed on its basic fields
# with the end time selected: typing a new end time and Return runs the transient to it, and
# the pattern file gets the dialog's lines in place of its .TRAN line; Return with nothing
# changed and Escape leave the file as it is. Then the Directives dialog, the question of a
# circuit without a small-signal source, a MOS width swept by the DC transfer dialog, and the
# Monte Carlo, Imbalance Locate and Sweep dialogs with their series. Run on a virtual display
# (on_display.sh): setup_dialogs_test.sh <korva> <source dir> <scratch>
set -eu
korva=$1
circuits=$2/tests/circuits
dir=$3

. "$(dirname "$0")/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"
rc_step() {
    cat <<CIR
* RC step, tau = 1 ms
V1 in 0 PWL(0 0 1u 1)
R1 in out 1k
C1 out 0 1u
.TRAN 10u $1
.TRACE TRAN V(OUT) Min=0 Max=1
.END
CIR
}
rc_step 5m >"$dir/rc.cir"

# runs_in <report> <count>: the Monte Carlo report lists that many runs.
runs_in() {
    [ "$(grep -c '^### .*, run [0-9]' "$1" 2>/dev/null)" = "$2" ]
}
# line_is <file> <prefix> <line>: the file's one line of that prefix is the line.
line_is() {
    [ "$(grep -c "^$2" "$1")" -eq 1 ] && [ "$(grep "^$2" "$1")" = "$3" ] ||
        fail "wanted '$3' in $(cat "$1")"
}
pid=
trap 'kill $pid 2>/dev/null || true' EXIT

# ---- Transient: a new end time, then Return and Escape with nothing changed ----------------
# The start-up script opens the dialog as the Transient sub-menu's Parameters item does, and
# again each time the one before and its run are over.
cat >"$dir/config/korva.tcl" <<'TCL'
after 300 {
    KORVA_RunMenuCommand transientparms
    KORVA_RunMenuCommand transientparms
    KORVA_RunMenuCommand transientparms
}
TCL
start rc.cir
dialog=$(window 'Transient analysis parameters')
# Collapsed, the dialog fits its basic pane.
height=$(xdotool getwindowgeometry "$dialog" | awk '/Geometry:/ { split($2, size, "x"); print size[2] }')
[ "$height" -lt 300 ] || fail "the collapsed dialog is $height pixels high"
xdotool windowfocus --sync "$dialog" type "2m"
xdotool key Return
gone "$dialog" "the dialog"
until_true "the run did not end at 2 ms" at_time "$dir/rc.tmf" 0.002

grep -q '^\.Tran 10us 2ms 0s noise=no' "$dir/rc.cir" || fail "no .Tran line: $(cat "$dir/rc.cir")"
! grep -q '^\.TRAN 10u 5m' "$dir/rc.cir" || fail "the old .TRAN line stayed"
for prefix in '.H ' '.Method ' '.Eps '; do
    [ "$(grep -c "^$prefix" "$dir/rc.cir")" -eq 1 ] || fail "no $prefix line: $(cat "$dir/rc.cir")"
done
for line in '* RC step, tau = 1 ms' 'V1 in 0 PWL(0 0 1u 1)' 'R1 in out 1k' 'C1 out 0 1u' \
    '.TRACE TRAN V(OUT) Min=0 Max=1'; do
    grep -qxF "$line" "$dir/rc.cir" || fail "the line '$line' changed"
done
[ "$(tail -n 1 "$dir/rc.cir")" = .END ] || fail "the file no longer ends with .END"

# Reopened, the fields show what was stored: Run with nothing typed runs to 2 ms again and
# leaves the file as it is.
cp "$dir/rc.cir" "$dir/before.cir"
rm "$dir/rc.tmf"
dialog=$(window 'Transient analysis parameters')
keys "$dialog" Return
gone "$dialog" "the dialog"
until_true "the second run did not end at 2 ms" at_time "$dir/rc.tmf" 0.002
cmp -s "$dir/rc.cir" "$dir/before.cir" || fail "Run with nothing changed rewrote the pattern file"
# Left with Escape: the file stays as it is.
dialog=$(window 'Transient analysis parameters')
keys "$dialog" Escape
gone "$dialog" "the dialog"
cmp -s "$dir/rc.cir" "$dir/before.cir" || fail "Escape changed the pattern file"
quit

# An end time whose digits the display rounds keeps them when Run changes nothing.
rc_step 1.2345m >"$dir/digits.cir"
cp "$dir/digits.cir" "$dir/digits.before"
cat >"$dir/config/korva.tcl" <<'TCL'
after 300 { KORVA_RunMenuCommand transientparms }
TCL
start digits.cir
dialog=$(window 'Transient analysis parameters')
keys "$dialog" Return
gone "$dialog" "the dialog"
until_true "the run did not end at 1.2345 ms" at_time "$dir/digits.tmf" 0.0012345
cmp -s "$dir/digits.cir" "$dir/digits.before" || fail "1.2345m was rewritten: $(cat "$dir/digits.cir")"
quit
rm "$dir/config/korva.tcl"

# ---- Directives: a new temperature; no small-signal source -----------------------------------
start rc.cir
# Design is the menu bar's fourth menu, Directives its last item.
keys "$main" F10 Right Right Right Up Return
dialog=$(window Directives)
# The first field has the focus; the temperature is the fourteenth field or box.
keys "$dialog" Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
xdotool type 50
keys "$dialog" Return
gone "$dialog" "the dialog"
line_is "$dir/rc.cir" '\.Temp ' '.Temp 50'

# Small signal without an AC source: the question, and No opens nothing and runs nothing.
keys "$main" ctrl+shift+y
box=$(window KORVA)
keys "$box" alt+n
gone "$box" "the question"
sleep 1
! xdotool search --onlyvisible --name '^Small signal analysis parameters$' >/dev/null ||
    fail "No opened the small-signal dialog"
! ls "$dir"/rc.*ac* >/dev/null 2>&1 || fail "No ran the small-signal analysis: $(ls "$dir")"
quit

# decline_trace_offer: a run whose window has no graph offers the analog signals first; Close
# lets it run without a trace.
decline_trace_offer() {
    offer=$(window 'Add analog trace')
    keys "$offer" Escape
    gone "$offer" "the trace offer"
}

# ---- DC transfer: a MOS width from 1u to 10u by 1u -----------------------------------------
cat >"$dir/mos.cir" <<'CIR'
* NMOS output
VD D 0 5
VG G 0 3
M1 D G 0 0 NM W=2u L=1u
.MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u
.PRINT DC I(VD)
.END
CIR
start mos.cir
keys "$main" ctrl+shift+d
dialog=$(window 'DC transfer analysis parameters')
# The kinds are sorted: Mosfet is above Temperature, which has the focus; its attribute is
# Width; M1 is the first instance. A start equal to the stop keeps the dialog with the stop
# selected, which 10u then replaces.
keys "$dialog" Up Tab Tab Down Tab
xdotool type 1u
keys "$dialog" Tab
xdotool type 1u
keys "$dialog" Tab
xdotool type 1u
keys "$dialog" Return
xdotool search --onlyvisible --name '.' | grep -qx "$dialog" || fail "Run went with start = stop"
xdotool type 10u
keys "$dialog" Return
gone "$dialog" "the dialog"
decline_trace_offer
# Ten rows of two doubles (the width, I(VD)) end the results: widths 1u to 10u.
widths() {
    [ -s "$dir/mos.dmf" ] &&
        [ "$(tail -c 160 "$dir/mos.dmf" | od -An -v -tf8 -w16 | awk '{ printf "%g ", $1 }')" = \
            '1e-06 2e-06 3e-06 4e-06 5e-06 6e-06 7e-06 8e-06 9e-06 1e-05 ' ]
}
until_true "no ten widths in mos.dmf" widths
line_is "$dir/mos.cir" '\.DC ' '.DC LIN M1.Width 1u 10u 1u'
quit

# ---- Monte Carlo: three runs of the operating point ----------------------------------------
cp "$circuits/mc_divider.cir" "$dir/"
start mc_divider.cir
# Simulate, Virtual Yield, Monte Carlo...
keys "$main" alt+s y Return
dialog=$(window 'Monte Carlo analysis parameters')
# The analysis list has the focus: Operating Point is two above Transient; the run count
# follows the parameters button.
keys "$dialog" Up Up Tab Tab
xdotool type 3
keys "$dialog" Return
gone "$dialog" "the dialog"
until_true "no three runs in the report" runs_in "$dir/mc_divider.mc" 3
line_is "$dir/mc_divider.cir" '\.MC ' '.MC 3'
quit

# ---- Imbalance Locate: no seed keeps Run grey; seed 5, only one device at a time ------------
cp "$circuits/rnoise_divider.cir" "$dir/"
start rnoise_divider.cir
keys "$main" alt+s y Down Return
dialog=$(window 'Imbalance Locate analysis parameters')
# DC Transfer; the devices list ("All Except one" down to "Only one"), then back to the seed.
keys "$dialog" Up Tab Tab Tab Down shift+Tab
xdotool type 0
keys "$dialog" Return
xdotool search --onlyvisible --name '.' | grep -qx "$dialog" || fail "Run went with seed 0"
keys "$dialog" BackSpace
xdotool type 5
keys "$dialog" Return
gone "$dialog" "the dialog"
until_true "no run per matched device in the report" runs_in "$dir/rnoise_divider.mc" 2
line_is "$dir/rnoise_divider.cir" '\.Rand ' '.Rand 5'
line_is "$dir/rnoise_divider.cir" '\.ImbalanceLocate ' '.ImbalanceLocate type=only'
quit

# ---- Sweep: the list made a linear range, three DC transfers ----------------------------------
cp "$circuits/step_divider.cir" "$dir/"
start step_divider.cir
# Sweep... is the Simulate menu's last item that is enabled.
keys "$main" alt+s Up Return
dialog=$(window 'Sweep analysis parameters')
# DC Transfer; List cleared, which enables the range: step, stop and start backwards from it.
keys "$dialog" Up Tab Tab Tab space shift+Tab shift+Tab
xdotool type 500
keys "$dialog" shift+Tab
xdotool type 2k
keys "$dialog" shift+Tab
xdotool type 1k
keys "$dialog" Return
gone "$dialog" "the dialog"
decline_trace_offer
plots() {
    [ "$(strings "$dir/step_divider.raw" 2>/dev/null | grep -c '^Plotname: dc transfer')" = 3 ]
}
until_true "no three DC transfers in step_divider.raw" plots
[ "$(strings "$dir/step_divider.raw" | grep '^No. Points:' | tr -s ' ' | sort -u)" = 'No. Points: 6 ' ] ||
    fail "the DC transfers do not have six points each"
line_is "$dir/step_divider.cir" '\.Step ' '.Step RVAL 1K 2K LIN 500'
quit
