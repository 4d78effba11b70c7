#!/bin/sh
# Scans the VESTs files of the shared corpus with the VHDL scanner (out/bench/korva_vhdl_scan):
# the VHDL-93 files under -k93 and again under -kAMS, the VHDL-AMS files under -kAMS. A file
# with lexical errors is checked with GHDL when it is installed: the run fails when GHDL accepts
# a file that the scanner refuses. Skips when the corpus is absent.
#   bench/vests_scan.sh [scan-program] [corpus-folder]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
scan=${1:-$root/out/bench/korva_vhdl_scan}
corpus=${2:-$root/../shared/corpus/vests}
if [ ! -d "$corpus" ]; then
    echo "no VESTs corpus at $corpus: skipped"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# GHDL's verdict on a file: "accepted" or "rejected", or "unchecked" without GHDL. It analyses
# into a scratch folder of its own.
ghdl_verdict() {
    command -v ghdl >/dev/null || { echo unchecked; return; }
    if (cd "$work" && ghdl -a --std=93c "$1" >/dev/null 2>&1); then
        echo accepted
    else
        echo rejected
    fi
}

failed=0
total=0
refused=0
# One pass: the language switch and the files, read from find's list (names hold no blanks).
run_pass() {
    kind=$1
    shift
    find "$@" -type f \( -name '*.vhd' -o -name '*.vhdl' \) | sort >"$work/files"
    count=$(wc -l <"$work/files")
    total=$((total + count))
    xargs "$scan" "$kind" <"$work/files" >"$work/out" 2>&1 || true
    for file in $(sed -n 's/: lexical errors$//p' "$work/out"); do
        refused=$((refused + 1))
        verdict=$(ghdl_verdict "$file")
        echo "$kind ${file#"$corpus"/}: lexical errors (GHDL: $verdict)"
        if [ "$verdict" = accepted ]; then
            failed=1
        fi
    done
}

run_pass -k93 "$corpus/vhdl-93/ashenden/compliant"
run_pass -kAMS "$corpus/vhdl-93/ashenden/compliant"
run_pass -kAMS "$corpus/vhdl-ams/ashenden/compliant"
echo "$total file scans, $refused with lexical errors"
exit $failed
