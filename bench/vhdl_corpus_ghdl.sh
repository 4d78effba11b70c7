#!/bin/sh
# tavik against GHDL on the VHDL-93 files of the shared corpus: the steps of compliant.exp are
# replayed in order with their libraries (create_lib, delete_lib, LIBRARY=), once under -k93
# beside "ghdl -a --std=93" and once under -k87 beside "ghdl -a --std=87". Each step gets the
# verdict of each tool (accepted: exit 0 and no error; refused otherwise) and the two must agree,
# but for the differences reviewed in bench/vhdl_corpus_differences.txt, which are reported
# apart. Skips when the corpus or GHDL is absent. Exits 0 only when every compared step
# agrees or is reviewed with the verdicts it has now.
#   bench/vhdl_corpus_ghdl.sh [build-folder] [corpus-folder]
# With KORVA_CORPUS_VERBOSE=1 every difference not reviewed shows tavik's first error line.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/out}" && pwd)
corpus=${2:-$root/../shared/corpus/vests/vhdl-93/ashenden/compliant}
script=$corpus/compliant.exp
reviewed=$root/bench/vhdl_corpus_differences.txt
if [ ! -f "$script" ]; then
    echo "no VHDL-93 corpus at $corpus: skipped"
    exit 0
fi
if ! command -v ghdl >/dev/null; then
    echo "no ghdl: skipped"
    exit 0
fi
tavik=$build/bin/tavik
if [ ! -x "$tavik" ]; then
    echo "missing $tavik: build the tree first" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORVA_CONFIG_DIR="$work/config"

# tavik in the libraries' folder: library names stay relative there.
tv() {
    (cd "$libs" && "$tavik" "$@")
}

# A library of the pass with the references of every library made so far, and theirs to it; a
# library's sources may also name it by its own logical name.
make_library() {
    name=$1
    tv newlib "$name" >/dev/null
    tv addlib -w "$name" STD "$libs/STD" >/dev/null
    tv addlib -w "$name" IEEE "$libs/IEEE" >/dev/null
    [ "$name" = WORK ] || tv addlib -w "$name" "$name" "$libs/$name" >/dev/null
    for other in WORK $made; do
        [ "$other" = "$name" ] && continue
        tv addlib -w "$name" "$other" "$libs/$other" >/dev/null
        tv addlib -w "$other" "$name" "$libs/$name" >/dev/null
    done
}

tavik_verdict() {
    if tv comp -w "$1" -k"$kind" "$corpus/$2" >"$work/comp.out" 2>&1 &&
        ! grep -q '^\[\(Error\|Failure\)\]' "$work/comp.out"; then
        echo accepted
    else
        echo refused
    fi
}

ghdl_verdict() {
    if (cd "$ghdl_dir" && ghdl -a --std="$kind" --work="$1" --workdir="$ghdl_dir" -P"$ghdl_dir" \
        "$corpus/$2" >"$work/ghdl.out" 2>&1); then
        echo accepted
    else
        echo refused
    fi
}

# A reviewed difference: "k93|k87 step file tavik-verdict GHDL-verdict reason", where the step is
# the number of the file's build_compliant_test line in compliant.exp (a file may be built twice).
reviewed_reason() {
    awk -v kind="k$1" -v step="$2" -v file="$3" -v ours="$4" -v theirs="$5" '
        $1 == kind && $2 == step && $3 == file && $4 == ours && $5 == theirs {
            $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print; found = 1; exit
        }
        END { exit !found }' "$reviewed" 2>/dev/null
}

failed=0
for kind in 93 87; do
    libs=$work/k$kind
    ghdl_dir=$work/ghdl$kind
    mkdir -p "$libs" "$ghdl_dir"
    tv createstd >/dev/null
    made=
    make_library WORK
    : >"$work/steps$kind"
    : >"$work/reviewed$kind"
    step=0
    grep -v '^#' "$script" | while read -r command argument option; do
        case "$command" in
        create_lib)
            name=$(echo "$argument" | tr '[:lower:]' '[:upper:]')
            make_library "$name"
            made="$made $name"
            ;;
        delete_lib)
            name=$(echo "$argument" | tr '[:lower:]' '[:upper:]')
            rm -rf "${libs:?}/$name" "$ghdl_dir/$argument"-obj*.cf
            make_library "$name"
            ;;
        build_compliant_test)
            step=$((step + 1))
            lib=work
            case "$option" in
            LIBRARY=*) lib=${option#LIBRARY=} ;;
            esac
            upper=$(echo "$lib" | tr '[:lower:]' '[:upper:]')
            ours=$(tavik_verdict "$upper" "$argument")
            theirs=$(ghdl_verdict "$lib" "$argument")
            if [ "$ours" = "$theirs" ]; then
                echo "agree $step $argument $ours" >>"$work/steps$kind"
                continue
            fi
            echo "differ $step $argument tavik $ours, GHDL $theirs" >>"$work/steps$kind"
            if reason=$(reviewed_reason "$kind" "$step" "$argument" "$ours" "$theirs"); then
                echo "-k$kind step $step $argument: tavik $ours, GHDL $theirs: $reason" \
                    >>"$work/reviewed$kind"
                continue
            fi
            echo "-k$kind step $step $argument: tavik $ours, GHDL $theirs (not reviewed)"
            if [ "${KORVA_CORPUS_VERBOSE:-0}" = 1 ]; then
                grep -m 1 -B 3 '^\[\(Error\|Failure\)\]' "$work/comp.out" || true
                head -3 "$work/ghdl.out"
            fi
            echo failed >"$work/failed$kind"
            ;;
        esac
    done
    steps=$work/steps$kind
    agree=$(grep -c '^agree' "$steps" || true)
    differ=$(grep -c '^differ' "$steps" || true)
    both=$(grep -c '^agree .* accepted$' "$steps" || true)
    listed=$(grep -c . "$work/reviewed$kind" || true)
    echo "-k$kind: $((agree + differ)) steps compared, $agree agree with GHDL ($both accepted by" \
        "both), $differ differ ($listed of them reviewed)"
    if [ "$listed" -gt 0 ]; then
        echo "-k$kind reviewed differences:"
        sed 's/^/  /' "$work/reviewed$kind"
    fi
    # A reviewed difference that is gone is stale: the list must say what is true now.
    grep "^k$kind " "$reviewed" 2>/dev/null | while read -r _ number file _; do
        if grep -q "^agree $number $file " "$steps"; then
            echo "-k$kind step $number $file: now agrees with GHDL; drop it from the reviewed list"
            echo failed >"$work/failed$kind"
        fi
    done
    [ -f "$work/failed$kind" ] && failed=1
done
exit $failed
