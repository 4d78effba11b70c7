#!/bin/sh
# The interactive kernel's face on a virtual display, driven by keys and clicks as a user
# drives it and read back from the registry, printed PDFs and screenshots: the first start
# (splash, the Extensions menu's error box, tip of the day, the SPICE dialect notice), the
# Extensions menu's items, the Spice and Kernel preferences, the About box, a second start;
# then the toolbars, a trace colour chosen in the Viewer preferences, printing with the kept
# page set-up (colour and full size, then grey and half size), a command that is not available,
# and the client area scrolled to a document that the shrunk main window hides. Run inside
# on a virtual display (on_display.sh): dialogs_test.sh <korva> <pixel_probe> <art_dump> <scratch>
set -eu
built=$1
probe=$2
art=$3
dir=$4

. "$(dirname "$0")/user.sh"
new_user "$dir"
mkdir -p "$dir/inst/bin" "$dir/inst/etc"

# An installation of its own: the built libraries, a launcher beside them, and etc files this
# test may change.
root=$(cd "$(dirname "$built")/.." && pwd)
cp "$built" "$dir/inst/bin/korva"
ln -s "$root/lib" "$dir/inst/lib"
cp "$root"/etc/* "$dir/inst/etc/"
printf 'tip one\ntip two\ntip three\n' >"$dir/inst/etc/tips.txt"
sed -i 's/^Flavor=.*/Flavor=ELDO/' "$dir/inst/etc/defaults.ini"
korva="$dir/inst/bin/korva"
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

