#!/bin/sh
# The model block under sfunhost on an RC low-pass fed a 1 V step, run to 5 us, against the
# batch launcher's transient run of the same circuit with the step as a source's 1 ns edge.
# Prints the median wall seconds of 21 paired runs, the median of their ratios (target at most
# 1.2) and the points each kernel computed.
#   bench/sfunhost_vs_batch.sh [build-directory] [work-directory]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/out}" && pwd)
work=${2:-$(mktemp -d)}
host=$build/bin/sfunhost
korva=$build/bin/korva
mkdir -p "$work"
cd "$work"

printf '* rc behind the block dut\nVdut.in dut.in 0 0\nR1 dut.in dut.out 1k\nC1 dut.out 0 1n\n.TRAN 10n 5u\n.END\n' >rc.cir
sed 's/^Vdut.in dut.in 0 0$/Vdut.in dut.in 0 PWL(0 0 1n 1)/' rc.cir >batch.cir
printf 't,in\n0,1\n' >in.csv

block() {
    "$host" --block model/dut --param rc.cir --param 1 --param 1 --param 0 --in line=in \
        --out line=out --table in.csv --stop 5e-6 --csv out.csv >host.log 2>&1
}
batch() {
    "$korva" --no-wait -b -t batch.cir >batch.log 2>&1
}

now() { date +%s%N; }

# A first pair warms the caches and shows that both run.
block || { echo "sfunhost failed: see $work/host.log" >&2; exit 1; }
batch || { echo "korva failed: see $work/batch.log" >&2; exit 1; }
: >times
run=1
while [ $run -le 21 ]; do
    start=$(now)
    block
    middle=$(now)
    batch
    end=$(now)
    echo "$((middle - start)) $((end - middle))" >>times
    run=$((run + 1))
done

points() { sed -n 's/.*Tp: *\([0-9.e+]*\);.*/\1/p' "$1" | tail -n 1; }
median() { sort -n | sed -n 11p; }
hosted=$(cut -d' ' -f1 times | median)
alone=$(cut -d' ' -f2 times | median)
ratio=$(awk '{ print $1 / $2 }' times | median)
awk -v h="$hosted" -v b="$alone" -v r="$ratio" -v hp="$(points host.log)" \
    -v bp="$(points batch.log)" 'BEGIN {
    printf "sfunhost, RC to 5 us: %.4f s, %d points\n", h / 1e9, hp
    printf "korva -b -t, same RC: %.4f s, %d points\n", b / 1e9, bp
    printf "ratio (median of pairs): %.3f, target <= 1.2: %s\n", r, r <= 1.2 ? "holds" : "does not hold"
    exit r <= 1.2 ? 0 : 1
}'
