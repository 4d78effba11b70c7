// The structure checks of declarations and assignment targets: classes and types of declared
// names, redeclarations, what may be assigned where, implicit nets and constant expressions.
#include <gtest/gtest.h>

#include <string>

#include "check_cases.h"

namespace {

using Checks = CheckCases;

// Result and message are independent: a null message with result 1 is a clean pass, but a source
// can also pass and still print one. Assigning to an input, or following "output wire y" with "reg
// y", gives result 1 together with a message, whereas "output y" followed by "reg y" completes the
// port in silence.
TEST_F(Checks, DeclarationsAndTargetsAreCheckedAgainstTheirRegion) {
    // Related cases differ in one point and are best changed together. A select by the input s is
    // refused as a continuous target, while w[1], and w[g] under a generate loop, are constant
    // selects and pass; r[i] passes because its assignment is procedural. The line in each message
    // counts from the first line of the source, directives included.
    const CheckCase cases[] = {
        {"module top;\n  wire a;\n  wire a;\nendmodule\n", 0,
         "top.v(3): Object 'a', previously declared at line '2' in file '"},
        {"module top;\n  wire a;\n  wire a = 1'b0;\nendmodule\n", 0,
         "top.v(3): Object 'a', previously declared at line '2'"},
        {"module top;\n  parameter P = 1;\n  parameter P = 2;\nendmodule\n", 0,
         "top.v(3): Object 'P', previously declared at line '2'"},
        {"module top (y);\n  output y;\n  reg y;\n  initial y = 0;\nendmodule\n", 1, nullptr},
        {"module top (y);\n  output wire y;\n  reg y;\nendmodule\n", 1,
         "top.v(3): Object 'y', previously declared at line '2'"},
        {"`default_nettype none\nmodule top;\n  wire b;\n  assign y = b;\nendmodule\n", 0,
         "top.v(4): Undeclared identifier y."},
        {"module top (input [3:0] i, input [1:0] s);\n  wire [3:0] w;\n  assign w[s] = i[0];\n"
         "endmodule\n",
         0, "top.v(3): Bit-select/part-select on LHS of continuous assign has non-constant value."},
        {"module top (input i);\n  wire [3:0] w;\n  assign w[1] = i;\nendmodule\n", 1, nullptr},
        // Names may be used before the line that declares them, as the simulators allow.
        {"module top;\n  initial x = 1;\n  reg x;\nendmodule\n", 1, nullptr},
        {"module top;\n  initial x = 1;\nendmodule\n", 0, "top.v(2): Undeclared identifier x."},
        {"module top;\n  genvar g;\n  always g = 1;\nendmodule\n", 0,
         "top.v(3): Illegal use of genvar variable 'g'."},
        {"module top;\n  wire w;\n  initial w = 1;\nendmodule\n", 0,
         "top.v(3): Net type object 'w' not allowed in this region."},
        {"module top;\n  reg r;\n  assign r = 1;\nendmodule\n", 0,
         "top.v(3): Register type object 'r' not allowed in this region."},
        {"module top (a);\n  input a;\n  assign a = 1;\nendmodule\n", 1,
         "top.v(3): Input object 'a' used in LHS."},
        {"module top;\n  reg r;\n  initial assign r[0] = 1;\nendmodule\n", 0,
         "top.v(3): Select on LHS is not allowed in this region."},
        {"module top;\n  wire w;\n  parameter P = w;\nendmodule\n", 0,
         "top.v(3): Parameter/localpram identifier 'P' has non-constant initial value."},
        {"module top;\n  wire w;\n  wire [w:0] x;\nendmodule\n", 0, "top.v(3): Non static range."},
        {"module top;\n  parameter W = 4;\n  reg [W-1:0] m [0:W*2];\nendmodule\n", 1, nullptr},
        {"module top;\n  wire w;\n  defparam w = 1;\nendmodule\n", 0,
         "top.v(3): Non parameter object 'w' can not be modified with defparam statement."},
        {"module top;\n  parameter P = 1;\n  wire w;\n  defparam P = w;\nendmodule\n", 0,
         "top.v(4): Only constant expression is allowed here."},
        {"module top;\n  integer i;\n  reg [3:0] r;\n  always for (i = 0; i < 4; i = i + 1) r[i] = "
         "0;\n"
         "endmodule\n",
         1, nullptr},
        {"module top;\n  genvar g;\n  wire [3:0] w;\n  generate for (g = 0; g < 4; g = g + 1)\n"
         "    begin : b assign w[g] = 1'b0; end\n  endgenerate\nendmodule\n",
         1, nullptr},
    };
    expectCases(cases);
}

TEST_F(Checks, ConstantFunctionCallsReadNothingOutside) {
    const CheckCase cases[] = {
        {"module top;\n  function integer f;\n    input integer a;\n    f = a + 1;\n"
         "  endfunction\n  parameter P = f(1);\nendmodule\n",
         1, nullptr},
        {"module top;\n  wire w;\n  function integer f;\n    input integer a;\n    f = a + w;\n"
         "  endfunction\n  parameter P = f(1);\nendmodule\n",
         0, "top.v(7): Parameter/localpram identifier 'P' has non-constant initial value."},
        // A function that calls one that reads a net reads it too.
        {"module top;\n  wire w;\n  function integer g;\n    input integer a;\n    g = w;\n"
         "  endfunction\n  function integer f;\n    input integer a;\n    f = g(a);\n"
         "  endfunction\n  parameter P = f(1);\nendmodule\n",
         0, "top.v(11): Parameter/localpram identifier 'P' has non-constant initial value."},
    };
    expectCases(cases);
}

// The two ports differ in their first declaration: y leaves its type open, z already says wire.
// Both must end as one binding that keeps the class and direction of the port declaration.
TEST_F(Checks, PortDeclarationsClassifyTheirNames) {
    T_Parse result = parse("module top (y, z);\n  output y;\n  reg y;\n  output wire z;\n"
                           "  reg z;\nendmodule\n");
    // The expected result is 1 although z is declared twice with a type, since that redeclaration
    // is reported without failing the parse. The check is fatal because the lines below use the
    // module without testing it.
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    auto *top = static_cast<V2K_Module *>(unit(result, "top"));
    V2K_SymbolTable *table = top->getSymbolTable();
    for (const char *name : {"y", "z"}) {
        SCOPED_TRACE(name);
        // The lookup with BC_UNRESOLVED finds the name although its binding is a port, so the
        // class is a real check below and not implied by the search.
        V2K_Binding *binding = table->findLocal(BC_UNRESOLVED, name);
        ASSERT_NE(binding, nullptr);
        EXPECT_EQ(binding->bindingClass(), BC_PORT);
        EXPECT_EQ(binding->direction(), V2K_DIR_OUTPUT);
        // The later declaration's type wins.
        EXPECT_EQ(binding->typeCode(), V2K_TYPE_REG);
    }
}

TEST_F(Checks, AnUndeclaredContinuousTargetBecomesAnImplicitNetBeforeItsAssignment) {
    T_Parse result = parse("`default_nettype tri\nmodule top;\n  wire b;\n  assign y = b;\n"
                           "endmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    std::vector<V2K_Object *> found = items(result);
    // The source has two items, wire b and the assignment; the third is the declaration made for
    // y. It must stand between them, because a walk over the items has to meet the declaration
    // before the use.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(shape(found[1]), "DECL(ID_LIST(y))");
    EXPECT_EQ(shape(found[2]), "CONT_ASSIGN(y, b)");
    EXPECT_EQ(found[1]->line(), 4);
    auto *declaration = static_cast<V2K_Declaration *>(found[1]);
    EXPECT_EQ(declaration->typeCode(), 5);
    // The link is checked both ways: the declaration's identifier leads to the binding of y, and
    // that binding leads back to the same declaration.
    V2K_Binding *y = V2K_BindingOf(static_cast<V2K_Node *>(declaration->getItems())->child(0));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->bindingClass(), BC_OBJECT);
    EXPECT_TRUE(y->isImplicit());
    EXPECT_EQ(y->getDeclaration(), declaration);
    // A target declared after its assignment is no implicit net.
    T_Parse later = parse("module top;\n  wire b;\n  assign y = b;\n  wire [1:0] y;\nendmodule\n");
    ASSERT_EQ(later.mResult, 1) << later.mErr;
    // Three items are wire b, the assignment and the written declaration of y. An implicit net
    // made too early, before the rest of the module was known, would show as a fourth.
    EXPECT_EQ(items(later).size(), 3u);
    // A selected undeclared name never becomes an implicit net.
    T_Parse selected = parse("module top;\n  assign y[0] = 1'b1;\nendmodule\n");
    EXPECT_EQ(selected.mResult, 0);
    EXPECT_NE(selected.mErr.find("top.v(2): Undeclared identifier y."), std::string::npos)
        << selected.mErr;
}

} // namespace
