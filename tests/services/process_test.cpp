#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callbacks.h"
#include "platform/process.h"

namespace {

TEST(ExecuteProcess, DeliversBothStreamsApartAndTellsTheExitCode) {
    const ExecuteProcessCallbacks *callbacks = receivers();
    EXPECT_EQ(SERVICE_ExecuteProcess(callbacks,
                                     "sh -c \"printf 'a\\r\\nb\\n'; printf 'e\\n' >&2; exit 3\""),
              0);
    EXPECT_EQ(gReceived.mOutput, "a \nb\n");
    EXPECT_EQ(gReceived.mErrorOutput, "e\n");
    EXPECT_GE(gReceived.mPumps, 1);
    EXPECT_EQ(gReceived.mErrors, "");

    callbacks = receivers();
    EXPECT_EQ(SERVICE_ExecuteProcess(callbacks, "sh -c \"cat; exit 0\""), 1);
    EXPECT_EQ(gReceived.mOutput, "");
    EXPECT_GE(gReceived.mPumps, 1);
}

TEST(ExecuteProcess, ReportsAProgramThatCannotStart) {
    EXPECT_EQ(SERVICE_ExecuteProcess(receivers(), "korva_no_such_program -x"), 0);
    EXPECT_EQ(gReceived.mErrors, "unable to spawn process 'korva_no_such_program -x' (error 2)\n");
}

TEST(ExecuteProcess, ArgumentsReachTheChildWithoutAShell) {
    EXPECT_EQ(SERVICE_ExecuteProcess(receivers(), "printf \"[%s]\" \"a b;$(echo x)\" 'c'"), 1);
    EXPECT_EQ(gReceived.mOutput, "[a b;$(echo x)]['c']");
}

struct T_SpawnCase {
    std::vector<std::string> mArguments;
    int mExitCode;
    std::string mOutput;
    std::string mErrorOutput;
};

TEST(Spawner, RunsItsArgumentsAndEndsWithTheirExitCode) {
    const std::string rule(70, '-');
    const T_SpawnCase cases[] = {
        {{"sh", "-c", "echo out; echo err >&2; exit 5"}, 5, "out\n", "err\n"},
        {{}, 1, "", rule + "\nERROR: no process to spawn\n"},
        {{"korva_no_such_program", "a"},
         1,
         "",
         rule + "\nERROR: unable to spawn process 'korva_no_such_program a' (error 2)\n"},
    };
    for (const T_SpawnCase &test : cases) {
        std::vector<std::string> arguments = {KORVA_SPAWN};
        arguments.insert(arguments.end(), test.mArguments.begin(), test.mArguments.end());
        std::string output;
        std::string errorOutput;
        T_RunHandlers handlers;
        handlers.mChunk = [&](const char *inChunk, bool inError) {
            (inError ? errorOutput : output) += inChunk;
        };
        int exitCode = -1;
        T_RunStep step = RUN_START;
        ASSERT_EQ(platform_RunProcess(arguments, handlers, &exitCode, &step), 0);
        EXPECT_EQ(exitCode, test.mExitCode) << arguments.size();
        EXPECT_EQ(output, test.mOutput);
        EXPECT_EQ(errorOutput, test.mErrorOutput);
    }
}

} // namespace
