#!/bin/sh
# Source editors on a virtual display, driven by keys as a user drives them and checked on the
# files they write, their screenshots and their printed PDF: a netlist shown in its colours, a
# value found and replaced and the unsaved netlist run (saved, reloaded, drawn with the new
# time constant), a Latin-1 file with CR LF line ends saved byte for byte after a typed
# character, Replace All, a long text printed page by page, and the report of Extract
# Measurements shown in an editor. Every wait is on a condition.
# Run on a virtual display (on_display.sh): editors_test.sh <korva> <pixel_probe> <scratch>
set -eu
korva=$1
probe=$2
dir=$3

. "$(dirname "$0")/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"
registry="$dir/config/registry.ini"

cat >"$dir/rc.cir" <<'CIR'
* RC step, tau = 1 ms
V1 in 0 PWL(0 0 1u 1)
R1 in out 1k
C1 out 0 1u
.TRAN 10u 5m
.TRACE TRAN V(OUT) Min=0 Max=1
.END
CIR
cp "$dir/rc.cir" "$dir/rc.orig"

# window <name pattern>: the id of the first visible window of that name, once there is one;
# no_window <name pattern>: there is none.
found_window() {
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$found" ]
}
window() {
    until_true "no window named $1" found_window "$1"
    echo "$found"
}
no_window() {
    ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}
# keys <window> <key>...: to that window, which has the focus first.
keys() {
    target=$1
    shift
    xdotool windowactivate --sync "$target" >/dev/null 2>&1 || xdotool windowfocus --sync "$target"
    xdotool key --delay 60 "$@"
}
start() {
    "$korva" --no-logo "$@" >"$dir/out" 2>&1 &
    pid=$!
}
quit() {
    keys "$(window '^KORVA 5\.5\.0')" ctrl+q
    status=0
    wait $pid || status=$?
    [ $status -eq 0 ] || fail "Ctrl+Q ended korva with $status: $(cat "$dir/out")"
}
shot() {
    import -window root -depth 8 "$dir/$1"
}
# rows_of <screenshot name> <r g b>: the rows where the colour shows.
rows_of() {
    "$probe" "$dir/$1" hruns "$2" "$3" "$4" 1 | awk '{ print $1 }' | sort -nu
}
same_bytes() {
    cmp -s "$1" "$2"
}
file_holds() {
    grep -q "$2" "$1"
}

# ---- The netlist in its colours: the comment in colour 0, .TRAN in colour 3 -----------------
start "$dir/rc.cir"
main=$(window '^KORVA 5\.5\.0 - rc\.cir$')
coloured() {
    shot colours.ppm
    green=$(rows_of colours.ppm 0 128 0 | head -n 1)
    blue=$(rows_of colours.ppm 0 0 255 | head -n 1)
    [ -n "$green" ] && [ -n "$blue" ] && [ "$green" -lt "$blue" ]
}
until_true "the comment row in (0, 128, 0) above the .TRAN row in (0, 0, 255)" coloured

# ---- Find "1k", replace it with "2k", then run the unsaved netlist ------------------------
keys "$main" ctrl+f
find=$(window '^Find and replace$')
xdotool type --delay 30 '1k'
keys "$find" Tab
xdotool type --delay 30 '2k'
keys "$find" alt+f
until_true "the find dialog stayed" no_window '^Find and replace$'
keys "$main" ctrl+l
keys "$main" ctrl+t
until_true "the run did not save the netlist" file_holds "$dir/rc.cir" 'R1 in out 2k'
[ "$(diff "$dir/rc.orig" "$dir/rc.cir" | grep -c '^[<>]')" = 2 ] &&
    diff "$dir/rc.orig" "$dir/rc.cir" | grep -qx '> R1 in out 2k' ||
    fail "the saved netlist differs in more than R1: $(diff "$dir/rc.orig" "$dir/rc.cir")"

# The transient window's step now has tau = 2 ms: 1 - exp(-t/2 ms) at 1, 2 and 3 ms.
step_drawn() {
    shot step.ppm
    left=$(verticals "$dir/step.ppm" | head -n 1)
    right=$(verticals "$dir/step.ppm" | tail -n 1)
    top=$(horizontals "$dir/step.ppm" | sed -n 2p)
    bottom=$(horizontals "$dir/step.ppm" | sed -n 3p)
    [ -n "$left" ] && [ -n "$right" ] && [ -n "$top" ] && [ -n "$bottom" ] || return 1
    for t in 1 2 3; do
        x=$(awk -v t=$t -v l="$left" -v r="$right" 'BEGIN { printf "%d", l + t / 5 * (r - l) + 0.5 }')
        want=$(awk -v t=$t -v a="$top" -v b="$bottom" \
            'BEGIN { printf "%.1f", b - (1 - exp(-t / 2)) * (b - a) }')
        got=$(trace_row "$dir/step.ppm" "$x" "$top" "$bottom")
        [ -n "$got" ] || return 1
        awk -v got="$got" -v want="$want" 'BEGIN { d = got - want; exit !(d <= 2 && d >= -2) }' ||
            return 1
    done
}
until_true "V(OUT) is not 1 - exp(-t/2 ms) at 1, 2 and 3 ms" step_drawn
quit

