#!/bin/sh
# Preprocesses Verilog files with "mixcomp -E" and with "iverilog -E" and compares the token
# sequences: first a design of its own that uses `define with and without arguments, `undef,
# nested `ifdef/`ifndef/`elsif/`else/`endif and `include through +incdir+, with macros from the
# command line; then the ivtest files that use these directives. Both outputs are tokenised
# alike: iverilog's output is scanned by "mixcomp -E" too, whose lexer drops the directive lines
# that iverilog passes through (`timescale and the like), and mixcomp gets iverilog's predefined
# __ICARUS__. When iverilog refuses a file, mixcomp must refuse it too. The files where the
# compiler's own rules differ on purpose are listed below with the reason; any other difference
# fails the run. Skips when iverilog is absent, and the corpus part when the corpus is absent.
#   bench/ivtest_preprocess.sh [mixcomp] [corpus-folder]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
mixcomp=${1:-$root/out/bin/mixcomp}
corpus=${2:-$root/../shared/corpus/ivtest}
if ! command -v iverilog >/dev/null; then
    echo "no iverilog: skipped"
    exit 0
fi
if [ ! -x "$mixcomp" ]; then
    echo "no mixcomp at $mixcomp: build it first" >&2
    exit 1
fi
# The runs below start in other folders.
mixcomp=$(cd "$(dirname "$mixcomp")" && pwd)/$(basename "$mixcomp")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The compiler's own choices, one file a line: name, then why its tokens differ.
known() {
    case $1 in
    # Include files that the corpus does not hold: both tools stop at the missing file.
    include2.v | pr2215342.v) echo "include file not in the corpus" ;;
    # "`\"" and "`include `MACRO" are SystemVerilog and iverilog extensions.
    br_gh484.v) echo "macro stringification with \`\" is not Verilog-2001" ;;
    pr3012758.v) echo "\`include takes a quoted name, not a macro" ;;
    # A comma ends a macro argument unless it separates the arguments of a macro call inside
    # it: commas inside braces or plain parentheses end it (message 178).
    br_gh309.v) echo "a comma inside braces ends a macro argument" ;;
    # The name after "`ifdef" may stand on a later line: here "`ifndef" is that name.
    ifdef_fail.v) echo "\`ifdef takes its name from the next line" ;;
    # The installation's include directory does not hold constants.vams yet.
    test_va_math.v | test_vams_math.v) echo "constants.vams is not installed" ;;
    *) return 1 ;;
    esac
}

# The token texts of a listing on one line, so that line breaks do not count.
flatten() {
    tr '\n' ' ' <"$1" | sed 's/  */ /g; s/ $//'
}

# Prints the first differences of two listings; false when they differ.
same_tokens() {
    [ "$(flatten "$1")" = "$(flatten "$2")" ] && return 0
    flatten "$1" | tr ' ' '\n' >"$work/ours.tokens"
    flatten "$2" | tr ' ' '\n' >"$work/theirs.tokens"
    diff "$work/ours.tokens" "$work/theirs.tokens" | head -10 || true
    return 1
}

# iverilog's output of the files, listed by "mixcomp -E" into $work/theirs; the first argument
# holds iverilog's options. False when iverilog refuses the files.
iverilog_tokens() {
    options=$1
    shift
    # shellcheck disable=SC2086
    iverilog -E $options -o "$work/iverilog.v" "$@" >"$work/iverilog.err" 2>&1 || return 1
    "$mixcomp" -E "$work/iverilog.v" >"$work/theirs" 2>"$work/theirs.err" || true
}

failed=0
own=$work/own
mkdir -p "$own/inc"
printf '%s\n' '`define W 8' '`define ADD(a, b) ((a) + (b))' '`define EMPTY' \
    '`ifdef A' '  `ifdef B' 'wire [`W-1:0] ab = `ADD(a_value, `W);' '  `elsif C' 'wire c;' \
    '  `else' 'wire not_c;' '  `endif' '`else' 'wire no_a;' '`endif' '`ifndef C' \
    '`include "inc.vh"' '`endif' '`undef W' '`ifdef W' 'wire w_defined;' '`else' \
    'wire w_undefined = `A;' '`endif' 'module m `EMPTY ; endmodule' >"$own/top.v"
printf '%s\n' '`define TWICE(x) x * 2' 'wire [3:0] from_include = `TWICE(3);' \
    '`include "nested.vh"' >"$own/inc/inc.vh"
printf '%s\n' 'wire nested; // the end' >"$own/inc/nested.vh"
if ! (cd "$own" && "$mixcomp" -E +incdir+inc +define+A=1+B top.v >"$work/ours" 2>"$work/ours.err"); then
    echo "own design: mixcomp -E fails"
    cat "$work/ours.err"
    failed=1
elif ! (cd "$own" && iverilog_tokens "-I inc -DA=1 -DB" top.v); then
    echo "own design: iverilog -E fails"
    failed=1
elif ! same_tokens "$work/ours" "$work/theirs"; then
    echo "own design: the tokens differ"
    failed=1
else
    echo "own design: same tokens"
fi

if [ ! -d "$corpus/ivltests" ]; then
    echo "no ivtest corpus at $corpus: skipped"
    exit $failed
fi
checked=0
listed=0
# Run from the corpus folder: its files include each other by paths relative to it.
cd "$corpus"
for file in $(grep -l -E '`(define|undef|ifdef|ifndef|elsif|else|include)' ivltests/*.v | sort); do
    name=${file#ivltests/}
    checked=$((checked + 1))
    mixcomp_status=0
    "$mixcomp" -E +define+__ICARUS__=1 "$file" >"$work/ours" 2>"$work/ours.err" ||
        mixcomp_status=$?
    if reason=$(known "$name"); then
        listed=$((listed + 1))
        echo "$name: listed ($reason)"
    elif ! iverilog_tokens "" "$file"; then
        if [ "$mixcomp_status" -eq 0 ]; then
            echo "$name: iverilog refuses it, mixcomp -E accepts it"
            failed=1
        fi
    elif ! same_tokens "$work/ours" "$work/theirs"; then
        echo "$name: the tokens differ"
        failed=1
    elif [ "$mixcomp_status" -ne 0 ]; then
        echo "$name: same tokens; mixcomp -E reports an error that iverilog only warns about:"
        grep 'ERROR' "$work/ours.err" | head -3
    fi
done
echo "$checked files preprocessed, $listed listed as the compiler's own choices"
exit $failed
