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
design=units.vhd
. "$root/bench/vhdl_ghdl.sh"

awk -v n="$units" 'BEGIN {
    for (i = 1; i <= n; i++)
        printf "use WORK.FIX.all;\nentity E%d is end;\narchitecture A of E%d is begin end;\n", i, i
}' >"$work/units.vhd"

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
