// Processes, tasks, functions, forks and statements: the members they add to the module class,
// the resumable functions they become, the errors they stop a build with, and the generated text
// compiled against the run time's header.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../front_end/parse_fixture.h"
#include "verilog_compiler/generator/generation.h"

namespace {

class Processes : public ParseTest {
protected:
    // The context allocates from the session, which goes with the base's tear-down.
    void TearDown() override {
        if (mGenerator) {
            if (mGenerator->mTempFile != nullptr)
                VERILOG_CloseTempFile(mGenerator->mTempFile);
            mGenerator->mTempFile = nullptr;
            VERILOG_DiscardTempFiles(*mGenerator);
            mGenerator.reset();
        }
        ParseTest::TearDown();
    }

    // Analyses the source and writes the class of the module "top" as the module build does up
    // to its processes: the header into mHeader, constructors and processes into mCode. False
    // when a pass stopped the build; its messages are in mErrors.
    bool generate(const std::string &inSource) {
        mParse = parse(inSource);
        if (mParse.mResult != 1) {
            mErrors = mParse.mOut + mParse.mErr;
            return false;
        }
        auto *module = static_cast<V2K_Module *>(unit(mParse, "top"));
        if (module == nullptr)
            return false;
        // The temporary files go beside the unit's files.
        mGenerator.emplace(mDir.path().c_str());
        VERILOG_GenerationContext &mContext = *mGenerator;
        mContext.mDefaultTimeScale = "1ns/1ps";
        mContext.mUnitName = "work_top";
        std::string header = mDir / "top.hpp";
        std::string code = mDir / "top.cpp";
        mContext.mHppFile = fopen(header.c_str(), "w");
        mContext.mCppFile = fopen(code.c_str(), "w");
        bool done = true;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        try {
            module->assignNames(mContext);
            mContext.mClassName = module->getNameBinding()->getGeneratedName();
            mContext.mModuleName = module->getName();
            module->computeTimingControl();
            mContext.mTempFile = VERILOG_OpenTempFile(mContext);
            mContext.mOutput = mContext.mHppFile;
            module->declare(mContext);
            mContext.mOutput = mContext.mCppFile;
            module->emitConstructor(mContext);
            module->emitProcess(mContext);
            VERILOG_CloseTempFile(mContext.mTempFile);
            mContext.mTempFile = nullptr;
            VERILOG_MergeTempFiles(mContext);
        } catch (const VERILOG_Exception &) {
            done = false;
        }
        mErrors = testing::internal::GetCapturedStderr();
        mErrors += testing::internal::GetCapturedStdout();
        fclose(mContext.mHppFile);
        fclose(mContext.mCppFile);
        mContext.mHppFile = mContext.mCppFile = nullptr;
        mHeader = read(header);
        mCode = read(code);
        return done;
    }

