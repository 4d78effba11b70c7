// The version text every plug-in and heuristics library reports: its own name and the release
// note of the interface with the build date.
#pragma once

#include <cstdio>

#include "korva/plugin.h"

// inDate: the build date, or the date a plug-in keeps reporting.
inline const char *release_FormatVersion(char *outBuffer, size_t inSize, const char *inName,
                                         const char *inDate = __DATE__) {
    snprintf(outBuffer, inSize, "%s (release %d.%d.%d%s of %s)", inName, KORVA_RELEASE_MAJOR,
             KORVA_RELEASE_MINOR, KORVA_RELEASE_BUILD, "", inDate);
    return outBuffer;
}
