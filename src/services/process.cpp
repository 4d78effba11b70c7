// Running a command line with its output handed to the caller's reporters as it arrives.
#include <string>
#include <vector>

#include "platform/process.h"
#include "services/process.h"

int16_t SERVICE_ExecuteProcess(const ExecuteProcessCallbacks *inCallbacks,
                               const char *inCommandLine) {
    if (inCallbacks == nullptr)
        return 0;
    const char *line = inCommandLine != nullptr ? inCommandLine : "";
    // The words become the child's argument vector: no shell ever sees the line.
    return service_RunArguments(inCallbacks, platform_SplitCommandLine(line), line);
}
