#!/bin/sh
# tavik on the VHDL-AMS files of the shared corpus: the steps of compliant.exp are replayed in
# order into one working library, twice.
#   -k ams: every file must be stored (exit 0, no error), but for the files listed in
#           bench/vhdl_ams_corpus_reviewed.txt ("kams file reason" lines), each with its reason.
#   -k 93:  tavik's verdict must be GHDL's ("ghdl -a --std=93"; GHDL reads no VHDL-AMS, so a
#           file with analog constructs is refused by both), but for the "k93" lines of that list.
# IEEE's math_real, numeric_bit, std_logic_arith and std_logic_unsigned are analysed into IEEE
# from GHDL's installed sources (beside the std_logic_1164 that createstd makes); IEEE_PROPOSED
# holds the natures and subtypes of bench/vhdl_ams/ieee_proposed.vhd. Other library names the
# files give (UTIL, DEVICE_LIB...) are the working library under another name, as the corpus's
# own driver has it. Skips when the corpus is absent; the -k 93 pass also when GHDL is.
#   bench/vhdl_ams_corpus.sh [build-folder] [corpus-folder]
# With KORVA_CORPUS_VERBOSE=1 every unexpected verdict shows tavik's first error.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/out}" && pwd)
corpus=${2:-$root/../shared/corpus/vests/vhdl-ams/ashenden/compliant}
script=$corpus/compliant.exp
reviewed=$root/bench/vhdl_ams_corpus_reviewed.txt
proposed=$root/bench/vhdl_ams/ieee_proposed.vhd
ghdl_sources=/usr/lib/ghdl/src
if [ ! -f "$script" ]; then
    echo "no VHDL-AMS corpus at $corpus: skipped"
    exit 0
fi
tavik=$build/bin/tavik
if [ ! -x "$tavik" ]; then
    echo "missing $tavik: build the tree first" >&2
    exit 1
fi
have_ghdl=0
command -v ghdl >/dev/null && have_ghdl=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORVA_CONFIG_DIR="$work/config"

# tavik in the libraries' folder: library names stay relative there.
tv() {
    (cd "$libs" && "$tavik" "$@")
}

# Stores the file into the library or says why not.
tv_store() {
    if ! tv comp -w "$1" -k"$kind" "$2" >"$work/comp.out" 2>&1 ||
        grep -q '^\[\(Error\|Failure\)\]' "$work/comp.out"; then
        echo "cannot analyse $2 into $1:" >&2
        grep -m 3 -B 3 '^\[\(Error\|Failure\)\]' "$work/comp.out" >&2 || tail -3 "$work/comp.out" >&2
        exit 1
    fi
}

# The libraries of a pass: STD and IEEE with the extra IEEE packages, IEEE_PROPOSED under
# -k ams, and WORK.
make_libraries() {
    mkdir -p "$libs"
    tv createstd -k"$kind" >/dev/null
    for file in ieee/math_real.vhdl ieee/math_real-body.vhdl ieee/v93/numeric_bit.vhdl \
        ieee/v93/numeric_bit-body.vhdl synopsys/std_logic_arith.vhdl \
        synopsys/std_logic_unsigned.vhdl; do
        if [ -f "$ghdl_sources/$file" ]; then
            tv_store IEEE "$ghdl_sources/$file"
        fi
    done
    tv newlib WORK >/dev/null
    for name in STD IEEE; do
        tv addlib -w WORK "$name" "$libs/$name" >/dev/null
    done
    if [ "$kind" = ams ]; then
        tv newlib IEEE_PROPOSED >/dev/null
        tv addlib -w IEEE_PROPOSED STD "$libs/STD" >/dev/null
        tv_store IEEE_PROPOSED "$proposed"
        tv addlib -w WORK IEEE_PROPOSED "$libs/IEEE_PROPOSED" >/dev/null
    fi
    : >"$work/aliases"
}

# The library names a file gives that stand for the working library, mapped once.
map_aliases() {
    for name in $(sed 's/--.*//' "$1" | tr '[:upper:]' '[:lower:]' |
        grep -o 'library [a-z0-9_, ]*;' | sed 's/library//; s/[,;]/ /g'); do
        case "$name" in
        std | ieee | ieee_proposed | work) continue ;;
        esac
        grep -qx "$name" "$work/aliases" && continue
        echo "$name" >>"$work/aliases"
        upper=$(echo "$name" | tr '[:lower:]' '[:upper:]')
        tv addlib -w WORK "$upper" "$libs/WORK" >/dev/null
        # GHDL finds a library by its file: the working library's under the other name.
        ln -sf work-obj93.cf "$ghdl_dir/$name-obj93.cf"
    done
}

tavik_verdict() {
    if tv comp -w WORK -k"$kind" "$corpus/$1" >"$work/comp.out" 2>&1 &&
        ! grep -q '^\[\(Error\|Failure\)\]' "$work/comp.out"; then
        echo accepted
    else
        echo refused
    fi
}

ghdl_verdict() {
    if (cd "$ghdl_dir" && ghdl -a --std=93 -fsynopsys --workdir="$ghdl_dir" -P"$ghdl_dir" \
        "$corpus/$1" >"$work/ghdl.out" 2>&1); then
        echo accepted
    else
        echo refused
    fi
}

failed=0
for kind in ams 93; do
    if [ "$kind" = 93 ] && [ "$have_ghdl" = 0 ]; then
        echo "-k93: no ghdl: skipped"
        continue
    fi
    libs=$work/k$kind
    ghdl_dir=$work/ghdl
    mkdir -p "$ghdl_dir"
    make_libraries
    steps=$work/steps$kind
    : >"$steps"
    grep '^build_compliant_test' "$script" | while read -r _ file _; do
        map_aliases "$corpus/$file"
        ours=$(tavik_verdict "$file")
        if [ "$kind" = ams ]; then
            expected=accepted
        else
            expected=$(ghdl_verdict "$file")
        fi
        if [ "$ours" = "$expected" ]; then
            echo "agree $file $ours" >>"$steps"
            continue
        fi
        echo "differ $file tavik $ours, expected $expected" >>"$steps"
        if ! grep -q "^k$kind $file " "$reviewed" 2>/dev/null; then
            echo "-k$kind $file: tavik $ours, expected $expected (not in the reviewed list)"
            if [ "${KORVA_CORPUS_VERBOSE:-0}" = 1 ]; then
                grep -m 1 -B 3 '^\[\(Error\|Failure\)\]' "$work/comp.out" || tail -2 "$work/comp.out"
            fi
            echo failed >"$work/failed$kind"
        fi
    done
    agree=$(grep -c '^agree' "$steps" || true)
    differ=$(grep -c '^differ' "$steps" || true)
    stored=$(grep -c '^agree .* accepted$' "$steps" || true)
    echo "-k$kind: $((agree + differ)) files, $agree as expected ($stored stored), $differ not"
    # A reviewed file that now does what is expected is stale: the list must say what is true.
    grep "^k$kind " "$reviewed" 2>/dev/null | while read -r _ file _; do
        if grep -q "^agree $file " "$steps"; then
            echo "-k$kind $file: now as expected; drop it from the reviewed list"
        fi
    done
    [ -f "$work/failed$kind" ] && failed=1
done
exit $failed
