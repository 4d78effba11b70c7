// Running an argument vector with its output handed to the caller's reporters as it arrives;
// shared by the service library and the kernel.
#include <array>
#include <string>
#include <vector>

#include "platform/process.h"
#include "services/process.h"

int16_t service_RunArguments(const ExecuteProcessCallbacks *inCallbacks,
                             const std::vector<std::string> &inArguments,
                             const char *inCommandLine) {
    // Each stream is handed on in whole lines: the two pipes' chunks arrive in any order and
    // cut anywhere, and an error line must not land inside a half-written output line.
    std::array<std::string, 2> pending;
    auto deliver = [inCallbacks, &pending](bool inErrorStream, size_t inLength) {
        auto *reporter = inErrorStream ? inCallbacks->errorOutput : inCallbacks->output;
        std::string &text = pending[inErrorStream];
        if (reporter != nullptr && inLength > 0)
            reporter("%s", text.substr(0, inLength).c_str());
        text.erase(0, inLength);
    };
    T_RunHandlers handlers;
    handlers.mChunk = [&pending, &deliver](const char *inChunk, bool inErrorStream) {
        std::string &text = pending[inErrorStream];
        text += inChunk;
        size_t lastNewline = text.rfind('\n');
        if (lastNewline != std::string::npos)
            deliver(inErrorStream, lastNewline + 1);
    };
    if (inCallbacks->pump != nullptr)
        handlers.mPump = inCallbacks->pump;
    int exitCode = 0;
    T_RunStep failedStep = RUN_START;
    int error = platform_RunProcess(inArguments, handlers, &exitCode, &failedStep);
    for (bool errorStream : {false, true})
        deliver(errorStream, pending[errorStream].size());
    if (error == 0)
        return exitCode == 0 ? 1 : 0;
    if (inCallbacks->error != nullptr)
        inCallbacks->error("%s",
                           platform_RunFailureMessage(failedStep, inCommandLine, error).c_str());
    return 0;
}
