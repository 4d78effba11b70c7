// The operand checks: names, selects against their declarations, calls against their callees,
// case items, disable targets and the rules of generate code.
#include <gtest/gtest.h>

#include "check_cases.h"

namespace {

using Operands = CheckCases;

// Each source holds one use of a name or select. The accepted ones mark the limit of a rule, so a
// check made stricter by mistake fails here as well as one that stops reporting.
TEST_F(Operands, NamesAndSelectsFitTheirDeclarations) {
    // The index count is measured against the dimensions plus one optional bit select. For mem
    // [0:3] of 8-bit words, mem[i] is a word and mem[i][i] a bit, while mem[1][2][3] has one index
    // too many. With [0:3][0:1], mem[1] has one too few. A whole memory is refused as a value but
    // accepted as the argument of $readmemh. A variable bound fails in v[i:0], yet v[i+:4] passes,
    // because its width stays constant.
    const CheckCase cases[] = {
        {"module top;\n  wire a;\n  assign a = nosuch;\nendmodule\n", 0,
         "top.v(3): Undeclared identifier nosuch."},
        // Declared after the use, in the module or as an implicit net of a later assignment.
        {"module top;\n  reg x;\n  initial begin : b\n    x = later;\n  end\n  reg later;\n"
         "endmodule\n",
         1, nullptr},
        {"module top;\n  assign w1 = w2;\n  assign w2 = 1'b1;\nendmodule\n", 1, nullptr},
        {"module top;\n  reg [7:0] mem [0:3];\n  reg x;\n  initial x = mem[1][2][3];\nendmodule\n",
         0, "top.v(4): Number of index more than number of dimension for memory 'mem'."},
        {"module top;\n  reg [7:0] mem [0:3][0:1];\n  reg [7:0] x;\n  initial x = mem[1];\n"
         "endmodule\n",
         0, "top.v(4): Number of index less than number of dimension for memory 'mem'."},
        {"module top;\n  reg [7:0] mem [0:3];\n  reg [7:0] x;\n  initial x = mem;\nendmodule\n", 0,
         "top.v(4): Illegal use of memory object 'mem'."},
        {"module top;\n  reg [7:0] mem [0:3];\n  reg [7:0] x;\n  initial x = mem[1:0];\n"
         "endmodule\n",
         0, "top.v(4): Illegal part select expression on memory 'mem'."},
        {"module top;\n  reg [7:0] v;\n  reg x;\n  initial x = v[1][2];\nendmodule\n", 0,
         "top.v(4): Illegal memory access on non-memory object 'v.'"},
        {"module top;\n  reg [7:0] v;\n  integer i;\n  reg [1:0] x;\n  initial x = v[i:0];\n"
         "endmodule\n",
         0, "top.v(5): Non static range."},
        {"module top;\n  reg s;\n  reg x;\n  initial x = s[0];\nendmodule\n", 1,
         "top.v(4): Select on scalar object 's'."},
        {"module top;\n  reg [7:0] mem [0:3];\n  reg [7:0] v;\n  integer i;\n  reg x;\n"
         "  initial begin\n    v = mem[i];\n    x = mem[i][i];\n    x = v[i];\n    x = i[3];\n"
         "    v[3:0] = v[i+:4];\n    $readmemh(\"f.hex\", mem);\n  end\nendmodule\n",
         1, nullptr},
        {"module top (.p(a));\n  input a;\n  reg x;\n  initial x = p;\nendmodule\n", 0,
         "top.v(4): Port reference object p used."},
        {"module top;\n  genvar g;\n  integer x;\n  initial x = g;\nendmodule\n", 0,
         "top.v(4): Genvar identifier 'g' used outside generate-endgenerate."},
        {"module top;\n  reg [1:0] x;\n  initial x = {'b1, 1'b0};\nendmodule\n", 1,
         "top.v(3): Concatenations with unsized constants."},
        {"module top;\n  wire w;\n  reg x;\n  initial (* a = w *) x = 1;\nendmodule\n", 0,
         "top.v(4): Attribute 'a' with non-constant RHS value"},
        {"module top;\n  parameter P = 1;\n  reg x;\n  initial (* a = P *) x = 1;\nendmodule\n", 1,
         nullptr},
        {"module top;\n  real r;\n  integer x;\n  initial x = r & 1;\nendmodule\n", 1,
         "top.v(4): The Operation is not allowed in a real type"},
    };
    // The rows with result 1 and a message hold the milder complaints: a select on a scalar, an
    // unsized constant in a concatenation and a bitwise operator on a real. A change that turned
    // them into errors would show in the result and not in the text.
    expectCases(cases);
}

// Covers uses that depend on another declaration or item: argument counts and directions, task
// against function, the single default of a case, and the target of a disable.
TEST_F(Operands, CallsCaseItemsAndDisableTargets) {
    const CheckCase cases[] = {
        // A task declared after its call is found by the operand pass.
        {"module top;\n  reg x;\n  initial t(1'b1);\n  task t;\n    input a;\n    x = a;\n"
         "  endtask\nendmodule\n",
         1, nullptr},
        {"module top;\n  reg x;\n  initial t(1'b1, x);\n  task t;\n    input a;\n    x = a;\n"
         "  endtask\nendmodule\n",
         0, "top.v(3): Argument count of function/task 't' does not match."},
        {"module top;\n  reg x;\n  initial t(1'b1, 1'b0);\n  task t;\n    input a;\n"
         "    output b;\n    b = a;\n  endtask\nendmodule\n",
         0, "top.v(3): Variable, select or concat expression is only allowed here."},
        {"module top;\n  reg x;\n  task t;\n    input a;\n    x = a;\n  endtask\n"
         "  initial x = t(1'b1);\nendmodule\n",
         0, "top.v(7): Identifier 't' not a function for function call."},
        {"module top;\n  reg x;\n  function f;\n    input a;\n    f = a;\n  endfunction\n"
         "  initial x = f(1'b0, 1'b1);\nendmodule\n",
         0, "top.v(7): Argument count of function/task 'f' does not match."},
        {"module top;\n  reg [1:0] s;\n  reg x;\n  always @(s)\n    case (s)\n      0: x = 1;\n"
         "      default: x = 0;\n      default: x = 1;\n    endcase\nendmodule\n",
         0, "top.v(8): Case has more than one default statement."},
        {"module top;\n  reg x;\n  initial begin : b\n    x = 0;\n    disable b;\n  end\n"
         "  initial disable later;\n  task later;\n    x = 1;\n  endtask\nendmodule\n",
         1, nullptr},
        {"module top;\n  initial disable nowhere;\nendmodule\n", 0,
         "top.v(2): Undeclared identifier nowhere."},
    };
    expectCases(cases);
}

// Covers what a genvar, a loop body and a condition may be inside generate code, with accepted
// forms beside the refused ones.
TEST_F(Operands, GenerateCodeKeepsItsRules) {
    const CheckCase cases[] = {
        {"module top;\n  genvar i;\n  wire [1:0] q;\n  generate\n"
         "    for (i = 0; i < 2; i = i + 1) begin : b\n      assign q[i] = 1'b0;\n    end\n"
         "  endgenerate\nendmodule\n",
         1, nullptr},
        {"module top;\n  genvar i, j;\n  wire [1:0] q;\n  generate\n"
         "    for (i = 0; i < 2; i = i + 1) begin : b\n      assign q[j] = 1'b0;\n    end\n"
         "  endgenerate\nendmodule\n",
         0, "top.v(6): Illegal use of genvar variable 'j'."},
        {"module top;\n  genvar i;\n  wire [1:0] q;\n  generate\n"
         "    for (i = 0; i < 2; i = i + 1) begin\n      assign q[i] = 1'b0;\n    end\n"
         "  endgenerate\nendmodule\n",
         0, "top.v(5): The associated statement of for-generate must be a named generate-block."},
        {"module top;\n  wire c;\n  wire q;\n  generate\n    if (c) assign q = 1'b0;\n"
         "  endgenerate\nendmodule\n",
         0, "top.v(5): Only constant expression is allowed here."},
        {"module top;\n  genvar i;\n  reg [1:0] r;\n  generate\n"
         "    for (i = 0; i < 2; i = i + 1) begin : b\n      always r[i] = 1'b0;\n    end\n"
         "  endgenerate\nendmodule\n",
         1, nullptr},
        // A procedural case inside generate code keeps labels that are not constant.
        {"module top;\n  genvar i;\n  reg [1:0] x, y;\n  generate\n"
         "    for (i = 0; i < 2; i = i + 1) begin : b\n"
         "      always @(x) case (x) y: x = i; endcase\n    end\n  endgenerate\nendmodule\n",
         1, nullptr},
    };
    expectCases(cases);
}

} // namespace
