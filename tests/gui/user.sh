# What the GUI test scripts share, sourced by them: failing with a message, a user of their
# own in the scratch directory, the registry of a settled user (a dialect chosen, no tip of
# the day, the main window at the top left, 900 by 700), the end time of a master file, and
# waiting on conditions, closing windows and keys.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# new_user <scratch>: the scratch directory emptied, the user's directories in it.
new_user() {
    rm -rf "$1"
    mkdir -p "$1/config" "$1/home"
    mkdir -m 700 "$1/run"
    export HOME="$1/home" KORVA_CONFIG_DIR="$1/config" KORVA_USERLIB="$1/userlib"
    # The cross-probing socket of the run is its own.
    export XDG_RUNTIME_DIR="$1/run"
}

# settled_registry: the registry's text, on standard output.
settled_registry() {
    cat <<'INI'
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\Spice]
Flavor=dword:4
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\Tips]
Show=dword:0
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\Viewer\Environment\Window]
Maximized=dword:0
Left=dword:0
Top=dword:0
Right=dword:900
Bottom=dword:700
INI
}

# last_time <master file>: the x of its last row, the rows being doubles after the header of
# a 16-bit signal count.
last_time() {
    count=$(od -An -tu2 -N2 "$1" | tr -d ' ')
    tail -c $((8 * (count + 1))) "$1" | od -An -tf8 -N8 | tr -d ' '
}
# at_time <master file> <seconds>: the file is there and its last row is at that time.
at_time() {
    [ -s "$1" ] || return 1
    awk -v got="$(last_time "$1")" -v want="$2" \
        'BEGIN { d = got - want; exit !(d < 1e-12 && d > -1e-12) }'
}
# ends_at <master file> <seconds> <what>
ends_at() {
    at_time "$1" "$2" || fail "$3 ends at $(last_time "$1") s, wanted $2 s"
}

# until_true <what> <command...>: runs the command every tenth of a second until it succeeds, for
# 30 s at most; korva ($pid) ending first fails at once.
until_true() {
    what=$1
    shift
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ $tries -lt 300 ] || fail "$what: $(cat "$dir/out")"
        kill -0 $pid 2>/dev/null || fail "korva ended early ($what): $(cat "$dir/out")"
        sleep 0.1
    done
}
# gone <id> <what>: the window has closed.
gone() {
    tries=0
    while xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1"; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "$2 stayed"
        sleep 0.1
    done
}
# keys <window id> <key>...: the keys, one by one, to that window; menus and dialogs get the
# time to open between them.
keys() {
    target=$1
    shift
    xdotool windowfocus --sync "$target"
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.3
    done
}

# The scripts that drive korva on a circuit ($korva, its output in $dir/out, its process in
# $pid):
# window <caption>: the id of the visible window of exactly that caption, once there.
window() {
    found=$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)
    [ -n "$found" ] || fail "no window '$1': $(cat "$dir/out")"
    echo "$found"
}
# start <circuit>: korva on the circuit, its main window's id in $main.
start() {
    "$korva" --no-logo "$dir/$1" >"$dir/out" 2>&1 &
    pid=$!
    main=$(window "KORVA 5\.5\.0 - $1")
}
quit() {
    keys "$main" ctrl+q
    status=0
    wait $pid || status=$?
    [ $status -eq 0 ] || fail "Ctrl+Q ended korva with $status: $(cat "$dir/out")"
}

# Waveform windows read from screenshots by the pixel probe ($probe).
# near <got> <wanted> <what>: within 2 pixels.
near() {
    [ -n "$1" ] || fail "$3: no trace pixel"
    awk -v got="$1" -v want="$2" 'BEGIN { d = got - want; exit !(d <= 2 && d >= -2) }' ||
        fail "$3: row $1, wanted $2"
}

