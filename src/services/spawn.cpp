// korva_spawn: runs the command given as its arguments with its own standard streams and ends
// with the command's exit code, or 1 when the command cannot be run.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process.h"

namespace {

// Written straight to the descriptor: a buffered stream could be lost on the way out.
__attribute__((format(printf, 1, 2))) void spawnReport(const char *inFormat, ...) {
    char text[2048];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    std::string report = std::string(70, '-') + "\n" + text;
    if (write(STDERR_FILENO, report.data(), report.size()) < 0)
        return;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> command(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (command.empty()) {
        spawnReport("ERROR: no process to spawn\n");
        return 1;
    }
    std::string line;
    for (const std::string &word : command)
        line += (line.empty() ? "" : " ") + word;
    pid_t pid = 0;
    int error = platform_SpawnInheriting(command, &pid);
    if (error != 0) {
        spawnReport("ERROR: unable to spawn process '%s' (error %d)\n", line.c_str(), error);
        return 1;
    }
    int exitCode = 0;
    error = platform_WaitForExit(pid, &exitCode);
    if (error != 0) {
        spawnReport("ERROR: unable to get process exit code '%s' (error %d)\n", line.c_str(),
                    error);
        return 1;
    }
    return exitCode;
}
