#!/bin/sh
# Korva_Toolbar as a PowerLogic user runs it, on a virtual display: plsim serves the divider,
# korva_ole is registered and started by the toolbar's first netlist. Netlist, runs, back
# annotation, probes both ways, the sweep and Monte Carlo forms and the source update, each
# checked in the simulator (korvactl), in the design (plsim's fixture and log) and in the
# status texts, which the toolbar also writes to its output. Run on a virtual display
# (on_display.sh): toolbar_run_test.sh <Korva_Toolbar> <korva_ole> <korvactl> <plsim>
# <gui test dir> <scratch>.
set -eu
toolbar=$1
ole=$2
ctl=$3
plsim=$4
gui_tests=$5
dir=$6

. "$gui_tests/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"
DISPLAY= "$ole" -RegServer || fail "-RegServer ended with $?"

cat >"$dir/divider.plf" <<'FIXTURE'
design divider.sch
sheet Sheet1
sheet Sheet2
net IN
net OUT
net GND
part V1 VSRC
attribute V1 KORVA PREFIX=VSRC
attribute V1 DC MAGNITUDE=5
part R1 RES
attribute R1 KORVA PREFIX=R
attribute R1 VALUE=1k
part R2 RES
attribute R2 KORVA PREFIX=R
attribute R2 VALUE=3k
gate V1 V1
gate R1 R1
gate R2 R2
pin V1 1 V1 IN
pin V1 2 V1 GND
pin R1 1 R1 IN
pin R1 2 R1 OUT
pin R2 1 R2 OUT
pin R2 2 R2 GND
FIXTURE
# The user's own directives, which the netlister keeps.
printf '.TRAN 10n 1u\n.TRACE TRAN V(IN)\n.AC DEC 5 1 1MEG\n.TRACE AC VDB(OUT)\n' >"$dir/divider.pat"
cd "$dir"

# The desktop's opener only says what it was asked to open.
mkdir -p "$dir/desktop"
printf '#!/bin/sh\necho "$1" >>"%s/opened"\n' "$dir" >"$dir/desktop/xdg-open"
chmod +x "$dir/desktop/xdg-open"
export PATH="$dir/desktop:$PATH"

"$plsim" "$dir/divider.plf" "$dir/plsim.log" 2>"$dir/plsim.err" &
powerlogic=$!
"$toolbar" >"$dir/out" 2>&1 &
pid=$!
cleanup() {
    kill $pid $powerlogic 2>/dev/null || true
    "$ctl" Quit >/dev/null 2>&1 || true
}
trap cleanup EXIT

main=$(window 'KORVA PowerLogic Interface - 5\.5\.0')
sleep 0.5

# click <window> <x> <y>
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.4
}
# Buttons of the toolbar's row, and the arrows of their menus. A probe shows its result for a
# second before the toolbar takes the next click.
button() {
    sleep 1.2
    case $1 in
    net) click "$main" 14 36 ;;
    net_menu) click "$main" 33 36 ;;
    params) click "$main" 53 36 ;;
    probe) click "$main" 247 36 ;;
    esac
}
# said <text>: the toolbar's latest status text is that.
said() {
    [ "$(tail -n 1 "$dir/out")" = "$1" ]
}
status_is() {
    until_true "status '$1'" said "$1"
}
# select_only <net>...: the nets selected in the design, none else.
select_only() {
    sed -e 's/^net \([A-Z]*\).*$/net \1/' "$dir/divider.plf" >"$dir/fixture.new"
    for net in "$@"; do
        sed -i "s/^net $net\$/net $net selected/" "$dir/fixture.new"
    done
    mv "$dir/fixture.new" "$dir/divider.plf"
}
in_design() {
    grep -qxF "$1" "$dir/divider.plf"
}
in_pattern() {
    grep -qxF "$1" "$dir/divider.pat"
}

# Netlist: netxfer writes the files, korva_ole loads the netlist.
button net
status_is 'Netlist loaded'
[ "$("$ctl" GetCircuitPath | head -n 1)" = "$dir/divider.nsx" ] ||
    fail "the simulator holds $("$ctl" GetCircuitPath)"
grep -q '^Loading net name mapping\.\.\.$' "$dir/out" || fail "no name maps: $(cat "$dir/out")"

# Back annotation of an operating point run in the simulator.
"$ctl" RunMenuCommand operatingpointrun
button net_menu
xdotool key Down Down Return
status_is 'Edit component attributes to see KORVA information'
in_design 'attribute R1 KORVA V(2)=3.75V' || fail "no operating point on R1: $(cat divider.plf)"

# Runs: the analysis group is enabled.
xdotool windowfocus --sync "$main" key ctrl+t
status_is ' '
grep -qx 'Please wait for end of simulation\.\.\.' "$dir/out" || fail "no run: $(cat "$dir/out")"
xdotool windowfocus --sync "$main" key ctrl+y
status_is ' '

# Probes from the schematic: GND goes by its simulator name, OUT by its own.
select_only GND
button probe
status_is 'Net GND renamed 0'
select_only OUT
button probe
status_is 'Net OUT selected'
"$ctl" RunMenuCommand showtransient
"$ctl" SelectSignal 'V(OUT)'
[ "$("$ctl" GetSelectedSignalName)" = 'V(OUT)' ] || fail "the transient window has no V(OUT)"

