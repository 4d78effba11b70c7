#!/bin/sh
# The unit build ("mixcomp --compile") beside iverilog on the ivtest corpus
# (../shared/corpus/ivtest, or the folder given; skipped when absent or without iverilog):
#  - every file of regress-vlg.list ends its build with exit 0 or 1 (no crash), leaves no
#    temporary file, and every unit library it lists in its index loads with the kernel's
#    release string;
#  - an always process that can never suspend: every file that iverilog refuses for it
#    ("always process does not have any delay") and that mixcomp analyses without stopping at
#    an unsupported construct first is refused by the build at one of iverilog's lines, and
#    every such refusal of the build is one iverilog makes.
# Prints the counts of files built whole, refused for an unsupported construct, and agreeing
# on the always rule.
#   bench/verilog_units.sh [installation] [corpus-folder]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
install=${1:-$root/out}
corpus=${2:-$root/../shared/corpus/ivtest}
if ! command -v iverilog >/dev/null; then
    echo "no iverilog: skipped"
    exit 0
fi
if [ ! -f "$corpus/regress-vlg.list" ]; then
    echo "no corpus at $corpus: skipped"
    exit 0
fi
mixcomp=$install/bin/mixcomp
if [ ! -x "$mixcomp" ]; then
    echo "no mixcomp at $mixcomp: build it first" >&2
    exit 1
fi
mixcomp=$(cd "$(dirname "$mixcomp")" && pwd)/mixcomp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
built=0
refused=0
always_agree=0

cd "$corpus"
for name in $(grep -v '^#' regress-vlg.list | awk 'NF >= 3 { print $1 }' | sort -u); do
    file=ivltests/$name.v
    [ -f "$file" ] || continue
    out=$work/$name
    mkdir -p "$out"
    status=0
    timeout 120 "$mixcomp" --no-logo --compile "$file" +incdir+ivltests --output-dir "$out" \
        --circuit "$out/c" --timescale 1ns/1fs >"$out/stdout" 2>"$out/stderr" || status=$?
    if [ "$status" -gt 1 ]; then
        echo "$name: mixcomp ended with status $status"
        failed=1
    fi
    if ls "$out"/*.tmp >/dev/null 2>&1; then
        echo "$name: temporary files left: $(ls "$out"/*.tmp)"
        failed=1
    fi
    if [ "$status" -eq 0 ]; then
        built=$((built + 1))
        for unit in $(grep '=yes$' "$out/c.units" | sed 's/=yes$//'); do
            if ! python3 - "$out/$unit.vlg" <<'EOF'; then
import ctypes, sys
unit = ctypes.CDLL(sys.argv[1], mode=ctypes.RTLD_LOCAL)
text = ctypes.create_string_buffer(1024)
unit.GetReleaseString(text)
sys.exit(0 if text.value.startswith(b"gcc_5_5_0") else 1)
EOF
                echo "$name: unit $unit does not load"
                failed=1
            fi
        done
    elif grep -q "not yet supported\|unsupported" "$out/stderr"; then
        refused=$((refused + 1))
    fi
    ours=$(sed -n "s/^ERROR: .*(\([0-9]*\)): 'always' without event or delay control.*/\1/p" \
        "$out/stderr" | head -1)
    # iverilog reports every such always; the build stops at the first.
    theirs=$(iverilog -g2001 -tnull -I ivltests -o /dev/null "$file" 2>&1 |
        sed -n 's/^[^:]*:\([0-9]*\): error: always process does not have any delay.*/\1/p' |
        sort -n | tr '\n' ' ')
    if [ -n "$ours" ]; then
        case " $theirs" in
        *" $ours "*) always_agree=$((always_agree + 1)) ;;
        *)
            echo "$name: mixcomp refuses the always at line $ours, iverilog at: ${theirs:-none}"
            failed=1
            ;;
        esac
    elif [ -n "$theirs" ] && ! grep -q "unable to analyse\|not yet supported" "$out/stderr"; then
        echo "$name: iverilog refuses the always at line $theirs, mixcomp's build does not"
        failed=1
    fi
    rm -rf "$out"
done
echo "built whole: $built; stopped at an unsupported construct: $refused;" \
    "always refusals shared with iverilog: $always_agree"
exit $failed
