// The look-up tables of the table-controlled sources: one control, V(plus[,minus]) or
// I(source), written as the name of the first x, and the points (x, y) in increasing x. Between
// the points the value is linear (TABLE) or a cubic spline, natural (N_TABLE) or with zero end
// slopes (S_TABLE); beyond them it holds the end values.
#pragma once

#include "models/controlled/law.h"

// Reads the line into an empty law (G also takes M into its multiplier); false after the error.
bool lookup_Read(T_ControlLaw *ioLaw, const char *inInstance, const char *inScope,
                 const T_ParamValueArray *inParams, bool inMultiplier);
// The table's value at the law's input, and its slope.
double lookup_Evaluate(const T_ControlLaw *inLaw, double inX, double *outSlope);
