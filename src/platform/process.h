// Child processes, started directly from an argument vector: never through a shell.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Splits a command line by the Windows rules: blanks and tabs separate words, double quotes
// group (a doubled quote inside quotes is a literal one), 2n backslashes before a quote give n
// backslashes and 2n+1 give n and a literal quote; other backslashes are literal.
std::vector<std::string> platform_SplitCommandLine(const char *inCommandLine);

// Joins words into one command line as the launcher hands its arguments on: a blank between
// words, and a word that is empty or holds a blank or a tab enclosed in double quotes.
std::string platform_JoinCommandLine(int inCount, const char *const *inWords);

// The program a run of the name starts: the name itself when it holds a '/', else the first
// executable file of that name in the directories of PATH; false when there is none.
bool platform_FindProgram(const std::string &inName, std::string &outPath);
// The first executable file of that name in the absolute directories of PATH: an empty or a
// relative entry, which would name the working directory, is skipped.
bool platform_FindProgramOnPath(const std::string &inName, std::string &outPath);

// The step of a run that failed.
enum T_RunStep {
    RUN_ERROR_PIPE,
    RUN_OUTPUT_PIPE,
    RUN_INPUT_PIPE,
    RUN_START,
    RUN_READ,
    RUN_EXIT_CODE,
};

// What a run hands back while it waits: each chunk of at most 255 bytes the child writes, with
// its carriage returns turned into blanks (inErrorStream tells standard error from standard
// output), and one pump call per waiting cycle, at least once a second.
struct T_RunHandlers {
    std::function<void(const char *inChunk, bool inErrorStream)> mChunk;
    std::function<void()> mPump;
};

// Runs the program (looked up in PATH) with an empty standard input and its output and error
// in two pipes, standard output drained first. 0 with its exit code (128 + the signal number
// when a signal ended it); otherwise the errno value, with the step that failed.
int platform_RunProcess(const std::vector<std::string> &inArguments,
                        const T_RunHandlers &inHandlers, int *outExitCode,
                        T_RunStep *outFailedStep);

// The message of a failed step, naming the command line and the error number.
std::string platform_RunFailureMessage(T_RunStep inStep, const char *inCommandLine, int inError);

// Starts the program with the caller's standard streams. 0 when started, else the errno value.
int platform_SpawnInheriting(const std::vector<std::string> &inArguments, pid_t *outPid);
// Starts the program (looked up in PATH) with an empty standard input and without waiting for
// it. 0 when started, else the errno value.
int platform_SpawnDetached(const std::vector<std::string> &inArguments);
// The same in a working directory of its own (none given: ours), also giving the started
// program's process id. Nobody is its parent but init, so nothing needs to wait for it. With
// inWithoutOutput its standard output and error go nowhere, so that a caller whose output is
// read through a pipe is not held by a program that outlives it.
int platform_StartDetached(const std::vector<std::string> &inArguments,
                           const std::string &inDirectory, pid_t *outPid,
                           bool inWithoutOutput = false);
// Waits at most inMilliseconds (0: only looks) for a process, not necessarily a child, to end;
// true when it has ended or does not exist.
bool platform_WaitForProcessEnd(pid_t inPid, int inMilliseconds);
// Waits for the child to end. 0 with its exit code (128 + the signal number when a signal
// ended it), else the errno value.
int platform_WaitForExit(pid_t inPid, int *outExitCode);
