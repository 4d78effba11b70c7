#include "kernel/shell/compiler.h"

#include <cstdio>

// STANDIN: compilation.ini and its tool chains are not read yet; no variable is set.
int16_t compiler_SetEnvironment(const char *) {
    return 1;
}

// STANDIN: the tool chain's description and release come from compilation.ini and its
// release command once the tool chain is built.
int16_t compiler_GetDescription(char *outDescription, size_t inDescriptionSize, char *outRelease,
                                size_t inReleaseSize) {
    snprintf(outDescription, inDescriptionSize, "C/C++ tool chain");
    snprintf(outRelease, inReleaseSize, "not configured");
    return 0;
}
