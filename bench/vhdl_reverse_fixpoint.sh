#!/bin/sh
# The reverse analyser as a fixed point over the VHDL-93 files of the shared corpus: the steps of
# compliant.exp are replayed in order with their libraries, under -k93 (comments kept, -i) and
# under -k87; every unit tavik stores is printed with "reverse -k SAME", analysed again into its
# library and printed again, and the two texts must be the same bytes; with comments kept, no
# comment may come back more often than its source file holds it. With GHDL installed, the
# printed text of a unit whose source file GHDL accepts must be accepted too (--std=93, or
# --std=87 for the -k87 pass). Lines longer than 127 columns are listed. Skips when the corpus is
# absent.
#   bench/vhdl_reverse_fixpoint.sh [build-folder] [corpus-folder]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/out}" && pwd)
corpus=${2:-$root/../shared/corpus/vests/vhdl-93/ashenden/compliant}
script=$corpus/compliant.exp
if [ ! -f "$script" ]; then
    echo "no VHDL-93 corpus at $corpus: skipped"
    exit 0
fi
tavik=$build/bin/tavik
fixture=$build/tests/bin/vif_fixture
for program in "$tavik" "$fixture"; do
    if [ ! -x "$program" ]; then
        echo "missing $program: build the tree first" >&2
        exit 1
    fi
done
have_ghdl=0
command -v ghdl >/dev/null && have_ghdl=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORVA_CONFIG_DIR="$work/config"

failed=0
stored=0
identical=0
long_lines=0
checked=0

# tavik in the libraries' folder: library and file names stay relative there, since a word that
# starts with "/" is taken for a file, not for an option's value.
tv() {
    (cd "$libs" && "$tavik" "$@")
}

# GHDL on a file into a library of the pass's GHDL folder; true when it accepts it.
ghdl_accepts() {
    [ "$have_ghdl" = 1 ] || return 1
    (cd "$ghdl_dir" && ghdl -a --std="$std" --work="$1" --workdir="$ghdl_dir" -P"$ghdl_dir" \
        "$2" >/dev/null 2>&1)
}

# A library of the pass with the references of every library made so far, and theirs to it.
make_library() {
    name=$1
    tv newlib "$name" >/dev/null
    tv addlib -w "$name" STD "$libs/STD" >/dev/null
    for other in WORK $made; do
        [ "$other" = "$name" ] && continue
        tv addlib -w "$name" "$other" "$libs/$other" >/dev/null
        tv addlib -w "$other" "$name" "$libs/$name" >/dev/null
    done
}

# The names of the units a compile run reported, as the library lists them.
units_of() {
    sed -n -e 's/^Compiling Architecture \([^ ]*\) of \([^ ]*\).*/\1\/\2/p' \
        -e 's/^Compiling Package Body \([^ ]*\).*/BODY\/\1/p' \
        -e 's/^Compiling \(Entity\|Package\) Declaration \([^ ]*\).*/\2/p' \
        -e 's/^Compiling Configuration \([^ ]*\) of .*/\1/p' "$1" |
        tr '[:lower:]' '[:upper:]'
}

