// What the passive plug-ins (resistor, capacitor, inductor) share: the kinds of the items on
// their lines, the temperature polynomial, values given as formulas, the internal-variable
// lookup and the headings of their print-outs.
#pragma once

#include <cstdint>

#include "korva/formula.h"
#include "korva/plugin.h"
#include "models/common/skeleton.h"

// A real constant: kinds 1, 4 and 7.
bool passive_IsConstant(const T_ParamValue *inValue);

// The sorts of the items of a line: where the value belongs (a positional item, or one named
// VALUE or after the device) or under another name, and what the item holds.
enum T_LineItem {
    LINE_VALUE,             // a constant where the value belongs
    LINE_VALUE_FORMULA,     // a formula text where the value belongs
    LINE_FORMULA,           // a formula text under another name
    LINE_TEXT,              // a positional word or text that gives no value
    LINE_NAMED_TEXT,        // a named word or text
    LINE_NAMED,             // a named constant under another name
    LINE_COEFFICIENT_GIVEN, // a temperature coefficient given before, by the model or the line
};

// The sort of an item; inValueName is the device's own name of its value (R, C, L).
T_LineItem passive_SortItem(const T_ParamValue *inValue, const char *inValueName);

// The temperature coefficients TC1 to TC3 of an instance, which the line reader sets itself:
// TC1, TC2 and TC3 by name, and TC=tc1 [tc2 [tc3]], TC setting TC1 only while it is 0 and the
// positional constants after it then setting TC2 and TC3. With mNamedWhileZero, TC1 to TC3 by
// name also count only while they are 0.
struct T_LineCoefficients {
    double *mTc;
    bool mNamedWhileZero;
};

// A named constant that may be a temperature coefficient, and what became of it.
enum T_CoefficientStep { COEFFICIENT_NONE, COEFFICIENT_TAKEN, COEFFICIENT_GIVEN, COEFFICIENT_TC };
T_CoefficientStep passive_ReadCoefficient(const T_ParamValue *inValue,
                                          const T_LineCoefficients &inCoefficients);

// Hands every item of the line from inFirst on (kinds 0 and 2 skipped, the temperature
// coefficients taken) with its sort to inRead (bool (T_LineItem, const T_ParamValue *), false
// to fail the line); false when inRead failed it.
template <class F>
bool passive_ReadLine(const T_ParamValueArray *inParams, int32_t inFirst, const char *inValueName,
                      const T_LineCoefficients &inCoefficients, F inRead) {
    int followers = 0; // positional constants still taken as TC2, TC3 after TC
    for (int32_t i = inFirst; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (skeleton_Skipped(value))
            continue;
        if (value->mName == nullptr && passive_IsConstant(value) && followers > 0) {
            inCoefficients.mTc[3 - followers--] = value->mValue;
            continue;
        }
        followers = 0;
        T_LineItem item = passive_SortItem(value, inValueName);
        if (item == LINE_NAMED) {
            T_CoefficientStep step = passive_ReadCoefficient(value, inCoefficients);
            if (step == COEFFICIENT_TC)
                followers = 2;
            if (step == COEFFICIENT_TC || step == COEFFICIENT_TAKEN)
                continue;
            if (step == COEFFICIENT_GIVEN)
                item = LINE_COEFFICIENT_GIVEN;
        }
        if (!inRead(item, value))
            return false;
    }
    return true;
}

// Coefficients of a polynomial value (C(V), L(i)) from the kernel's polynomial storage; null
// after the error naming the instance and what the value is ("linear", "polynomial").
double *passive_AllocateCoefficients(const T_DeviceInstance *inInstance, int16_t inCount,
                                     const char *inWhat);

// A POLY list opening the line (kinds 0 and 2 aside): its values into newly allocated nominal
// coefficients, with room for one at least so that the value may still come from the line.
// Returns the index of the first item after the list, or -1 after an allocation error; without
// a list 0 and no coefficients. outGiven tells whether the list gave the value.
int32_t passive_ReadPolynomial(const T_DeviceInstance *inInstance,
                               const T_ParamValueArray *inParams, double **outValues,
                               int16_t *outCount, bool *outGiven);

// The effective coefficients, allocated as a copy of the nominal ones; null after the error.
double *passive_CopyCoefficients(const T_DeviceInstance *inInstance, const double *inNominal,
                                 int16_t inCount);
// Effective_0 = factor (nominal_0 + offset), effective_k = factor nominal_k. The offset (DELV)
// goes into the effective value only, so that repeated updates and value sweeps never add it
// twice.
void passive_Deviate(const double *inNominal, int16_t inCount, double inOffset, double inFactor,
                     double *outEffective);
// The sum of c_k x^k.
double passive_Polynomial(const double *inCoefficients, int16_t inCount, double inX);
// Releases both coefficient arrays and the formula of a polynomial value.
void passive_ReleaseValue(double **ioNominal, double **ioEffective, Formula **ioDynamic);

// A value given as a formula text, parsed in the instance's scope; null after the error, in
// which the value is shown as inShown.
Formula *passive_ParseValue(const char *inInstance, const char *inScope,
                            const T_ParamValue *inValue, const char *inShown);

// Why a second value of an instance is passed over.
constexpr const char *kValueAlreadyGiven = " (value already specified)";

// A formula text where the value belongs, shown as the kernel shows it: a warning when the
// value was given before, else parsed into *outDynamic; false when the formula fails the line.
bool passive_ReadValueFormula(const char *inInstance, const char *inScope,
                              const T_ParamValue *inValue, bool *ioValueGiven,
                              Formula **outDynamic);

// 1 + TC1 dT + TC2 dT^2 + TC3 dT^3.
double passive_TemperaturePolynomial(const double inTc[3], double inDt);

// A value given as a formula, evaluated at the present analog time; when the evaluation fails
// its message is a DEVPARAM warning and ioValue is left as it was.
void passive_EvaluateDynamic(Formula *inFormula, double *ioValue);

// "name (model, multiplicity = M):", the model shown as "default" when it has no name.
void passive_PrintInstanceHeading(const T_DeviceInstance *inInstance, double inMultiplicity);
// "Model: name, Type: letter" or, for a model without a name, "Default Model, Type: letter",
// and an empty line.
void passive_PrintModelHeading(const T_DeviceModel *inModel, const char *inLetter);
