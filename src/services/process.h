// Running an argument vector with its output handed to the caller's reporters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korva/services.h"

// 1 when the program ran and ended with exit code 0; a failure to run it is reported through
// the error reporter, naming the command line.
int16_t service_RunArguments(const ExecuteProcessCallbacks *inCallbacks,
                             const std::vector<std::string> &inArguments,
                             const char *inCommandLine);
