#!/bin/sh
# Analysis speed of tavik against GHDL, the analyser's final target (tavik/GHDL at most 1.0):
#   (a) the VHDL-93 files of the shared corpus, the steps of compliant.exp replayed in order with
#       their libraries, one process per step: "tavik comp -k93" beside "ghdl -a --std=93", the
#       wall time of all steps of each tool, whatever their verdicts;
#   (b) a generated design file of packages with subprogram bodies, entities whose architectures
#       hold processes, concurrent assignments, assertions, instances and calls, at least 100,000
#       lines, which both tools must accept: the best of three runs of each from fresh libraries.
# Prints both times and ratios; exits 1 when a ratio is above 1.0 or a tool refuses (b). Skips
# without GHDL; (a) also without the corpus.
#   bench/vhdl_speed.sh [build-folder] [corpus-folder] [blocks]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/out}" && pwd)
corpus=${2:-$root/../shared/corpus/vests/vhdl-93/ashenden/compliant}
blocks=${3:-2000}
tavik=$build/bin/tavik
if ! command -v ghdl >/dev/null; then
    echo "no ghdl: skipped"
    exit 0
fi
if [ ! -x "$tavik" ]; then
    echo "missing $tavik: build the tree first" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORVA_CONFIG_DIR="$work/config"

now() { date +%s%N; }
ms_since() { echo $((($(now) - $1) / 1000000)); }

# The ratio of two times with two decimals, and whether it is above 1.0.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
above_one() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

failed=0

# (a) The corpus replay.
if [ -f "$corpus/compliant.exp" ]; then
    libs=$work/corpus
    ghdl_dir=$work/corpus-ghdl
    mkdir -p "$libs" "$ghdl_dir"
    (cd "$libs" && "$tavik" createstd -k93 >/dev/null)
    (cd "$libs" && "$tavik" newlib WORK >/dev/null &&
        "$tavik" addlib -w WORK STD "$libs/STD" >/dev/null &&
        "$tavik" addlib -w WORK IEEE "$libs/IEEE" >/dev/null)
    grep '^build_compliant_test' "$corpus/compliant.exp" | awk '{ print $2 }' >"$work/steps"
    start=$(now)
    while read -r file; do
        (cd "$libs" && "$tavik" comp -w WORK -k93 "$corpus/$file" >/dev/null 2>&1) || true
    done <"$work/steps"
    tavik_ms=$(ms_since "$start")
    start=$(now)
    while read -r file; do
        (cd "$ghdl_dir" && ghdl -a --std=93 --workdir="$ghdl_dir" "$corpus/$file" \
            >/dev/null 2>&1) || true
    done <"$work/steps"
    ghdl_ms=$(ms_since "$start")
    steps=$(wc -l <"$work/steps")
    echo "(a) VHDL-93 corpus, $steps steps: tavik ${tavik_ms} ms, ghdl ${ghdl_ms} ms," \
        "ratio $(ratio "$tavik_ms" "$ghdl_ms")"
    if above_one "$tavik_ms" "$ghdl_ms"; then
        echo "(a): tavik is slower than GHDL" >&2
        failed=1
    fi
else
    echo "(a) no VHDL-93 corpus at $corpus: skipped"
fi

