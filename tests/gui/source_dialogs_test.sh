#!/bin/sh
# The library paths, MOS characteristics, source and wizard dialogs as a user meets them, on a
# virtual display: a global library path chosen and stored, the MOS characteristics built with
# their defaults and dumped in text, the view of an analog source, a clock edited into
# its .CLK line and run without a reload, and the circuit wizard changing a capacitor, running
# the transient with it and putting it back. The checks read back the files and the registry
# the dialogs leave, and the drawn waveforms from screenshots by the pixel probe. Run on a
# virtual display (on_display.sh):
#   source_dialogs_test.sh <korva> <pixel probe> <scratch>
set -eu
korva=$1
probe=$2
dir=$3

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
# about <value> <wanted>: within a hundredth.
about() {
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
# screenshot <name>: the screen, once what the last run drew has reached it.
screenshot() {
    sleep 1
    import -window root -depth 8 "$dir/$1"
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
about "$(value_at "$dir/rc.tmf" 0.002)" 0.632 || fail "tau is not 2 ms: $(value_at "$dir/rc.tmf" 0.002)"
# And so the window draws it, narrowed beside the wizard: 1 - exp(-t/2 ms) at 1, 2 and 3 ms.
screenshot wizard.ppm
tau=2 frame_line=300 check_view "$dir/wizard.ppm" "0 255 255" 0 5 0 1 1 2 3
keys "$main" ctrl+q
sleep 1
kill -0 $pid 2>/dev/null || fail "Ctrl+Q quit with the wizard open"
keys "$wizard" alt+c
gone "$wizard" "the wizard"
# Closed, the wizard has put C1 back.
rm "$dir/rc.tmf"
keys "$main" ctrl+t
until_true "the last run did not end at 5 ms" at_time "$dir/rc.tmf" 0.005
about "$(value_at "$dir/rc.tmf" 0.002)" 0.865 || fail "tau is not 1 ms: $(value_at "$dir/rc.tmf" 0.002)"
screenshot restored.ppm
frame_line=300 check_view "$dir/restored.ppm" "0 255 255" 0 5 0 1 1 2 3
quit

# ---- MOS characteristics: the defaults stored, the curves dumped in text ----------------------
cat >"$dir/nmos.cir" <<'CIR'
* level-1 NMOS with a drain load
VDD DD 0 5
RD DD D 1k
VG G 0 2
M1 D G 0 0 NM W=10u L=1u
.MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u LAMBDA=0.02
.END
CIR
start nmos.cir
mos_dump "$dir/curves.dat"
grep -qx 'VDS@VGS.XStep=0.05' "$dir/nmos-korva/nmos.preferences" ||
    fail "no MosCharacteristics keys: $(cat "$dir/nmos-korva/nmos.preferences")"
# Ids at VGS 2 V (the third value), as ngspice's level-1 .DC of the card gives it ("dc VD 0 3
# 0.5", print -i(VD)), within a thousandth of the largest current, 2.8 mA at VGS 3 V.
dumped_ids "$dir/curves.dat" 3 >"$dir/ids"
for pair in "0 0" "0.5 5.3025e-04" "1 8.16e-04" "1.5 8.7035e-04" "2 8.788e-04" "2.5 8.8725e-04" \
    "3 8.957e-04"; do
    set -- $pair
    awk -v vds="$1" -v ids="$2" '$1 - vds < 1e-9 && vds - $1 < 1e-9 { found = 1; d = $2 - ids }
        END { exit !(found && d < 2.8e-6 && d > -2.8e-6) }' "$dir/ids" ||
        fail "Ids at VDS $1 V is not $2: $(cat "$dir/ids")"
done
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
# The drawn clock (cyan, the first trace colour) rises at 6 and 16 ns of the 30 shown and falls
# at 10 and 20: its edges are the vertical runs of its colour, low before a rise, high after.
screenshot clock.ppm
left=$(verticals "$dir/clock.ppm" | head -n 1)
right=$(verticals "$dir/clock.ppm" | tail -n 1)
top=$(horizontals "$dir/clock.ppm" 300 | sed -n 2p)
bottom=$(horizontals "$dir/clock.ppm" 300 | sed -n 3p)
[ -n "$left" ] && [ -n "$bottom" ] || fail "no logic band in the transient window"
column() { awk -v t="$1" -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + t / 30 * (r - l) + 0.5 }'; }
edges=$("$probe" "$dir/clock.ppm" vruns 0 255 255 5 |
    awk -v top="$top" -v bottom="$bottom" '$2 >= top && $3 <= bottom { print $1 }' | sort -nu)
edge_near() {
    for edge in $edges; do
        [ $((edge - $1)) -le 2 ] && [ $(($1 - edge)) -le 2 ] && return 0
    done
    return 1
}
level() {
    row=$(trace_row "$dir/clock.ppm" "$(column "$1")" "$top" "$bottom" "0 255 255")
    [ -n "$row" ] || fail "no level of CK at $1 ns"
    echo "$row"
}
for rise in 6 16; do
    edge_near "$(column $rise)" || fail "no edge of CK at $rise ns (column $(column $rise)): $edges"
    [ "$(level $((rise + 1)))" -lt "$(level $((rise - 1)))" ] || fail "CK does not rise at $rise ns"
done
for old in 5 15; do
    ! edge_near "$(column $old)" || fail "CK still rises at $old ns: $edges"
done
quit
