/* Formulas for device-model plug-ins: parse once, ask which unknowns the formula reads, reset
   its history before each run, evaluate at every Newton iteration, shift its history after
   each accepted point, delete it with the instance. Messages go into the caller's buffer. */
#ifndef KORVA_FORMULA_H
#define KORVA_FORMULA_H

#include <stdint.h>

#include "korva_export.h"

#ifdef __cplusplus
class Formula;
#else
typedef struct Formula Formula;
#endif

/* Parses a formula in a sub-circuit instance scope (null: top level); null with the message. */
KORVA_EXPORT Formula *KORVA_FormulaParseString(const char *inScope, const char *inText,
                                               char *outError, int32_t inErrorSize);
/* The unknowns the formula reads, ascending and distinct, in an array the caller frees with
   free(); 1, or 0 (null array, count 0) for a null formula or when memory ran out. */
KORVA_EXPORT int16_t KORVA_FormulaGetIndexes(Formula *inFormula, int32_t **outIndexes,
                                             int16_t *outCount);
/* Evaluates for an ANALYSISTYPE at x (time, frequency or swept value): 1 with the real part of
   the value, or 0 with a message. */
KORVA_EXPORT int16_t KORVA_FormulaEvaluate(Formula *inFormula, int32_t inAnalysis, double inX,
                                           double *outValue, char *outError, int32_t inErrorSize);
KORVA_EXPORT void KORVA_FormulaAssignParameters(Formula *ioFormula);
KORVA_EXPORT void KORVA_FormulaShiftParameters(Formula *ioFormula);
KORVA_EXPORT void KORVA_FormulaDelete(Formula *inFormula);

#endif
