// The release string of the built-in units: the kernel loads units built by its own tool chain
// and release only.
#pragma once

#include <stdio.h>

// The tool chain that builds the libraries.
#ifndef COMPILER
#define COMPILER "gcc"
#endif

inline void std_WriteReleaseString(char *outRelease) {
    snprintf(outRelease, 1024, "%s_%d_%d_%d", COMPILER, 5, 5, 0);
}
