// The configured C/C++ tool chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "korva/files.h"

// Sets the variables of the named tool chain, or of the configured one when null.
int16_t compiler_SetEnvironment(const char *inToolChain);
// The configured chain's description and the release its "release" command prints: the release
// remembered for that compiler, or the command's answer when none is or when asked to run it
// (confirming the chain).
enum T_ReleaseLookup { RELEASE_REMEMBERED, RELEASE_RUN };
int16_t compiler_GetDescription(char *outDescription, size_t inDescriptionSize, char *outRelease,
                                size_t inReleaseSize, T_ReleaseLookup inLookup);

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
