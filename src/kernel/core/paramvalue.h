// Values as written on device lines, model cards and directives.
#pragma once

#include <cstdint>

// STANDIN: the value record belongs to the shared plug-in header that the parameter-values
// work creates (with its kinds and arrays); until then the kernel declares it here with its
// fields in their documented order.
struct T_ParamValue {
    uint32_t mKind;    // 1 real constant, 4 .PARAM reference, 7 formula without time, ...
    const char *mName; // interned; null for a positional value
    const char *mText; // the value as written, interned
    double mValue;
};
