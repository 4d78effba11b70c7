// Runs the quasso program as a user does, in a directory of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/scratch.h"

// Starts the built program with posix_spawn, waits for it and returns its exit status with both
// streams as text. The streams go to files and not pipes, so the parent can simply wait without
// having to drain them.
extern char **environ;

struct T_ProgramRun {
    int status;
    std::string out;
    std::string err;
};

// Runs quasso with the arguments in the directory; its streams go to files beside.
inline T_ProgramRun runQuasso(const ScratchDir &inDirectory,
                              const std::vector<std::string> &inArguments) {
    std::vector<std::string> words = {QUASSO_PROGRAM};
    words.insert(words.end(), inArguments.begin(), inArguments.end());
    // These pointers lead into the strings of words, which must not change until the spawn is
    // done.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string out = inDirectory / "quasso.out";
    std::string err = inDirectory / "quasso.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order added: the stream files are opened first, from the parent's
    // directory.
    posix_spawn_file_actions_addchdir_np(&actions, inDirectory.path().c_str());
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    // The files are complete only once the child has ended.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return {WEXITSTATUS(status), readFile(out), readFile(err)};
}

inline bool contains(const std::string &inText, const std::string &inPart) {
    return inText.find(inPart) != std::string::npos;
}
