// The checks of user-defined primitives, gate terminals, specify blocks and the PLA system
// tasks: each source is analysed as top.v, its result and first message compared.
#include <gtest/gtest.h>

#include <string>

#include "check_cases.h"

namespace {

using PrimitiveChecks = CheckCases;

// A sequential primitive of one clock and one data input, with the rows and initial statement
// given.
std::string flipFlop(const std::string &inBody) {
    return "primitive dff (q, d, clk);\n  output q; reg q;\n  input d, clk;\n" + inBody +
           "endprimitive\n";
}

// Covers the header, the initial statement and the table rows of a primitive. The sources differ
// from an accepted form in one detail each, so that the first message can be tied to that detail.
TEST_F(PrimitiveChecks, PrimitivesTablesAndInitialValues) {
    // The accepted sequential form: two rows load d on a rising clk, the third holds q on the
    // other edges to or from 1 that its pattern covers, and the last holds q when d changes at a
    // steady clk. A sequential row has two colons, with the current state between them.
    const std::string dff = flipFlop("  initial q = 1'b0;\n  table\n"
                                     "    0 (01) : ? : 0;\n    1 (01) : ? : 1;\n"
                                     "    ? (1?) : ? : -;\n    * ? : ? : -;\n  endtable\n");
    // Here "r" is the only edge of its row, in the d column, with the plain level 1 for clk, so
    // the row is accepted.
    const std::string rising = flipFlop("  table\n    0 (01) : ? : 0;\n    r 1 : ? : 1;\n"
                                        "  endtable\n");
    // The clk column holds "r" after d has already used the row's edge. Only a level may follow
    // there, so "r" is reported as a bad level symbol and not as a second edge.
    const std::string edgeAndR = flipFlop("  table\n    (01) r : ? : 1;\n  endtable\n");
    // The integer 2 does not fit the one-bit output. The integer 1 does, and the next test shows
    // what becomes of it.
    const std::string two = flipFlop("  initial q = 2;\n  table\n    0 (01) : ? : 0;\n"
                                     "  endtable\n");
    // The message quotes the literal as written, 2'b10, and does not reduce it to 2.
    const std::string based = flipFlop("  initial q = 2'b10;\n  table\n    0 (01) : ? : 0;\n"
                                       "  endtable\n");
    // The initial statement assigns d, an input, so the complaint is about the target and not
    // about the value 0.
    const std::string input = flipFlop("  initial d = 0;\n  table\n    0 (01) : ? : 0;\n"
                                       "  endtable\n");
    // Inside the parentheses "q" is read as half of an edge, which is why the message speaks of a
    // level or edge symbol.
    const std::string badEdge = flipFlop("  table\n    0 (0q) : ? : 0;\n  endtable\n");
    // The entries borrow the c_str() pointers of the strings above, so those strings have to stay
    // alive until expectCases returns. A result of 1 beside a message marks a complaint that
    // leaves the source accepted: a second output, an edge in a combinational table, and two edges
    // in one row. Of the bad symbols, '-' fails in a combinational table because there is no
    // stored state to keep.
    const CheckCase cases[] = {
        {dff.c_str(), 1, nullptr},
        {"primitive mux (o, a, b, s);\n  output o; input a, b, s;\n  table\n"
         "    0 ? 0 : 0;\n    1 ? 0 : 1;\n    ? 0 1 : 0;\n    ? 1 1 : 1;\n  endtable\n"
         "endprimitive\n",
         1, nullptr},
        {"primitive p (o, a);\n  output o; input a;\n  table\n    0 : - ;\n  endtable\n"
         "endprimitive\n",
         0, "top.v(4): Illegal output symbol '-'."},
        // Only level symbols beside an edge; "r" is one on its own.
        {rising.c_str(), 1, nullptr},
        {edgeAndR.c_str(), 0, "top.v(5): Illegal level symbol 'r'."},
        {"primitive p (o, a);\n  output o; input a;\n  initial o = 0;\n  table\n    0 : 1;\n"
         "  endtable\nendprimitive\n",
         0, "top.v(3): Combinational body of primitive cannot have initial value."},
        {"primitive p (o, a);\n  output o; input a;\n  table\n    0 1 : 1;\n  endtable\n"
         "endprimitive\n",
         0, "top.v(4): Number of table input not equal to number of input port."},
        {two.c_str(), 0,
         "top.v(4): UDP initial statement for table has illegal initial value '2'."},
        {based.c_str(), 0,
         "top.v(4): UDP initial statement for table has illegal initial value '2'b10'."},
        {input.c_str(), 0, "top.v(4): LHS of assignment must a output port identifier."},
        {badEdge.c_str(), 0, "top.v(5): Illegal level or edge symbol 'q'."},
        {"primitive p (.o(x), a);\n  output x; input a;\n  table\n    0 : 1;\n  endtable\n"
         "endprimitive\n",
         0, "top.v(1): Named port not allowed in UDP declaration."},
        // A second output is warned in both forms of the header.
        {"primitive p (o, r, a);\n  output o, r; input a;\n  table\n    0 : 1;\n  endtable\n"
         "endprimitive\n",
         1, "top.v(1): Multiple UDP output declarations."},
        {"primitive p (output o, output r, input a);\n  reg o;\n  table\n    0 : ? : 1;\n"
         "  endtable\nendprimitive\n",
         1, "top.v(1): Multiple UDP output declarations."},
        {"primitive p (o, a);\n  output o; input a;\n  table\n    (01) : 1;\n  endtable\n"
         "endprimitive\n",
         1,
         "top.v(4): A transition specification as input of a table entry is not accepted in "
         "combinational UDP."},
        {"primitive p (q, a, b);\n  output q; reg q; input a, b;\n  table\n"
         "    (01) (10) : ? : 1;\n  endtable\nendprimitive\n",
         1, "top.v(4): Edge-sensitive sequential UDP transaction limited to only one input."},
    };
    expectCases(cases);
}

TEST_F(PrimitiveChecks, AnIntegerInitialValueBecomesAOneBitLiteral) {
    // The same flip-flop as in the table test, but with a decimal 1, which carries no width or
    // base of its own.
    T_Parse result = parse(flipFlop("  initial q = 1;\n  table\n    0 (01) : ? : 0;\n"
                                    "  endtable\n"));
    // Stops here on failure, since the lines below cast and dereference the unit without a check.
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    auto *primitive = static_cast<V2K_PrimitiveDecl *>(unit(result, "dff"));
    auto *table = static_cast<V2K_Table *>(primitive->getTable());
    // Reads the stored tree: the literal itself has been replaced, so later users of the initial
    // statement see 1'b1 and never the decimal.
    EXPECT_EQ(shape(table->getInitial()), "INITIAL(ASSIGN(q, 1'b1))");
    // The returned buffer belongs to the caller and is released with V2K_Free below. The EXPECT
    // between them does not leave the test, so the release is reached even on a mismatch.
    char *text = primitive->writeToString(nullptr, 0);
    EXPECT_NE(std::string(text).find("initial\n    q =  1'b1 ;\n"), std::string::npos) << text;
    V2K_Free(text);
}

TEST_F(PrimitiveChecks, GateTerminals) {
    // An output or inout terminal must be something that can be driven: a literal or a sum fails
    // the analysis, while a reg or a wrong width is only warned. The first terminal of "and" is
    // its output, both terminals of "tran" are inout, and "buf (a, b, c)" drives a and b from c.
    const CheckCase cases[] = {
        {"module top;\n  wire a, b, c;\n  and g (a, b, c);\n  buf (a, b, c);\n"
         "  pullup (a);\nendmodule\n",
         1, nullptr},
        {"module top;\n  tran t (1'b0, 1'b1);\nendmodule\n", 0,
         "top.v(2): Variable, select or concat expression is only allowed here."},
        {"module top;\n  wire a, b;\n  not n (a + b, a);\nendmodule\n", 0,
         "top.v(3): Variable, select or concat expression is only allowed here."},
        {"module top;\n  reg r; wire a;\n  and g (r, a, a);\nendmodule\n", 1,
         "top.v(3): Register variable 'r' not allowed in output or inout port."},
        {"module top;\n  wire [3:0] a; wire b;\n  tran t (a, b);\nendmodule\n", 1,
         "top.v(3): Instance terminal size mismatch for inout port of primitive gate 'tran'."},
        // An array of gates takes terminals as wide as the array.
        {"module top;\n  wire [3:0] a, b;\n  tran t [3:0] (a, b);\nendmodule\n", 1, nullptr},
    };
    expectCases(cases);
    // The table above compares the first message only. Both terminals of this gate are literals,
    // so the source is parsed again to see that each one is reported.
    T_Parse twice = parse("module top;\n  tran t (1'b0, 1'b1);\nendmodule\n");
    // The two streams are joined, so the check does not depend on which of them carries the
    // message.
    std::string printed = twice.mOut + twice.mErr;
    size_t first = printed.find("only allowed here");
    // Must stop the test when nothing is found: npos + 1 wraps to 0, and the search below would
    // start again from the beginning.
    ASSERT_NE(first, std::string::npos) << printed;
    EXPECT_NE(printed.find("only allowed here", first + 1), std::string::npos) << printed;
}

TEST_F(PrimitiveChecks, SpecifyBlocks) {
    const std::string header = "module top (input d, clk, en, output q, o);\n  specify\n";
    // One block with the accepted forms side by side: a min:typ:max specparam, parallel and full
    // paths, an edge-sensitive path, conditional and ifnone paths, timing checks and the pulse
    // style items. The full path "*>" takes the lists of two sources and two sinks that "=>" does
    // not.
    const std::string good =
        header + "    specparam t = 1:2:3;\n    (d => q) = t;\n"
                 "    (d, clk *> q, o) = (1, 2, 3);\n"
                 "    (posedge clk => (q +: d)) = (2, 3);\n"
                 "    if (en) (d => q) = 4;\n    ifnone (d => o) = 5;\n"
                 "    $setup(d, posedge clk &&& en, 10);\n    $width(posedge clk, 20);\n"
                 "    pulsestyle_onevent q, o;\n    showcancelled q;\n"
                 "  endspecify\nendmodule\n";
    // The same two sources as in the full path above, but with "=>". It is warned and the source
    // is still accepted.
    const std::string parallel = header + "    (d, clk => q) = 1;\n  endspecify\nendmodule\n";
    const CheckCase cases[] = {
        {good.c_str(), 1, nullptr},
        {parallel.c_str(), 1,
         "top.v(3): Parallel path declaration allows a single source and a single sink."},
    };
    expectCases(cases);
}

TEST_F(PrimitiveChecks, PlaTasks) {
    const std::string header = "module top;\n  reg [1:0] mem [0:3];\n  reg [1:0] grid [0:3][0:1];\n"
                               "  wire [1:0] in;\n  reg [3:0] out;\n  initial\n    ";
    struct T_Call {
        const char *mCall;
        int mResult;
        const char *mMessage;
    };
    // Each rejected call breaks one rule of the two accepted ones. The single bit in[0] misses the
    // word width of 2, and out[2:0] gives three bits for four words. In the last call "in" is both
    // a net and too narrow for four words, and the first message is about the illegal argument, so
    // that check speaks before the depth check.
    const T_Call calls[] = {
        {"$async$and$array(mem, in, out);", 1, nullptr},
        {"$sync$nor$plane(mem, {in[0], in[1]}, out);", 1, nullptr},
        {"$async$and$plane(grid, in, out);", 0,
         "top.v(7): First argument of the PLA task '$async$and$plane' call must be a memory, "
         "array of regs."},
        {"$async$and$array(mem, in);", 0,
         "top.v(7): Too few arguments for PLA task '$async$and$array' call."},
        {"$async$and$array(mem, in, out, out);", 0,
         "top.v(7): Too many arguments for PLA task '$async$and$array' call."},
        {"$async$xor$array(mem, in, out);", 0,
         "top.v(7): Undefined PLA system task '$async$xor$array'."},
        {"$async$and$array(mem, , out);", 0,
         "top.v(7): Empty argument not allowed in PLA task '$async$and$array' call."},
        {"$async$and$array(mem, in[0], out);", 0,
         "top.v(7): First argument of the PLA task '$async$and$array' call must be as wide as "
         "the size of input term."},
        {"$async$and$array(mem, in, out[2:0]);", 0,
         "top.v(7): First argument of the PLA task '$async$and$array' call must be as deep as "
         "the size of output term."},
        {"$async$and$array(mem, in, in);", 0,
         "top.v(7): Illegal third argument of PLA system task '$async$and$array'."},
    };
    for (const T_Call &call : calls) {
        // The calls share one header, so the trace names the call when an expectation fails.
        SCOPED_TRACE(call.mCall);
        T_Parse result = parse(header + call.mCall + "\nendmodule\n");
        EXPECT_EQ(result.mResult, call.mResult);
        expectMessage(result, call.mMessage);
    }
}

} // namespace
