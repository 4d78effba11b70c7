#!/bin/sh
# Two designs, each simulated by Korva beside iverilog and Verilator.
# LFSR-64: 64 coupled 32-bit LFSR cells, seeded by positional parameter overrides and updated
# by non-blocking assignments, with an XOR checksum of all cells at every falling clock edge;
# after the cycles the test bench displays the checksum and finishes. Korva runs it as the
# Verilog section of a netlist whose analog part is one resistor ("korva -b -t"), beside
# iverilog -g2001/vvp and Verilator (--binary -O3 -j 2), three interleaved runs each, medians:
#  - simulation: vvp's run, Verilator's binary (the bar), Korva's second run (units up to date);
#  - build: iverilog, Verilator, Korva's first run minus its second (mixcomp and the tool chain).
# MUL16: a 16x16 array multiplier of 1,440 gates (and, xor, or, buf), its operands from two
# 16-bit LFSRs, a checksum of the products folded in behaviourally, over the vectors given.
# The three must print the same checksum. Targets, for each design: Korva's simulation at least
# 10 times faster than vvp; Korva's build no slower than Verilator's. A tool that is not
# installed is left out.
#   bench/verilog/run.sh [installation] [cycles] [vectors]
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
install=${1:-$root/out}
cycles=${2:-200000}
vectors=${3:-20000}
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

# The multiplier: rows of partial products added by ripple-carry rows of half and full adders.
python3 - "$work/mul.v" "$vectors" <<'PY'
import sys
path, vectors = sys.argv[1], int(sys.argv[2])
gates, wires = [], []
def wire(name):
    wires.append(name)
    return name
for i in range(16):
    for j in range(16):
        gates.append("and (%s, a[%d], b[%d]);" % (wire("pp%d_%d" % (i, j)), j, i))
acc = {j: "pp0_%d" % j for j in range(16)}
for i in range(1, 16):
    carry = None
    for j in range(16):
        x, y = acc.get(i + j), "pp%d_%d" % (i, j)
        s, c = wire("s%d_%d" % (i, j)), wire("c%d_%d" % (i, j))
        if x is None or carry is None:
            other = carry if x is None else x
            gates += ["xor (%s, %s, %s);" % (s, other, y), "and (%s, %s, %s);" % (c, other, y)]
        else:
            t, u, v = wire("t%d_%d" % (i, j)), wire("u%d_%d" % (i, j)), wire("v%d_%d" % (i, j))
            gates += ["xor (%s, %s, %s);" % (t, x, y), "xor (%s, %s, %s);" % (s, t, carry),
                      "and (%s, %s, %s);" % (u, x, y), "and (%s, %s, %s);" % (v, t, carry),
                      "or (%s, %s, %s);" % (c, u, v)]
        acc[i + j], carry = s, c
    acc[i + 16] = carry
gates += ["buf (p[%d], %s);" % (k, acc[k]) for k in range(32)]
lines = ["`timescale 1ns/1ns",
         "module mul16(p, a, b);",
         "  output [31:0] p;",
         "  input [15:0] a, b;",
         "  wire " + ", ".join(wires) + ";"]
lines += ["  " + g for g in gates]
lines += ["endmodule",
          "module tb;",
          "  reg [15:0] a, b;",
          "  reg [31:0] sum;",
          "  wire [31:0] p;",
          "  integer n;",
          "  mul16 m(p, a, b);",
          "  initial begin",
          "    a = 16'hace1;",
          "    b = 16'h1234;",
          "    sum = 0;",
          "    for (n = 0; n < %d; n = n + 1) begin" % vectors,
          "      #5 sum = (sum ^ p) + {p[15:0], p[31:16]};",
          "      #5 a = {a[14:0], a[15] ^ a[13] ^ a[12] ^ a[10]};",
          "      b = {b[14:0], b[15] ^ b[14] ^ b[12] ^ b[3]};",
          # Verilator 5.006 loses sum's last value after a loop of more than 64 rounds
          # that wait (it printed 0) unless the loop itself reads it: the last round prints.
          "      if (n == %d) $display(\"checksum %%h\", sum);" % (vectors - 1),
          "    end",
          "    $finish;",
          "  end",
          "endmodule"]
open(path, "w").write("\n".join(lines) + "\n")
PY
{
    echo "* MUL16"
    echo "R1 A 0 1K"
    echo "V1 A 0 DC 1"
    echo ">>> VERILOG"
    cat "$work/mul.v"
    echo ">>> SPICE"
    echo ".TRAN 1u $((10 * vectors + 10))n"
    echo ".END"
} >"$work/mul.cir"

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

status=0
# The design's three interleaved runs per tool, its checksums compared, its times printed.
#   measure <design> <title>
measure() {
    iv_build=""; iv_run=""; vl_build=""; vl_run=""; k_first=""; k_second=""
    for round in 1 2 3; do
        if command -v iverilog >/dev/null; then
            iv_build="$iv_build $(timed "$work/iv.build" iverilog -g2001 -o "$work/$1.vvp" "$work/$1.v")"
            iv_run="$iv_run $(timed "$work/iv.out" vvp -n "$work/$1.vvp")"
        fi
        if command -v verilator >/dev/null; then
            rm -rf "$work/obj_dir"
            vl_build="$vl_build $(cd "$work" && timed "$work/vl.build" verilator --binary -O3 -j 2 \
                -Wno-fatal -Wno-lint --top-module tb "$1.v")"
            vl_run="$vl_run $(timed "$work/vl.out" "$work/obj_dir/Vtb")"
        fi
        rm -rf "$work/$1-korva" "$work/$1.rpt"
        k_first="$k_first $(cd "$work" && timed "$work/k1.out" "$korva" -b -t "$1.cir")"
        k_second="$k_second $(cd "$work" && timed "$work/k2.out" "$korva" -b -t "$1.cir")"
    done

    korva_sum=$(grep -o 'checksum [0-9a-fx]*' "$work/$1.rpt" | head -1)
    echo "$2"
    echo "korva     $korva_sum"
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
}

measure lfsr "LFSR-64, $cycles cycles"
echo
measure mul "MUL16, $vectors vectors"
exit $status
