// Numbers written in netlists and directives.
#pragma once

#include <cstdint>

// STANDIN: reads only a number with an optional scale suffix (F P N U M K MEG MIL G T); the
// .PARAM names and formulas that the scope resolves, and the export, come with the number
// reader of the kernel core. 1 with the value, 0 with the reason.
int16_t KORVA_ExtractValue(const char *inScope, const char *inText, double *outValue,
                           char *outReason, int32_t inReasonSize);
