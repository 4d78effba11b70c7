/* Measurements of the loaded circuit: adding them as .MEASURE lines, listing, printing back,
   deleting and computing them. Indexes count the definitions in their order from 0. */
#ifndef KORVA_MEASURES_H
#define KORVA_MEASURES_H

#include <stdint.h>

#include "korva_export.h"

/* Reads the descriptor as a .MEASURE line: 0 when the table then holds a measurement of that
   name (or, without a name, the line added one), 1 otherwise. */
KORVA_EXPORT int16_t KORVA_MeasureAdd(const char *inName, const char *inDescriptor);
/* Nothing to check: 0. */
KORVA_EXPORT int16_t KORVA_MeasureCheck(const char *inDescriptor);
/* 0 when the named measurement was removed, 1 when there is none of that name. */
KORVA_EXPORT int16_t KORVA_MeasureDelete(const char *inName);
KORVA_EXPORT int16_t KORVA_MeasureDeleteAll(void);
/* All measurements (analysis 0) or those of an analysis kind (1 operating point, 3 DC, 4 AC,
   5 transient, 6 noise). */
KORVA_EXPORT int32_t KORVA_MeasureGetCount(int16_t inAnalysis);
/* -1 when there is none of that name. */
KORVA_EXPORT int32_t KORVA_MeasureGetIndex(const char *inName);
/* "" when the index is out of range. */
KORVA_EXPORT const char *KORVA_MeasureGetName(int32_t inIndex);
/* The definition as one .MEASURE line, cut to size - 1 characters and terminated: 0, or 1 when
   the index is out of range or the definition is incomplete. */
KORVA_EXPORT int16_t KORVA_MeasureGetDescriptor(int32_t inIndex, char *outText, int32_t inSize);
/* The measurement's value, computed over the last analysis's results when it has none yet: 0
   with the value, 1 (and a short reason when a buffer is given) when there is none. */
KORVA_EXPORT int16_t KORVA_MeasureCompute(int32_t inIndex, double *outResult, char *outMessage,
                                          int32_t inSize);

#endif
