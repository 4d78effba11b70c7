#!/bin/sh
# Analysis speed of design units against GHDL: a generated design file of 2000 entities, each
# with a use clause of the fixture's package FIX and an architecture, is analysed by tavik into
# the fixture's libraries (out/tests/bin/vif_fixture) and by GHDL into a library that holds FIX's
# text. Each run starts from fresh libraries; the best of five runs of each is compared, and the
# script fails when tavik takes more than three times as long as GHDL, or when either refuses the
# file. Skips without GHDL.
#   bench/vhdl_units.sh [build-folder] [units]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/out}
units=${2:-2000}
tavik=$build/bin/tavik
fixture=$build/tests/bin/vif_fixture
if ! command -v ghdl >/dev/null; then
    echo "no ghdl: skipped"
    exit 0
fi
for program in "$tavik" "$fixture"; do
    if [ ! -x "$program" ]; then
        echo "missing $program: build the tree first" >&2
        exit 1
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORVA_CONFIG_DIR="$work/config"

awk -v n="$units" 'BEGIN {
    for (i = 1; i <= n; i++)
        printf "use WORK.FIX.all;\nentity E%d is end;\narchitecture A of E%d is begin end;\n", i, i
}' >"$work/units.vhd"

# Nanoseconds of the wall clock.
now() { date +%s%N; }

# The best time of five runs of the step after its set-up, in milliseconds.
best_of_five() {
    setup=$1
    step=$2
    best=
    for run in 1 2 3 4 5; do
        "$setup"
        start=$(now)
        "$step"
        elapsed=$((($(now) - start) / 1000000))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    echo "$best"
}

tavik_setup() {
    rm -rf "$work/fx"
    "$fixture" -k 93 "$work/fx"
}
tavik_step() {
    (cd "$work" && "$tavik" comp -w fx/WORK -k93 units.vhd >"$work/tavik.out" 2>&1) || {
        echo "tavik refused the file:" >&2
        tail -5 "$work/tavik.out" >&2
        exit 1
    }
}
ghdl_setup() {
    rm -rf "$work/ghdl"
    mkdir "$work/ghdl"
    ghdl -a --std=93 --workdir="$work/ghdl" "$work/fx/fix.vhd"
}
ghdl_step() {
    ghdl -a --std=93 --workdir="$work/ghdl" "$work/units.vhd" >"$work/ghdl.out" 2>&1 || {
        echo "GHDL refused the file:" >&2
        tail -5 "$work/ghdl.out" >&2
        exit 1
    }
}

tavik_ms=$(best_of_five tavik_setup tavik_step)
stored=$(find "$work/fx/WORK/ENTI" "$work/fx/WORK/ARCH" -name '*.vif' | wc -l)
if [ "$stored" -ne $((2 * units)) ]; then
    echo "tavik stored $stored units of $((2 * units))" >&2
    exit 1
fi
ghdl_ms=$(best_of_five ghdl_setup ghdl_step)
echo "$units entities and architectures: tavik ${tavik_ms} ms, ghdl ${ghdl_ms} ms"
if [ "$tavik_ms" -gt $((3 * ghdl_ms)) ]; then
    echo "tavik takes more than three times GHDL's time" >&2
    exit 1
fi
