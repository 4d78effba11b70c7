#!/bin/sh
# netsetup as the netlister starts it, on a virtual display: the option file named on the
# command line, "Flatten netlist" ticked with the mouse, Save, then Generate, which writes the
# request and ends the program. Run on a virtual display (on_display.sh):
# netsetup_run_test.sh <netsetup> <source dir> <scratch>.
set -eu
netsetup=$1
source_dir=$2
dir=$3

. "$source_dir/tests/gui/user.sh"
new_user "$dir"
printf '[Defaults]\nspice=yes\nflat=no\n' >"$dir/opts.ini"

"$netsetup" "$dir/opts.ini" >"$dir/out" 2>&1 &
pid=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^KORVANET Configuration Tool$' |
    head -n 1)
[ -n "$window" ] || fail "no window titled KORVANET Configuration Tool: $(cat "$dir/out")"
sleep 0.5

# click <x> <y>: a click at that place of the window (the layout of fixed fonts and pictures).
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.4
}
# wait_for <text> <what>: until the option file holds the line.
wait_for() {
    tries=0
    until grep -qx "$1" "$dir/opts.ini"; do
        tries=$((tries + 1))
        [ $tries -lt 50 ] || fail "$2: no line $1 in $(cat "$dir/opts.ini")"
        sleep 0.1
    done
}

click 90 101    # the tree's "Netlist" section
click 212 302   # "Flatten netlist (Verilog only)"
click 96 21     # Save
wait_for 'flat=yes' 'Save after ticking Flatten netlist'
grep -qx 'generate=no' "$dir/opts.ini" || fail "the save asked to generate: $(cat "$dir/opts.ini")"

click 273 21    # Generate
tries=0
while kill -0 $pid 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 50 ] || fail "Generate did not end netsetup"
    sleep 0.1
done
status=0
wait $pid || status=$?
[ $status -eq 0 ] || fail "netsetup ended with $status: $(cat "$dir/out")"
wait_for 'generate=yes' 'Generate'
grep -qx 'flat=yes' "$dir/opts.ini" || fail "Generate lost the option: $(cat "$dir/opts.ini")"
