// Building behavioural C modules from their sources.
#pragma once

#include <cstdint>

// Translates, compiles and links an analog C module; 1 when done.
int16_t zmodule_CompileSource(const char *inSourcePath);
// The same for a logic C module.
int16_t dmd_CompileModule(const char *inSourcePath);
