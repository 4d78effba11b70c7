// Runs the batch launcher as a user starts it, with its output captured.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch.h"

extern char **environ;

struct T_Run {
    int status;
    std::string out;
    std::string err;
};

// Where the launcher's two streams go: files of their own, both into the output file (as a
// user sees them, in the order written), the output onto a full device, or the output read
// through a pipe (so that a limit on file sizes bears on the run's own files alone).
enum T_Streams { STREAMS_APART, STREAMS_MERGED, STREAMS_OUTPUT_FULL, STREAMS_OUTPUT_PIPED };

// Runs the launcher with the arguments; its standard output and error go to files of the
// directory.
inline T_Run runLauncher(const std::string &inDirectory,
                         const std::vector<std::string> &inArguments,
                         T_Streams inStreams = STREAMS_APART,
                         const std::string &inLauncher = KORVA_LAUNCHER) {
    std::vector<std::string> words = {inLauncher};
    words.insert(words.end(), inArguments.begin(), inArguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string out = inDirectory + "/stdout";
    std::string err = inDirectory + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (inStreams == STREAMS_OUTPUT_PIPED) {
        EXPECT_EQ(pipe(pipeEnds), 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    } else {
        const char *output = inStreams == STREAMS_OUTPUT_FULL ? "/dev/full" : out.c_str();
        posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (inStreams == STREAMS_MERGED)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    std::string piped;
    if (inStreams == STREAMS_OUTPUT_PIPED) {
        close(pipeEnds[1]);
        char buffer[4096];
        for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            piped.append(buffer, static_cast<size_t>(count));
        close(pipeEnds[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    std::string output = inStreams == STREAMS_OUTPUT_PIPED  ? piped
                         : inStreams == STREAMS_OUTPUT_FULL ? ""
                                                            : readFile(out);
    return {WEXITSTATUS(status), output, inStreams == STREAMS_MERGED ? "" : readFile(err)};
}

// A private installation of the launcher in the directory, its lib and etc those of the build
// but its bin without the build's compiler, so that the kernel runs the mixcomp it finds on the
// PATH. The path of its launcher.
inline std::string installLauncherWithoutCompiler(const std::string &inDirectory) {
    std::filesystem::path build = std::filesystem::path(KORVA_LAUNCHER).parent_path().parent_path();
    std::filesystem::path root = inDirectory;
    std::filesystem::create_directories(root / "bin");
    for (const char *shared : {"lib", "etc"})
        std::filesystem::create_directory_symlink(build / shared, root / shared);
    // A copy, not a link: the loader finds the kernel from the launcher's real directory.
    std::filesystem::path launcher = root / "bin" / "korva";
    std::error_code error;
    std::filesystem::create_hard_link(KORVA_LAUNCHER, launcher, error);
    if (error)
        std::filesystem::copy_file(KORVA_LAUNCHER, launcher);
    return launcher.string();
}
