/*
 * Supports devices whose value may be a constant, a polynomial or a formula evaluated during the
 * run. While a line is read, items are sorted by role, and coefficients or a parsed formula are
 * stored through the caller's pointers. Later the nominal coefficients are copied, scaled into the
 * effective set and evaluated, or the formula is evaluated instead. Coefficient arrays and
 * formulas belong to the caller, who gives them back through passive_ReleaseValue.
 */
#include "models/common/passive.h"

#include <cstdio>

#include "korva/messages.h"
#include "korva/params.h"
#include "korva/z3av.h"
#include "models/common/cards.h"

namespace {

constexpr int kMessageSize = 1024;

bool hasNoName(const char *inName) {
    return inName == nullptr || inName[0] == '\0';
}

} // namespace

// These are the kinds whose mValue the readers here take as a number.
bool passive_IsConstant(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_REAL || inValue->mKind == PARAM_PARAMETER ||
           inValue->mKind == PARAM_STATIC_FORMULA;
}

// With inValueName "R", both 5 and R=5 are LINE_VALUE, TC1=0.1 is LINE_NAMED and VALUE=abc is
// LINE_NAMED_TEXT. Skipped kinds are not recognised here and would be sorted as text, so filter
// them out beforehand.
T_LineItem passive_SortItem(const T_ParamValue *inValue, const char *inValueName) {
    bool positional = inValue->mName == nullptr;
    bool isValue =
        positional || skeleton_Named(inValue, "VALUE") || skeleton_Named(inValue, inValueName);
    if (isValue && passive_IsConstant(inValue))
        return LINE_VALUE;
    if (inValue->mKind == PARAM_FORMULA)
        return isValue ? LINE_VALUE_FORMULA : LINE_FORMULA;
    if (!passive_IsConstant(inValue))
        return positional ? LINE_TEXT : LINE_NAMED_TEXT;
    // Only named constants get this far, since a positional constant has already returned as the
    // value.
    return LINE_NAMED;
}

// Null means the error has already been reported, so callers need only stop.
double *passive_AllocateCoefficients(const T_DeviceInstance *inInstance, int16_t inCount,
                                     const char *inWhat) {
    double *values = KORVA_AllocatePolynomArray(inCount);
    if (values == nullptr)
        KORVA_Error("%s: unable to allocate %s instance %s value (out of memory)\n",
                    inInstance->mName, gPlugin.mLetter, inWhat);
    return values;
}

// Returns 0 when the first item that counts is not POLY, -1 when memory runs out, and otherwise
// the index at which the caller should resume. For POLY 1 2 3 L=5 it stores three coefficients and
// returns 4. A bare POLY still yields an array of one, with outGiven false to tell it apart from a
// written coefficient.
int32_t passive_ReadPolynomial(const T_DeviceInstance *inInstance,
                               const T_ParamValueArray *inParams, double **outValues,
                               int16_t *outCount, bool *outGiven) {
    *outValues = nullptr;
    *outCount = 0;
    *outGiven = false;
    int32_t count = inParams != nullptr ? inParams->mCount : 0;
    int32_t keyword = 0;
    while (keyword < count && skeleton_Skipped(inParams->mItems[keyword]))
        keyword++;
    if (keyword == count || !skeleton_IsKeyword(inParams->mItems[keyword], "POLY"))
        return 0;
    int32_t first = keyword + 1;
    int16_t n = 0;
    // The run of coefficients ends at the first named or non-constant item, which is left for the
    // caller.
    while (first + n < count && inParams->mItems[first + n]->mName == nullptr &&
           passive_IsConstant(inParams->mItems[first + n]))
        n++;
    *outValues = passive_AllocateCoefficients(inInstance, n > 0 ? n : 1, "polynomial");
    if (*outValues == nullptr)
        return -1;
    for (int16_t k = 0; k < n; k++)
        (*outValues)[k] = inParams->mItems[first + k]->mValue;
    *outCount = n > 0 ? n : 1;
    *outGiven = n > 0;
    return first + n;
}

double *passive_CopyCoefficients(const T_DeviceInstance *inInstance, const double *inNominal,
                                 int16_t inCount) {
    double *effective = passive_AllocateCoefficients(inInstance, inCount, "polynomial");
    for (int16_t k = 0; effective != nullptr && k < inCount; k++)
        effective[k] = inNominal[k];
    return effective;
}

// The offset shifts the constant term alone, while the factor scales every term: {10, 2} with
// offset 1 and factor 1.1 becomes {12.1, 2.2}. inCount must be at least 1, because element 0 is
// written without a test.
void passive_Deviate(const double *inNominal, int16_t inCount, double inOffset, double inFactor,
                     double *outEffective) {
    outEffective[0] = inFactor * (inNominal[0] + inOffset);
    for (int16_t k = 1; k < inCount; k++)
        outEffective[k] = inFactor * inNominal[k];
}

