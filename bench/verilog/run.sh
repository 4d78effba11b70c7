#!/bin/sh
# LFSR-64: 64 coupled 32-bit LFSR cells, seeded by positional parameter overrides and updated
# by non-blocking assignments, with an XOR checksum of all cells at every falling clock edge;
# after the cycles the test bench displays the checksum and finishes. Korva runs it as the
# Verilog section of a netlist whose analog part is one resistor ("korva -b -t"), beside
# iverilog -g2001/vvp and Verilator (--binary -O3 -j 2), three interleaved runs each, medians:
#  - simulation: vvp's run, Verilator's binary (the bar), Korva's second run (units up to date);
#  - build: iverilog, Verilator, Korva's first run minus its second (mixcomp and the tool chain).
# The three must print the same checksum. Targets: Korva's simulation at least 10 times faster
# than vvp; Korva's build no slower than Verilator's. A tool that is not installed is left out.
#   bench/verilog/run.sh [installation] [cycles]
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
install=${1:-$root/out}
cycles=${2:-200000}
korva=$(cd "$install" && pwd)/bin/korva
if [ ! -x "$korva" ]; then
    echo "no korva at $korva: build it first" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The design: cell i shifts its state left, feeding back the taps' parity, and mixes in its
# left neighbour's state, so that every cell depends on all others.
python3 - "$work/lfsr.v" "$cycles" <<'PY'
import sys
path, cycles = sys.argv[1], int(sys.argv[2])
cells = 64
lines = ["`timescale 1ns/1ns",
         "module lfsr_cell(clk, left, state);",
         "  parameter SEED = 32'h1;",
         "  parameter TAPS = 32'h80200003;",
         "  input clk;",
         "  input [31:0] left;",
         "  output [31:0] state;",
         "  reg [31:0] state;",
         "  initial state = SEED;",
         "  always @(posedge clk)",
         "    state <= {state[30:0], ^(state & TAPS)} ^ {left[7:0], 24'h0};",
         "endmodule",
         "module tb;",
         "  reg clk;",
         "  reg [31:0] sum;",
         "  wire [31:0] s0" + "".join(", s%d" % i for i in range(1, cells)) + ";"]
for i in range(cells):
    seed = (0x9E3779B9 * (i + 1)) & 0xFFFFFFFF
    lines.append("  lfsr_cell #(32'h%08x) c%d(clk, s%d, s%d);" % (seed, i, (i + cells - 1) % cells, i))
lines += ["  initial begin",
          "    clk = 0;",
          "    sum = 0;",
          "    #%d;" % (2 * cycles + 1),
          "    $display(\"checksum %h\", sum);",
          "    $finish;",
          "  end",
          "  always #1 clk = ~clk;",
          # IEEE 1364 leaves open whether the falling edge of clk's first value at time 0
          # wakes the checksum: the time test makes every simulator agree.
          "  always @(negedge clk)",
          "    if ($time > 0)",
          "      sum <= sum ^ " + " ^ ".join("s%d" % i for i in range(cells)) + ";",
          "endmodule"]
open(path, "w").write("\n".join(lines) + "\n")
PY
stop=$((2 * cycles + 10))
{
    echo "* LFSR-64"
    echo "R1 A 0 1K"
    echo "V1 A 0 DC 1"
    echo ">>> VERILOG"
    cat "$work/lfsr.v"
    echo ">>> SPICE"
    echo ".TRAN 1u ${stop}n"
    echo ".END"
} >"$work/lfsr.cir"

now() { date +%s.%N; }
# Seconds the command took; its output into the file.
timed() {
    out=$1
    shift
    start=$(now)
    "$@" >"$out" 2>&1 || { echo "failed: $*" >&2; cat "$out" >&2; exit 1; }
    echo "$(now) - $start" | bc
}
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

iv_build=""; iv_run=""; vl_build=""; vl_run=""; k_first=""; k_second=""
for round in 1 2 3; do
    if command -v iverilog >/dev/null; then
        iv_build="$iv_build $(timed "$work/iv.build" iverilog -g2001 -o "$work/lfsr.vvp" "$work/lfsr.v")"
        iv_run="$iv_run $(timed "$work/iv.out" vvp -n "$work/lfsr.vvp")"
    fi
    if command -v verilator >/dev/null; then
        rm -rf "$work/obj_dir"
        vl_build="$vl_build $(cd "$work" && timed "$work/vl.build" verilator --binary -O3 -j 2 \
            -Wno-fatal -Wno-lint --top-module tb lfsr.v)"
        vl_run="$vl_run $(timed "$work/vl.out" "$work/obj_dir/Vtb")"
    fi
    rm -rf "$work/lfsr-korva" "$work"/lfsr.rpt
    k_first="$k_first $(cd "$work" && timed "$work/k1.out" "$korva" -b -t lfsr.cir)"
    k_second="$k_second $(cd "$work" && timed "$work/k2.out" "$korva" -b -t lfsr.cir)"
done

korva_sum=$(grep -o 'checksum [0-9a-fx]*' "$work/lfsr.rpt" | head -1)
echo "LFSR-64, $cycles cycles"
echo "korva     $korva_sum"
status=0
if [ -n "$iv_run" ]; then
    iv_sum=$(grep -o 'checksum [0-9a-fx]*' "$work/iv.out" | head -1)
    echo "vvp       $iv_sum"
    [ "$iv_sum" = "$korva_sum" ] || { echo "checksums differ from vvp"; status=1; }
fi
if [ -n "$vl_run" ]; then
    vl_sum=$(grep -o 'checksum [0-9a-fx]*' "$work/vl.out" | head -1)
    echo "verilator $vl_sum"
    [ "$vl_sum" = "$korva_sum" ] || { echo "checksums differ from Verilator"; status=1; }
fi
k_run=$(median $k_second)
k_build=$(echo "$(median $k_first) - $k_run" | bc)
printf '%-10s %10s %10s\n' "" "build (s)" "run (s)"
[ -n "$iv_run" ] && printf '%-10s %10.2f %10.2f\n' iverilog "$(median $iv_build)" "$(median $iv_run)"
[ -n "$vl_run" ] && printf '%-10s %10.2f %10.2f\n' verilator "$(median $vl_build)" "$(median $vl_run)"
printf '%-10s %10.2f %10.2f\n' korva "$k_build" "$k_run"
if [ -n "$iv_run" ]; then
    ratio=$(echo "$(median $iv_run) / $k_run" | bc -l)
    printf 'korva simulation %.1fx faster than vvp (target 10x)\n' "$ratio"
fi
if [ -n "$vl_run" ]; then
    printf 'korva build %.2fx of Verilator'"'"'s (target at most 1x)\n' \
        "$(echo "$k_build / $(median $vl_build)" | bc -l)"
fi
exit $status
