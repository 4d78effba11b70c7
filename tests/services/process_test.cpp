/*
 * Runs real child processes through the service library and through the separate spawner program.
 * The ExecuteProcess tests pass callbacks and look at what these collected: output, error output,
 * error reports and pumps. One test swaps in recorders that keep the order of deliveries across
 * both streams. The spawner test starts the program named by KORVA_SPAWN and checks what its
 * caller sees.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "callbacks.h"
#include "platform/process.h"

namespace {

TEST(ExecuteProcess, DeliversBothStreamsApartAndTellsTheExitCode) {
    const ExecuteProcessCallbacks *callbacks = receivers();
    // The result says whether the child succeeded, so exit code 3 gives 0 and, further down, exit
    // code 0 gives 1. The carriage return before the first newline arrives as a blank.
    EXPECT_EQ(SERVICE_ExecuteProcess(callbacks,
                                     "sh -c \"printf 'a\\r\\nb\\n'; printf 'e\\n' >&2; exit 3\""),
              0);
    EXPECT_EQ(gReceived.mOutput, "a \nb\n");
    EXPECT_EQ(gReceived.mErrorOutput, "e\n");
    EXPECT_GE(gReceived.mPumps, 1);
    EXPECT_EQ(gReceived.mErrors, "");

    callbacks = receivers();
    // cat ends only when its input ends, so this call would hang if the child waited on an open
    // input.
    EXPECT_EQ(SERVICE_ExecuteProcess(callbacks, "sh -c \"cat; exit 0\""), 1);
    EXPECT_EQ(gReceived.mOutput, "");
    EXPECT_GE(gReceived.mPumps, 1);
}

// Every delivery in the order it came, tagged with its stream.
std::vector<std::string> gDeliveries;

// The tag and the text form one entry, so the entries keep the order of both streams together.
void recordDelivery(const char *inStream, const char *inFormat, va_list inArgs) {
    char text[256];
    vsnprintf(text, sizeof text, inFormat, inArgs);
    gDeliveries.push_back(std::string(inStream) + text);
}

int recordOutput(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    recordDelivery("out:", inFormat, args);
    va_end(args);
    return 0;
}

int recordErrorOutput(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    recordDelivery("err:", inFormat, args);
    va_end(args);
    return 0;
}

TEST(ExecuteProcess, HandsEachStreamOnInWholeLines) {
    gDeliveries.clear();
    // A copy, because the table behind receivers is constant and shared by the other tests.
    ExecuteProcessCallbacks callbacks = *receivers();
    callbacks.output = recordOutput;
    callbacks.errorOutput = recordErrorOutput;
    EXPECT_EQ(SERVICE_ExecuteProcess(&callbacks, "sh -c \"printf 'checks'; sleep 0.05; printf "
                                                 "'ERROR: x\\n' >&2; sleep 0.05; printf ' "
                                                 "failed\\nlast'\""),
              1);
    // The error line comes first although "checks" was printed before it, because "checks" is held
    // back until its line is complete. The unfinished "last" is handed on when the output ends.
    EXPECT_EQ(gDeliveries,
              (std::vector<std::string>{"err:ERROR: x\n", "out:checks failed\n", "out:last"}));
}

TEST(ExecuteProcess, ReportsAProgramThatCannotStart) {
    EXPECT_EQ(SERVICE_ExecuteProcess(receivers(), "korva_no_such_program -x"), 0);
    // Error 2 is the system's number for a file that doesn't exist.
    EXPECT_EQ(gReceived.mErrors, "unable to spawn process 'korva_no_such_program -x' (error 2)\n");
}

TEST(ExecuteProcess, ArgumentsReachTheChildWithoutAShell) {
    // Double quotes group words and are removed, while single quotes reach the child as plain
    // characters. printf repeats its format for each argument, so the brackets show where one
    // argument ends.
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
        // Adds to the text rather than setting it, as a stream may arrive in several chunks.
        handlers.mChunk = [&](const char *inChunk, bool inError) {
            (inError ? errorOutput : output) += inChunk;
        };
        // No case expects -1, so an exit code that was never stored is noticed.
        int exitCode = -1;
        T_RunStep step = RUN_START;
        // Only tells that the spawner itself could be run; its failures show in exitCode.
        ASSERT_EQ(platform_RunProcess(arguments, handlers, &exitCode, &step), 0);
        EXPECT_EQ(exitCode, test.mExitCode) << arguments.size();
        EXPECT_EQ(output, test.mOutput);
        EXPECT_EQ(errorOutput, test.mErrorOutput);
    }
}

} // namespace