# value <key under the product's key> <name>: a value the registry holds, without its tag.
value() {
    # Through the environment: awk would read the backslashes of -v values as escapes.
    SECTION="[HKEY_CURRENT_USER\\Software\\Tarsel\\Korva 5.5\\$1]" awk -v name="$2" '
        /^\[/ { inside = ($0 == ENVIRON["SECTION"]) }
        inside && index($0, name "=") == 1 { sub(/^[^=]*=(dword:|sz:)?/, ""); gsub(/"/, ""); print }
    ' "$registry"
}
# wait_value <key> <name> <wanted> <what>
wait_value() {
    tries=0
    until [ "$(value "$1" "$2")" = "$3" ]; do
        tries=$((tries + 1))
        [ $tries -lt 50 ] || fail "$4: $1 $2 is '$(value "$1" "$2")', wanted '$3'"
        sleep 0.1
    done
}
# window <name pattern> <what> [tenths of a second]: the id of a visible window of that name.
window() {
    tries=0
    while :; do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -z "$found" ] || break
        tries=$((tries + 1))
        [ $tries -lt "${3:-150}" ] || fail "no $2: $(cat "$dir/out")"
        kill -0 $pid 2>/dev/null || fail "korva ended early: $(cat "$dir/out")"
        sleep 0.1
    done
    echo "$found"
}
start() {
    "$korva" "$@" >"$dir/out" 2>&1 &
    pid=$!
}
quit() {
    keys "$(window '^KORVA 5\.5\.0' 'main window')" ctrl+q
    status=0
    wait $pid || status=$?
    [ $status -eq 0 ] || fail "Ctrl+Q ended korva with $status: $(cat "$dir/out")"
}
shot() {
    import -window root -depth 8 "$dir/$1"
}

# ---- First start: no dialect chosen yet, tips shown, three Extensions entries ----------------
cat >"$dir/probe.c" <<'C'
#include <stdio.h>
void Run(void) {
    FILE *file = fopen(PROBE_FILE, "a");
    if (file != NULL) {
        fputs("run\n", file);
        fclose(file);
    }
}
C
gcc -shared -fPIC -DPROBE_FILE="\"$dir/probe.ran\"" -o "$dir/probe.so" "$dir/probe.c" ||
    fail "cannot build the probe library"
printf '#!/bin/sh\necho ran >>"%s"\n' "$dir/tool.ran" >"$dir/tool.sh"
chmod +x "$dir/tool.sh"
cat >"$dir/config/korva.ini" <<INI
[Extensions_Menu]
Probe=$dir/probe.so|Run
-
Tool=$dir/tool.sh
Missing=$dir/missing.so|Run
INI

start "$dir/rc.cir"
splash=$(window '^KORVA$' 'splash screen' 50)
shown=$(date +%s%N)
gone "$splash" 'the splash screen'
lasted=$((($(date +%s%N) - shown) / 1000000))
[ $lasted -ge 2000 ] && [ $lasted -le 6000 ] || fail "the splash screen stayed $lasted ms, wanted about 3 s"
# The library that is missing is said at start-up, in a box.
box=$(window '^KORVA$' "box about the missing extension library")
keys "$box" Return
gone "$box" 'the box about the missing library'
tip=$(window '^Tip of the Day$' 'tip of the day')
[ "$(value Tips LineNumber)" = 1 ] || fail "the first tip is not line 1: $(value Tips LineNumber)"
for line in 2 3 1 2; do
    keys "$tip" alt+n
    wait_value Tips LineNumber $line "Next Tip"
done
keys "$tip" alt+s alt+c
gone "$tip" 'the tip of the day'
wait_value Tips Show 0 "unchecking Show Tips on StartUp"
notice=$(window '^SPICE Compatibility$' 'SPICE Compatibility notice')
[ -z "$(value Spice Flavor)" ] || fail "a dialect is stored before the user chose one"
keys "$notice" Return
gone "$notice" 'the SPICE Compatibility notice'
main=$(window '^KORVA 5\.5\.0 - rc\.cir$' 'main window naming the circuit')

# The Tools menu (F10 opens the menu bar, Tools is its seventh menu) ends with the entries: Tool
# (Missing is grey), then Probe above it.
tools() {
    keys "$main" F10 Right Right Right Right Right Right "$@" Return
}
tools Up
tools Up Up
tries=0
until [ -s "$dir/tool.ran" ] && [ -s "$dir/probe.ran" ]; do
    tries=$((tries + 1))
    [ $tries -lt 50 ] || fail "the Extensions items did not run (tool: $(cat "$dir/tool.ran" 2>/dev/null), probe: $(cat "$dir/probe.ran" 2>/dev/null))"
    sleep 0.1
done
[ "$(wc -l <"$dir/probe.ran")" -eq 1 ] || fail "Probe called Run $(wc -l <"$dir/probe.ran") times"

# Spice preferences: the installation's ELDO first; HSpice and OK store dialect 2.
spice() {
    keys "$main" alt+e Up Right Up Return
    window '^Spice preferences$' 'Spice preferences'
}
dialog=$(spice)
keys "$dialog" Down alt+o
gone "$dialog" 'the Spice preferences'
wait_value Spice Flavor 2 "HSpice and OK"
[ "$(value Spice ImplicitSubcircuitParam)" = 1 ] || fail "HSPICE's implicit parameters not stored"
# Defaults shows ELDO's defaults and Cancel stores nothing; Defaults and OK stores them.
dialog=$(spice)
keys "$dialog" alt+d Escape
gone "$dialog" 'the Spice preferences'
[ "$(value Spice Flavor)" = 2 ] && [ "$(value Spice ImplicitSubcircuitParam)" = 1 ] ||
    fail "Defaults and Cancel changed the preferences"
dialog=$(spice)
keys "$dialog" alt+d alt+o
gone "$dialog" 'the Spice preferences'
wait_value Spice Flavor 1 "Defaults and OK"
[ "$(value Spice ImplicitSubcircuitParam)" = 0 ] || fail "ELDO's defaults were not shown"

# Kernel preferences (no circuit loaded): a directory that does not exist greys OK; one that
# does is stored with the debug mode.
keys "$main" ctrl+k
window '^KORVA 5\.5\.0$' 'main window without a circuit' >/dev/null
keys "$main" alt+e Up Right Down Return
dialog=$(window '^Kernel preferences$' 'Kernel preferences')
keys "$dialog" Tab Tab Tab ctrl+a
xdotool type "$dir/no/such"
keys "$dialog" alt+o
sleep 0.5
xdotool search --onlyvisible --name '^Kernel preferences$' | grep -qx "$dialog" ||
    fail "OK took a compiler directory that does not exist"
mkdir -p "$dir/chain"
keys "$dialog" ctrl+a
xdotool type "$dir/chain"
keys "$dialog" Tab Tab Tab Right Right alt+o
gone "$dialog" 'the Kernel preferences'
wait_value 'Kernel\Compilation\gcc' CompilerRoot "$dir/chain" "the compiler directory"
[ "$(value 'Kernel\Compilation' Optimization)" = 2 ] || fail "the debug mode was not stored"

# About stays until a click.
keys "$main" alt+h Up Return
about=$(window '^KORVA$' 'About box')
sleep 4
xdotool search --onlyvisible --name '^KORVA$' | grep -qx "$about" || fail "About went without a click"
eval "$(xdotool getwindowgeometry --shell "$about")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
gone "$about" 'the About box after a click'
quit

# A second start shows no tip and no notice.
start --no-logo "$dir/rc.cir"
box=$(window '^KORVA$' "box about the missing extension library")
keys "$box" Return
main=$(window '^KORVA 5\.5\.0 - rc\.cir$' 'main window at the second start')
sleep 1
! xdotool search --onlyvisible --name '^(Tip of the Day|SPICE Compatibility)$' >/dev/null ||
    fail "a tip or the notice came at the second start"
quit

# ---- The main window at work: a transient window open, the kept page set-up printing to files -
rm -f "$dir/config/korva.ini"
page_setup() {
    {
        settled_registry
        cat <<INI
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\PageSetup]
DevModes=sz:"$1"
DevNames=sz:"printer=Print to File\noutput-uri=file://$dir/$2\noutput-file-format=pdf"
INI
    } >"$registry"
}
cat >"$dir/config/korva.tcl" <<'TCL'
after 300 {
    KORVA_RunMenuCommand transientrun
    close [open [file join $env(KORVA_CONFIG_DIR) ready] w]
}
TCL
run_window() {
    rm -f "$dir/config/ready"
    start --no-logo "$dir/rc.cir"
    tries=0
    until [ -e "$dir/config/ready" ]; do
        tries=$((tries + 1))
        [ $tries -lt 300 ] || fail "no transient run after 30 s: $(cat "$dir/out")"
        kill -0 $pid 2>/dev/null || fail "korva ended early: $(cat "$dir/out")"
        sleep 0.1
    done
    main=$(window '^KORVA 5\.5\.0 - rc\.cir$' 'main window')
    sleep 0.5
}
# print <pdf>: Ctrl+P, then Print in the print dialog; the page as a PPM.
print() {
    keys "$main" ctrl+p
    keys "$(window '^Print$' 'print dialog')" alt+p
    tries=0
    until [ -s "$dir/$1" ] && pdfinfo "$dir/$1" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "nothing printed to $1"
        sleep 0.1
    done
    [ "$(pdfinfo "$dir/$1" | awk '/^Pages:/ { print $2 }')" = 1 ] || fail "$1 is not one page"
    pdftotext "$dir/$1" - | grep -q '^KORVA 5\.5\.0 - Transient ' || fail "$1 has no header"
    pdftoppm -r 72 "$dir/$1" >"$dir/$1.ppm"
}
width() {
    "$probe" "$1" ink 255 255 255 | awk '{ print $3 - $1 + 1 }'
}

page_setup 'scale=100' colour.pdf
run_window
shot toolbars.ppm
eval "$(xdotool getwindowgeometry --shell "$main")"
set -- $("$probe" "$dir/toolbars.ppm" pixel $((X + 2)) $((Y + 50)))
background="$1 $2 $3"
# The standard actions show the desktop's own images, all in the General toolbar's row.
row=""
for image in open save print copy; do
    "$art" $image $background "$dir/$image.ppm"
    found=$("$probe" "$dir/toolbars.ppm" find "$dir/$image.ppm")
    [ "$(echo "$found" | awk 'NF { n++ } END { print n + 0 }')" = 1 ] || fail "the $image image shows ${found:-nowhere}"
    set -- $found
    [ -z "$row" ] || [ "$2" = "$row" ] || fail "the $image image is not in the General row"
    row=$2
    [ $image != open ] || open_x=$1
done
# The Graphic toolbar, below, starts with Run Simulation's green triangle.
green=$("$probe" "$dir/toolbars.ppm" hruns 46 158 62 3 | awk -v below=$((row + 20)) '$1 > below { print $1; exit }')
[ -n "$green" ] || fail "no Run Simulation button"
tiles() {
    "$probe" "$dir/toolbars.ppm" tiles $X "$1" $((X + WIDTH - 1)) $(($1 + 15)) $background
}
tiles $row >"$dir/tiles"
general=$(awk 'END { print NR }' "$dir/tiles")
tiles $((green - 2)) >>"$dir/tiles"
[ "$general" -ge 12 ] || fail "the General toolbar shows $general images"
[ "$(awk 'END { print NR }' "$dir/tiles")" -ge $((general + 20)) ] || fail "the Graphic toolbar shows too few images"
duplicates=$(awk '{ print $3 }' "$dir/tiles" | sort | uniq -d)
[ -z "$duplicates" ] || fail "two toolbar images are alike: $(grep -F "$duplicates" "$dir/tiles")"
awk '$2 > 230 { bad = 1 } END { exit bad }' "$dir/tiles" || fail "a toolbar image is a filled tile"
# The button under the pointer shows a tooltip.
before=$(xdotool search --onlyvisible --name '.' | awk 'END { print NR }')
xdotool mousemove $((open_x + 8)) $((row + 8))
sleep 0.2
xdotool mousemove $((open_x + 9)) $((row + 8))
sleep 1.5
[ "$(xdotool search --onlyvisible --name '.' | awk 'END { print NR }')" -gt "$before" ] ||
    fail "no tooltip over the Open button"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 5))

