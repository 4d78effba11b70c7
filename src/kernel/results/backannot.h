// The bias point written for schematic editors after an operating point, a DC sweep or a
// power-up analysis: the sectioned ".opsba" file and the attribute files ".atr" and
// ".padsattr", each only when its preference asks for it.
#pragma once

#include <cstdint>

// Each takes 1 when the analysis produced a bias point (with 0 the file is left empty) and
// returns 1 when the file was written or is not wanted, 0 otherwise.
int16_t backannot_WriteOpsbaFile(int16_t inValid);
int16_t backannot_WriteAtrFile(int16_t inValid);
// Afterwards starts the back-annotation program that section "pads" of the preference file
// names, if any.
int16_t backannot_WritePadsAttrFile(int16_t inValid);

// The stored instance name (device first: C1.X1.X2) in the schematic's form, path first with
// "." as the separator (X1.X2.C1).
void backannot_SchematicName(const char *inName, char *outName, int32_t inSize);
