// Texts the exports copy into a caller's buffer.
#pragma once

#include <cstdio>

#include "korva/files.h"

// Texts handed back without a size are cut to what the hosts are told to allocate.
inline void api_CopyText(char *outBuffer, const char *inText) {
    snprintf(outBuffer, KORVA_PATH_SIZE, "%s", inText != nullptr ? inText : "");
}