# A command that is not available now says so in the prompt bar.
status() {
    shot "$1"
    convert "$dir/$1" -crop "$((WIDTH / 2))x16+$X+$((Y + HEIGHT - 18))" "$dir/$1.status.ppm"
}
status before.ppm
keys "$main" ctrl+r
status after.ppm
! cmp -s "$dir/before.ppm.status.ppm" "$dir/after.ppm.status.ppm" ||
    fail "Revert, not available, said nothing in the prompt bar"

# Graphic colour 1 chosen red in the Viewer preferences redraws V(OUT) red.
keys "$main" alt+e Up Right Return
dialog=$(window '^Viewer preferences$' 'Viewer preferences')
shot viewer.ppm
eval "$(xdotool getwindowgeometry --shell "$dialog")"
button=$("$probe" "$dir/viewer.ppm" hruns 0 255 255 26 |
    awk -v l=$X -v r=$((X + WIDTH)) '$2 >= l && $3 <= r && $3 - $2 < 36 { print int(($2 + $3) / 2), $1; exit }')
[ -n "$button" ] || fail "no button of graphic colour 1"
set -- $button
xdotool mousemove "$1" "$2" click 1
chooser=$(window '^Choose colour$' 'colour chooser')
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool mousemove $((X + 370)) $((Y + 155)) click --repeat 3 1
xdotool type '#FF0000'
xdotool key Return
xdotool mousemove $((X + 600)) $((Y + 275)) click 1
gone "$chooser" 'the colour chooser'
keys "$dialog" alt+o
gone "$dialog" 'the Viewer preferences'
[ "$(value 'Viewer\Colors\Graphic\1' R) $(value 'Viewer\Colors\Graphic\1' G) $(value 'Viewer\Colors\Graphic\1' B)" = "255 0 0" ] ||
    fail "graphic colour 1 not stored"
