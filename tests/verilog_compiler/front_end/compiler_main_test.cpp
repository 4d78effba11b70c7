// The compiler program's own options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verilog_compiler/front_end/compiler_main.h"

namespace {

// Builds an argument vector, lets VERILOG_ReadProgramOptions sort it, and checks both halves of
// the outcome: the option fields, and the arguments left over for the front end in mFrontEnd. A
// program name goes in at index 0, where argv carries it. The arguments are string literals, so a
// pointer the options keep outlives the local vector.
VERILOG_ProgramOptions read(std::vector<const char *> inArguments) {
    inArguments.insert(inArguments.begin(), "mixcomp");
    VERILOG_ProgramOptions options;
    VERILOG_ReadProgramOptions(static_cast<int>(inArguments.size()), inArguments.data(), options);
    return options;
}

std::vector<std::string> frontEnd(const VERILOG_ProgramOptions &inOptions) {
    return {inOptions.mFrontEnd.begin(), inOptions.mFrontEnd.end()};
}

TEST(VerilogProgramOptions, TheKernelsArgumentVector) {
    VERILOG_ProgramOptions options =
        read({"-O", "-v", "--no-logo", "--ams", "--compile", "/src/top.v", "--output-dir", "/out",
              "--circuit", "/out/c", "--compiler", "gcc", "--timescale", "1ns/1fs"});
    EXPECT_TRUE(options.mOptimized);
    EXPECT_TRUE(options.mVerbose);
    EXPECT_TRUE(options.mNoLogo);
    EXPECT_TRUE(options.mAms);
    EXPECT_TRUE(options.mCompile);
    EXPECT_FALSE(options.mDebug);
    EXPECT_FALSE(options.mIp);
    EXPECT_EQ(options.mOutputDir, "/out");
    EXPECT_EQ(options.mCircuit, "/out/c");
    EXPECT_EQ(options.mCompiler, "gcc");
    EXPECT_STREQ(options.mTimeScale.text(), "1ns/1fs");
    // "-v" is verbosity: only the source reaches the front end.
    EXPECT_EQ(frontEnd(options), std::vector<std::string>{"/src/top.v"});
}

TEST(VerilogProgramOptions, CaseOrderAndValuesStandingLast) {
    VERILOG_ProgramOptions options = read(
        {"-work", "lib", "--NO-LOGO", "-g", "a.v", "--Debug", "--IP", "-y", "dir", "--output-dir"});
    EXPECT_TRUE(options.mNoLogo);
    EXPECT_TRUE(options.mDebug);
    EXPECT_TRUE(options.mIp);
    EXPECT_FALSE(options.mOptimized);
    EXPECT_TRUE(options.mOutputDir.empty());
    EXPECT_EQ(frontEnd(options), (std::vector<std::string>{"-work", "lib", "a.v", "-y", "dir"}));

    // A valued option standing last has nothing to take: its field stays unset, and the option is
    // not handed to the front end either.
    options = read({"--timescale"});
    EXPECT_TRUE(options.mTimeScale.isNull());
    EXPECT_TRUE(options.mFrontEnd.empty());
    // The next argument is taken as the value even when it looks like an option, so "--compile"
    // becomes the circuit and its own flag stays false.
    options = read({"--circuit", "--compile"});
    EXPECT_EQ(options.mCircuit, "--compile");
    EXPECT_FALSE(options.mCompile);
}

} // namespace
