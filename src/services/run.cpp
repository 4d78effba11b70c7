// Running an argument vector with its output handed to the caller's reporters as it arrives;
// shared by the service library and the kernel.
#include <string>
#include <vector>

#include "platform/process.h"
#include "services/process.h"

int16_t service_RunArguments(const ExecuteProcessCallbacks *inCallbacks,
                             const std::vector<std::string> &inArguments,
                             const char *inCommandLine) {
    T_RunHandlers handlers;
    handlers.mChunk = [inCallbacks](const char *inChunk, bool inErrorStream) {
        auto *deliver = inErrorStream ? inCallbacks->errorOutput : inCallbacks->output;
        if (deliver != nullptr)
            deliver("%s", inChunk);
    };
    if (inCallbacks->pump != nullptr)
        handlers.mPump = inCallbacks->pump;
    int exitCode = 0;
    T_RunStep failedStep = RUN_START;
    int error = platform_RunProcess(inArguments, handlers, &exitCode, &failedStep);
    if (error == 0)
        return exitCode == 0 ? 1 : 0;
    if (inCallbacks->error != nullptr)
        inCallbacks->error("%s",
                           platform_RunFailureMessage(failedStep, inCommandLine, error).c_str());
    return 0;
}
