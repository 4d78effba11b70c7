#!/bin/sh
# The Verilog writer over the ivtest corpus (../shared/corpus/ivtest, or the folder given;
# skipped when absent): for every test of regress-vlg.list of type normal, CO or CN that both
# iverilog and mixcomp accept (and of regress-vams.list with "-gverilog-ams" and "--ams"), "mixcomp -out w1.v" and then "mixcomp -out w2.v w1.v" both exit
# 0, w1.v and w2.v are the same text once the location comments are removed, and
# "iverilog -g2001 -tnull" accepts w1.v. Prints each file that fails and the counts; exit 1 when
# any failed.
#   bench/verilog_writer_roundtrip.sh [mixcomp] [corpus-folder]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
mixcomp=${1:-$root/out/bin/mixcomp}
corpus=${2:-$root/../shared/corpus/ivtest}
if ! command -v iverilog >/dev/null; then
    echo "no iverilog: skipped"
    exit 0
fi
if [ ! -d "$corpus" ]; then
    echo "no corpus at $corpus: skipped"
    exit 0
fi
mixcomp=$(cd "$(dirname "$mixcomp")" && pwd)/$(basename "$mixcomp")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

strip_locations() {
    sed 's| /\* LINE_FILE [0-9-]* [^*]* \*/ ||g' "$1"
}

cd "$corpus"
checked=0
failures=0

# The round trip of the tests of a list that both accept: the list, the tests' types, the
# language options of mixcomp and of iverilog.
round_trip() {
    list=$1
    types=$2
    ours=$3
    theirs=$4
    tests=$(grep -v '^#' "$list" | awk -v types="$types" 'NF >= 3 { split($2, type, ","); if (index(types, " " type[1] " ") > 0) print $1 }')
    for name in $tests; do
        file=ivltests/$name.v
        [ -f "$file" ] || continue
        # shellcheck disable=SC2086
        iverilog $theirs -tnull -I ivltests -o /dev/null "$file" >/dev/null 2>&1 || continue
        # shellcheck disable=SC2086
        "$mixcomp" --no-logo $ours --output-dir "$work" +incdir+ivltests -out "$work/w1.v" \
            "$file" >/dev/null 2>&1 || continue
        checked=$((checked + 1))
        # shellcheck disable=SC2086
        if ! "$mixcomp" --no-logo $ours --output-dir "$work" -out "$work/w2.v" "$work/w1.v" \
            >"$work/second.log" 2>&1; then
            echo "$name: the written text does not analyse again:"
            grep -m 3 'ERROR' "$work/second.log" || true
            failures=$((failures + 1))
            continue
        fi
        strip_locations "$work/w1.v" >"$work/w1.text"
        strip_locations "$work/w2.v" >"$work/w2.text"
        if ! cmp -s "$work/w1.text" "$work/w2.text"; then
            echo "$name: the second writing differs:"
            diff "$work/w1.text" "$work/w2.text" | head -6 || true
            failures=$((failures + 1))
            continue
        fi
        # shellcheck disable=SC2086
        if ! iverilog $theirs -tnull -o /dev/null "$work/w1.v" >"$work/iverilog.log" 2>&1; then
            echo "$name: iverilog refuses the written text:"
            head -3 "$work/iverilog.log"
            failures=$((failures + 1))
        fi
    done
}

round_trip regress-vlg.list " normal CO CN " "" "-g2001"
round_trip regress-vams.list " normal " "--ams" "-gverilog-ams"
echo "writer round trip: $checked files, $failures failed"
[ "$failures" -eq 0 ]
