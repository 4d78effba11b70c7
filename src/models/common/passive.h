// What the passive plug-ins (resistor, capacitor, inductor) share: the kinds of the items on
// their lines, the temperature polynomial, values given as formulas, the internal-variable
// lookup and the headings of their print-outs.
#pragma once

#include <cstdint>

#include "korva/formula.h"
#include "korva/plugin.h"

// A real constant: kinds 1, 4 and 7.
bool passive_IsConstant(const T_ParamValue *inValue);
// A word or a text that gives no value: kinds 3 and 5.
bool passive_IsText(const T_ParamValue *inValue);

// 1 + TC1 dT + TC2 dT^2 + TC3 dT^3.
double passive_TemperaturePolynomial(double inTc1, double inTc2, double inTc3, double inDt);

// A value given as a formula, evaluated at the present analog time; when the evaluation fails
// its message is a DEVPARAM warning and ioValue is left as it was.
void passive_EvaluateDynamic(Formula *inFormula, double *ioValue);

// The index of an internal-variable name (any case) in a table whose unused indexes are null;
// -1 when absent.
int16_t passive_FindVariable(const char *const inNames[], int16_t inCount, const char *inName);

// "name (model, multiplicity = M):", the model shown as "default" when it has no name.
void passive_PrintInstanceHeading(const T_DeviceInstance *inInstance, double inMultiplicity);
// "Model: name, Type: letter" or, for a model without a name, "Default Model, Type: letter",
// and an empty line.
void passive_PrintModelHeading(const T_DeviceModel *inModel, const char *inLetter);
