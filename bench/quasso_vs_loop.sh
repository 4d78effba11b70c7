#!/bin/sh
# quasso -c -s over 50 transient simulations of an RC circuit against a shell loop that runs the
# launcher on the 50 netlists quasso wrote, each with its output in a log as quasso keeps it.
# Prints the median wall seconds of 11 paired runs and the median of their ratios; the target
# is at most 1.10. The loop runs the netlists as quasso left them, as a second quasso run does.
#   bench/quasso_vs_loop.sh [build-directory] [work-directory]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/out}
work=${2:-$(mktemp -d)}
quasso=$build/bin/quasso
korva=$build/bin/korva
count=50
mkdir -p "$work"
cd "$work"

printf '.SIMULATOR\nKORVA\n.COMMAND\n%s\n.MODEL\nmodels.lib\n.FORMAT\nBINARY\n.SUBCKT\n' \
    "$korva" >library.qsx
: >models.lib
printf '* RC low pass\nV1 IN 0 PWL(0 0 1n {VA})\nR1 IN OUT {RVAL}\nC1 OUT 0 1n\n' >rc.nsx
printf '.TRAN 10n {10*RVAL*1N}\n.PRINT TRAN V(IN) V(OUT)\n' >rc.pat
{
    echo ".DEFAULT 1"
    echo "PARAMETER"
    echo "VA = 1"
    i=1
    while [ $i -le $count ]; do
        echo ".SIMULATION $i"
        echo "DEFAULT 1"
        echo "FROMREF rc TOSIMUL rc_$i OPTION TRAN"
        echo "PARAMETER"
        echo "RVAL = $((i * 100))"
        i=$((i + 1))
    done
    echo ".EXTRACTION"
    echo ".RESULTS"
    echo ".DATASHEET"
} >design.qsx

loop() {
    i=1
    while [ $i -le $count ]; do
        "$korva" --no-wait --batch --transient rc_$i.nsx >rc_$i.log 2>&1
        i=$((i + 1))
    done
}

now() { date +%s%N; }

# A first run writes the netlists the loop simulates and warms the caches.
"$quasso" -q -c -s design >/dev/null || { echo "quasso failed: see $work" >&2; exit 1; }
: >times
for run in 1 2 3 4 5 6 7 8 9 10 11; do
    start=$(now)
    "$quasso" -q -c -s design >/dev/null
    middle=$(now)
    loop
    end=$(now)
    echo "$((middle - start)) $((end - middle))" >>times
done

median() { sort -n | sed -n 6p; }
tool=$(cut -d' ' -f1 times | median)
shell=$(cut -d' ' -f2 times | median)
ratio=$(awk '{ print $1 / $2 }' times | median)
awk -v q="$tool" -v s="$shell" -v r="$ratio" 'BEGIN {
    printf "quasso -c -s, %d simulations: %.3f s\nshell loop over the launcher: %.3f s\n", '"$count"', q / 1e9, s / 1e9
    printf "ratio (median of pairs): %.3f, target <= 1.10: %s\n", r, r <= 1.10 ? "holds" : "does not hold"
    exit r <= 1.10 ? 0 : 1
}'
