// The structure and operand passes over units: port lists against port declarations,
// subprogram names and bodies, named blocks and duplicate units.
#include <gtest/gtest.h>

#include <string>

#include "../front_end/parse_fixture.h"

namespace {

struct UnitCase {
    const char *source;
    int result;
    const char *message; // "top.v(line): text" expected in the output, or null for none
    const char *second;  // a second expected message, or null
};

using UnitChecks = ParseTest;

TEST_F(UnitChecks, UnitsAndSubprogramsFollowTheirRules) {
    const UnitCase cases[] = {
        {"module top (input a);\n  input b;\nendmodule\n", 0,
         "top.v(2): Multiple port declaration.", nullptr},
        {"module top (a);\n  input a, b;\nendmodule\n", 0,
         "top.v(2): Port object 'b' does not exist in module port list.", nullptr},
        {"module top (a, b);\n  input a;\n  wire b;\nendmodule\n", 0,
         "top.v(1): Port direction not specified for 'b'.", nullptr},
        {"module top (a);\nendmodule\n", 0, "top.v(1): Undeclared identifier a.", nullptr},
        {"module top;\n  function f;\n    output o;\n    f = 0;\n  endfunction\nendmodule\n", 0,
         "top.v(2): Function 'f' has no input port.",
         "top.v(2): Function 'f' has output or inout port."},
        {"module top;\n  task t; ; endtask\n  function f;\n    input a;\n    begin t; f = a; end\n"
         "  endfunction\nendmodule\n",
         0, "top.v(5): Task enable within a function is illegal.", nullptr},
        {"module top;\n  reg e;\n  function f;\n    input a;\n    @(e) f = a;\n"
         "  endfunction\nendmodule\n",
         0, "top.v(5): Event Control not allowed in function", nullptr},
        // The block claimed its name while it was parsed: the net is the second declaration.
        {"module top;\n  wire b;\n  initial begin : b end\nendmodule\n", 0,
         "top.v(2): Object 'b', previously declared at line '3'", nullptr},
        {"module top;\n  genvar g;\n  generate for (g = 0; g < 2; g = g + 1) begin : l\n"
         "    task t; ; endtask\n  end endgenerate\nendmodule\n",
         0, "top.v(4): Function/task declaration inside for-generate not allowed.", nullptr},
        {"module top #(parameter A = 1);\n  parameter B = 2;\nendmodule\n", 1,
         "top.v(2): Parameter will be treated as localparam.", nullptr},
        {"module top (output reg q, input d);\n  always @(d) q = d;\nendmodule\n", 1, nullptr,
         nullptr},
    };
    for (const UnitCase &c : cases) {
        SCOPED_TRACE(c.source);
        T_Parse result = parse(c.source);
        EXPECT_EQ(result.mResult, c.result);
        expectMessage(result, c.message);
        if (c.second != nullptr)
            expectMessage(result, c.second);
    }
}

TEST_F(UnitChecks, UnitsThatPassedAreNotCheckedAgain) {
    T_Parse result = parse("module top;\n  wire a;\nendmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    auto *top = static_cast<V2K_Module *>(unit(result, "top"));
    EXPECT_TRUE(top->isChecked());
    // A second structure pass skips the checked unit, so its declarations are not redeclared.
    testing::internal::CaptureStderr();
    EXPECT_EQ(result.mLibrary->check(nullptr, 0, 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