# ---- A Latin-1 netlist with CR LF line ends: typed into and restored, it is not saved; one
# typed character saved gives the old bytes and that character ----------------------------
printf '* 25\260C\r\nR1 a b 1k\r\nR2 b c 1k\r\nR3 c 0 1k\r\n.END\r\n' >"$dir/lat.cir"
cp "$dir/lat.cir" "$dir/lat.orig"
inode() {
    stat -c %i "$dir/lat.cir"
}
before=$(inode)
start "$dir/lat.cir"
main=$(window '^KORVA 5\.5\.0 - lat\.cir$')
# The text back as it was saved: Save is not available and writes nothing.
keys "$main" ctrl+End y ctrl+z ctrl+s
printf 'x' | cat "$dir/lat.orig" - >"$dir/lat.typed"
keys "$main" x ctrl+s
until_true "Ctrl+S did not write the old bytes and the typed character" same_bytes "$dir/lat.cir" "$dir/lat.typed"
# The save before it wrote nothing: the first write made the file anew.
[ "$(inode)" != "$before" ] || fail "the save did not write beside the file"
cp "$dir/lat.cir" "$dir/lat.saved"

# Replace All with wrap around from the end: all three values, one box.
keys "$main" ctrl+f
find=$(window '^Find and replace$')
xdotool type --delay 30 '1k'
keys "$find" Tab
xdotool type --delay 30 '3k'
keys "$find" alt+w alt+d
until_true "the find dialog stayed" no_window '^Find and replace$'
keys "$main" alt+e Up Up Return
box=$(window '^KORVA$')
keys "$box" Return
until_true "the box stayed" no_window '^KORVA$'
keys "$main" ctrl+s
sed 's/1k/3k/g' "$dir/lat.saved" >"$dir/lat.replaced"
until_true "Replace All did not replace the three values" same_bytes "$dir/lat.cir" "$dir/lat.replaced"
quit

# ---- A 250-line text printed to PDF: every line once, "- Page k / N -" on each page --------
{
    settled_registry
    cat <<INI
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\PageSetup]
DevModes=sz:"scale=100"
DevNames=sz:"printer=Print to File\noutput-uri=file://$dir/long.pdf\noutput-file-format=pdf"
INI
} >"$registry"
awk 'BEGIN { for (i = 1; i < 250; i++) printf "* line %d\n", i; print ".END" }' >"$dir/long.cir"
start "$dir/long.cir"
main=$(window '^KORVA 5\.5\.0 - long\.cir$')
keys "$main" ctrl+p
keys "$(window '^Print$')" alt+p
printed() {
    [ -s "$dir/long.pdf" ] && pdfinfo "$dir/long.pdf" >/dev/null 2>&1
}
until_true "nothing printed" printed
quit
pages=$(pdfinfo "$dir/long.pdf" | awk '/^Pages:/ { print $2 }')
pdftotext -layout "$dir/long.pdf" "$dir/long.txt"
for k in $(seq 1 "$pages"); do
    grep -q -- "- Page $k / $pages -" "$dir/long.txt" || fail "no label of page $k of $pages"
done
[ "$pages" -gt 1 ] || fail "250 lines printed on one page"
lines=$(grep -c '^\* line [0-9]*$' "$dir/long.txt" || true)
[ "$lines" = 249 ] || fail "$lines of the 249 comment lines printed"
[ "$(grep -o '^\* line [0-9]*$' "$dir/long.txt" | sort -u | wc -l)" = 249 ] || fail "a line printed twice"
per_page=$(awk '/^\* line / { n++ } /- Page 1 \// { print n; exit }' "$dir/long.txt")
[ "$pages" = $(((250 + per_page - 1) / per_page)) ] ||
    fail "$pages pages of $per_page lines for 250 lines"

# ---- Extract Measurements: the transient's measurements run again over its result file, the
# report shown in an editor and, extracted again, raised in that editor rather than opened twice
{
    grep -vx '.END' "$dir/rc.orig"
    echo '.MEASURE NAME=TAU ANALYSIS=TRAN WAVEFORM=V(OUT) EXTRACT=X ATY=0.632121 CROSS=UP'
    echo '.END'
} >"$dir/meas.cir"
start "$dir/meas.cir"
main=$(window '^KORVA 5\.5\.0 - meas\.cir$')
keys "$main" ctrl+t
until_true "the run measured nothing" file_holds "$dir/meas.tran.mes" '^TAU = '
rm "$dir/meas.tran.mes"
# Tools, Extract Measurements, Transient: Reload Waveforms comes first while the run's window is
# in front (extract Down Down), and is grey before an editor (extract Down).
extract() {
    keys "$main" F10
    xdotool key --delay 300 Right Right Right Right Right Right "$@" Right Return
}
# The editors are windows inside the main one: the white rows of their text areas show them.
white_rows() {
    shot "$1"
    "$probe" "$dir/$1" hruns 255 255 255 400
}
# An editor draws a while after it opens or reloads, longer on a loaded machine: a shot counts
# once the next one agrees with it.
settled_rows() {
    rows=$(white_rows "$1")
    sleep 0.5
    [ "$(white_rows "$1")" = "$rows" ]
}
before=$(white_rows before.ppm)
extract Down Down
until_true "the extraction wrote nothing" file_holds "$dir/meas.tran.mes" '^TAU = 1m$'
shows_report() { settled_rows report.ppm && [ -n "$rows" ] && [ "$rows" != "$before" ]; }
until_true "no editor shows the report" shows_report
first=$rows
echo 'TAU = stale' >"$dir/meas.tran.mes"
extract Down
until_true "the second extraction wrote nothing" file_holds "$dir/meas.tran.mes" '^TAU = 1m$'
shows_first() { settled_rows again.ppm && [ "$rows" = "$first" ]; }
until_true "the second extraction opened another editor" shows_first
quit

echo "editor checks passed"
