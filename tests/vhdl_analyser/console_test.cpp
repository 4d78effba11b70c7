/*
 * Runs the analyser's program and checks its exit status and the texts it writes to standard
 * output and standard error. Commands reach it as lines of standard input, which it takes at its
 * console, or as arguments, where the exit status tells whether the command worked. Each test has
 * its own scratch directory, so a library that newlib makes there is ready for the next run of the
 * same test.
 */
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

// Runs the analyser's program in the directory with the given standard input.
T_ProgramRun runTavik(const ScratchDir &inDir, const std::string &inInput,
                      const std::vector<std::string> &inArguments) {
    std::vector<std::string> words = {TAVIK_PROGRAM};
    words.insert(words.end(), inArguments.begin(), inArguments.end());
    // A named local keeps the setting in place until runProgram has returned; an unnamed temporary
    // would end on this line.
    ScopedEnv config("KORVA_CONFIG_DIR", inDir / "config");
    return runProgram(inDir, inInput, words);
}

TEST(TavikConsole, HelpOnACommandThenQuit) {
    ScratchDir dir;
    T_ProgramRun run = runTavik(dir, "help comp\nquit\n", {});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    const char *expected[] = {
        "- VHDL/VHDL-AMS System - Korva\n",
        "  Release 2.6.0 of Jun 29 2005\n",
        "Type command <help> for more details\n",
        "QELT> ",
        "  comp <filename>      : compile file <filename>\n"
        "  -- Possible options are:\n"
        "  -w <lib>        : set <lib> as the working library\n",
        "  -k 87|92|93     : set the VHDL kind (87 = VHDL'87, 92 or 93 = VHDL'93)\n",
        "Hope it was Ok\n",
    };
    size_t at = 0;
    for (const char *text : expected) {
        // The search resumes at the previous match, so the texts must appear in the listed order.
        size_t found = run.mOut.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << "\n" << run.mOut;
        at = found;
    }
    EXPECT_EQ(run.mOut.find("COMPILER"), std::string::npos);
    EXPECT_EQ(run.mOut.find("-r              :"), std::string::npos);
}

TEST(TavikConsole, EndOfInputEndsTheSession) {
    ScratchDir dir;
    T_ProgramRun run = runTavik(dir, "", {});
    EXPECT_EQ(run.mStatus, 0);
    EXPECT_NE(run.mOut.find("Hope it was Ok"), std::string::npos);
    // A failing command at the console only ends itself.
    run = runTavik(dir, "d\n\nversion\n", {"-k93"});
    // The ambiguous d leaves the session's status at 0 and version still runs; given as an
    // argument, the same d exits with 1.
    EXPECT_EQ(run.mStatus, 0);
    EXPECT_NE(run.mErr.find("Ambiguous command D"), std::string::npos);
    EXPECT_NE(run.mOut.find("VHDL/VHDL-AMS System - Version 2.6.0"), std::string::npos);
}

TEST(TavikConsole, AFailedCommandLineExitsOne) {
    ScratchDir dir;
    T_ProgramRun run = runTavik(dir, "", {"d"});
    EXPECT_EQ(run.mStatus, 1);
    EXPECT_NE(run.mErr.find("Ambiguous command D"), std::string::npos);
    EXPECT_EQ(runTavik(dir, "", {"newlib", dir / "lib"}).mStatus, 0);
    EXPECT_EQ(runTavik(dir, "", {"addlib", "9X"}).mStatus, 1);
}

TEST(TavikConsole, TheCompilePromptEndsAtTheEndOfInput) {
    ScratchDir dir;
    ASSERT_EQ(runTavik(dir, "", {"newlib", dir / "lib"}).mStatus, 0);
    writeFile(dir / "stray.vhd", "begin\n");
    // No empty line ends the prompt: the end of the input does.
    T_ProgramRun run = runTavik(dir, dir / "stray", {"comp", "-w", dir / "lib"});
    EXPECT_NE(run.mOut.find("Just type the name of the VHDL file to be compiled followed by <CR>."),
              std::string::npos)
        << run.mOut;
    EXPECT_EQ(run.mOut.find("-- Compiling Source File"), std::string::npos);
    size_t first = run.mOut.find("VHDL COMP> ");
    ASSERT_NE(first, std::string::npos) << run.mOut;
    // Starting one past the first prompt finds a second one, so the program asked again after the
    // file and stopped there for lack of input.
    EXPECT_NE(run.mOut.find("VHDL COMP> ", first + 1), std::string::npos);
    EXPECT_NE(run.mErr.find("Syntax error: received 'begin'"), std::string::npos) << run.mErr;
}

} // namespace
