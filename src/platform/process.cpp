/*
 * Finds programs, converts between command lines and argument vectors, and starts children with
 * posix_spawnp. A captured run creates three pipes, spawns, closes the child's ends on our side,
 * pumps the read ends into the handlers and then collects the exit status. A child started with
 * the inherited streams is left for the caller to wait for, whereas a detached one is started
 * through a short-lived intermediate process. Starting and waiting report failures as errno
 * values, with 0 for success.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char **environ;

bool platform_FindProgram(const std::string &inName, std::string &outPath) {
    // The regular-file test is needed because directories usually carry the execute permission
    // too.
    auto executable = [](const std::string &inPath) {
        struct stat status;
        return stat(inPath.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
               access(inPath.c_str(), X_OK) == 0;
    };
    if (inName.empty())
        return false;
    // A name with a '/' is not searched for. outPath receives it even when the result is false.
    if (inName.find('/') != std::string::npos) {
        outPath = inName;
        return executable(inName);
    }
    const char *path = getenv("PATH");
    std::string directories = path != nullptr ? path : "";
    size_t start = 0;
    for (;;) {
        size_t end = directories.find(':', start);
        // For the last entry end is npos; the length is then larger than what remains, and substr
        // stops at the end of the text.
        std::string directory = directories.substr(start, end - start);
        // An empty entry is the working directory, as for the shell.
        std::string candidate = (directory.empty() ? "." : directory) + "/" + inName;
        if (executable(candidate)) {
            outPath = candidate;
            return true;
        }
        // The test comes after the candidate's, so the last entry is tried as well. An unset PATH
        // is one empty entry here, and the working directory is looked at.
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

bool platform_FindProgramOnPath(const std::string &inName, std::string &outPath) {
    const char *path = getenv("PATH");
    std::string directories = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= directories.size() && !inName.empty()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos)
            end = directories.size();
        std::string directory = directories.substr(start, end - start);
        // The joined name holds a '/', so platform_FindProgram tests just this file and does not
        // search PATH again. It stores each candidate it is given, so outPath has a meaning only
        // with a true result.
        if (!directory.empty() && directory[0] == '/' &&
            platform_FindProgram(directory + "/" + inName, outPath))
            return true;
        start = end + 1;
    }
    return false;
}

std::string platform_JoinCommandLine(int inCount, const char *const *inWords) {
    std::string line;
    for (int i = 0; i < inCount; i++) {
        if (i > 0)
            line += ' ';
        // Without quotes an empty word would vanish between its blanks. The words "a b", an empty
        // one and "c" become "a b" "" c.
        bool quoted = inWords[i][0] == '\0' || strpbrk(inWords[i], " \t") != nullptr;
        if (quoted)
            line += '"';
        line += inWords[i];
        if (quoted)
            line += '"';
    }
    return line;
}

std::vector<std::string> platform_SplitCommandLine(const char *inCommandLine) {
    std::vector<std::string> words;
    const char *p = inCommandLine;
    while (true) {
        // Runs of blanks separate words without producing empty ones; an empty word comes from a
        // pair of quotes.
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '\0')
            return words;
        std::string word;
        bool quoted = false;
        // Blanks end the word only outside quotes. A quote left open extends the word to the end
        // of the text.
        while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                // The whole run is counted first, because its meaning depends on whether a quote
                // follows. Three backslashes and a quote give one backslash and a literal quote.
                // Two and a quote give one backslash, and the quote stays in place for the next
                // pass, which treats it as opening or closing.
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
                // The quoted state goes on after a doubled quote: "a""b" is the single word a"b.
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

// The most one read takes; the buffer has one byte more for the terminating NUL.
constexpr int kProcessChunk = 255;
// How long a poll waits on silent pipes. It bounds the time between two pump calls and the delay
// until the end of a child is noticed while something else holds its pipes open.
constexpr int kProcessWaitMs = 1000;

// The pointers lead into the strings of inArguments, which must stay alive and unchanged until the
// spawn has returned. posix_spawnp takes non-const pointers, hence the cast.
std::vector<char *> processArgv(const std::vector<std::string> &inArguments) {
    std::vector<char *> argv;
    for (const std::string &argument : inArguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Storing -1 makes a second call harmless, so the explicit closes and the destructor of the pipes
// can overlap.
void processClose(int &ioDescriptor) {
    if (ioDescriptor >= 0)
        close(ioDescriptor);
    ioDescriptor = -1;
}

// The child's pipes: [0] read ends, [1] write ends; -1 once closed.
struct T_ProcessPipes {
    int mError[2] = {-1, -1};
    int mOutput[2] = {-1, -1};
    int mInput[2] = {-1, -1};

    // Covers each way out of a run: ends already closed hold -1 and are skipped, the others are
    // closed here.
    ~T_ProcessPipes() {
        for (int *pipe : {mError, mOutput, mInput}) {
            processClose(pipe[0]);
            processClose(pipe[1]);
        }
    }
};

// Reads what one ready pipe holds; false with errno on a failed read. A pipe at its end
// (all writers gone) is closed.
bool processReadChunk(int &ioDescriptor, bool inErrorStream, const T_RunHandlers &inHandlers) {
    char chunk[kProcessChunk + 1];
    ssize_t length = read(ioDescriptor, chunk, kProcessChunk);
    // An interrupted read took nothing from the pipe, so it counts as success and the caller polls
    // again.
    if (length < 0)
        return errno == EINTR;
    if (length == 0) {
        processClose(ioDescriptor);
        return true;
    }
    chunk[length] = '\0';
    for (ssize_t i = 0; i < length; i++) {
        if (chunk[i] == '\r')
            chunk[i] = ' ';
    }
    // Without a chunk handler the text is dropped, but the pipe has still been emptied, so the
    // child does not block on a full one.
    if (inHandlers.mChunk)
        inHandlers.mChunk(chunk, inErrorStream);
    return true;
}

// Drains both pipes until their writers are gone or the child has ended with nothing left to
// read. 0, else the errno value of the failed read.
int processPump(pid_t inPid, T_ProcessPipes &ioPipes, const T_RunHandlers &inHandlers,
                bool &outReaped, int &outStatus) {
    outReaped = false;
    while (ioPipes.mOutput[0] >= 0 || ioPipes.mError[0] >= 0) {
        // Called before each poll, so a busy child causes a call for each chunk and a silent one a
        // call for each timeout.
        if (inHandlers.mPump)
            inHandlers.mPump();
        // A closed pipe holds -1 here, which poll ignores and reports with no events.
        pollfd ready[2] = {{ioPipes.mOutput[0], POLLIN, 0}, {ioPipes.mError[0], POLLIN, 0}};
        if (poll(ready, 2, kProcessWaitMs) < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Any event counts, a hang-up included: the read then returns 0 and closes the pipe. One
        // chunk is read per pass and output goes first, so error text waits while output is ready.
        int source = ready[0].revents != 0 ? 0 : ready[1].revents != 0 ? 1 : -1;
        if (source < 0) {
            // A silent pipe may be held open by a grandchild: the child's end is what counts.
            if (waitpid(inPid, &outStatus, WNOHANG) == inPid) {
                // waitpid hands out a child's status once. The caller must therefore use outStatus
                // and not wait again, which would fail with ECHILD.
                outReaped = true;
                return 0;
            }
            continue;
        }
        // A reference, so that closing at the end of the stream puts -1 into ioPipes and lets the
        // loop finish.
        int &descriptor = source == 0 ? ioPipes.mOutput[0] : ioPipes.mError[0];
        if (!processReadChunk(descriptor, source == 1, inHandlers))
            return errno;
    }
    return 0;
}

int processExitCode(int inStatus) {
    // An exit with 3 gives 3; an end by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(inStatus) ? WEXITSTATUS(inStatus) : 128 + WTERMSIG(inStatus);
}

} // namespace

int platform_RunProcess(const std::vector<std::string> &inArguments,
                        const T_RunHandlers &inHandlers, int *outExitCode,
                        T_RunStep *outFailedStep) {
    T_ProcessPipes pipes;
    const std::pair<int *, T_RunStep> steps[] = {{pipes.mError, RUN_ERROR_PIPE},
                                                 {pipes.mOutput, RUN_OUTPUT_PIPE},
                                                 {pipes.mInput, RUN_INPUT_PIPE}};
    for (const auto &[ends, step] : steps) {
        // Close-on-exec keeps these descriptors out of started programs; the child gets just the
        // copies dup2 makes on its three standard streams. A write end inherited elsewhere would
        // delay the end of file.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            *outFailedStep = step;
            return errno;
        }
    }
    // The child reads end of file at once: nothing is ever written to its input.
    processClose(pipes.mInput[1]);

    std::vector<char *> argv = processArgv(inArguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes.mInput[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes.mOutput[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes.mError[1], STDERR_FILENO);
    pid_t pid = 0;
    // With no arguments argv[0] is null, so the spawn is skipped and reported as a failed start.
    int error = inArguments.empty()
                    ? EINVAL
                    : posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copies of the write ends must go before the pump: while one is open, the read ends do
    // not report end of file after the child has finished.
    processClose(pipes.mInput[0]);
    processClose(pipes.mOutput[1]);
    processClose(pipes.mError[1]);
    if (error != 0) {
        *outFailedStep = RUN_START;
        return error;
    }
    bool reaped = false;
    int status = 0;
    error = processPump(pid, pipes, inHandlers, reaped, status);
    if (error != 0) {
        // The child is still collected, so that no zombie stays behind. Its exit code is dropped
        // and the read error is what the caller gets.
        int ignored = 0;
        platform_WaitForExit(pid, &ignored);
        *outFailedStep = RUN_READ;
        return error;
    }
    // The pump has already collected the child and its status, so a second wait is left out.
    if (reaped) {
        *outExitCode = processExitCode(status);
        return 0;
    }
    error = platform_WaitForExit(pid, outExitCode);
    if (error != 0)
        *outFailedStep = RUN_EXIT_CODE;
    return error;
}

std::string platform_RunFailureMessage(T_RunStep inStep, const char *inCommandLine, int inError) {
    // Serves RUN_START. For the command line "foo" and error 2 the message reads "unable to spawn
    // process 'foo' (error 2)" and ends with a newline.
    const char *what = "unable to spawn process '";
    switch (inStep) {
    case RUN_ERROR_PIPE:
        what = "unable to create error redirection pipe for process '";
        break;
    case RUN_OUTPUT_PIPE:
        what = "unable to create output redirection pipe for process '";
        break;
    case RUN_INPUT_PIPE:
        what = "unable to create input redirection pipe for process '";
        break;
    case RUN_READ:
        what = "error reading output pipe of process '";
        break;
    case RUN_EXIT_CODE:
        what = "unable to get exit code of process '";
        break;
    case RUN_START:
        break;
    }
    return what + std::string(inCommandLine) + "' (error " + std::to_string(inError) + ")\n";
}

// On success the child belongs to the caller, who passes the id to platform_WaitForExit to get its
// exit code and release its process entry.
int platform_SpawnInheriting(const std::vector<std::string> &inArguments, pid_t *outPid) {
    if (inArguments.empty())
        return EINVAL;
    std::vector<char *> argv = processArgv(inArguments);
    // The child writes to our console: what our buffer holds goes first.
    fflush(stdout);
    return posix_spawnp(outPid, argv[0], nullptr, nullptr, argv.data(), environ);
}

int platform_WaitForExit(pid_t inPid, int *outExitCode) {
    int status = 0;
    // A signal to this process can interrupt the wait, which then starts again. On other errors
    // outExitCode is left as it was.
    while (waitpid(inPid, &status, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    *outExitCode = processExitCode(status);
    return 0;
}

int platform_SpawnDetached(const std::vector<std::string> &inArguments) {
    pid_t ignored = 0;
    return platform_StartDetached(inArguments, "", &ignored);
}

int platform_StartDetached(const std::vector<std::string> &inArguments,
                           const std::string &inDirectory, pid_t *outPid, bool inWithoutOutput) {
    if (inArguments.empty())
        return EINVAL;
    std::vector<char *> argv = processArgv(inArguments);
    // Nobody waits for the program: an intermediate child starts it and ends at once, so the
    // program is reaped by init and the caller keeps no child and no thread for it. The
    // intermediate child reports the start's error and the program's process id.
    int report[2];
    // Close-on-exec keeps the report pipe out of the started program. Otherwise a long-running
    // program could hold the write end and the read below would not see an end of file.
    if (pipe2(report, O_CLOEXEC) != 0)
        return errno;
    fflush(stdout);
    pid_t intermediate = fork();
    if (intermediate < 0) {
        int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (intermediate == 0) {
        close(report[0]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // The actions run in the order they are added: standard output must point to /dev/null
        // before standard error is made a copy of it.
        if (inWithoutOutput) {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        }
        // The change of directory takes place before the program is executed, so a relative
        // program path with a '/' is looked up from inDirectory.
        if (!inDirectory.empty())
            posix_spawn_file_actions_addchdir_np(&actions, inDirectory.c_str());
        int message[2] = {0, 0};
        pid_t child = 0;
        // The report is two ints, the start's error and then the process id, sent in a single
        // write so that the reader gets both or neither.
        message[0] = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
        message[1] = child;
        ssize_t written = write(report[1], message, sizeof message);
        // _exit leaves out the exit handlers and stdio buffers inherited from the parent, which
        // are the parent's to run and flush.
        _exit(written == sizeof message ? 0 : 1);
    }
    // Must precede the read: with our own write end open, an intermediate child that died without
    // reporting would leave us waiting.
    close(report[1]);
    int message[2] = {ECHILD, 0};
    ssize_t length;
    do
        length = read(report[0], message, sizeof message);
    while (length < 0 && errno == EINTR);
    close(report[0]);
    int ignored = 0;
    // The intermediate child ends right after its report, so this wait is short and keeps it from
    // staying as a zombie.
    platform_WaitForExit(intermediate, &ignored);
    // An incomplete report means that the intermediate child ended before it could tell the
    // result; outPid is then left untouched.
    if (length != sizeof message)
        return ECHILD;
    *outPid = message[1];
    return message[0];
}

bool platform_WaitForProcessEnd(pid_t inPid, int inMilliseconds) {
    // Zero and negative numbers do not name a single process; kill would take them as process
    // groups.
    if (inPid <= 0)
        return true;
    // A process descriptor becomes readable when the process ends, and it works for processes that
    // are not our children.
    int watch = static_cast<int>(syscall(SYS_pidfd_open, inPid, 0));
    if (watch >= 0) {
        pollfd ready = {watch, POLLIN, 0};
        int result;
        do
            result = poll(&ready, 1, inMilliseconds);
        while (result < 0 && errno == EINTR);
        close(watch);
        return result > 0;
    }
    // errno is still that of pidfd_open: ESRCH means there is no such process, anything else leads
    // to the loop below.
    if (errno == ESRCH)
        return true;
    // Kernels without process descriptors: look every 10 ms.
    for (int waited = 0;; waited += 10) {
        // Signal 0 checks for the process without sending anything. A refusal for lack of
        // permission still proves that it exists, hence the test for ESRCH.
        if (kill(inPid, 0) != 0 && errno == ESRCH)
            return true;
        // Tested after the look, so 0 ms still looks once. With 25 ms it looks at 0, 10, 20 and 30
        // and then gives up.
        if (waited >= inMilliseconds)
            return false;
        usleep(10000);
    }
}
