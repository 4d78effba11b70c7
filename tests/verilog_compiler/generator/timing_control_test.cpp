// The timing-control analysis on analysed modules: which processes, tasks and statements can
// suspend, and the refusal of an always process that never can.
#include <gtest/gtest.h>

#include <string>

#include "../front_end/parse_fixture.h"
#include "verilog_compiler/generator/generation.h"

namespace {

class TimingControl : public ParseTest {
protected:
    // Analyses the module "top" and runs the analysis on it; its items.
    std::vector<V2K_Object *> analyse(const std::string &inItems) {
        mParse = parse("module top;\n" + inItems + "endmodule\n");
        EXPECT_EQ(mParse.mResult, 1) << mParse.mOut << mParse.mErr;
        auto *top = unit(mParse, "top");
        EXPECT_NE(top, nullptr);
        if (top != nullptr) {
            EXPECT_FALSE(top->computeTimingControl());
        }
        return items(mParse);
    }

    T_Parse mParse;
};

// The first statement of an initial or always process: its body's first statement.
V2K_Object *firstStatement(V2K_Object *inProcess) {
    auto *process = static_cast<V2K_Node *>(inProcess);
    auto *block = static_cast<V2K_Node *>(process->child(process->kind() == V2K_ALWAYS ? 1 : 0));
    return static_cast<V2K_Node *>(block->child(3))->child(0);
}

TEST_F(TimingControl, ProcessesSuspendOnlyWithAControl) {
    const struct {
        const char *process;
        bool suspends;
    } cases[] = {
        {"reg a, b; initial begin a = 1; b = 0; end\n", false},
        {"reg a; initial #5 a = 1;\n", true},
        {"reg a; initial a = #5 1;\n", true},
        {"reg a; event e; initial a <= @(e) 1;\n", true},
        {"reg a, c; initial if (c) #1 a = 1; else a = 0;\n", true},
        {"reg a, c; initial if (c) a = 1; else a = 0;\n", false},
        {"reg a; reg [1:0] s; initial case (s) 0: a = 1; 1: #2 a = 0; endcase\n", true},
        {"reg a, c; initial wait (c) a = 1;\n", true},
        {"reg a; integer i; initial for (i = 0; i < 2; i = i + 1) a = i;\n", false},
        {"reg a; initial repeat (3) @(a) a = 1;\n", true},
        {"reg a; initial begin $display(a); force a = 1; release a; end\n", false},
    };
    for (const auto &c : cases) {
        std::vector<V2K_Object *> found = analyse(c.process);
        V2K_Object *process = found.back();
        EXPECT_EQ(process->hasTimingControl(), c.suspends) << c.process;
    }
}

TEST_F(TimingControl, TheBranchesOfAnIfKeepTheirOwnAnswers) {
    std::vector<V2K_Object *> found = analyse("reg a, c;\ninitial if (c) #1 a = 1; else a = 0;\n");
    auto *statement = static_cast<V2K_Node *>(firstStatement(found.back()));
    ASSERT_EQ(statement->kind(), V2K_IF);
    EXPECT_TRUE(statement->hasTimingControl());
}

TEST_F(TimingControl, ACallSuspendsWhenItsTaskCan) {
    const struct {
        const char *items;
        bool suspends;
    } cases[] = {
        {"reg a; task t; a = 1; endtask\ninitial t;\n", false},
        {"reg a; event e; task t; @(e) a = 1; endtask\ninitial t;\n", true},
        // A task declared further down counts as suspending while its callers are analysed.
        {"reg a; initial t;\ntask t; a = 1; endtask\n", true},
    };
    for (const auto &c : cases) {
        std::vector<V2K_Object *> found = analyse(c.items);
        V2K_Object *initial = nullptr;
        for (V2K_Object *item : found)
            if (item->kind() == V2K_INITIAL)
                initial = item;
        ASSERT_NE(initial, nullptr) << c.items;
        EXPECT_EQ(initial->hasTimingControl(), c.suspends) << c.items;
    }
}

TEST_F(TimingControl, AnAlwaysThatCannotSuspendIsRefusedAtItsLine) {
    mParse = parse("module top;\n  reg a, b;\n  always a = b;\nendmodule\n");
    ASSERT_EQ(mParse.mResult, 1) << mParse.mOut << mParse.mErr;
    testing::internal::CaptureStderr();
    EXPECT_THROW(unit(mParse, "top")->computeTimingControl(), VERILOG_Semantic);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: " + (mDir / "top.v") +
                  "(3): 'always' without event or delay control statement is not allowed "
                  "(infinite loop)\n");
}

TEST_F(TimingControl, AnAlwaysWhoseOnlyControlsAreNonBlockingIsRefused) {
    // The delayed assignment runs as a process of its own; the always would go round forever.
    mParse = parse("module top;\n  reg a;\n  always\n    a <= #10 1'b1;\nendmodule\n");
    ASSERT_EQ(mParse.mResult, 1) << mParse.mOut << mParse.mErr;
    testing::internal::CaptureStderr();
    EXPECT_THROW(unit(mParse, "top")->computeTimingControl(), VERILOG_Semantic);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(3): 'always' without event or delay"),
              std::string::npos);
    // With a control of its own beside it, the always passes.
    analyse("reg a, clk;\nalways @(clk) a <= #10 1'b1;\n");
}

TEST_F(TimingControl, AnAlwaysOnAClockEdgePasses) {
    std::vector<V2K_Object *> found = analyse("reg q, d, clk;\nalways @(posedge clk) q <= d;\n");
    EXPECT_FALSE(found.back()->hasTimingControl()); // kept by no flag: it always suspends
    EXPECT_TRUE(found.back()->computeTimingControl());
}

} // namespace
