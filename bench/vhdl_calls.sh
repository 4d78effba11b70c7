#!/bin/sh
# Analysis speed of calls against GHDL: a generated architecture of 20000 concurrent procedure
# calls on the fixture's package FIX, whose actuals are expressions of up to 15 operators over
# K, literals, calls of F, indexed names of IV and the record element R.A, is analysed by tavik
# and by GHDL (bench/vhdl_ghdl.sh). The script fails when tavik takes more than twice as long as
# GHDL, or when either refuses the file. Skips without GHDL.
#   bench/vhdl_calls.sh [build-folder] [calls]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/out}
calls=${2:-20000}
design=calls.vhd
. "$root/bench/vhdl_ghdl.sh"

# A fixed pseudo-random sequence, so that every run analyses the same text.
awk -v n="$calls" 'BEGIN {
    seed = 12345
    terms[0] = "K"; terms[1] = "F(K)"; terms[2] = "IV(3)"; terms[3] = "R.A"
    terms[4] = "F(TRUE)"; terms[5] = "F(IV(1))"; terms[6] = "7"; terms[7] = "(K - 1)"
    print "use WORK.FIX.all;\nentity E is end;\narchitecture A of E is begin"
    for (i = 1; i <= n; i++) {
        seed = (seed * 1103515245 + 12345) % 2147483648
        operators = seed % 16
        text = terms[seed % 8]
        for (o = 1; o <= operators; o++) {
            seed = (seed * 1103515245 + 12345) % 2147483648
            text = text ((seed % 3) ? " + " : " - ") terms[int(seed / 8) % 8]
        }
        if (i % 4 == 0)
            printf "  P(%s, K > 2);\n", text
        else if (i % 4 == 1)
            printf "  Q(X => %s);\n", text
        else
            printf "  Q(%s);\n", text
    }
    print "end;"
}' >"$work/$design"

tavik_ms=$(best_of_five tavik_setup tavik_step)
ghdl_ms=$(best_of_five ghdl_setup ghdl_step)
echo "$calls calls: tavik ${tavik_ms} ms, ghdl ${ghdl_ms} ms"
if [ "$tavik_ms" -gt $((2 * ghdl_ms)) ]; then
    echo "tavik takes more than twice GHDL's time" >&2
    exit 1
fi
