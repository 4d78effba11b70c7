#!/bin/sh
# The Verilog front end beside iverilog (and Verilator, when installed):
#  - speed and memory: a generated file of 2,000 modules (parameters, ports, always blocks with
#    case and for, continuous assignments, generate loops) and a module of 20,000 chained
#    continuous assignments, each analysed by "mixcomp --no-logo" and "iverilog -g2001 -tnull",
#    interleaved, five times; the medians must hold mixcomp's wall time to 0.25 and 0.1 of
#    iverilog's and its peak memory to iverilog's ("verilator --lint-only" is timed beside);
#  - nesting: 5,000 parentheses parse, 100,000 end with a syntax error at the stack's limit;
#  - the ivtest corpus (../shared/corpus/ivtest, or the folder given; skipped when absent): every
#    test of regress-vlg.list of type normal, CO or CN that iverilog accepts is accepted by
#    mixcomp, except the files listed below with the rule that refuses them (those of them that
#    "verilator --lint-only" accepts are named beside), and the whole run,
#    file by file, takes at most half of iverilog's time; the CE tests that iverilog refuses
#    with a syntax error and mixcomp refuses with one too are refused at the same line, and
#    every CE test ends with exit 0 or 1; the tests of regress-vams.list that
#    "iverilog -gverilog-ams" accepts are accepted by "mixcomp --ams" (but for those listed).
#   bench/verilog_frontend.sh [mixcomp] [corpus-folder]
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
mixcomp=$(cd "$(dirname "$mixcomp")" && pwd)/$(basename "$mixcomp")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# The generated designs, the same for every run (a fixed seed).
perl -e '
    srand(20261218);
    my @ops = ("+", "-", "^", "&", "|");
    for my $k (0 .. 1999) {
        my ($w, $d) = (4 + int(rand(13)), 2 + int(rand(6)));
        my ($op, $op2) = ($ops[int(rand(@ops))], $ops[int(rand(@ops))]);
        print "module m$k #(parameter W = $w, parameter D = $d) (\n",
            "  input clk, input rst, input [W-1:0] a, b,\n",
            "  output reg [W-1:0] q, output [W-1:0] y);\n",
            "  wire [W-1:0] s = a $op b;\n",
            "  reg [W-1:0] r [0:D];\n",
            "  integer i;\n",
            "  assign y = s $op2 (q >> 1);\n",
            "  always @(posedge clk) begin\n",
            "    if (rst) q <= 0;\n",
            "    else case (a[1:0])\n",
            "      2\x27d0: q <= s;\n",
            "      2\x27d1: q <= {a[1:0], b[W-1:2]};\n",
            "      default: q <= q + r[0];\n",
            "    endcase\n",
            "    for (i = 0; i < D; i = i + 1) r[i] <= r[i + 1] $op a;\n",
            "  end\n",
            "  genvar g;\n",
            "  generate for (g = 0; g < W; g = g + 1) begin : bits\n",
            "    wire t = a[g] & b[g];\n",
            "  end endgenerate\n",
            "endmodule\n";
    }' >"$work/modules.v"
perl -e '
    srand(20261218);
    print "module chain (input s, input [31:0] w0, output [31:0] out);\n";
    for my $k (1 .. 20000) {
        my ($p, $c) = ($k - 1, int(rand(65536)));
        print "  wire [31:0] w$k;\n  assign w$k = s ? w$p + $c : w$p ^ (w$p << 1);\n";
    }
    print "  assign out = w20000;\nendmodule\n";' >"$work/chain.v"

# "<wall seconds> <peak KB>" of a run; the run's own output is dropped.
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
    cat "$work/time"
}

median() {
    sort -n | sed -n 3p
}

# Five interleaved runs of each tool on a file; checks the wall-time ratio limit and the memory.
compare() {
    file=$1
    limit=$2
    : >"$work/mixcomp.times"
    : >"$work/iverilog.times"
    : >"$work/verilator.times"
    for run in 1 2 3 4 5; do
        measure "$mixcomp" --no-logo --output-dir "$work" "$file" >>"$work/mixcomp.times"
        measure iverilog -g2001 -tnull "$file" >>"$work/iverilog.times"
        if command -v verilator >/dev/null; then
            measure verilator --lint-only -Wno-fatal -Wno-lint -Wno-style "$file" \
                >>"$work/verilator.times"
        fi
    done
    mixcomp_wall=$(cut -d' ' -f1 "$work/mixcomp.times" | median)
    mixcomp_memory=$(cut -d' ' -f2 "$work/mixcomp.times" | median)
    iverilog_wall=$(cut -d' ' -f1 "$work/iverilog.times" | median)
    iverilog_memory=$(cut -d' ' -f2 "$work/iverilog.times" | median)
    verilator=""
    if [ -s "$work/verilator.times" ]; then
        verilator="; verilator --lint-only $(cut -d' ' -f1 "$work/verilator.times" | median) s"
    fi
    ratio=$(awk -v m="$mixcomp_wall" -v i="$iverilog_wall" 'BEGIN { printf "%.3f", (i > 0 ? m / i : 0) }')
    echo "$(basename "$file"): mixcomp $mixcomp_wall s $mixcomp_memory KB, iverilog" \
        "$iverilog_wall s $iverilog_memory KB (ratio $ratio, limit $limit)$verilator"
    if awk -v r="$ratio" -v l="$limit" 'BEGIN { exit !(r > l) }'; then
        echo "$(basename "$file"): mixcomp is too slow"
        failed=1
    fi
    if [ "$mixcomp_memory" -gt "$iverilog_memory" ]; then
        echo "$(basename "$file"): mixcomp takes more memory than iverilog"
        failed=1
    fi
}

