// The configured C/C++ tool chain's options, as the module builders read them; the shell sets
// the chain up (shell/compiler.h).
#pragma once

#include <cstdint>
#include <string>

#include "korva/files.h"

// The configured tool chain's options, as the module builders use them.
struct T_CompileSettings {
    char mIniPath[KORVA_PATH_SIZE];
    char mSection[KORVA_PATH_SIZE];
    char mOptions[4][KORVA_PATH_SIZE]; // include, library path, library search, link prefix
    char mObjectExtension[KORVA_PATH_SIZE];
    char mLibraryExtension[2][KORVA_PATH_SIZE]; // library, searched library
    int16_t mDebug = 0;                         // 2 keeps the generated source and object
    int16_t mVerbose = 0;
};
bool compiler_ReadSettings(T_CompileSettings *outSettings);
// A library on the link line: a chain with a search option ("-l") takes the bare name, one
// without, the file name.
std::string compiler_LibraryWord(const T_CompileSettings &inSettings, const std::string &inName);
