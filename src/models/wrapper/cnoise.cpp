// The capacitor's mismatch wrapper (letter C): width, length and a relative capacitance
// deviation in randomized runs, applied to every coefficient of C(V); no noise.
#include "korva/formula.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "models/wrapper/passive_wrap.h"

namespace {

// Scales a wrapped capacitor's coefficients and forwards its evaluation to the wrapped model.
// cnoise_PostCreate saves the coefficients in mNominalValues, and cnoise_Apply rewrites the
// capacitor's mValues from those copies. cnoise_InitInstance refreshes nominal coefficient 0,
// applies the factor again and then initializes the wrapped model. mWritten ties these steps
// together: it remembers the coefficient 0 last stored here, so that a different value found later
// is taken as a new nominal one.
enum { C_SIGMAW, C_SIGMAL, C_SIGMAC, C_ACCESS, C_GNOISE };

// Rows follow the order of the enumerators above, SIGMAW at 0 to GNOISE at 4, and the row with a
// null name ends the table. A new parameter needs its row and its enumerator at the same position.
const T_WrapperParameter kCnoiseParameters[] = {
    {"SIGMAW", 0.0, false}, {"SIGMAL", 0.0, false}, {"SIGMAC", 0.0, false},
    {"ACCESS", 0.0, true},  {"GNOISE", 0.0, false}, {nullptr, 0.0, false},
};

const char *const kCnoiseWrapped[] = {"NEXT_INDEX"};

const char *const kCnoiseVariables[] = {"MCHL", "MCHW", "MCHC",      "SIGL",
                                        "SIGW", "SIGC", "NEXT_INDEX"};

const char *const kCnoiseValueNames[] = {"C", "VALUE"};

T_CapacitorInstanceHead *cnoise_Capacitor(const T_NoiseWrapperInstance *inWrapper) {
    return reinterpret_cast<T_CapacitorInstanceHead *>(inWrapper->mWrapped);
}

double cnoise_Sigma(const T_NoiseWrapperInstance *inWrapper) {
    return wrapper_Parameter(inWrapper->mModel, C_SIGMAC);
}

bool cnoise_PreCreate(T_NoiseWrapperInstance *ioWrapper, const char *inScope,
                      T_ParamValueArray *inParams) {
    return passiveWrap_ScanLine(ioWrapper, inScope, inParams, kCnoiseValueNames);
}

// Every coefficient from its nominal value, the geometric change and the deviation.
void cnoise_Apply(T_NoiseWrapperInstance *ioWrapper) {
    // The factor multiplies the geometric ratio by one plus the relative deviation. With a ratio
    // of 1.02 and a deviation of -0.01 it is 1.02 * 0.99 = 1.0098, so a nominal 2 pF becomes
    // 2.0196 pF.
    T_CapacitorInstanceHead *capacitor = cnoise_Capacitor(ioWrapper);
    double factor = passiveWrap_AreaRatio(ioWrapper, capacitor->mW, capacitor->mL) *
                    (1.0 + ioWrapper->mDeviations[PASSIVE_MCHV]);
    // Starting from the nominal copies keeps repeated calls from compounding the factor.
    for (int16_t k = 0; k < capacitor->mCount; k++)
        capacitor->mValues[k] = ioWrapper->mNominalValues[k] * factor;
    ioWrapper->mWritten = capacitor->mValues[0];
}

int16_t cnoise_PostCreate(T_NoiseWrapperInstance *ioWrapper) {
    T_CapacitorInstanceHead *capacitor = cnoise_Capacitor(ioWrapper);
    // The capacitor gives up its own expression, and the null keeps it from holding a deleted
    // pointer. From here on a changing value comes through the wrapper's mDynamic, into nominal
    // coefficient 0.
    KORVA_FormulaDelete(capacitor->mDynamic);
    capacitor->mDynamic = nullptr;
    ioWrapper->mNominalValues = KORVA_AllocatePolynomArray(capacitor->mCount);
    if (ioWrapper->mNominalValues == nullptr) {
        KORVA_Error("%s: unable to allocate %s value (out of memory)\n", wrapper_Name(ioWrapper),
                    capacitor->mCount == 1 ? "linear" : "polynomial");
        return 0;
    }
    // The copy has to come before cnoise_Apply, which reads mNominalValues and overwrites mValues.
    for (int16_t k = 0; k < capacitor->mCount; k++)
        ioWrapper->mNominalValues[k] = capacitor->mValues[k];
    // Takes width and length by address and runs before cnoise_Apply, whose area ratio and
    // deviation depend on the result.
    passiveWrap_Disperse(ioWrapper, &capacitor->mW, &capacitor->mL, capacitor->mM,
                         cnoise_Sigma(ioWrapper));
    cnoise_Apply(ioWrapper);
    return 1;
}

void cnoise_InitInstance(T_NoiseWrapperInstance *ioWrapper, double inTemperature) {
    T_CapacitorInstanceHead *capacitor = cnoise_Capacitor(ioWrapper);
    // An expression takes precedence. Without one, a coefficient 0 that differs from mWritten was
    // set from outside since the last apply and becomes the new nominal value: with the factor
    // 1.0098, a 3 pF found here is stored back as 3.0294 pF. The exact comparison works because
    // mWritten is a copy of the same double. Higher coefficients keep their nominal values from
    // creation.
    if (ioWrapper->mDynamic != nullptr)
        passiveWrap_Evaluate(ioWrapper, &ioWrapper->mNominalValues[0]);
    else if (capacitor->mValues[0] != ioWrapper->mWritten)
        ioWrapper->mNominalValues[0] = capacitor->mValues[0];
    cnoise_Apply(ioWrapper);
    // The wrapped model is initialized last, so that it sees the scaled coefficients.
    ioWrapper->mModel->mOps.mInitInstance(ioWrapper->mWrapped, inTemperature);
}

void cnoise_Bim(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    // An expression can change between loads, so the instance is initialized again at the present
    // temperature first; without one, the values of the last initialization stand.
    if (ioWrapper->mDynamic != nullptr)
        wrapper_InitInstance(ioWrapper->mWrapped, ioBim->mTemperature);
    ioWrapper->mModel->mOps.mBim(ioWrapper->mWrapped, ioBim);
}

void cnoise_AssignTemporal(T_NoiseWrapperInstance *ioWrapper, int32_t inZero, double *inVt) {
    ioWrapper->mModel->mOps.mAssignTemporalParameters(ioWrapper->mWrapped, inZero, inVt);
}

void cnoise_Current(T_NoiseWrapperInstance *ioWrapper, double *inVt) {
    ioWrapper->mModel->mOps.mCurrent(ioWrapper->mWrapped, inVt);
}

double cnoise_Variable(const T_NoiseWrapperInstance *inWrapper, int inPosition) {
    const T_CapacitorInstanceHead *capacitor = cnoise_Capacitor(inWrapper);
    return passiveWrap_Variable(inWrapper, inPosition, capacitor->mW, capacitor->mL, capacitor->mM,
                                cnoise_Sigma(inWrapper));
}

void cnoise_OutputOpInfo(T_NoiseWrapperInstance *ioWrapper, double *inVt, int16_t inLevel) {
    const T_CapacitorInstanceHead *capacitor = cnoise_Capacitor(ioWrapper);
    wrapper_PrintHeader(ioWrapper, nullptr);
    passiveWrap_PrintLines(ioWrapper, inLevel, capacitor->mW, capacitor->mL, capacitor->mM,
                           cnoise_Sigma(ioWrapper), "C");
    ioWrapper->mModel->mOps.mOutputOpInfo(ioWrapper->mWrapped, inVt, inLevel);
}

void cnoise_Dump(const T_NoiseWrapperModel *inModel) {
    passiveWrap_Dump(inModel, "C", wrapper_Parameter(inModel, C_SIGMAC));
    KORVA_Message("   GNoise= %13.5e\n", wrapper_Parameter(inModel, C_GNOISE));
}

} // namespace

// The two null entries after cnoise_Current are the places where DNOISE puts its AC load and shift
// functions. The capacitor needs no stamp of its own here, as its deviation already sits in the
// wrapped coefficients.
const T_WrapperDescription gWrapper = {
    "C",
    "CNOISE",
    DEVICE_C,
    kCnoiseParameters,
    kCnoiseWrapped,
    kCnoiseVariables,
    false,
    false,
    nullptr,
    cnoise_PreCreate,
    cnoise_PostCreate,
    cnoise_InitInstance,
    cnoise_Bim,
    cnoise_AssignTemporal,
    cnoise_Current,
    nullptr,
    nullptr,
    cnoise_Variable,
    cnoise_OutputOpInfo,
    cnoise_Dump,
    passiveWrap_FreeInstance,
};

KORVA_WRAPPER_EXPORTS(C)

KORVA_WRAPPER_EXPORT void C_DestroyInstance(T_DeviceInstance *ioInstance) {
    T_NoiseWrapperInstance *wrapper = wrapper_Instance(ioInstance);
    if (wrapper != nullptr)
        passiveWrap_FreeInstance(wrapper);
}
