// The configured C/C++ tool chain.
#pragma once

#include <cstddef>
#include <cstdint>

// Sets the variables of the named tool chain, or of the configured one when null.
int16_t compiler_SetEnvironment(const char *inToolChain);
int16_t compiler_GetDescription(char *outDescription, size_t inDescriptionSize, char *outRelease,
                                size_t inReleaseSize);
