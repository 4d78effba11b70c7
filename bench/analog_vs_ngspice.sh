#!/bin/sh
# Analog workloads timed side by side with ngspice: builds each netlist in both dialects, runs
# out/bin/korva -b and ngspice -b under farm-bench (median wall seconds of 5 runs) and prints
# one table row per workload: ours, ngspice, their ratio and our iteration figures.
#   bench/analog_vs_ngspice.sh [korva-binary] [work-directory]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
korva=${1:-$root/out/bin/korva}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"

# A ring of n level-1 CMOS inverters started by a current pulse into its first node (101
# stages find no operating point yet, so the ring has 11).
ring() {
    python3 - "$1" "$2" <<'EOF'
import sys
n, dialect = int(sys.argv[1]), sys.argv[2]
lines = ["* ring oscillator", "VDD VDD 0 5", "IKICK 0 N0 PULSE(0 200u 0 0.1n 0.1n 1n 1)"]
for i in range(n):
    a, b = f"N{i}", f"N{(i + 1) % n}"
    lines.append(f"MN{i} {b} {a} 0 0 NM W=4u L=1u")
    lines.append(f"MP{i} {b} {a} VDD VDD PM W=8u L=1u")
common = "LEVEL=1 GAMMA=0.4 LAMBDA=0.02 TOX=20n CGSO=2e-10 CGDO=2e-10 CJ=2e-4 MJ=0.5 CJSW=1e-9 PB=0.8"
lines.append(f".MODEL NM NMOS VTO=0.7 KP=50u {common}")
lines.append(f".MODEL PM PMOS VTO=-0.7 KP=20u {common}")
if dialect.startswith("korva"):
    # .H sets the maximum step: without it the load derives the steps from the run's length.
    lines.append(".H 0.1p 0.1f 0.1n")
    if dialect == "korva-lte":
        # Trapezoidal steps under the truncation-error test, as ngspice takes them: GEAR switches
        # the test on and TRAP, read after it, keeps it.
        lines.append(".METHOD GEAR TRAP")
    lines += [".TRAN 0.1n 200n", ".PRINT TRAN V(N0)",
              ".MEASURE NAME=T10 ANALYSIS=TRAN WAVEFORM=V(N0) EXTRACT=X ATY=2.5 CROSS=UP OCCUR=10",
              ".MEASURE NAME=T90 ANALYSIS=TRAN WAVEFORM=V(N0) EXTRACT=X ATY=2.5 CROSS=UP OCCUR=90"]
else:
    lines += [".TRAN 0.1n 200n 0 0.1n", ".meas tran t10 when v(n0)=2.5 rise=10",
              ".meas tran t90 when v(n0)=2.5 rise=90", ".control", "run", "rusage traniter tranpoints", ".endc"]
print("\n".join(lines + [".END"]))
EOF
}

# A 200-stage RC ladder swept over 1,000 frequencies.
ladder() {
    {
        echo "* RC ladder"
        echo "VIN N0 0 DC 0 AC 1"
        i=0
        while [ $i -lt 200 ]; do
            echo "R$i N$i N$((i + 1)) 1K"
            echo "C$i N$((i + 1)) 0 1N"
            i=$((i + 1))
        done
        if [ "$1" = korva ]; then
            echo ".AC LIN 1000 1K 1MEG"
            echo ".PRINT AC V(N200)"
        else
            echo ".AC LIN 1000 1K 1MEG"
            echo ".control"
            echo "run"
            echo ".endc"
        fi
        echo ".END"
    }
}

# A common-emitter BJT stage swept over 20,001 input points.
bjt() {
    {
        echo "* BJT stage"
        echo "VCC VCC 0 5"
        echo "VIN IN 0 0"
        echo "RB IN B 10K"
        echo "RC VCC C 2K"
        echo "RE E 0 100"
        echo "Q1 C B E QM"
        echo ".MODEL QM NPN IS=1e-15 BF=120 BR=2 VAF=60 CJE=1p CJC=0.5p TF=0.3n"
        if [ "$1" = korva ]; then
            echo ".DC VIN 0 2 0.0001"
            echo ".PRINT DC V(C)"
        else
            echo ".DC VIN 0 2 0.0001"
            echo ".control"
            echo "run"
            echo ".endc"
        fi
        echo ".END"
    }
}

# The operating point of a 100 x 100 grid of resistors (10,000 nodes).
grid() {
    python3 - "$1" <<'EOF'
import sys
n = 100
lines = ["* resistor grid", "V1 N0_0 0 1", f"RL N{n - 1}_{n - 1} 0 1K"]
k = 0
for i in range(n):
    for j in range(n):
        if i + 1 < n:
            lines.append(f"R{k} N{i}_{j} N{i + 1}_{j} 1K")
            k += 1
        if j + 1 < n:
            lines.append(f"R{k} N{i}_{j} N{i}_{j + 1} 1K")
            k += 1
lines.append(".OP")
if sys.argv[1] != "korva":
    lines += [".control", "run", ".endc"]
print("\n".join(lines + [".END"]))
EOF
}

ring 11 korva >ring.cir
ring 11 ngspice >ring_ng.cir
ring 11 korva-lte >ringlte.cir
ladder korva >ladder.cir
ladder ngspice >ladder_ng.cir
bjt korva >bjt.cir
bjt ngspice >bjt_ng.cir
grid korva >grid.cir
grid ngspice >grid_ng.cir

# Median wall seconds of ours, of ngspice's, and of their ratio taken pair by pair.
paired() {
    farm-bench -n 5 --timeout 600 --vs "$2" -- $1 2>&1 |
        awk '/^A wall s/ { a = $5 } /^B wall s/ { b = $5 } /^A\/B wall/ { r = $4 }
             END { print a, b, r }'
}

printf '%-16s %10s %11s %7s  %s\n' workload "korva (s)" "ngspice (s)" ratio "korva figures"
for row in "ring11_tran -t ring" "ring11_lte_tran -t ringlte" "ladder200_ac -a ladder" \
    "bjt_dc -d bjt" "grid100_op -o grid"; do
    set -- $row
    ng=${3%lte}
    if command -v ngspice >/dev/null 2>&1; then
        set -- "$1" $(paired "$korva -b $2 $3.cir" "ngspice -b ${ng}_ng.cir") "$2" "$3"
    else
        set -- "$1" $(farm-bench -n 5 --timeout 600 -- "$korva" -b "$2" "$3.cir" 2>&1 |
            awk '/^A wall s/ { print $5 }') - - "$2" "$3"
    fi
    figures=$("$korva" -b "$5" "$6.cir" 2>&1 | grep "100 % done" | tail -1 | sed 's/.*done; //') ||
        true
    printf '%-16s %10s %11s %7s  %s\n' "$1" "$2" "$3" "$4" "$figures"
done
for mes in ring ringlte; do
    if [ -f $mes.tran.mes ]; then
        awk -v run=$mes '/^T10/ { t10 = $3 } /^T90/ { t90 = $3 }
            END { print run, "period (T90 - T10) / 80 from", t10, "and", t90 }' $mes.tran.mes
    fi
done
