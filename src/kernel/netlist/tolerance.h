// Analog tolerances: named absolute accuracies with the names of their time-derivative ("dot")
// and time-integral ("integ") companions, read from the installation's disciplines.ini and
// overridden per circuit.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

constexpr int kToleranceTextSize = 64;

struct T_Tolerance {
    const char *mName; // interned in the circuit's tolerance names
    const char *mDotName;
    const char *mIntegName;
    double mValue;
    char mDisplayName[kToleranceTextSize];
    char mUnit[kToleranceTextSize];
};

struct T_SubcktDefinition;

// The record of the name, created on first use; null after the error.
T_Tolerance *tolerance_Instantiate(const char *inName);
// Creates the record with this unit, value and no companions, or replaces the value of the
// existing one.
T_Tolerance *tolerance_Define(const char *inName, const char *inUnit, double inValue);
T_Tolerance *tolerance_FindByName(const char *inName);
// The companion of the tolerance of a quantity named "<name>_Dot" or "<name>_Integ".
T_Tolerance *tolerance_FindDotCompanion(const char *inQuantityName);
T_Tolerance *tolerance_FindIntegCompanion(const char *inQuantityName);
int32_t tolerance_GetCount();
double tolerance_GetValue(int32_t inIndex);
void tolerance_SetValue(int32_t inIndex, double inValue);

using T_ToleranceRowFunc = void (*)(void *ioContext, int32_t inRow, const char *inDisplayName,
                                    const char *inUnit, double inValue);
// Calls the function for the table rows from the first index below the end, then with empty
// rows up to end - first rows in all.
void tolerance_ForEach(void *ioContext, T_ToleranceRowFunc inFunction, int32_t inFirst,
                       int32_t inEnd);
// Rewrites the pattern file's .Eps line and one .Tolerance line per other tolerance.
void tolerance_WritePatternLines();
void tolerance_FreeAll();
