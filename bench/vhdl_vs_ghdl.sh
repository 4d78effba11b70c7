#!/bin/sh
# The VHDL side of a circuit against GHDL. Measured here: what a second load of an unchanged
# design costs beyond the same netlist without its .VHDL lines (the units are up to date, so no
# compiler runs; it must stay within 500 ms), beside GHDL's analysis, elaboration and run of the
# same entity. Each time is the best of five runs.
# Then a clocked design (a clock process, an integer counter mod 1000 and an accumulator mod
# 65536) in a digital-only netlist, 100 ms of transient (10M clock cycles): its first load
# (analysis, generation and the builds, at most 15 s) and its transient with the units up to
# date, which must take at most the wall time of "ghdl -r" on the same design.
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

mkdir clocked
cd clocked
cat >counter.vhd <<'VHDL'
entity COUNTER is end COUNTER;
architecture RTL of COUNTER is
  signal clk : bit := '0';
  signal count : integer range 0 to 999 := 0;
  signal total : integer range 0 to 65535 := 0;
begin
  clock: process begin wait for 5 ns; clk <= not clk; end process;
  counting: process (clk) begin
    if clk = '1' then
      if count = 999 then count <= 0; else count <= count + 1; end if;
      total <= (total + count) mod 65536;
    end if;
  end process;
end RTL;
VHDL
printf '* clocked\n.VHDL SET KIND=93\n.VHDL COMPILE LIBRARY=WORK SOURCE=counter.vhd\n' >c.cir
printf '.VHDL ELABORATE ENTITY=COUNTER\n.TRAN 1u 100m\n' >>c.cir
start=$(now)
"$korva" -b -o c.cir >first.log 2>&1 || { cat first.log >&2; exit 1; }
first=$((($(now) - start) / 1000000))
sleep 1
run=$(best_of_five "$korva" -b -o c.cir)
echo "korva first load and run, clocked:  ${first} ms (load at most 15000)"
echo "korva run with units up to date:    ${run} ms"
status=0
if command -v ghdl >/dev/null; then
    ghdl -a counter.vhd && ghdl -e counter
    ghdl_only_run() { ghdl -r counter --stop-time=100ms; }
    ghdl=$(best_of_five ghdl_only_run)
    echo "ghdl -r, clocked:                   ${ghdl} ms (korva at most 1.0x)"
    [ "$run" -le "$ghdl" ] || { echo "the clocked run is slower than ghdl -r" >&2; status=1; }
fi
[ "$first" -le 15000 ] || { echo "the first load of the clocked design exceeds 15 s" >&2; status=1; }
exit $status