compare "$work/modules.v" 0.25
compare "$work/chain.v" 0.1

nested() {
    depth=$1
    perl -e "print \"module m;\\n  wire w = \", \"(\" x $depth, \"a\", \")\" x $depth, \";\\nendmodule\\n\"" \
        >"$work/nested.v"
    status=0
    "$mixcomp" --no-logo --output-dir "$work" "$work/nested.v" >"$work/nested.out" 2>&1 || status=$?
}
nested 5000
if [ "$status" -ne 0 ]; then
    echo "5,000 nested parentheses: mixcomp refuses them"
    failed=1
fi
nested 100000
if [ "$status" -ne 1 ] || ! grep -q "nested.v(2): Illegal syntax with '('" "$work/nested.out"; then
    echo "100,000 nested parentheses: no syntax error at the stack's limit (status $status)"
    failed=1
fi
echo "nesting: 5,000 parentheses parse, 100,000 reach the stack's limit"

if [ ! -d "$corpus/ivltests" ]; then
    echo "no ivtest corpus at $corpus: skipped"
    exit $failed
fi

# The files the grammar refuses on purpose, one a line: name, then the rule.
known() {
    case $1 in
    # Verilog-2005 directives: the preprocessor knows no "`begin_keywords" (message 27).
    andnot1 | br930 | delay_var | pow_ca_unsigned | pow_reg_unsigned | pr1676071 | pr1698820 | \
        pr1792108 | pr1978358 | pr1978358c | pr2172606b | pr2305307 | scope5 | sel_rval_bit_ob | \
        signed13 | urand_r2 | wiresl2)
        echo "\`begin_keywords is not a directive of the preprocessor" ;;
    # The preprocessor's own choices (bench/ivtest_preprocess.sh lists them too).
    br_gh309) echo "a comma inside braces ends a macro argument" ;;
    br_gh484) echo "\`include takes a quoted name, not a macro" ;;
    undef) echo "an undefined macro is an error (message 27)" ;;
    # Generate constructs are generate items: they stand between "generate" and "endgenerate".
    array_lval_select6 | br_gh567 | defparam3 | defparam4 | generate_case | generate_case3 | \
        genloop | negative_genvar | pr1565544)
        echo "a generate construct outside generate ... endgenerate" ;;
    br_gh345) echo "the body of a generate loop is a generate block" ;;
    pr3534422) echo "a local parameter is not a generate item" ;;
    # A primitive declares its ports after the header, even after an ANSI one.
    pr938b | udp_real_delay) echo "a primitive without port declarations after its header" ;;
    # Verilog-2001 rules of the semantic checks that iverilog does not keep.
    pr1704726b) echo "a function inside a generate loop (30) and a function without input (53)" ;;
    pr2909414) echo "the body of a generate loop is a named generate block (116)" ;;
    pr2139593 | pr2728812a) echo "\$clog2 is a Verilog-2005 system function, not constant (63, 2)" ;;
    *) return 1 ;;
    esac
}

cd "$corpus"
accepted=0
listed=0
verilator_accepts=""
: >"$work/accepted"
tests=$(grep -v '^#' regress-vlg.list | awk 'NF >= 3 { split($2, type, ","); if (type[1] == "normal" || type[1] == "CO" || type[1] == "CN") print $1 }')
for name in $tests; do
    file=ivltests/$name.v
    [ -f "$file" ] || continue
    iverilog -g2001 -tnull -I ivltests -o /dev/null "$file" >/dev/null 2>&1 || continue
    accepted=$((accepted + 1))
    echo "$file" >>"$work/accepted"
    mixcomp_status=0
    "$mixcomp" --no-logo --output-dir "$work" +incdir+ivltests "$file" >/dev/null \
        2>"$work/mixcomp.err" || mixcomp_status=$?
    if reason=$(known "$name"); then
        listed=$((listed + 1))
        if [ "$mixcomp_status" -eq 0 ]; then
            echo "$name: listed ($reason), yet mixcomp accepts it"
            failed=1
        fi
        # A second opinion on each refusal: the listed files Verilator takes as well.
        if command -v verilator >/dev/null &&
            verilator --lint-only -Wno-fatal -Wno-lint -Wno-style -Iivltests "$file" \
                >/dev/null 2>&1; then
            verilator_accepts="$verilator_accepts $name"
        fi
    elif [ "$mixcomp_status" -ne 0 ]; then
        echo "$name: iverilog accepts it, mixcomp refuses it:"
        head -3 "$work/mixcomp.err"
        failed=1
    fi
