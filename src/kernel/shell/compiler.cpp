#include "kernel/shell/compiler.h"

#include <cstdio>

// STANDIN: the kernel's compile and link functions, which set the tool chain's environment
// through the service library (SERVICE_SetCompilerEnvironment), are not built yet; no variable
// is set.
int16_t compiler_SetEnvironment(const char *) {
    return 1;
}

// STANDIN: the tool chain's description and release come from compilation.ini and its
// release command once the kernel's compile functions are built.
int16_t compiler_GetDescription(char *outDescription, size_t inDescriptionSize, char *outRelease,
                                size_t inReleaseSize) {
    snprintf(outDescription, inDescriptionSize, "C/C++ tool chain");
    snprintf(outRelease, inReleaseSize, "not configured");
    return 0;
}
