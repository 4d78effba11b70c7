# Shared by the VHDL analysis benchmarks against GHDL (sourced, not run): a design file analysed
# by tavik into the fixture's libraries (out/tests/bin/vif_fixture) and by GHDL into a library
# that holds FIX's text, each run from fresh libraries, the best of five runs of each kept.
# The caller sets root, build and design (the design file, written into $work) first.

tavik=$build/bin/tavik
fixture=$build/tests/bin/vif_fixture
if ! command -v ghdl >/dev/null; then
    echo "no ghdl: skipped"
    exit 0
fi
for program in "$tavik" "$fixture"; do
    if [ ! -x "$program" ]; then
        echo "missing $program: build the tree first" >&2
        exit 1
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORVA_CONFIG_DIR="$work/config"

# Nanoseconds of the wall clock.
now() { date +%s%N; }

# The best time of five runs of the step after its set-up, in milliseconds.
best_of_five() {
    setup=$1
    step=$2
    best=
    for run in 1 2 3 4 5; do
        "$setup"
        start=$(now)
        "$step"
        elapsed=$((($(now) - start) / 1000000))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    echo "$best"
}

tavik_setup() {
    rm -rf "$work/fx"
    "$fixture" -k 93 "$work/fx"
}
tavik_step() {
    (cd "$work" && "$tavik" comp -w fx/WORK -k93 "$design" >"$work/tavik.out" 2>&1) || {
        echo "tavik refused the file:" >&2
        tail -5 "$work/tavik.out" >&2
        exit 1
    }
    if grep -q '^\[\(Error\|Failure\)\]' "$work/tavik.out"; then
        echo "tavik refused the file:" >&2
        grep -m 5 -B 3 '^\[\(Error\|Failure\)\]' "$work/tavik.out" >&2
        exit 1
    fi
}
ghdl_setup() {
    rm -rf "$work/ghdl"
    mkdir "$work/ghdl"
    ghdl -a --std=93 --workdir="$work/ghdl" "$work/fx/fix.vhd"
}
ghdl_step() {
    ghdl -a --std=93 --workdir="$work/ghdl" "$work/$design" >"$work/ghdl.out" 2>&1 || {
        echo "GHDL refused the file:" >&2
        tail -5 "$work/ghdl.out" >&2
        exit 1
    }
}
