#!/bin/sh
# Verilog-AMS modules of a netlist checked from outside against ngspice and the analytic
# answers: a 1 kOhm, 1 nF RC charged by a 0 to 1 V step, once with the capacitor a module
# (I(p,n) <+ c*ddt(V(p,n))) run by "korva -b -t", once with a plain C run by ngspice; and a
# comparator (@(cross(V(in) - 0.5, +1, 1n, 1m))) on that node. Prints V at 0.5, 1 and 2 us
# from both beside 1 - exp(-t/RC), and the comparator's crossing beside RC ln 2. Then two
# operating points beside ngspice's: a current-controlled source (V(o) <+ 1k*I(p,n), a flow
# probe) against an H source, and a ladder whose inner conductances join the elements of a bus
# (electrical [0:3] b) in an analog for loop, against a chain of resistors. Without ngspice only
# Korva's figures are printed. Korva's values come from its DAT export (four digits) and its
# operating-point file.
#   bench/verilog_ams_vs_ngspice.sh [installation]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
install=${1:-$root/out}
korva=$(cd "$install" && pwd)/bin/korva
if [ ! -x "$korva" ]; then
    echo "no korva at $korva: build it first" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The values that the awk program picks from ngspice's run of the netlist of the work
# directory, on one line; empty without ngspice.
run_ngspice() {
    if command -v ngspice > /dev/null 2>&1; then
        (cd "$work" && ngspice -b "$1" 2>&1 | awk "$2" | tr '\n' ' ')
    fi
}

# Runs the analysis option on the netlist of the work directory; stops with its log on failure.
run_korva() {
    (cd "$work" && "$korva" --no-wait -b "$1" "$2" > "$2.log" 2>&1) || {
        echo "korva failed:" >&2
        cat "$work/$2.log" >&2
        exit 1
    }
}

cat > "$work/rc.cir" <<'EOF'
* RC with a Verilog-AMS capacitor and comparator
V1 IN 0 PWL(0 0 1p 1)
R1 IN A 1k
X1 A 0 CAP
X2 A OUT CMP
>>> VERILOG
`include "disciplines.vams"
module cap(p, n);
  inout p, n;
  electrical p, n;
  parameter real c = 1n;
  analog I(p,n) <+ c*ddt(V(p,n));
endmodule
module cmp(in, out);
  inout in, out;
  electrical in, out;
  real s;
  analog begin
    @(cross(V(in) - 0.5, +1, 1n, 1m)) s = 1.0;
    V(out) <+ s;
  end
endmodule
>>> SPICE
.TRAN 1n 3u
.H 1n 1f 1n
.PRINT TRAN V(A) V(OUT)
.OPTIONS DAT=TIMESTEP
.END
EOF
run_korva -t rc.cir

cat > "$work/ng.cir" <<'EOF'
* RC
V1 IN 0 PWL(0 0 1p 1)
R1 IN A 1k
C1 A 0 1n
.tran 1n 3u 0 1n
.control
run
meas tran v05 find v(a) at=0.5u
meas tran v10 find v(a) at=1u
meas tran v20 find v(a) at=2u
.endc
.end
EOF
ngspice_values=$(run_ngspice ng.cir '/^v(05|10|20) *=/ {print $3}')

python3 - "$work/rc.dat" "$ngspice_values" <<'PY'
import math
import sys

rows = []
for line in open(sys.argv[1]):
    fields = line.split()
    try:
        if len(fields) == 3:
            rows.append([float(f) for f in fields])
    except ValueError:
        pass

def at(column, t):
    for a, b in zip(rows, rows[1:]):
        if a[0] <= t <= b[0]:
            return a[column] + (b[column] - a[column]) * (t - a[0]) / (b[0] - a[0])
    return float("nan")

ngspice = [float(v) for v in sys.argv[2].split()]
print("%-8s %-12s %-12s %-12s" % ("t", "korva", "ngspice", "1-exp(-t/RC)"))
for i, t in enumerate((0.5e-6, 1e-6, 2e-6)):
    reference = ngspice[i] if i < len(ngspice) else float("nan")
    print("%-8.2g %-12.6f %-12.6f %-12.6f" % (t, at(1, t), reference, 1 - math.exp(-t / 1e-6)))
crossing = next((a[0] + (0.5 - a[2]) * (b[0] - a[0]) / (b[2] - a[2])
                 for a, b in zip(rows, rows[1:]) if a[2] < 0.5 <= b[2]), float("nan"))
print("comparator crossing %.2f ns, RC ln 2 = %.2f ns" % (crossing * 1e9, 1e3 * math.log(2)))
PY

# Operating points: a flow probe beside an H source, a bus in a loop beside a resistor chain.
cat > "$work/op.cir" <<'EOF'
* Verilog-AMS flow probe and bus
V1 IN 0 1
R1 IN P 1k
X1 P 0 O CCVS
R2 O 0 1k
V2 L 0 1
X2 L 0 T LADDER
>>> VERILOG
`include "disciplines.vams"
module ccvs(p, n, o);
  inout p, n, o;
  electrical p, n, o;
  analog V(o) <+ 1k*I(p,n);
endmodule
module ladder(p, n, o);
  inout p, n, o;
  electrical p, n, o;
  electrical [0:3] b;
  genvar i;
  analog begin
    I(p, b[0]) <+ V(p, b[0])/1k;
    for (i = 0; i < 3; i = i + 1)
      I(b[i], b[i+1]) <+ V(b[i], b[i+1])/2k;
    I(b[3], n) <+ V(b[3], n)/1k;
    V(o) <+ V(b[2]);
  end
endmodule
>>> SPICE
.OP
.END
EOF
run_korva -o op.cir

cat > "$work/ngop.cir" <<'EOF'
* H source and resistor chain
V1 IN 0 1
R1 IN P 1k
VP P 0 0
H1 O 0 VP 1k
R2 O 0 1k
V2 L 0 1
RA L B0 1k
RB B0 B1 2k
RC B1 B2 2k
RD B2 B3 2k
RE B3 0 1k
.control
op
print v(o) i(v1) v(b2) i(v2)
.endc
.end
EOF
ngspice_op=$(run_ngspice ngop.cir '/^(v\(o\)|i\(v1\)|v\(b2\)|i\(v2\)) *=/ {print $3}')

python3 - "$work/op.op" "$ngspice_op" <<'PY'
import sys

lines = open(sys.argv[1], encoding="latin-1").read().splitlines()

# A node line holds its voltage after the "=", a source line its current after the first
# comma.
def value(name, source):
    for line in lines:
        if line.startswith("    " + name + " "):
            fields = line.split("=", 1)[1].split(",")
            return float(fields[1 if source else 0].split()[0])
    return float("nan")

korva = [value("O", False), value("V1", True), value("T", False), value("V2", True)]
ngspice = [float(v) for v in sys.argv[2].split()]
names = ("V(O) = 1k*I(p,n)", "I(V1)", "V(b[2]) of the ladder", "I(V2)")
print("%-24s %-14s %-14s" % ("operating point", "korva", "ngspice"))
for i, name in enumerate(names):
    reference = ngspice[i] if i < len(ngspice) else float("nan")
    print("%-24s %-14.8g %-14.8g" % (name, korva[i], reference))
PY
