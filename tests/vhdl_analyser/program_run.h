// Runs a program of the build in a scratch directory with the given standard input, with no
// shell between.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/scratch.h"

extern char **environ;

struct T_ProgramRun {
    int mStatus;
    std::string mOut;
    std::string mErr;
};

// The first word is the program's path.
inline T_ProgramRun runProgram(const ScratchDir &inDir, const std::string &inInput,
                               std::vector<std::string> inWords) {
    writeFile(inDir / "stdin", inInput);
    std::vector<char *> argv;
    for (std::string &word : inWords)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string in = inDir / "stdin", out = inDir / "stdout", err = inDir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return {WEXITSTATUS(status), readFile(out), readFile(err)};
}
