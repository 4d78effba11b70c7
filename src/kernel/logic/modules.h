// Building behavioural C modules from their sources.
#pragma once

#include <cstdint>

#include "kernel/compiled/zmodule.h"

// Translates, compiles and links a logic C module; 1 when done.
int16_t dmd_CompileModule(const char *inSourcePath);
