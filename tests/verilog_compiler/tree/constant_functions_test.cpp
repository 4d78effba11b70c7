// Constant functions run at compile time as the simulated function would: the values are those
// iverilog -g2001 prints for the same functions.
#include <gtest/gtest.h>

#include <string>

#include "../front_end/parse_fixture.h"

namespace {

// The functions of the cases, with the values iverilog gives their calls.
const char kFunctions[] = R"(module top;
  function integer sum; input integer n; integer i;
    begin sum = 0; for (i = 0; i < n; i = i + 1) sum = sum + i; end
  endfunction
  function integer clog2; input integer v;
    begin clog2 = 0; v = v - 1; while (v > 0) begin clog2 = clog2 + 1; v = v >> 1; end end
  endfunction
  function [3:0] ifx; input a;
    if (1'bx) ifx = 1; else ifx = 2;
  endfunction
  function [3:0] cz; input [3:0] s;
    casez (s) 4'b1??0: cz = 1; default: cz = 2; endcase
  endfunction
  function [3:0] cx; input [3:0] s;
    casex (s) 4'b1x0x: cx = 1; default: cx = 2; endcase
  endfunction
  function [3:0] cs; input [3:0] s;
    case (s) 4'b10x0: cs = 1; 4'b1000: cs = 3; default: cs = 2; endcase
  endfunction
  function [7:0] sl; input d;
    begin sl = 0; sl[3:0] = 8'hFF; sl[6 -: 2] = 2'b11; end
  endfunction
  function [5:0] cc; input d; reg [1:0] a; reg [3:0] b;
    begin {a, b} = 7'b1101100; cc = {b, a}; end
  endfunction
  function integer dis; input d;
    begin dis = 1; begin : blk dis = 2; disable blk; dis = 3; end dis = dis + 10; end
  endfunction
  function integer rep; input integer n;
    begin rep = 1; repeat (n) rep = rep * 2; end
  endfunction
  function automatic integer fact; input integer n;
    if (n <= 1) fact = 1; else fact = n * fact(n - 1);
  endfunction
  function real half; input integer n;
    half = n / 2.0;
  endfunction
  function signed [7:0] neg; input [3:0] n;
    neg = -n;
  endfunction
  function integer deep; input integer n;
    deep = n;
  endfunction
)";

// Each case becomes a whole module: the function table, the case's own declarations and a
// parameter P that makes the call. evaluate parses that source, finds P's assignment in the tree,
// sizes it and evaluates its right side; valueOf wraps a bare call in such a parameter and turns
// the result into text for comparison.
class ConstantFunctions : public ParseTest {
protected:
    // The value of the parameter P declared after the functions, evaluated with messages on (a
    // new value, or null), and what the evaluation printed.
    V2K_ConstValue *evaluate(const std::string &inDeclarations, std::string &outPrinted) {
        // kFunctions opens module top and leaves it open, so the declarations passed in land
        // inside the same module as the functions, and the endmodule added here closes it.
        T_Parse result = parse(std::string(kFunctions) + inDeclarations + "endmodule\n");
        auto *top = static_cast<V2K_Module *>(unit(result, "top"));
        V2K_Binding *binding =
            top != nullptr ? top->getSymbolTable()->findLocal(BC_UNRESOLVED, "P") : nullptr;
        auto *item = static_cast<V2K_Node *>(V2K_FindDeclarationItem(binding));
        // A gtest ASSERT needs a function returning void, so a missing item is recorded with
        // EXPECT and the function leaves by hand. It leaves before the captures start, so no
        // capture stays open.
        EXPECT_NE(item, nullptr) << result.mErr;
        if (item == nullptr)
            return nullptr;
        int isSigned = 0;
        // Evaluating an expression that has no width yet prints a warning, so the item is sized
        // first. Sizing also stands ahead of the captures, which keeps anything it prints out of
        // outPrinted.
        computeExprWidth(item, &isSigned, V2K_SIZE_OWN);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        V2K_ConstValue *value = item->child(1)->evaluateConstant(1);
        // Standard output comes first and standard error after it, whatever order the messages
        // were printed in, so callers should search the text for a message and not rely on its
        // position.
        outPrinted = testing::internal::GetCapturedStdout();
        outPrinted += testing::internal::GetCapturedStderr();
        return value;
    }

