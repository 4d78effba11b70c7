# What the GUI test scripts share, sourced by them: failing with a message, a user of their
# own in the scratch directory, and the registry of a settled user (a dialect chosen, no tip of
# the day, the main window at the top left, 900 by 700).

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

# Waveform windows read from screenshots by the pixel probe ($probe).
# The frame lines (colour 0) of a screenshot: the solid verticals' columns and the rows of the
# horizontal ones (header line, then band limits) below the active window's caption (an
# editor's caption above it is no frame line). Traces cross them: their pieces count.
verticals() {
    "$probe" "$1" vruns 192 192 192 100 | awk '{ print $1 }' | sort -nu
}
horizontals() {
    # The caption is the first block of rows of the active colour (its border follows).
    caption=$("$probe" "$1" hruns 0 84 166 300 |
        awk 'NR > 1 && $1 > last + 1 { exit } { last = $1 } END { print last + 0 }')
    "$probe" "$1" hruns 192 192 192 500 | awk -v below="$caption" '$1 > below { print $1 }'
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

