#!/bin/sh
# The main window on a virtual display, started as a user starts it: its title and placement,
# a start-up script that runs an analysis by its command word, Ctrl+Q, and the placement kept
# for the next start. Run on a virtual display (on_display.sh):
# main_window_test.sh <korva> <source dir> <scratch>.
set -eu
korva=$1
source_dir=$2
dir=$3

. "$(dirname "$0")/user.sh"
new_user "$dir"
mkdir -p "$dir/batch"
cp "$source_dir/examples/rc_lowpass.cir" "$dir/rc.cir"
cp "$source_dir/examples/rc_lowpass.cir" "$dir/batch/rc.cir"

# A user who chose a flavour and left the window at a known place.
placement='HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\Viewer\Environment\Window'
cat > "$dir/config/registry.ini" <<INI
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\Spice]
Flavor=dword:4
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\Tips]
Show=dword:0
[$placement]
Maximized=dword:0
Left=dword:40
Top=dword:30
Right=dword:740
Bottom=dword:530
INI
# Sourced by the installation's start-up script once the window is up.
cat > "$dir/config/korva.tcl" <<'TCL'
after 100 {
    KORVA_RunMenuCommand operatingpointrun
    close [open [file join $env(KORVA_CONFIG_DIR) ready] w]
}
TCL

# Starts the window on the circuit and waits until the start-up script has run; the window's id.
start() {
    rm -f "$dir/config/ready"
    "$korva" --no-logo "$dir/rc.cir" >"$dir/out$1" 2>&1 &
    pid=$!
    tries=0
    while [ ! -e "$dir/config/ready" ]; do
        tries=$((tries + 1))
        [ $tries -lt 300 ] || fail "no start-up script after 30 s: $(cat "$dir/out$1")"
        kill -0 $pid 2>/dev/null || fail "korva ended early: $(cat "$dir/out$1")"
        sleep 0.1
    done
    window=$(timeout 10 xdotool search --sync --name '^KORVA 5\.5\.0 - rc\.cir$' | head -n 1)
    [ -n "$window" ] || fail "no window titled KORVA 5.5.0 - rc.cir"
}

geometry() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$X $Y $WIDTH $HEIGHT"
}

quit() {
    xdotool windowfocus --sync "$window" key ctrl+q
    status=0
    wait $pid || status=$?
    [ $status -eq 0 ] || fail "Ctrl+Q ended korva with $status: $(cat "$dir/out$1")"
}

start 1
[ "$(geometry)" = "40 30 700 500" ] || fail "first placement $(geometry), wanted 40 30 700 500"
"$korva" -b -o "$dir/batch/rc.cir" >"$dir/batch/out" 2>&1 || fail "batch run: $(cat "$dir/batch/out")"
cmp "$dir/rc.op" "$dir/batch/rc.op" || fail "the start-up script's .op differs from the batch run's"
xdotool windowmove --sync "$window" 60 50 windowsize --sync "$window" 640 420
# The toolkit takes a new size at its next layout pass, which an early key press can overtake.
sleep 0.5
quit 1
grep -q '^Left=dword:60$' "$dir/config/registry.ini" || fail "placement not saved: $(cat "$dir/config/registry.ini")"

start 2
[ "$(geometry)" = "60 50 640 420" ] || fail "restored placement $(geometry), wanted 60 50 640 420"
quit 2
echo "main window checks passed"