sleep 1
shot red.ppm
eval "$(xdotool getwindowgeometry --shell "$main")"
# The step's flat top is a long run of the trace's colour.
red=$("$probe" "$dir/red.ppm" hruns 255 0 0 40 | awk 'END { print NR }')
[ "$red" -ge 1 ] || fail "V(OUT) is not drawn red"
[ -z "$("$probe" "$dir/red.ppm" hruns 0 255 255 40)" ] || fail "V(OUT) is still drawn cyan"

# Printed in colour at full size: one page with its header.
print colour.pdf
[ "$("$probe" "$dir/colour.pdf.ppm" coloured)" -gt 0 ] || fail "the colour page has no colour"
full=$(width "$dir/colour.pdf.ppm")

# Shrunk, the main window scrolls its client area to the window's close box.
keys "$main" ctrl+shift+t Escape
xdotool windowsize --sync "$main" 520 420
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"
# The row of the caption (blue) and where its run ends.
caption_end() {
    shot "$1"
    "$probe" "$dir/$1" hruns 0 84 166 20 | awk 'NR == 1 { row = $1 + 10 } $1 == row { print $3; exit }'
}
end=$(caption_end shrunk.ppm)
[ -n "$end" ] && [ "$end" -ge $((X + WIDTH - 30)) ] || fail "the close box is in view before scrolling (caption ends at $end)"
for click in 1 2 3 4 5 6; do
    xdotool mousemove $((X + WIDTH - 40)) $((Y + HEIGHT - 30)) click 1
    sleep 0.2
done
xdotool mousemove $((X + WIDTH / 2)) $((Y + 10))
sleep 0.5
end=$(caption_end scrolled.ppm)
[ -n "$end" ] && [ "$end" -lt $((X + WIDTH - 30)) ] || fail "scrolling did not bring the close box into view (caption ends at $end)"
quit

# The kept set-up without colour at half scale: a grey page, half as wide.
page_setup 'use-color=false\nscale=50' grey.pdf
run_window
print grey.pdf
quit
[ "$("$probe" "$dir/grey.pdf.ppm" coloured)" -eq 0 ] || fail "the page without colour has colour"
half=$(width "$dir/grey.pdf.ppm")
awk -v full="$full" -v half="$half" 'BEGIN { d = half / (full / 2) - 1; exit !(d <= 0.02 && d >= -0.02) }' ||
    fail "at half scale the page is $half pixels wide, wanted half of $full"
echo "dialog, toolbar and printing checks passed"
