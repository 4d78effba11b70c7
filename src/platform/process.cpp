#include "platform/process.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

std::vector<std::string> platform_SplitCommandLine(const char *inCommandLine) {
    std::vector<std::string> words;
    const char *p = inCommandLine;
    while (true) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '\0')
            return words;
        std::string word;
        bool quoted = false;
        while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t backslashes = 0;
                while (*p == '\\') {
                    backslashes++;
                    p++;
                }
                if (*p == '"') {
                    word.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        word += '"';
                        p++;
                    }
                } else {
                    word.append(backslashes, '\\');
                }
            } else if (*p == '"') {
                if (quoted && p[1] == '"') {
                    word += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    p++;
                }
            } else {
                word += *p++;
            }
        }
        words.push_back(word);
    }
}

namespace {

// The null-terminated argument vector of the exec calls.
std::vector<char *> processArgumentVector(const std::vector<std::string> &inArguments) {
    std::vector<char *> argv;
    for (const std::string &argument : inArguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

int platform_SpawnCaptured(const std::vector<std::string> &inArguments, pid_t *outPid,
                           int *outOutput, T_SpawnStep *outFailedStep) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        *outFailedStep = SPAWN_OUTPUT_PIPE;
        return errno;
    }
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) {
        int error = errno;
        close(output[0]);
        close(output[1]);
        *outFailedStep = SPAWN_INPUT_PIPE;
        return error;
    }
    // The child reads end of file at once: nothing is ever written to its input.
    close(input[1]);

    std::vector<char *> argv = processArgumentVector(inArguments);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    int error = inArguments.empty()
                    ? EINVAL
                    : posix_spawnp(outPid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    if (error != 0) {
        close(output[0]);
        *outFailedStep = SPAWN_START;
        return error;
    }
    *outOutput = output[0];
    return 0;
}

int platform_WaitForExit(pid_t inPid, int *outExitCode) {
    int status = 0;
    while (waitpid(inPid, &status, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    *outExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return 0;
}

int platform_SpawnDetached(const std::vector<std::string> &inArguments) {
    if (inArguments.empty())
        return EINVAL;
    std::vector<char *> argv = processArgumentVector(inArguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return error;
    // Nobody waits for the program, so a thread of its own reaps it when it ends.
    std::thread([child] {
        int exitCode = 0;
        platform_WaitForExit(child, &exitCode);
    }).detach();
    return 0;
}
