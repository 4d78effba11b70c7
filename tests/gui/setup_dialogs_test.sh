#!/bin/sh
# The transient set-up dialog as a user meets it, on a virtual display: it opens collapsed on
# its basic fields with the end time selected, so that typing a new end time and Return runs
# the transient to it; the pattern file gets the dialog's lines in place of its .TRAN line. A
# second opening left with Escape changes nothing. Run inside xvfb-run:
#   setup_dialogs_test.sh <korva> <scratch>
set -eu
korva=$1
dir=$2

. "$(dirname "$0")/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"
cat >"$dir/rc.cir" <<'CIR'
* RC step, tau = 1 ms
V1 in 0 PWL(0 0 1u 1)
R1 in out 1k
C1 out 0 1u
.TRAN 10u 5m
.TRACE TRAN V(OUT) Min=0 Max=1
.END
CIR
# The start-up script opens the dialog as the Transient sub-menu's Parameters item does, and
# again once the first one and its run are over.
cat >"$dir/config/korva.tcl" <<'TCL'
after 300 {
    KORVA_RunMenuCommand transientparms
    KORVA_RunMenuCommand transientparms
}
TCL

# dialog: the id of the visible transient dialog, once there.
dialog() {
    found=$(timeout 30 xdotool search --sync --onlyvisible --name '^Transient analysis parameters$' |
        head -n 1)
    [ -n "$found" ] || fail "no transient dialog: $(cat "$dir/out")"
    echo "$found"
}
# gone <id>: the window has closed.
gone() {
    tries=0
    while xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1"; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "the dialog stayed"
        sleep 0.1
    done
}

"$korva" --no-logo "$dir/rc.cir" >"$dir/out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
window=$(dialog)
# Collapsed, the dialog fits its basic pane.
height=$(xdotool getwindowgeometry "$window" | awk '/Geometry:/ { split($2, size, "x"); print size[2] }')
[ "$height" -lt 300 ] || fail "the collapsed dialog is $height pixels high"
xdotool windowfocus --sync "$window" type "2m"
xdotool key Return
gone "$window"
tries=0
until [ -s "$dir/rc.tmf" ] && [ "$(last_time "$dir/rc.tmf")" = 0.002 ]; do
    tries=$((tries + 1))
    [ $tries -lt 300 ] || fail "the run did not end at 2 ms: $(last_time "$dir/rc.tmf" 2>/dev/null)"
    sleep 0.1
done
ends_at "$dir/rc.tmf" 0.002 "the run of the new end time"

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

# Opened again and left with Escape: the file stays as it is.
cp "$dir/rc.cir" "$dir/before.cir"
window=$(dialog)
xdotool windowfocus --sync "$window" key Escape
gone "$window"
cmp -s "$dir/rc.cir" "$dir/before.cir" || fail "Escape changed the pattern file"
