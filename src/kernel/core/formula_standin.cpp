// STANDIN: the formula functions plug-ins call, until the formula engine is built: every
// formula text is refused with a message.
#include "korva/formula.h"

#include <cstdio>

// STANDIN: no formula engine yet.
Formula *KORVA_FormulaParseString(const char *, const char *, char *outError,
                                  int32_t inErrorSize) {
    if (outError != nullptr && inErrorSize > 0)
        snprintf(outError, static_cast<size_t>(inErrorSize), "formulas are not available");
    return nullptr;
}

// STANDIN: no formula engine yet.
int16_t KORVA_FormulaEvaluate(Formula *, int32_t, double, double *outValue, char *outError,
                              int32_t inErrorSize) {
    *outValue = 0.0;
    if (outError != nullptr && inErrorSize > 0)
        snprintf(outError, static_cast<size_t>(inErrorSize), "formulas are not available");
    return 0;
}

// STANDIN: no formula engine yet.
void KORVA_FormulaDelete(Formula *) {}