# (b) The generated design file.
design=$work/design.vhd
awk -v n="$blocks" 'BEGIN {
    for (i = 1; i <= n; i++) {
        printf "package pkg%d is\n", i
        printf "  function add%d (a, b : integer) return integer;\n", i
        printf "  function inv%d (w : bit_vector) return bit_vector;\n", i
        printf "  procedure step%d (signal s : inout integer; v : in integer);\n", i
        printf "end package pkg%d;\n\n", i
        printf "package body pkg%d is\n", i
        printf "  function add%d (a, b : integer) return integer is\n", i
        printf "    variable r : integer := 0;\n"
        printf "  begin\n"
        printf "    r := a + b;\n"
        printf "    if r > 1000 then\n      r := r - 1000;\n    end if;\n"
        printf "    return r;\n"
        printf "  end function add%d;\n\n", i
        printf "  function inv%d (w : bit_vector) return bit_vector is\n", i
        printf "    variable r : bit_vector(w'"'"'range);\n"
        printf "  begin\n"
        printf "    for k in w'"'"'range loop\n      r(k) := not w(k);\n    end loop;\n"
        printf "    return r;\n"
        printf "  end function inv%d;\n\n", i
        printf "  procedure step%d (signal s : inout integer; v : in integer) is\n", i
        printf "  begin\n    s <= add%d(s, v);\n  end procedure step%d;\n", i, i
        printf "end package body pkg%d;\n\n", i
        printf "use work.pkg%d.all;\n", i
        printf "entity leaf%d is\n", i
        printf "  port (clk : in bit; d : in bit_vector(7 downto 0);\n"
        printf "        q : out bit_vector(7 downto 0));\n"
        printf "end entity leaf%d;\n\n", i
        printf "architecture rtl of leaf%d is\n", i
        printf "  signal r : bit_vector(7 downto 0);\n  signal n : integer := 0;\n"
        printf "begin\n"
        printf "  reg : process (clk)\n  begin\n"
        printf "    if clk'"'"'event and clk = '"'"'1'"'"' then\n"
        printf "      r <= inv%d(d);\n      step%d(n, 3);\n", i, i
        printf "    end if;\n  end process reg;\n"
        printf "  q <= r when n > 10 else d;\n"
        printf "  check : assert n < 2000 report \"overflow\" severity warning;\n"
        printf "end architecture rtl;\n\n"
        printf "use work.pkg%d.all;\n", i
        printf "entity top%d is\nend entity top%d;\n\n", i, i
        printf "architecture structure of top%d is\n", i
        printf "  signal clk : bit := '"'"'0'"'"';\n"
        printf "  signal a, b : bit_vector(7 downto 0);\n  signal total : integer := 0;\n"
        printf "begin\n"
        printf "  clk <= not clk after 5 ns;\n"
        printf "  u1 : entity work.leaf%d port map (clk => clk, d => a, q => b);\n", i
        printf "  total <= add%d(total, 1) when clk = '"'"'1'"'"' else total;\n", i
        printf "  a <= b;\n"
        printf "end architecture structure;\n\n"
    }
}' >"$design"
lines=$(wc -l <"$design")

# The best of three runs of a tool on the file from fresh libraries, in milliseconds.
best_of_three() {
    best=
    for run in 1 2 3; do
        "$1"
        start=$(now)
        "$2"
        elapsed=$(ms_since "$start")
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    echo "$best"
}
tavik_setup() {
    rm -rf "$work/gen"
    mkdir -p "$work/gen"
    (cd "$work/gen" && "$tavik" createstd -k93 >/dev/null && "$tavik" newlib WORK >/dev/null &&
        "$tavik" addlib -w WORK STD "$work/gen/STD" >/dev/null)
}
tavik_step() {
    if ! (cd "$work/gen" && "$tavik" comp -w WORK -k93 "$design" >"$work/tavik.out" 2>&1) ||
        grep -q '^\[\(Error\|Failure\)\]' "$work/tavik.out"; then
        echo "tavik refused the generated file:" >&2
        grep -m 3 -B 3 '^\[\(Error\|Failure\)\]' "$work/tavik.out" >&2 || tail -3 "$work/tavik.out" >&2
        exit 1
    fi
}
ghdl_setup() {
    rm -rf "$work/gen-ghdl"
    mkdir -p "$work/gen-ghdl"
}
ghdl_step() {
    if ! ghdl -a --std=93 --workdir="$work/gen-ghdl" "$design" >"$work/ghdl.out" 2>&1; then
        echo "GHDL refused the generated file:" >&2
        head -3 "$work/ghdl.out" >&2
        exit 1
    fi
}
tavik_ms=$(best_of_three tavik_setup tavik_step)
ghdl_ms=$(best_of_three ghdl_setup ghdl_step)
echo "(b) generated file, $lines lines: tavik ${tavik_ms} ms, ghdl ${ghdl_ms} ms," \
    "ratio $(ratio "$tavik_ms" "$ghdl_ms")"
if above_one "$tavik_ms" "$ghdl_ms"; then
    echo "(b): tavik is slower than GHDL" >&2
    failed=1
fi
exit $failed