# A trace selected in the simulator makes its net blink in the schematic, on its sheet.
"$ctl" RunMenuCommand showac
"$ctl" SelectSignal 'VDB(OUT)'
[ "$("$ctl" GetSelectedSignalName)" = 'VDB(OUT)' ] || fail "the AC window has no VDB(OUT)"
select_only
: >"$dir/plsim.log"
button probe
status_is 'Signal OUT selected'
[ "$(grep -c '^mark 2 OUT 1$' plsim.log)" -eq 5 ] || fail "OUT marked: $(cat plsim.log)"
[ "$(grep -c '^mark 2 OUT 0$' plsim.log)" -eq 5 ] || fail "OUT unmarked: $(cat plsim.log)"
[ "$(grep -c '^sheet ' plsim.log)" -eq 1 ] && grep -qx 'sheet Sheet1' plsim.log ||
    fail "sheets shown: $(cat plsim.log)"
[ "$(head -n 2 plsim.log)" = "call 10507
mark 9999  0" ] || fail "the probe did not unmark everything first: $(cat plsim.log)"
"$ctl" SelectSignal 'none'

# The sweep form: a linear sweep of R1_VALUE, then none.
button params
xdotool key Down Down Down Return
sweep=$(window 'Sweep Parameters')
sleep 0.5
click "$sweep" 40 43    # R1_VALUE
click "$sweep" 180 47   # the type
xdotool key ctrl+a type 'Linear Sweeping'
for edit in '101 1k' '149 10k' '197 1k'; do
    set -- $edit
    click "$sweep" 205 "$1"
    xdotool key ctrl+a type "$2"
done
click "$sweep" 243 237  # Apply
until_true "the .STEP line" in_pattern '.STEP R1_VALUE 1k 10k LIN 1k'
[ "$(grep -c '^//\.PARAMSWEEP as converted in \.STEP$' divider.pat)" -eq 1 ] ||
    fail "the converted .PARAMSWEEP comment: $(cat divider.pat)"
[ "$("$ctl" GetSweepParameters | tr '\n' ' ')" = 'R1_VALUE 0 0 1000 10000 1000 0 ' ] ||
    fail "the simulator's sweep: $("$ctl" GetSweepParameters | tr '\n' ' ')"
click "$sweep" 180 47
xdotool key ctrl+a type 'Select Type'
click "$sweep" 243 237
until_true "the .STEP line removed" sh -c "! grep -q '^\.STEP' '$dir/divider.pat'"

# The Monte Carlo form.
button params
xdotool key Down Down Down Down Return
runs=$(window 'MonteCarlo Parameters')
sleep 0.5
click "$runs" 40 40
xdotool key ctrl+a type 25
click "$runs" 140 40
until_true "the Monte Carlo line" in_pattern '.RUNMONTECARLO 25'
grep -qx '\.RUNMONTECARLO 25' "$dir/out" || fail "no Monte Carlo status: $(cat "$dir/out")"

# The source update: V1's edited line reaches the part, a hand-written source line nothing.
sed -i 's/^V1 .*$/V1        IN 0  DC 7 AC 1 90/' divider.pat
printf 'VHAND     IN 0  DC 9 AC 2 0\n' >>divider.pat
button net_menu
xdotool key Down Return
until_true "V1's AC phase" in_design 'attribute V1 AC PHASE=90'
in_design 'attribute V1 DC MAGNITUDE=7' && in_design 'attribute V1 AC MAGNITUDE=1' ||
    fail "V1's attributes: $(cat divider.plf)"
! grep -q 'VHAND\|=9$' divider.plf || fail "the hand-written source changed the design"

# F1 over a button opens that button's page beside the program.
xdotool windowfocus --sync "$main" mousemove --window "$main" 88 36 key F1
opened() {
    [ -s "$dir/opened" ]
}
until_true "the help page" opened
[ "$(cat "$dir/opened")" = "$(dirname "$toolbar")/korva_toolbar_3000.html" ] ||
    fail "help opened $(cat "$dir/opened")"

kill -0 $pid || fail "the toolbar ended: $(cat "$dir/out")"
kill $pid
wait $pid || true

# A toolbar installed alone: no help pages and no netxfer beside it, whatever the working
# directory and the path hold.
mkdir -p "$dir/alone/bin"
ln -s "$(dirname "$toolbar")/../lib" "$dir/alone/lib"
cp "$toolbar" "$dir/alone/bin/"
cp "$(dirname "$toolbar")/netxfer" "$dir/desktop/"
"$dir/alone/bin/$(basename "$toolbar")" >"$dir/out" 2>&1 &
pid=$!
main=$(window 'KORVA PowerLogic Interface - 5\.5\.0')
sleep 0.5
xdotool windowfocus --sync "$main" mousemove --window "$main" 88 36 key F1
status_is 'Help file not found !'
button net
status_is 'netxfer could not be started: No such file or directory'
echo "toolbar: all checks passed"
