// The instance line of the junction devices (D, J, Q): an area, given by name or as the first
// positional number, the word OFF, and named numbers of the plug-in's own. Everything else is
// ignored with a DEVPARAM warning; reading never fails.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// A named number of the line and where it goes; lists end with a null name.
struct T_LineKeyword {
    const char *mName; // compared without regard to case
    double *mValue;
};

// ioArea and ioOff are left as they are when the line gives no area or OFF.
void devline_Read(const char *inDevice, const T_ParamValueArray *inParams,
                  const T_LineKeyword *inKeywords, double *ioArea, int16_t *ioOff);
