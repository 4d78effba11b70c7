// Parameter values of device lines, model cards and directives, and the arrays lines carry
// them in. Names and texts are interned or owned elsewhere: freeing a value never frees them.
#pragma once

#include <cstdint>

#include "korva/params.h"
#include "korva/plugin.h"

T_ParamValue *paramvalue_New();
void paramvalue_Free(T_ParamValue *ioValue);
T_ParamValue *paramvalue_Clone(const T_ParamValue *inValue);
// Copies the source, or clears the destination when there is none.
void paramvalue_Copy(T_ParamValue *ioDestination, const T_ParamValue *inSource);
// A positional real constant.
void paramvalue_SetReal(T_ParamValue *ioValue, double inValue);
int16_t paramvalue_Equal(const T_ParamValue *inFirst, const T_ParamValue *inSecond);
// The value as a number in the scope of an instance (null: top level); 0 with a message,
// possibly empty, in the buffer. Resolved names become kind 4, static formulas kind 7.
int16_t paramvalue_EvaluateReal(const char *inScope, T_ParamValue *ioValue, char *outMessage,
                                int32_t inSize);
// Whether the last failed evaluation met a fault of the value itself: a formula calling a
// function the formula engine does not have, or a value that is not a finite number. Such a
// value is an error that fails the load, never one to drop with a warning.
int16_t paramvalue_LastFailureIsFault();
// Notes a fault met by the load; the count of those noted since the load began it.
void paramvalue_NoteFault();
int32_t paramvalue_FaultCount();
void paramvalue_ClearFaults();

T_ParamValueArray *paramarray_New();
void paramarray_InitInPlace(T_ParamValueArray *outArray);
// Frees the values and the item array of a record that is not itself freed.
void paramarray_ClearInPlace(T_ParamValueArray *ioArray);
void paramarray_Free(T_ParamValueArray *ioArray);
int16_t paramarray_Append(T_ParamValueArray *ioArray, T_ParamValue *inValue);
void paramarray_RemoveAt(T_ParamValueArray *ioArray, int32_t inPosition);
// Appends the source's values and empties it; 0 (source untouched) when memory ran out.
int16_t paramarray_MoveAll(T_ParamValueArray *ioDestination, T_ParamValueArray *ioSource);
// Appends copies of the other array's named values whose names the array lacks.
int16_t paramarray_MergeMissing(T_ParamValueArray *ioArray, const T_ParamValueArray *inOther);
int16_t paramarray_HasName(const T_ParamValueArray *inArray, const char *inName);
int16_t paramarray_Equal(const T_ParamValueArray *inFirst, const T_ParamValueArray *inSecond);
// Number of leading values without a name.
int32_t paramarray_CountPositional(const T_ParamValueArray *inArray);
// Evaluates every value that needs it; 0 when one failed (each failure warned).
int16_t paramarray_EvaluateAll(const char *inScope, T_ParamValueArray *ioArray);
// The named value of the array that some failing work follows from: the first whose absence
// lets inPasses succeed on a copy without it, else the first pair of them (a fault either of
// two values causes). "parameter A=1" or "parameters A=1 and B=2", valid until the next call;
// null when none is found.
const char *paramarray_FindCulprit(const T_ParamValueArray *inValues,
                                   bool (*inPasses)(T_ParamValueArray *ioCopy, void *inContext),
                                   void *inContext);
// The values of a text of blank-separated words (value or name=value), or null with a message.
T_ParamValueArray *paramarray_ExtractFromText(const char *inText, char *outMessage, int32_t inSize);

// Device letter text of a kind ("C", "D"...; "UNKNOWN" for 0).
const char *model_GetTypeName(int32_t inKind);
// Model type text of a kind and polarity ("NMOS", "PNP", "NJF"...).
const char *model_GetPolarityTypeName(int32_t inKind, int16_t inPolarity);
