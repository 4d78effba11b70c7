#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/scratch.h"

extern char **environ;

namespace {

struct T_ConsoleRun {
    int mStatus;
    std::string mOut;
    std::string mErr;
};

// Runs the analyser's program in the directory with the given standard input.
T_ConsoleRun runTavik(const ScratchDir &inDir, const std::string &inInput,
                      const std::vector<std::string> &inArguments) {
    writeFile(inDir / "stdin", inInput);
    std::vector<std::string> words = {TAVIK_PROGRAM};
    words.insert(words.end(), inArguments.begin(), inArguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string in = inDir / "stdin", out = inDir / "stdout", err = inDir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ScopedEnv config("KORVA_CONFIG_DIR", inDir / "config");
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return {WEXITSTATUS(status), readFile(out), readFile(err)};
}

TEST(TavikConsole, HelpOnACommandThenQuit) {
    ScratchDir dir;
    T_ConsoleRun run = runTavik(dir, "help comp\nquit\n", {});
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
        size_t found = run.mOut.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << "\n" << run.mOut;
        at = found;
    }
    EXPECT_EQ(run.mOut.find("COMPILER"), std::string::npos);
    EXPECT_EQ(run.mOut.find("-r              :"), std::string::npos);
}

TEST(TavikConsole, EndOfInputEndsTheSession) {
    ScratchDir dir;
    T_ConsoleRun run = runTavik(dir, "", {});
    EXPECT_EQ(run.mStatus, 0);
    EXPECT_NE(run.mOut.find("Hope it was Ok"), std::string::npos);
    // A failing command at the console only ends itself.
    run = runTavik(dir, "d\n\nversion\n", {"-k93"});
    EXPECT_EQ(run.mStatus, 0);
    EXPECT_NE(run.mErr.find("Ambiguous command D"), std::string::npos);
    EXPECT_NE(run.mOut.find("VHDL/VHDL-AMS System - Version 2.6.0"), std::string::npos);
}

TEST(TavikConsole, AFailedCommandLineExitsOne) {
    ScratchDir dir;
    T_ConsoleRun run = runTavik(dir, "", {"d"});
    EXPECT_EQ(run.mStatus, 1);
    EXPECT_NE(run.mErr.find("Ambiguous command D"), std::string::npos);
    EXPECT_EQ(runTavik(dir, "", {"newlib", dir / "lib"}).mStatus, 0);
    EXPECT_EQ(runTavik(dir, "", {"addlib", "9X"}).mStatus, 1);
}

} // namespace
