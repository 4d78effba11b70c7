/*
 * Carries the part of mismatch handling that a resistor and a capacitor have in common, on data
 * kept in the wrapper instance. A formula found on the device line goes into mDynamic before the
 * device is created. Afterwards the dispersion stores the undisturbed width and length in
 * mNominal, the drawn deviations in mDeviations, and the changed geometry in the caller's
 * variables. The evaluation, printing and variable functions read these fields, so they need the
 * dispersion, and for the evaluation a formula, to have come first.
 */
#include "models/wrapper/passive_wrap.h"

#include <strings.h>

#include <cmath>

#include "korva/formula.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "korva/z3av.h"

namespace {

constexpr int kPassiveErrorSize = 1024;

// Accepts a draw that leaves the width or length above zero: a base of 1 takes -0.9 and rejects
// -1.0.
bool passiveWrap_Positive(double inDeviation, double inBase) {
    return inBase + inDeviation > 0.0;
}

// Accepts a relative deviation above -1, so that the factor 1 + deviation stays positive and can
// be divided by.
bool passiveWrap_AboveMinusOne(double inDeviation, double) {
    return inDeviation > -1.0;
}

} // namespace

// An unnamed formula counts as the device value too. The entries of inParams are left as they are,
// so the wrapped plug-in still sees the formula when it creates the device.
bool passiveWrap_ScanLine(T_NoiseWrapperInstance *ioWrapper, const char *inScope,
                          const T_ParamValueArray *inParams, const char *const inNames[2]) {
    const char *name = wrapper_Name(ioWrapper);
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (value->mKind != PARAM_FORMULA)
            continue;
        if (value->mName != nullptr && strcasecmp(value->mName, inNames[0]) != 0 &&
            strcasecmp(value->mName, inNames[1]) != 0)
            continue;
        // The first formula wins; later matching ones get a warning and do not fail the line.
        if (ioWrapper->mDynamic != nullptr) {
            if (value->mName != nullptr)
                KORVA_TypedWarning(WARNING_DEVPARAM,
                                   "%s: unexpected instance parameter '%s=%s' ignored (value "
                                   "already specified)\n",
                                   name, value->mName, value->mText);
            else
                KORVA_TypedWarning(WARNING_DEVPARAM,
                                   "%s: unexpected instance parameter '%s' ignored (value already "
                                   "specified)\n",
                                   name, value->mText);
            continue;
        }
        char error[kPassiveErrorSize] = "";
        ioWrapper->mDynamic = KORVA_FormulaParseString(inScope, value->mText, error, sizeof error);
        if (ioWrapper->mDynamic != nullptr)
            continue;
        if (value->mName != nullptr)
            KORVA_Error("%s: unable to parse dynamic formula value '%s=%s' (%s)\n", name,
                        value->mName, value->mText, error);
        else
            KORVA_Error("%s: unable to parse dynamic formula value '%s' (%s)\n", name, value->mText,
                        error);
        return false;
    }
    return true;
}

// The draws return 0 outside randomized runs, which leaves the geometry at its nominal value.
void passiveWrap_Disperse(T_NoiseWrapperInstance *ioWrapper, double *ioW, double *ioL, double inM,
                          double inSigmaValue) {
    const T_NoiseWrapperModel *model = ioWrapper->mModel;
    // Written as a negated comparison so that a NaN is replaced by 1 as well as zero and negative
    // values.
    if (!(*ioW > 0.0))
        *ioW = 1.0;
    if (!(*ioL > 0.0))
        *ioL = 1.0;
    double *deviation = ioWrapper->mDeviations;
    deviation[PASSIVE_MCHW] =
        wrapper_Draw(ioWrapper, wrapper_Parameter(model, 0), inM, passiveWrap_Positive, *ioW);
    deviation[PASSIVE_MCHL] =
        wrapper_Draw(ioWrapper, wrapper_Parameter(model, 1), inM, passiveWrap_Positive, *ioL);
    ioWrapper->mNominal[PASSIVE_W0] = *ioW;
    ioWrapper->mNominal[PASSIVE_L0] = *ioL;
    *ioW += deviation[PASSIVE_MCHW];
    *ioL += deviation[PASSIVE_MCHL];
    // Comes after the geometry update because the dispersed area sets the spread: with W = 2, L =
    // 3 and M = 4 the sigma is divided by sqrt(24).
    deviation[PASSIVE_MCHV] =
        wrapper_Draw(ioWrapper, inSigmaValue, inM * *ioW * *ioL, passiveWrap_AboveMinusOne, 0.0);
}