# The frame lines (colour 0) of a screenshot: the solid verticals' columns and the rows of the
# horizontal ones (header line, then band limits, pieces of at least 500 pixels unless given)
# below the active window's caption (an editor's caption above it is no frame line). Traces
# cross them: their pieces count, a row once.
verticals() {
    # Within the active window's caption, when there is one: not the lines of a dialog beside.
    span=$("$probe" "$1" hruns 0 84 166 300 | head -n 1)
    "$probe" "$1" vruns 192 192 192 100 | awk -v span="$span" \
        'BEGIN { split(span, s, " ") } span == "" || ($1 > s[2] && $1 < s[3]) { print $1 }' |
        sort -nu
}
horizontals() {
    # The caption is the first block of rows of the active colour (its border follows).
    caption=$("$probe" "$1" hruns 0 84 166 300 |
        awk 'NR > 1 && $1 > last + 1 { exit } { last = $1 } END { print last + 0 }')
    "$probe" "$1" hruns 192 192 192 "${2:-500}" | awk -v below="$caption" '$1 > below { print $1 }' |
        uniq
}
# Row of the first pixel of a colour (cyan, colour 1, unless given) in a column between two
# rows; a grid line drawn over the trace sends the look to the next column.
trace_row() {
    for column in "$2" $(($2 + 1)) $(($2 - 1)); do
        found=$("$probe" "$1" column "$column" ${5:-0 255 255} | awk -v top="$3" -v bottom="$4" \
            '$1 >= top && $1 <= bottom { print; exit }')
        [ -z "$found" ] || break
    done
    echo "$found"
}

# check_view <screenshot> <r g b> <from ms> <to ms> <ymin> <ymax> <times in ms>...: the step meets
# 1 - exp(-t/tau) at each time in a window that shows from..to in x and ymin..ymax in its band;
# tau is 1 ms unless $tau says otherwise, $frame_line the horizontals' least length.
check_view() {
    shot=$1 colour=$2 from=$3 to=$4 ymin=$5 ymax=$6
    shift 6
    left=$(verticals "$shot" | head -n 1)
    right=$(verticals "$shot" | tail -n 1)
    top=$(horizontals "$shot" "${frame_line:-500}" | sed -n 2p)
    bottom=$(horizontals "$shot" "${frame_line:-500}" | sed -n 3p)
    [ -n "$left" ] && [ -n "$bottom" ] || fail "no waveform area in the transient window ($shot)"
    for t in "$@"; do
        x=$(awk -v t=$t -v f="$from" -v e="$to" -v l="$left" -v r="$right" \
            'BEGIN { printf "%d", l + (t - f) / (e - f) * (r - l) + 0.5 }')
        want=$(awk -v t=$t -v tau="${tau:-1}" -v a="$top" -v b="$bottom" -v lo="$ymin" \
            -v hi="$ymax" 'BEGIN { printf "%.1f", b - (1 - exp(-t / tau) - lo) / (hi - lo) * (b - a) }')
        near "$(trace_row "$shot" "$x" "$top" "$bottom" "$colour")" "$want" \
            "V(OUT) at $t ms in $(basename "$shot")"
    done
}

# mos_dump <dump path>: on the circuit korva shows ($main), without a run yet, the MOS
# characteristics built with the dialog's defaults (Mos Characteristics..., the fourth item of
# the Tools menu that can be chosen then) and dumped in text format into the path (Dump in Text
# Format..., the second once the curves' window is in front).
mos_dump() {
    keys "$main" F10 Right Right Right Right Right Right Down Down Down Down Return
    mos=$(window 'Mos characteristics')
    keys "$mos" Return
    gone "$mos" "the Mos characteristics dialog"
    keys "$main" F10 Right Right Right Right Right Right Down Down Return
    dump=$(window 'Dump waveforms in text format')
    xdotool windowfocus --sync "$dump"
    xdotool key ctrl+a
    xdotool type "$1"
    keys "$dump" Return
    gone "$dump" "the dump dialog"
}

# dumped_ids <dump> <VGS run>: "VDS Ids" of the drain-current curves' run (1 for the first VGS)
# of a MOS characteristics dump: its rows after the three header lines, a run starting where
# VDS turns back.
dumped_ids() {
    awk -v run="$2" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "IDS(VDS)@VGS") c = i }
        NR > 3 && NF > 1 { if (NR == 4 || $1 < last) n++; last = $1; if (n == run) print $1, $c }' "$1"
}
