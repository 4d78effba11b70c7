#!/bin/sh
# Public ivtest files run as a user runs them: each "normal" file of regress-vlg.list
# (../shared/corpus/ivtest, or the folder given; skipped when absent or without iverilog) that
# uses only what the generator builds (no ANSI ports, localparam, generate, $monitor, $random,
# disable, indexed part selects, automatic, `include) goes into the Verilog section of a
# netlist of one resistor and runs with "korva -b -t"; what it prints must be PASSED (without
# a failure), else the lines of the file's gold file, else the lines vvp prints for it. Lists the files that
# differ and the counts; the deliberate differences of the generator are in
# bench/verilog/ivtest_differences.txt and do not count as failures.
#   bench/verilog/ivtest_runs.sh [installation] [corpus-folder] [pattern]
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
install=${1:-$root/out}
corpus=${2:-$root/../shared/corpus/ivtest}
pattern=${3:-.}
if ! command -v iverilog >/dev/null; then
    echo "no iverilog: skipped"
    exit 0
fi
if [ ! -f "$corpus/regress-vlg.list" ]; then
    echo "no corpus at $corpus: skipped"
    exit 0
fi
korva=$(cd "$install" && pwd)/bin/korva
if [ ! -x "$korva" ]; then
    echo "no korva at $korva: build it first" >&2
    exit 1
fi
differences=$root/bench/verilog/ivtest_differences.txt
corpus=$(cd "$corpus" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

agreed=0
differed=0
known=0
skipped=0
for name in $(grep -v '^#' "$corpus/regress-vlg.list" | awk '$2 == "normal" { print $1 }' |
    grep -e "$pattern" | sort -u); do
    file=$corpus/ivltests/$name.v
    [ -f "$file" ] || continue
    if grep -qE 'localparam|generate|\$monitor|\$random|disable|\+:|-:|automatic|`include' "$file" ||
        grep -qE '^[[:space:]]*module[[:space:]]+[A-Za-z_0-9]+[[:space:]]*(#[[:space:]]*\([^)]*\))?[[:space:]]*\([[:space:]]*(input|output|inout)' "$file"; then
        skipped=$((skipped + 1))
        continue
    fi
    dir=$work/$name
    mkdir -p "$dir"
    iverilog -g2001 -o "$dir/t.vvp" "$file" >/dev/null 2>&1 || { skipped=$((skipped + 1)); continue; }
    (cd "$dir" && timeout 60 vvp -n t.vvp >"$dir/vvp.out" 2>&1) || true
    {
        echo "* $name"
        echo "R1 A 0 1K"
        echo ">>> VERILOG"
        cat "$file"
        echo ">>> SPICE"
        echo ".TRAN 1n 1m"
        echo ".END"
    } >"$dir/t.cir"
    status=0
    (cd "$dir" && timeout 300 "$korva" -b -t t.cir >"$dir/korva.out" 2>&1) || status=$?
    # The build's warnings reach the report among the design's lines.
    sed -n 's/^VERILOG> //p' "$dir/t.rpt" 2>/dev/null | grep -v '^WARNING: ' >"$dir/korva.lines" ||
        true
    grep -v '^VCD info\|^WARNING:' "$dir/vvp.out" | sed 's/[[:space:]]*$//' >"$dir/vvp.lines" || true
    sed -i 's/[[:space:]]*$//' "$dir/korva.lines"
    # A self-checking file's own verdict counts (vvp fails some of them itself); else the
    # gold file's lines, or vvp's without one.
    same=0
    if grep -q PASSED "$dir/korva.lines" && ! grep -q FAIL "$dir/korva.lines"; then
        same=1
    elif [ -f "$corpus/gold/$name.gold" ]; then
        sed 's/[[:space:]]*$//' "$corpus/gold/$name.gold" | cmp -s - "$dir/korva.lines" && same=1
    elif ! grep -q PASSED "$dir/vvp.lines"; then
        cmp -s "$dir/vvp.lines" "$dir/korva.lines" && same=1
    fi
    if [ "$same" = 1 ] && [ "$status" -eq 0 ]; then
        agreed=$((agreed + 1))
    elif [ -f "$differences" ] && grep -q "^$name[[:space:]]" "$differences"; then
        known=$((known + 1))
    else
        differed=$((differed + 1))
        echo "$name: differs (korva exit $status)"
    fi
done
echo "ivtest runs: $agreed agree with vvp, $differed differ, $known deliberate differences," \
    "$skipped skipped"
[ "$differed" -eq 0 ]
