#!/bin/sh
# quasso -e with ten time-family variables on one transient master file of 10^6 points, against
# a bare pass of the waveform-file library over the same file (bench/waves_pass.cpp). Prints the
# median wall seconds of 11 paired runs and the median of their ratios; the target is at most
# 1.5.
#   bench/quasso_extraction.sh [build-directory] [work-directory]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/out}
work=${2:-$(mktemp -d)}
quasso=$build/bin/quasso
pass=$build/bench/korva_waves_pass
points=1000000
mkdir -p "$work"
cd "$work"

"$pass" write run_1.tmf $points
printf '.SIMULATOR\nKORVA\n.COMMAND\nkorva\n.MODEL\n\n.FORMAT\nBINARY\n.SUBCKT\n' >library.qsx
printf 'SIMULATION 1\nrun_1 TRAN\nVA\t= 1\n*** END SIMULATION 1\n' >design.inf
cat >design.qsx <<'QSX'
* ten measurements on a square wave into an RC
.EXTRACTION
RISETIME = TR NODE = V(OUT)
FALLTIME = TF NODE = V(OUT)
RISETIME = TR2 NODE = V(OUT) AFTER = 400U
PD_R_R = TD FROM NODE = V(IN)
  TO NODE = V(OUT)
PD_F_F = TDF FROM NODE = V(IN)
  TO NODE = V(OUT)
MAXIMUM = VMAX NODE = V(OUT)
MINIMUM = VMIN NODE = V(OUT) AFTER = 100U
INTEGR = Q NODE = V(OUT)
INTEGR = QIN NODE = V(IN)
MAXIMUM = VM2 NODE = V(IN) AFTER = {RT = 100 NODE = V(IN)}
.RESULTS
.DATASHEET
QSX

# A first run checks the measurements and warms the caches.
"$quasso" -q -e design >quasso.out || { echo "quasso failed: see $work" >&2; exit 1; }
[ "$(grep -c '_1 ' design.ext)" -eq 10 ] || { echo "not ten values: see $work" >&2; exit 1; }
"$pass" read run_1.tmf

now() { date +%s%N; }

: >times
for run in 1 2 3 4 5 6 7 8 9 10 11; do
    start=$(now)
    "$quasso" -q -e design >/dev/null
    middle=$(now)
    "$pass" read run_1.tmf
    end=$(now)
    echo "$((middle - start)) $((end - middle))" >>times
done

median() { sort -n | sed -n 6p; }
tool=$(cut -d' ' -f1 times | median)
bare=$(cut -d' ' -f2 times | median)
ratio=$(awk '{ print $1 / $2 }' times | median)
awk -v q="$tool" -v b="$bare" -v r="$ratio" 'BEGIN {
    printf "quasso -e, ten variables on %d points: %.3f s\nbare read of the file: %.3f s\n", '"$points"', q / 1e9, b / 1e9
    printf "ratio (median of pairs): %.3f, target <= 1.5: %s\n", r, r <= 1.5 ? "holds" : "does not hold"
    exit r <= 1.5 ? 0 : 1
}'