# Prints the units the step stored, analyses each printed text again and compares. Every unit is
# printed before any is analysed again: a package analysed again makes its body obsolete.
check_units() {
    lib=$1
    file=$2
    source_accepted=$3
    n=0
    for unit in $(units_of "$work/comp.out"); do
        n=$((n + 1))
        tv reverse $comments -w "$lib" -k SAME "$unit" -o "printed$n.vhd" >"$work/rev.out" 2>&1 ||
            rm -f "$libs/printed$n.vhd"
    done
    n=0
    for unit in $(units_of "$work/comp.out"); do
        n=$((n + 1))
        [ -s "$libs/printed$n.vhd" ] || continue
        mv "$libs/printed$n.vhd" "$libs/first.vhd"
        stored=$((stored + 1))
        over=$(awk 'length > 127' "$libs/first.vhd" | wc -l)
        if [ "$over" -gt 0 ]; then
            long_lines=$((long_lines + over))
            echo "-k$kind $file $unit: $over lines over 127 columns"
        fi
        # A source comment comes back at most as often as the source holds it.
        if [ -n "$comments" ]; then
            repeated=$(awk 'NR == FNR { if ((i = index($0, "--")) > 0) held[substr($0, i)]++; next }
                (i = index($0, "--")) > 0 {
                    c = substr($0, i)
                    if (c ~ /^-+$/ || c ~ /^-- (this VHDL unit|library|use STD\.STANDARD|VIF Error)/)
                        next
                    if (++printed[c] > held[c]) print c
                }' "$corpus/$file" "$libs/first.vhd")
            if [ -n "$repeated" ]; then
                echo "-k$kind $file $unit: comments printed more often than written:" >&2
                echo "$repeated" | head -3 >&2
                failed=1
            fi
        fi
        if ! tv comp $comments -w "$lib" -k"$kind" first.vhd >"$work/again.out" 2>&1 ||
            grep -q '^\[\(Error\|Failure\)\]' "$work/again.out"; then
            echo "-k$kind $file $unit: the printed text is refused" >&2
            grep -m 3 '^\[\(Error\|Failure\)\]' "$work/again.out" >&2 || true
            failed=1
            continue
        fi
        tv reverse $comments -w "$lib" -k SAME "$unit" -o second.vhd >/dev/null 2>&1 || true
        if cmp -s "$libs/first.vhd" "$libs/second.vhd"; then
            identical=$((identical + 1))
        else
            echo "-k$kind $file $unit: printing again gives another text" >&2
            diff "$libs/first.vhd" "$libs/second.vhd" | head -10 >&2 || true
            failed=1
        fi
        if [ "$source_accepted" = 1 ]; then
            checked=$((checked + 1))
            # GHDL knows units by their file: each printed text gets a name of its own.
            cp "$libs/first.vhd" "$ghdl_dir/printed$checked.vhd"
            if ! ghdl_accepts "$lib" "$ghdl_dir/printed$checked.vhd"; then
                echo "-k$kind $file $unit: GHDL (--std=$std) refuses the printed text" >&2
                failed=1
            fi
        fi
        rm -f "$libs/first.vhd" "$libs/second.vhd"
    done
}

for kind in 93 87; do
    libs=$work/k$kind
    ghdl_dir=$work/ghdl$kind
    std=$kind
    comments=
    [ "$kind" = 93 ] && comments=-i
    "$fixture" -k "$kind" "$libs" >/dev/null
    mkdir -p "$ghdl_dir"
    made=
    grep -v '^#' "$script" | while read -r command argument option; do
        case "$command" in
        create_lib)
            name=$(echo "$argument" | tr '[:lower:]' '[:upper:]')
            make_library "$name"
            made="$made $name"
            ;;
        delete_lib)
            rm -rf "${libs:?}/WORK" "$ghdl_dir"/work-obj*.cf
            make_library WORK
            ;;
        build_compliant_test)
            lib=WORK
            case "$option" in
            LIBRARY=*) lib=$(echo "${option#LIBRARY=}" | tr '[:lower:]' '[:upper:]') ;;
            esac
            accepted=0
            ghdl_accepts "$lib" "$corpus/$argument" && accepted=1
            tv comp $comments -w "$lib" -k"$kind" "$corpus/$argument" >"$work/comp.out" 2>&1 ||
                true
            check_units "$lib" "$argument" "$accepted"
            echo "$stored $identical $long_lines $checked $failed" >"$work/counts$kind"
            ;;
        esac
    done
    # The replay ran in a pipe's subshell: its counts come back through a file.
    pass_counts="0 0 0 0 0"
    [ -f "$work/counts$kind" ] && pass_counts=$(cat "$work/counts$kind")
    set -- $pass_counts
    echo "-k$kind: $1 units printed, $2 printed again the same, $3 lines over 127 columns," \
        "$4 accepted by GHDL as their sources"
    [ "$5" = 1 ] && failed=1
done
exit $failed