done

if [ -n "$verilator_accepts" ]; then
    echo "listed files that verilator --lint-only accepts too:$verilator_accepts"
fi

# The accepted files one by one, a whole pass of each tool timed at once, interleaved.
pass() {
    while read -r file; do
        "$@" "$file" >/dev/null 2>&1 || true
    done <"$work/accepted"
}
: >"$work/mixcomp.times"
: >"$work/iverilog.times"
for run in 1 2 3 4 5; do
    start=$(date +%s.%N)
    pass "$mixcomp" --no-logo --output-dir "$work" +incdir+ivltests
    middle=$(date +%s.%N)
    pass iverilog -g2001 -tnull -I ivltests -o /dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$middle" 'BEGIN { print b - a }' >>"$work/mixcomp.times"
    awk -v a="$middle" -v b="$end" 'BEGIN { print b - a }' >>"$work/iverilog.times"
done
mixcomp_total=$(median <"$work/mixcomp.times")
iverilog_total=$(median <"$work/iverilog.times")
ratio=$(awk -v m="$mixcomp_total" -v i="$iverilog_total" 'BEGIN { printf "%.3f", (i > 0 ? m / i : 0) }')
echo "ivtest: $accepted files iverilog accepts, $listed of them listed; file by file mixcomp" \
    "$(printf '%.2f' "$mixcomp_total") s, iverilog $(printf '%.2f' "$iverilog_total") s (ratio" \
    "$ratio, limit 0.5)"
if awk -v r="$ratio" 'BEGIN { exit !(r > 0.5) }'; then
    echo "ivtest: mixcomp is too slow"
    failed=1
fi

# The CE tests: each ends with exit 0 or 1, never a crash; a syntax error of both stands at the
# same line.
same=0
for name in $(grep -v '^#' regress-vlg.list | awk 'NF >= 3 && $2 ~ /^CE/ { print $1 }'); do
    file=ivltests/$name.v
    [ -f "$file" ] || continue
    status=0
    "$mixcomp" --no-logo --output-dir "$work" +incdir+ivltests "$file" >/dev/null 2>&1 ||
        status=$?
    if [ "$status" -gt 1 ]; then
        echo "$name: mixcomp ends with status $status"
        failed=1
    fi
    theirs=$(iverilog -g2001 -tnull -I ivltests -o /dev/null "$file" 2>&1 |
        sed -n 's/^[^:]*:\([0-9]*\): syntax error.*/\1/p' | head -1)
    ours=$("$mixcomp" --no-logo --output-dir "$work" +incdir+ivltests "$file" 2>&1 >/dev/null |
        sed -n 's/^ERROR: .*(\([0-9]*\)): Illegal syntax with .*/\1/p' | head -1)
    [ -n "$theirs" ] && [ -n "$ours" ] || continue
    if [ "$theirs" != "$ours" ]; then
        echo "$name: iverilog's syntax error at line $theirs, mixcomp's at $ours"
        failed=1
    else
        same=$((same + 1))
    fi
done
echo "ivtest CE: $same syntax errors at iverilog's line"

# The Verilog-AMS tests: those iverilog -gverilog-ams accepts, mixcomp --ams accepts, but for
# the files listed with the rule that refuses them.
known_ams() {
    case $1 in
    vams_abs2) echo "\"reg real\" and \"wire real\" are no Verilog-AMS declarations" ;;
    *) return 1 ;;
    esac
}
ams_accepted=0
for name in $(grep -v '^#' regress-vams.list | awk 'NF >= 3 && $2 ~ /verilog-ams/ { print $1 }'); do
    file=ivltests/$name.v
    [ -f "$file" ] || continue
    iverilog -gverilog-ams -tnull -I ivltests -o /dev/null "$file" >/dev/null 2>&1 || continue
    status=0
    "$mixcomp" --no-logo --ams --output-dir "$work" +incdir+ivltests "$file" >/dev/null \
        2>"$work/mixcomp.err" || status=$?
    if reason=$(known_ams "$name"); then
        if [ "$status" -eq 0 ]; then
            echo "$name: listed ($reason), yet mixcomp accepts it"
            failed=1
        fi
        continue
    fi
    if [ "$status" -ne 0 ]; then
        echo "$name: iverilog -gverilog-ams accepts it, mixcomp --ams refuses it:"
        head -3 "$work/mixcomp.err"
        failed=1
        continue
    fi
    ams_accepted=$((ams_accepted + 1))
done
echo "ivtest Verilog-AMS: $ams_accepted files accepted"

exit $failed