    static std::string read(const std::string &inPath) {
        std::ifstream stream(inPath);
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    // Compiles header and code as one unit against the run time's header, with the members the
    // passes after these write (life cycle and dispatchers) declared; the compiler's messages,
    // empty when it compiled.
    std::string compile() {
        std::string source = mDir / "unit.cpp";
        std::ofstream(source) << "#include \"mixcomp.hpp\"\n" << mHeader << mCode;
        std::string log = mDir / "unit.log";
        std::string command = "g++ -std=c++17 -fsyntax-only -Wall -Wno-unused-label "
                              "-Wno-unused-but-set-variable -I\"" VLOG_INCLUDE_DIR "\" \"" +
                              source + "\" > \"" + log + "\" 2>&1";
        int status = std::system(command.c_str());
        std::string messages = read(log);
        return status == 0 ? "" : messages.empty() ? "g++ failed" : messages;
    }

    static bool has(const std::string &inText, const std::string &inPart) {
        return inText.find(inPart) != std::string::npos;
    }

    // The text of the function whose head starts with the text, up to the next function's.
    std::string function(const std::string &inHead) const {
        size_t start = mCode.find(inHead);
        if (start == std::string::npos)
            return "";
        size_t end = mCode.find("\n}\nshort ", start);
        return mCode.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    T_Parse mParse;
    std::optional<VERILOG_GenerationContext> mGenerator;
    std::string mHeader;
    std::string mCode;
    std::string mErrors;
};

const char kTestBench[] =
    "`timescale 1ns/1ns\n"
    "module top;\n"
    "  reg clk, a, b, r;\n  reg [3:0] x, y, q, m;\n  wire [3:0] w;\n  integer i, n;\n"
    "  event e;\n"
    "  assign #(2, 3) w = x & y;\n  wire [3:0] pw;\n  assign #1 pw[2:1] = x[1:0];\n"
    "  assign #(1, 2, 3) pw[0] = a;\n  assign (strong0, weak1) pw[3] = b;\n"
    "  function [3:0] inc;\n    input [3:0] v;\n    inc = v + 1;\n  endfunction\n"
    "  task pulse;\n    input [3:0] v;\n    output [3:0] o;\n    begin #3 o = v; end\n"
    "  endtask\n"
    "  task quick;\n    input [3:0] v;\n    output [3:0] o;\n    o = ~v;\n  endtask\n"
    "  initial begin clk = 0; x = 1; y = #4 7; -> e; end\n"
    "  always #5 clk = ~clk;\n"
    "  always @(posedge clk) begin a <= b; end\n"
    "  always @(posedge clk) b <= a;\n"
    "  initial begin wait (x == 3) r = 1; @(e) r = 0; end\n"
    "  initial begin pulse(x + 1, q); quick(x, m); pulse(4'd3, m); end\n"
    "  initial begin\n"
    "    fork\n      #2 a = 1;\n      #3 b = 1;\n      pulse(y, q);\n      r = 0;\n    join\n"
    "    repeat (3) @(posedge clk);\n"
    "    case (x) 1: y = 2; default: y = 0; 2, 3: y = 4; endcase\n"
    "    casex (x) 4'b1x0x: y = 1; default y = 3; endcase\n"
    "    casez (x) 4'b1?0?: y = 1; endcase\n"
    "    for (i = 0; i < 4; i = i + 1) y = y + 1;\n"
    "    n = 3;\n    while (n > 0) n = n - 1;\n"
    "    y = inc(y);\n"
    "    if (a) y = 1; else y = 2;\n"
    "    if (b) y = 3;\n"
    "    assign r = a; deassign r;\n"
    "    force r = b; release r;\n"
    "    q <= #2 x;\n"
    "    q <= @(posedge clk) y;\n"
    "    q <= repeat (2) @(posedge clk) y;\n"
    "    x = repeat (2) @(posedge clk) y;\n    n = #1 n + 1;\n    i <= #1 n;\n"
    "    {a, q[1], y[3:2]} = 4'b1010;\n"
    "    q[0] <= 1'b1;\n    q[2:1] <= 2'b01;\n"
    "  end\n"
    "endmodule\n";

TEST_F(Processes, EveryKindOfProcessAndStatementCompilesAgainstTheRunTime) {
    ASSERT_TRUE(generate(kTestBench)) << mErrors;
    EXPECT_EQ(compile(), "") << mHeader << mCode;
}

// The texts appear in the code in this order.
void expectInOrder(const std::string &inCode, const std::vector<std::string> &inTexts) {
    size_t at = 0;
    for (const std::string &text : inTexts) {
        size_t found = inCode.find(text, at);
        ASSERT_NE(found, std::string::npos)
            << "missing after offset " << at << ": " << text << "\n--- in ---\n"
            << inCode;
        at = found + text.size();
    }
}

TEST_F(Processes, WaitingPointsReturnAndResumeAtTheirLabels) {
    const struct {
        const char *mItems;
        const char *mFunction;
        std::vector<std::string> mTexts;
        std::vector<std::string> mAbsent;
    } cases[] = {
        // Without a waiting point an initial block runs straight through.
        {"reg a; initial a = 1;",
         "short cM0::mPr2()",
         {"short ok = 1;\ntry {\nmV1.mBlockingAssign(", "return ok;\n}\ncatch (...) {\n"},
         {"GOTO", "label_"}},
        {"reg a; initial #5 a = 1;",
         "short cM0::mPr2()",
         {"if (mStatePr2 != NULL) { GOTO(mStatePr2); }\n",
          "Z3AV_ScheduleProcessEvent(5.000000000000000e-09, TIME_REL, this, "
          "(T_Z3AVCbHandle)smPr2, false, Z3AV_EVENT_LOGIC);\nGET_LABEL(mStatePr2, "
          "label_ctrl_delay_",
          "return true;\nlabel_ctrl_delay_", ":\n;\nmV1.mBlockingAssign(", "return ok;"},
         {}},
        // An always block loops, waiting at its event control on every pass.
        {"reg c, a; always @(posedge c) a <= 1;",
         "short cM0::mPr3()",
         {"GOTO(mStatePr3); }\nlabel_Pr3:\n;\nmPrF_EC4 = true;\n",
          "GET_LABEL(mStatePr3, label_ctrl_evt_EC4);\nreturn true;\nlabel_ctrl_evt_EC4:\n;\n"
          "mPrF_EC4 = false;\nmV2.mSchedule(0.0, ",
          "mStatePr3 = NULL;\ngoto label_Pr3;\nreturn true;\n"},
         {}},
        // The value is taken before the delay and assigned after it.
        {"reg [3:0] x; initial x = #4 7;",
         "short cM0::mPr2()",
         {"mTmp_V3.mAssign(", "// conversion from module time scale to s\n",
          "Z3AV_ScheduleProcessEvent(4.000000000000000e-09",
          "GET_LABEL(mStatePr2, "
          "label_ctrl_delay_",
          "return true;\nlabel_ctrl_delay_", "mV1.mBlockingAssign(mTmp_V3);\n"},
         {}},
        // A wait tests its condition again on every resume.
        {"reg a, b; initial wait (a) b = 1;",
         "short cM0::mPr3()",
         {"label_wait_W4:\n;\nif (!((mV1).mToBool())) {\nmPrF_W4 = true;\n"
          "GET_LABEL(mStatePr3, label_wait_W4);\nreturn true;\n}\nmPrF_W4 = false;\n"
          "mV2.mBlockingAssign("},
         {}},
        // The else branch stands outside the braces; an if without else has no label.
        {"reg a, b; initial begin if (a) #1 b = 1; else #2 b = 0; if (b) a = 0; end",
         "short cM0::mPr3()",
         {"if ((mV1).mToBool()) {\n", "goto label_if_end_", "}\nZ3AV_ScheduleProcessEvent(2.",
          "label_if_end_", "if ((mV2).mToBool()) {\nmV1.mBlockingAssign(", "}\nreturn ok;"},
         {}},
        // The default item comes last, wherever it stands.
        {"reg [1:0] s; reg y; initial case (s) default: y = 0; 1: y = 1; endcase",
         "short cM0::mPr3()",
         {"if ((mCaseEqual(mV1,", ").mToBool()) {\nmV2.mBlockingAssign(", "goto label_case_end_",
          "}\n{\nmV2.mBlockingAssign(", "goto label_case_end_", "label_case_end_"},
         {}},
        // A delayed continuous assignment picks its delay from the transition of the value it
        // last scheduled, which it then updates.
        {"reg [3:0] x; wire [3:0] w; assign #(2, 3) w = x;",
         "short cM0::mPr3()",
         {"if (!(mCaseEqual(mTmp_Pr3, mV1)).mToBool()) {\nmS2.mSchedule(mDelay_",
          ".mGetDelay(vdtLogicVector<vdtLogic>::smGetTransition(mTmp_Pr3, mV1)), mDr_Pr3_S2, "
          "mV1);\nmTmp_Pr3.mAssign(mV1);\n}\nreturn ok;"},
         {}},
        {"reg [3:0] x; wire [3:0] w; assign w = x;",
         "short cM0::mPr3()",
         {"mS2.mSchedule(0.0, mDr_Pr3_S2, mV1);\nreturn ok;"},
         {"mTmp_"}},
        // A repeat loop that waits keeps its counter in a member.
        {"reg c; initial repeat (3) @(posedge c);",
         "short cM0::mPr2()",
         {"for (mRC3 = 3L; mRC3 > 0; --mRC3) {\nmPrF_EC4 = true;\n"},
         {}},
        {"reg c; integer i; initial repeat (3) i = i + 1;",
         "short cM0::mPr3()",
         {"for (long mRC4 = 3L; mRC4 > 0; --mRC4) {\n"},
         {}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.mItems);
        ASSERT_TRUE(generate(std::string("`timescale 1ns/1ns\nmodule top;\n") + entry.mItems +
                             "\nendmodule\n"))
            << mErrors;
        std::string code = function(entry.mFunction);
        expectInOrder(code, entry.mTexts);
        for (const std::string &absent : entry.mAbsent)
            EXPECT_FALSE(has(code, absent)) << absent << "\n--- in ---\n" << code;
    }
}

TEST_F(Processes, TasksFunctionsAndForksGetTheirClassesAndMembers) {
    ASSERT_TRUE(generate("`timescale 1ns/1ns\n"
                         "module top(q);\n  output [3:0] q;\n  reg [3:0] q;\n  reg a, b;\n"
                         "  wire w = a & b;\n"
                         "  task slow;\n    input [3:0] v;\n    output [3:0] o;\n"
                         "    #2 o = v;\n  endtask\n"
                         "  function integer twice;\n    input [7:0] v;\n"
                         "    twice = v * 2;\n  endfunction\n"
                         "  initial fork\n    a = 1;\n    #3 b = 1;\n  join\n"
                         "  initial begin slow(q, q); q = twice(q); end\n"
                         "  always @(a) begin slow(q, q); end\n"
                         "endmodule\n"))
        << mErrors;
    const char *header[] = {
        // The task that waits: its storage and one activation object per call.
        "class csTK6 : public vprTask {\npublic:\nvprSignalLogicVector<vdtLogic> mTPoS7;\n"
        "T_Z3AVDispatcher *mTPoS7_DiS;\n",
        "csTK6 bTK6;\nclass cTK6 : public vprTaskConc {\npublic:\ncM0 *mParent;\n"
        "void *mStateTK6;\nstatic void smDelete(cTK6 *inInstance);\n"
        "static short smTK6(cTK6 *inInstance);\nshort mCall(void);\n",
        "cTK6(cM0 *inParent, T_Z3AVHandle inRI, T_Z3AVCbHandle inRP,\n"
        "vdtLogicVector<vdtLogic > inTPoS7,\nvprSignalLogicVector<vdtLogic> &outTPoS8);\n",
        // The function: its class, return signal and call.
        "class cFCT9 : public vprFunction {\n",
        "cFCT9 bFCT9;\nvprSignal<vdtInteger> mFCT9;\nvdtInteger mFCT9_call(\n"
        "vdtLogicVector<vdtLogic > mTPoS10);\n",
        // Only the fork's branch that waits is a process of its own.
        "class cBp12 : public vprBlockParallel {\n",
        "cBp12 bBp12;\nstatic short smBp12_b1(cM0 *inInstance);\nshort mBp12_b1();\n"
        "void *mStateBp12_b1;\n",
        "short mPrC_S1();\n",
        "short mPr4();\n",
    };
    for (const char *text : header)
        EXPECT_TRUE(has(mHeader, text)) << text << "\n--- in ---\n" << mHeader;
    EXPECT_FALSE(has(mHeader, "mBp12_b0")) << mHeader;
    const char *code[] = {
        // The output reg drives its port from the variable.
        "short cM0::mPrC_S1()\n{\nmPoS1.mSchedule(0.0, mDr_mPoS1, mS1);\nreturn true;\n}\n",
        // The wire declared with a value drives it from a process.
        "short cM0::mPr4()\n{\nshort ok = 1;\ntry {\nmS5.mSchedule(0.0, mDr_Pr4_mS5, ",
        "b"
        "Bp12.setReturn(NULL, NULL);\nGET_LABEL(mStatePr11, label_fork_Bp12);\n"
        "mStateBp12_b1 = NULL;\nmV2.mBlockingAssign(",
        "mBp12_b1();\nbBp12.setReturn(this, (T_Z3AVCbHandle)smPr11);\nlabel_fork_Bp12:\n;\n"
        "if ((mStateBp12_b1 != NULL)) { return true; }\n",
        "mStateBp12_b1 = NULL;\nif (bBp12.mRP != NULL) { bBp12.mRP(bBp12.mRI); }\n",
        // A task enable makes an activation; inside the task the module's objects are the
        // parent's.
        "cTK6 *theTaskInstance = new cTK6(this, this, (T_Z3AVCbHandle)smPr13, mS1 , mS1);\n"
        "GET_LABEL(mStatePr13, label_task_call_",
        "mParent->bTK6.mTPoS7.mAssign(mInTPoS7);\n",
        "mParent->bTK6.mTPoS8.mAssign(mParent->bTK6.mTPoS7);\n"
        "mOutTPoS8.mBlockingAssign(mParent->bTK6.mTPoS8);\nmRP(mRI);\ndelete this;\n",
        "vdtInteger cM0::mFCT9_call(\nvdtLogicVector<vdtLogic > mTPoS10)\n{\n",
        "return mFCT9;\n} // endtask\n",
        "mFCT9_call(mS1)",
    };
    for (const char *text : code)
        EXPECT_TRUE(has(mCode, text)) << text << "\n--- in ---\n" << mCode;
    EXPECT_EQ(compile(), "") << mHeader << mCode;
}

TEST_F(Processes, WhatAFunctionATaskOrAForkMayNotHoldStopsTheBuildAtItsLine) {
    const struct {
        const char *mItems;
        const char *mMessage;
    } cases[] = {
        {"task t;\ninput integer i;\nbegin end\nendtask",
         "top.v(4): type not allowed for port declaration"},
        {"function f;\ninput a;\nf <= a;\nendfunction",
         "top.v(5): non blocking assignment statement ('<=') is not allowed in function "
         "declaration"},
        {"function f;\ninput a;\nwait (a) f = a;\nendfunction",
         "top.v(5): 'wait' statement is not allowed in function declaration"},
        {"function f;\ninput a;\n#1 f = a;\nendfunction",
         "top.v(5): delay control statement ('#') is not allowed in function declaration"},
        {"function f;\ninput a;\nfork f = a; join\nendfunction",
         "top.v(5): parallel block statement ('fork - join') is not allowed in function "
         "declaration"},
        {"task t; begin end endtask\nfunction f;\ninput a;\nbegin t; f = a; end\nendfunction",
         "top.v(6): Task enable within a function is illegal."},
        {"function f;\ninput a;\noutput b;\nf = a;\nendfunction",
         "top.v(3): Function 'f' has output or inout port."},
        {"initial begin : named\nreg r;\nr = 1;\nend",
         "top.v(3): data declaration in sequential block not yet supported"},
        {"task t;\nbegin\n#1;\nassign r = 1;\nend\nendtask",
         "top.v(6): procedural continuous assignment 'assign - deassign' are not yet supported "
         "in task declaration"},
        {"initial fork\n#1 r = 1;\nforce r = 0;\njoin",
         "top.v(5): procedural continuous assignment 'force - release' are not yet supported "
         "in parallel block"},
        {"initial begin : b\ndisable b;\nend", "top.v(4): 'disable' statement not yet supported"},
        {"reg [3:0] v;\ntask t;\noutput [1:0] o;\n#1 o = 1;\nendtask\ninitial t(v[1:0]);",
         "top.v(8): task output argument other than a register of the port's size or a bit of "
         "one not yet supported"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.mItems);
        EXPECT_FALSE(
            generate(std::string("module top;\nreg r;\n") + entry.mItems + "\nendmodule\n"));
        EXPECT_TRUE(has(mErrors, entry.mMessage)) << mErrors;
    }
}

} // namespace
