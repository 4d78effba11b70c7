// Child processes, started directly from an argument vector: never through a shell.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Splits a command line by the Windows rules: blanks and tabs separate words, double quotes
// group (a doubled quote inside quotes is a literal one), 2n backslashes before a quote give n
// backslashes and 2n+1 give n and a literal quote; other backslashes are literal.
std::vector<std::string> platform_SplitCommandLine(const char *inCommandLine);

enum T_SpawnStep { SPAWN_OUTPUT_PIPE, SPAWN_INPUT_PIPE, SPAWN_START };

// Starts the program (looked up in PATH) with an empty standard input and with standard
// output and error going into one pipe, whose read end is returned. 0 when started; otherwise
// the errno value, with the step that failed.
int platform_SpawnCaptured(const std::vector<std::string> &inArguments, pid_t *outPid,
                           int *outOutput, T_SpawnStep *outFailedStep);
// Starts the program (looked up in PATH) with an empty standard input and without waiting for
// it; the child is reaped when it ends. 0 when started, else the errno value.
int platform_SpawnDetached(const std::vector<std::string> &inArguments);
// Waits for the child to end. 0 with its exit code (128 + the signal number when a signal
// ended it), else the errno value.
int platform_WaitForExit(pid_t inPid, int *outExitCode);
