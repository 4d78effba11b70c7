/* Parameter values of device lines, model cards and directives as plug-ins read them, and the
   name services plug-ins call while they create instances. */
#ifndef KORVA_PARAMS_H
#define KORVA_PARAMS_H

#include <stdint.h>

#include "korva/plugin.h"
#include "korva_export.h"

/* Scopes are sub-circuit instance paths; null is the top level. */

/* 1 for a positional name, parameter reference or text (kinds 2 to 5). */
KORVA_EXPORT int16_t KORVA_ParamIsIdentifier(const char *inIgnored, const T_ParamValue *inValue);
/* 1 for anything that yields a number (kinds 1, 4, 6 and 7); the Named form needs a name. */
KORVA_EXPORT int16_t KORVA_ParamIsFormula(const char *inIgnored, const T_ParamValue *inValue);
KORVA_EXPORT int16_t KORVA_ParamIsFormulaNamed(const char *inIgnored, const T_ParamValue *inValue);
/* 1 for a number that does not change during a run; the Named form takes only named values,
   the Value form only positional ones. */
KORVA_EXPORT int16_t KORVA_ParamIsStaticReal(const char *inScope, const T_ParamValue *inValue);
KORVA_EXPORT int16_t KORVA_ParamIsStaticRealNamed(const char *inScope, const T_ParamValue *inValue);
KORVA_EXPORT int16_t KORVA_ParamIsStaticRealValue(const char *inScope, const T_ParamValue *inValue);
/* The value as written, "name=text" for a named one; the next call overwrites the text. */
KORVA_EXPORT const char *KORVA_ParamGetDisplayString(const T_ParamValue *inValue);
KORVA_EXPORT void KORVA_ParamValueArrayFree(T_ParamValueArray *ioArray);
KORVA_EXPORT T_ParamValueArray *KORVA_ParamValueArrayClone(const T_ParamValueArray *inArray);

/* The name interned where value names are: compare value names with it by pointer. */
KORVA_EXPORT const char *KORVA_HashModelParamName(const char *inName);
/* n zeroed doubles that live as long as the circuit. */
KORVA_EXPORT double *KORVA_AllocatePolynomArray(int16_t inCount);
/* Nothing: the arrays go with the circuit. */
KORVA_EXPORT void KORVA_FreePolynomArray(double *inArray);

#endif
