// The history that a real logic simulation writes, converted as a user converts it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/scratch.h"

extern char **environ;

namespace {

// Runs a program in the directory, its output going to a file there; its exit status.
int runIn(const ScratchDir &inDirectory, std::vector<std::string> inWords) {
    std::vector<char *> argv;
    for (std::string &word : inWords)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string log = inDirectory / "run.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, inDirectory.path().c_str());
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Trace2VecRuns, TheLaunchersHistoryBecomesOneVectorPerPeriod) {
    ScratchDir directory;
    std::string source = std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/";
    writeFile(directory / "logic_history.cir", readFile(source + "logic_history.cir"));
    ASSERT_EQ(runIn(directory, {KORVA_LAUNCHER, "--no-wait", "-b", "-t", "logic_history.cir"}), 0)
        << readFile(directory / "run.log");
    ASSERT_TRUE(pathExists(directory / "logic_history.his"));
    for (const auto &[offset, vectors] :
         {std::pair{"5", "        0 0 1\n        1 1 0\n        2 0 0\n"},
          std::pair{"15", "        0 1 1\n        1 0 0\n        2 0 0\n"}}) {
        writeFile(directory / "logic.cfg",
                  std::string("* A drives, B is watched\n.PERIOD = 20\n.DEFAULT_OFFSET = ") +
                      offset +
                      "\n.SIGNAL_COLUMNS = 2\n.INPUTS\nNAME = A\n.ENDS\n.OUTPUTS\nNAME = B\n"
                      ".ENDS\n");
        EXPECT_EQ(
            runIn(directory, {TRACE2VEC_PROGRAM, "logic.cfg", "logic_history.his", "logic.ims"}), 0)
            << readFile(directory / "run.log");
        EXPECT_EQ(readFile(directory / "logic.ims"), vectors) << offset;
    }
}

} // namespace