    // The value of a call as text; "(none)" when it is not constant.
    std::string valueOf(const std::string &inCall) {
        std::string printed;
        V2K_ConstValue *value = evaluate("  localparam P = " + inCall + ";\n", printed);
        if (value == nullptr)
            return "(none)";
        // A real goes through std::to_string, which prints six decimals: half(5) is 5 / 2.0 and
        // reads "2.500000". Other kinds are read as integers, so the signed 8-bit result of neg(3)
        // reads "-3".
        std::string text = value->valueKind() == V2K_VALUE_REAL ? std::to_string(value->realValue())
                                                                : std::to_string(value->intValue());
        delete value;
        return text;
    }
};

// Keeps the loop limit low while it lives.
struct LowLoopLimit {
    // The setter hands back the limit it replaces, and the destructor puts that one back, so a
    // test that leaves early cannot pass its low limit on to later tests.
    LowLoopLimit() : mOld(V2K_SetConstantLoopLimit(1000)) {}
    ~LowLoopLimit() { V2K_SetConstantLoopLimit(mOld); }
    int64_t mOld;
};

// Several values depend on widths. In cc the 7-bit 1101100 loses its top bit in the 6-bit {a, b},
// so a is 10, b is 1100, and {b, a} is 110010, or 50. In sl the low four bits and then bits 6 and
// 5 are set, giving 01101111, or 111. A plain case compares x literally, so cs(4'b1000) passes
// over 4'b10x0 and takes the second item.
TEST_F(ConstantFunctions, StatementsRunAsTheSimulatedFunctionWould) {
    const struct {
        const char *call;
        const char *value;
    } cases[] = {
        {"sum(4)", "6"},         {"clog2(9)", "4"},    {"ifx(0)", "2"},        {"cz(4'b1010)", "1"},
        {"cz(4'b1011)", "2"},    {"cx(4'b1100)", "1"}, {"cs(4'b1000)", "3"},   {"sl(0)", "111"},
        {"cc(0)", "50"},         {"dis(0)", "12"},     {"rep(5)", "32"},       {"fact(5)", "120"},
        {"half(5)", "2.500000"}, {"neg(3)", "-3"},     {"sum(clog2(9))", "6"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(valueOf(c.call), c.value) << c.call;
}

TEST_F(ConstantFunctions, WhatAFunctionMayNotDoMakesItsCallNotConstant) {
    // A lower limit keeps the endless loop short.
    LowLoopLimit limit;
    // The loop message quotes the limit in force, so the 1000 in its text must agree with the
    // number LowLoopLimit sets. Adding 0 to i keeps that loop's condition true for ever.
    const struct {
        const char *functions;
        const char *message;
    } cases[] = {
        {"  wire w;\n  function integer g; input integer n; g = n + w; endfunction\n",
         "Global id 'w' not allowed in const function"},
        {"  function integer g; input integer n; g = n > 0 ? g(n - 1) : 0; endfunction\n",
         "Recursion not allowed in non-automatic function 'g'."},
        {"  function automatic integer g; input integer n; g = n > 0 ? g(n - 1) : 0;\n"
         "  endfunction\n",
         "Recursion limit exceed"},
        {"  function integer g; input integer n; integer i;\n"
         "    begin g = 0; for (i = 0; i >= 0; i = i + 0) g = g + 1; end\n  endfunction\n",
         "Loop in constant function 'g' exceeds 1000 iterations."},
        {"  function integer g; input integer n; reg [1:0] m [0:1]; g = n; endfunction\n",
         "Array identifier 'm' is not supported for constant function evaluation."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.functions);
        std::string printed;
        // The argument 200 matters to the automatic function, which calls itself once for each
        // step down to 0 and so goes deep enough to meet the recursion limit.
        V2K_ConstValue *value =
            evaluate(std::string(c.functions) + "  localparam P = g(200);\n", printed);
        EXPECT_EQ(value, nullptr);
        delete value;
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
    }
}

} // namespace
