// The named numbers of .SETVALUE, which plug-ins read by name (the heuristics take their tuning
// constants from them).
#pragma once

#include <cstdint>

struct T_SetValueEntry {
    char *mName; // own copies
    char *mText;
    double mValue;
};

// Overwrites the entry of the name (any case) or appends one; 0 when memory ran out.
int16_t setvalue_Store(const char *inName, const char *inText, double inValue);
void setvalue_FreeAll();