// Needs passiveWrap_Disperse first, which makes both nominal factors positive. Nominal 2 by 1
// widened to 2.2 by 1 gives 1.1.
double passiveWrap_AreaRatio(const T_NoiseWrapperInstance *inWrapper, double inW, double inL) {
    return inW * inL / (inWrapper->mNominal[PASSIVE_W0] * inWrapper->mNominal[PASSIVE_L0]);
}

void passiveWrap_Evaluate(const T_NoiseWrapperInstance *inWrapper, double *ioValue) {
    char error[kPassiveErrorSize] = "";
    double value = 0.0;
    // The result goes through a local variable, so a failed evaluation cannot disturb *ioValue.
    if (KORVA_FormulaEvaluate(inWrapper->mDynamic, ANALYSIS_TRAN, KORVA_SimulationAnalogTime,
                              &value, error, sizeof error))
        *ioValue = value;
    else
        KORVA_TypedWarning(WARNING_DEVPARAM, "%s\n", error);
}

void passiveWrap_PrintLines(const T_NoiseWrapperInstance *inWrapper, int16_t inLevel, double inW,
                            double inL, double inM, double inSigmaValue, const char *inValueName) {
    const T_NoiseWrapperModel *model = inWrapper->mModel;
    const double *deviation = inWrapper->mDeviations;
    if (inLevel == 3)
        KORVA_Message("  SigW =%13.5e,  SigL =%13.5e,  SigC =%13.5e\n",
                      wrapper_Parameter(model, 0) / std::sqrt(inM),
                      wrapper_Parameter(model, 1) / std::sqrt(inM),
                      inSigmaValue / std::sqrt(inW * inL * inM));
    if (inLevel == 1 || inLevel == 3)
        KORVA_Message("  mchW =%13.5e,  mchL =%13.5e,  mch%s =%13.5e\n", deviation[PASSIVE_MCHW],
                      deviation[PASSIVE_MCHL], inValueName, deviation[PASSIVE_MCHV]);
}

// Length comes before width here, the reverse of the deviation slots. The name tables of the
// wrappers must follow these positions, and their parameters 0 and 1 must be the width and length
// sigmas.
double passiveWrap_Variable(const T_NoiseWrapperInstance *inWrapper, int inPosition, double inW,
                            double inL, double inM, double inSigmaValue) {
    const T_NoiseWrapperModel *model = inWrapper->mModel;
    switch (inPosition) {
    case 0:
        return inWrapper->mDeviations[PASSIVE_MCHL];
    case 1:
        return inWrapper->mDeviations[PASSIVE_MCHW];
    case 2:
        return inWrapper->mDeviations[PASSIVE_MCHV];
    case 3:
        return wrapper_Parameter(model, 1) / std::sqrt(inM);
    case 4:
        return wrapper_Parameter(model, 0) / std::sqrt(inM);
    case 5:
        return inSigmaValue / std::sqrt(inM * inW * inL);
    default:
        return 0.0;
    }
}

void passiveWrap_Dump(const T_NoiseWrapperModel *inModel, const char *inValueName,
                      double inSigmaValue) {
    KORVA_Message("Model: %s, %s, Sublevel= %s\n", inModel->mWrapped->mName, gWrapper.mKindName,
                  inModel->mSublevel);
    KORVA_Message("Control Parameters\n");
    KORVA_Message("   sigmaW= %13.5e,   sigmaL= %13.5e,   sigma%s= %13.5e\n",
                  wrapper_Parameter(inModel, 0), wrapper_Parameter(inModel, 1), inValueName,
                  inSigmaValue);
}

void passiveWrap_FreeInstance(T_NoiseWrapperInstance *ioWrapper) {
    KORVA_FormulaDelete(ioWrapper->mDynamic);
    // Clearing the pointer keeps a second release from deleting the same formula again, as when
    // R_DestroyInstance is followed by wrapper_FreeInstance.
    ioWrapper->mDynamic = nullptr;
}
