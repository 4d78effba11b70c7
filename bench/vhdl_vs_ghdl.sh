#!/bin/sh
# The VHDL side of a circuit against GHDL. Measured here: what a second load of an unchanged
# design costs beyond the same netlist without its .VHDL lines (the units are up to date, so no
# compiler runs; it must stay within 500 ms), beside GHDL's analysis, elaboration and run of the
# same entity. Each time is the best of five runs.
# Usage: bench/vhdl_vs_ghdl.sh [build directory, default out]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/out}" && pwd)
korva=$build/bin/korva
if [ ! -x "$korva" ]; then
    echo "missing $korva: build the tree first" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORVA_CONFIG_DIR="$work/config"
cd "$work"

cat >e.vhd <<'VHDL'
entity E is
  port (A : in BIT);
end E;

architecture RTL of E is
begin
end RTL;
VHDL
netlist='R1 1 0 1k
V1 1 0 1'
printf '* without VHDL\n%s\n' "$netlist" >without.cir
printf '* with VHDL\n.VHDL COMPILE LIBRARY=WORK SOURCE=e.vhd\n.VHDL ELABORATE ENTITY=E\n%s\n' \
    "$netlist" >with.cir

# Nanoseconds of the wall clock.
now() { date +%s%N; }

# The best time of five runs of the command, in milliseconds.
best_of_five() {
    best=
    for run in 1 2 3 4 5; do
        start=$(now)
        "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
        elapsed=$((($(now) - start) / 1000000))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    echo "$best"
}

"$korva" -b -o with.cir >first.log 2>&1 || { cat first.log >&2; exit 1; }
# A source analysed in the second it was written is analysed again: let that second pass.
sleep 1
"$korva" -b -o with.cir >/dev/null 2>&1
without=$(best_of_five "$korva" -b -o without.cir)
with=$(best_of_five "$korva" -b -o with.cir)
extra=$((with - without))
echo "korva load without VHDL:            ${without} ms"
echo "korva second load with VHDL:        ${with} ms (+${extra} ms, at most 500)"

if command -v ghdl >/dev/null; then
    ghdl_run() { rm -f ./*.cf && ghdl -a e.vhd && ghdl -e e && ghdl -r e; }
    echo "ghdl analysis, elaboration and run: $(best_of_five ghdl_run) ms"
else
    echo "no ghdl: its time skipped"
fi

if [ "$extra" -gt 500 ]; then
    echo "a second load of an unchanged design costs more than 500 ms" >&2
    exit 1
fi
