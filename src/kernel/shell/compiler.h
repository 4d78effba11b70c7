// The configured C/C++ tool chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Sets the variables of the named tool chain, or of the configured one when null, for its
// directory (the one the user keeps when null).
int16_t compiler_SetEnvironment(const char *inToolChain, const char *inRoot = nullptr);
// How a release is found: the one remembered for that compiler, or the command's answer when
// none is, or the command's answer always (confirming the chain).
enum T_ReleaseLookup { RELEASE_REMEMBERED, RELEASE_RUN };
// The first line of the tool chain's release command for that directory, 1 when it ran and
// exited with 0; otherwise the reason (the directory does not exist or is none, no release
// command, the command could not run) and 0. The environment is the caller's.
int16_t compiler_CheckRelease(const char *inToolChain, const char *inRoot, std::string &outRelease,
                              T_ReleaseLookup inLookup);
int16_t compiler_GetDescription(char *outDescription, size_t inDescriptionSize, char *outRelease,
                                size_t inReleaseSize, T_ReleaseLookup inLookup);