// Horner's scheme from the highest power down: {1, 2, 3} at x = 2 runs through 3, 8 and 17. A
// count of zero gives 0.
double passive_Polynomial(const double *inCoefficients, int16_t inCount, double inX) {
    double result = 0.0;
    for (int16_t k = static_cast<int16_t>(inCount - 1); k >= 0; k--)
        result = result * inX + inCoefficients[k];
    return result;
}

// The pointers are cleared after the release so that the owner is not left holding freed memory.
void passive_ReleaseValue(double **ioNominal, double **ioEffective, Formula **ioDynamic) {
    KORVA_FreePolynomArray(*ioNominal);
    KORVA_FreePolynomArray(*ioEffective);
    KORVA_FormulaDelete(*ioDynamic);
    *ioNominal = nullptr;
    *ioEffective = nullptr;
    *ioDynamic = nullptr;
}

Formula *passive_ParseValue(const char *inInstance, const char *inScope,
                            const T_ParamValue *inValue, const char *inShown) {
    // The text shown may live in the kernel's display buffer, which parsing can reuse.
    char shown[kMessageSize];
    // A longer text is cut to fit, which affects only the error message; the parser is given the
    // full mText.
    snprintf(shown, sizeof shown, "%s", inShown);
    char message[kMessageSize];
    Formula *formula = KORVA_FormulaParseString(inScope, inValue->mText, message, kMessageSize);
    if (formula == nullptr)
        KORVA_Error("%s: unable to parse dynamic formula value '%s' (%s)\n", inInstance, shown,
                    message);
    return formula;
}

// False means a formula that would not parse. A second value is only warned about and returns
// true, leaving the first in force.
bool passive_ReadValueFormula(const char *inInstance, const char *inScope,
                              const T_ParamValue *inValue, bool *ioValueGiven,
                              Formula **outDynamic) {
    if (*ioValueGiven) {
        card_WarnInstanceValue(inInstance, inValue, kValueAlreadyGiven);
        return true;
    }
    *ioValueGiven = true;
    *outDynamic =
        passive_ParseValue(inInstance, inScope, inValue, KORVA_ParamGetDisplayString(inValue));
    return *outDynamic != nullptr;
}

// COEFFICIENT_NONE leaves the item to the caller, and COEFFICIENT_GIVEN means it was recognised
// but nothing was stored.
T_CoefficientStep passive_ReadCoefficient(const T_ParamValue *inValue,
                                          const T_LineCoefficients &inCoefficients) {
    static const char *const kNames[] = {"TC1", "TC2", "TC3"};
    double *tc = inCoefficients.mTc;
    for (int k = 0; k < 3; k++) {
        if (!skeleton_Named(inValue, kNames[k]))
            continue;
        // Zero counts as not yet given: with mNamedWhileZero set, TC1=0 followed by TC1=0.01
        // stores 0.01, and a third TC1 is refused. Without the flag, the last one written wins.
        if (inCoefficients.mNamedWhileZero && tc[k] != 0.0)
            return COEFFICIENT_GIVEN;
        tc[k] = inValue->mValue;
        return COEFFICIENT_TAKEN;
    }
    if (!skeleton_Named(inValue, "TC"))
        return COEFFICIENT_NONE;
    // TC shares its slot with TC1, so a nonzero TC1 blocks it, whatever mNamedWhileZero says.
    if (tc[0] != 0.0)
        return COEFFICIENT_GIVEN;
    tc[0] = inValue->mValue;
    return COEFFICIENT_TC;
}

// The result is a factor on the nominal value and is exactly 1 at inDt = 0. With coefficients
// {0.01, 0.0001, 0} and inDt = 10 it is 1.11.
double passive_TemperaturePolynomial(const double inTc[3], double inDt) {
    return ((inTc[2] * inDt + inTc[1]) * inDt + inTc[0]) * inDt + 1.0;
}

// A failed evaluation leaves ioValue at its previous number and the run continues after a warning.
// The result goes through a local variable so that a failure cannot disturb the old value.
void passive_EvaluateDynamic(Formula *inFormula, double *ioValue) {
    double value = 0.0;
    char message[kMessageSize];
    if (KORVA_FormulaEvaluate(inFormula, ANALYSIS_TRAN, KORVA_SimulationAnalogTime, &value, message,
                              kMessageSize))
        *ioValue = value;
    else
        KORVA_TypedWarning(WARNING_DEVPARAM, "%s\n", message);
}

// The instance must have a model, though the model's name may be null or empty, in which case
// "default" is printed.
void passive_PrintInstanceHeading(const T_DeviceInstance *inInstance, double inMultiplicity) {
    const char *model = inInstance->mModel->mName;
    KORVA_Message("%s (%s, multiplicity = %g):\n", inInstance->mName,
                  hasNoName(model) ? "default" : model, inMultiplicity);
}

void passive_PrintModelHeading(const T_DeviceModel *inModel, const char *inLetter) {
    if (hasNoName(inModel->mName))
        KORVA_Message("Default Model, Type: %s\n\n", inLetter);
    else
        KORVA_Message("Model: %s, Type: %s\n\n", inModel->mName, inLetter);
}
