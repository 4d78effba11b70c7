// Building behavioural C modules from their sources, and the global model libraries.
#pragma once

#include <cstdint>

// Translates, compiles and links an analog C module; 1 when done.
int16_t zmodule_CompileSource(const char *inSourcePath);
// The same for a logic C module.
int16_t dmd_CompileModule(const char *inSourcePath);
// Preprocesses the global model libraries named by KORVA_USERLIB.
int16_t catalog_PreprocessUserLibraries();
