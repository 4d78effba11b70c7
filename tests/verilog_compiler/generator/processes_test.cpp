// Processes, tasks, functions, forks and statements: the members they add to the module class,
// the resumable functions they become, the errors they stop a build with, and the generated text
// compiled against the run time's header.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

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
    "  assign w = x & y;\n"
    "  function [3:0] inc;\n    input [3:0] v;\n    inc = v + 1;\n  endfunction\n"
    "  task pulse;\n    input [3:0] v;\n    output [3:0] o;\n    begin #3 o = v; end\n"
    "  endtask\n"
    "  task quick;\n    input [3:0] v;\n    output [3:0] o;\n    o = ~v;\n  endtask\n"
    "  initial begin clk = 0; x = 1; y = #4 7; -> e; end\n"
    "  always #5 clk = ~clk;\n"
    "  always @(posedge clk) begin a <= b; end\n"
    "  always @(posedge clk) b <= a;\n"
    "  initial begin wait (x == 3) r = 1; @(e) r = 0; end\n"
    "  initial begin pulse(x, q); quick(x, m); end\n"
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
    "    x = repeat (2) @(posedge clk) y;\n"
    "    {a, q[1], y[3:2]} = 4'b1010;\n"
    "    q[0] <= 1'b1;\n    q[2:1] <= 2'b01;\n"
    "  end\n"
    "endmodule\n";

TEST_F(Processes, EveryKindOfProcessAndStatementCompilesAgainstTheRunTime) {
    ASSERT_TRUE(generate(kTestBench)) << mErrors;
    EXPECT_EQ(compile(), "") << mHeader << mCode;
}

} // namespace
