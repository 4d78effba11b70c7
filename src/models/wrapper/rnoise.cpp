// The resistor's mismatch and thermal-noise wrapper (letter R): width, length and a relative
// resistance deviation in randomized runs, and the thermal noise current sqrt(4kT G) of the
// wrapped resistor in transient-noise runs.
#include <cmath>

#include "korva/circuit.h"
#include "korva/formula.h"
#include "korva/messages.h"
#include "korva/transient_noise.h"
#include "models/common/physics.h"
#include "models/wrapper/passive_wrap.h"

namespace {

// Positions in kRnoiseParameters. The width and length sigmas must stay at 0 and 1, where the
// passive functions read them by number.
enum { R_SIGMAW, R_SIGMAL, R_SIGMAR, R_ACCESS, R_GNOISE };

const T_WrapperParameter kRnoiseParameters[] = {
    {"SIGMAW", 0.0, false}, {"SIGMAL", 0.0, false}, {"SIGMAR", 0.0, false},
    {"ACCESS", 0.0, true},  {"GNOISE", 0.0, false}, {nullptr, 0.0, false},
};

// No variable of the plug-in is read by name, but NEXT_INDEX is still needed: it gives the number
// at which the wrapper's own variables begin.
const char *const kRnoiseWrapped[] = {"NEXT_INDEX"};

// Starts at 6 because positions 0 to 5 go to passiveWrap_Variable.
enum { RV_MATCH = 6, RV_SENSW, RV_SENSL, RV_SENSR, RV_ITNOISE };

const char *const kRnoiseVariables[] = {"MCHL",  "MCHW",  "MCHR",    "SIGL",
                                        "SIGW",  "SIGR",  "MATCH",   "SENSW",
                                        "SENSL", "SENSR", "ITNOISE", "NEXT_INDEX"};

// Names under which a formula on the device line means the resistance; the comparison ignores
// case.
const char *const kRnoiseValueNames[] = {"VALUE", "R"};

T_ResistorInstanceHead *rnoise_Resistor(const T_NoiseWrapperInstance *inWrapper) {
    return reinterpret_cast<T_ResistorInstanceHead *>(inWrapper->mWrapped);
}

double rnoise_Sigma(const T_NoiseWrapperInstance *inWrapper) {
    return wrapper_Parameter(inWrapper->mModel, R_SIGMAR);
}

// Runs before the plug-in creates the resistor; false makes wrapper_CreateInstance give up without
// calling the plug-in.
bool rnoise_PreCreate(T_NoiseWrapperInstance *ioWrapper, const char *inScope,
                      T_ParamValueArray *inParams) {
    return passiveWrap_ScanLine(ioWrapper, inScope, inParams, kRnoiseValueNames);
}

// Takes over the freshly created resistor: its formula is dropped, its conductance becomes the
// nominal value and its geometry is dispersed in place. The conductance itself changes later, in
// rnoise_InitInstance. The result 1 means created.
int16_t rnoise_PostCreate(T_NoiseWrapperInstance *ioWrapper) {
    T_ResistorInstanceHead *resistor = rnoise_Resistor(ioWrapper);
    // From now on the wrapper evaluates the value.
    KORVA_FormulaDelete(resistor->mDynamic);
    // The plug-in must not find the deleted formula, either to evaluate it or to free it again.
    resistor->mDynamic = nullptr;
    ioWrapper->mNominal[PASSIVE_VALUE0] = resistor->mConductance;
    passiveWrap_Disperse(ioWrapper, &resistor->mW, &resistor->mL, resistor->mMultiplicity,
                         rnoise_Sigma(ioWrapper));
    // Records the conductance as already seen, so that the first initialization does not mistake
    // it for a swept value.
    ioWrapper->mWritten = resistor->mConductance;
    // The null test allows a second creation after R_DestroyInstance has released the source.
    if (ioWrapper->mWhite[0] == nullptr)
        ioWrapper->mWhite[0] = KORVA_AllocWhiteNoise();
    return 1;
}

// Rebuilds the conductance from the nominal value at each call, so the deviations do not pile up
// over repeated initializations. wrapper_InitInstance has already made sure that the plug-in
// offers the operation called here.
void rnoise_InitInstance(T_NoiseWrapperInstance *ioWrapper, double inTemperature) {
    T_ResistorInstanceHead *resistor = rnoise_Resistor(ioWrapper);
    double &g0 = ioWrapper->mNominal[PASSIVE_VALUE0];
    if (ioWrapper->mDynamic != nullptr) {
        // The formula gives a resistance while the slot holds a conductance; 0 maps to 0 both ways
        // to avoid a division by zero. Starting from the present value means that a failed
        // evaluation changes nothing apart from rounding.
        double resistance = g0 != 0.0 ? 1.0 / g0 : 0.0;
        passiveWrap_Evaluate(ioWrapper, &resistance);
        g0 = resistance != 0.0 ? 1.0 / resistance : 0.0;
    } else if (resistor->mConductance != ioWrapper->mWritten) {
        // A value sweep of the kernel changed it: that is the new nominal value.
        g0 = resistor->mConductance;
    }
    // The deviation applies to the resistance and therefore divides. With g0 = 0.01, a width 1.1
    // times nominal, nominal length and a deviation of 0.25, the result is 0.01 * 1.1 / 1.25 =
    // 0.0088. The divisor is positive because the draw accepts just deviations above -1.
    resistor->mConductance = g0 * (resistor->mW / ioWrapper->mNominal[PASSIVE_W0]) *
                             (ioWrapper->mNominal[PASSIVE_L0] / resistor->mL) /
                             (1.0 + ioWrapper->mDeviations[PASSIVE_MCHV]);
    // Must hold exactly what was written: the next call compares for equality to notice a change
    // from outside.
    ioWrapper->mWritten = resistor->mConductance;
    ioWrapper->mModel->mOps.mInitInstance(ioWrapper->mWrapped, inTemperature);
    ioWrapper->mNoise[0] = 0.0;
}

// Loads the wrapped resistor, then adds the thermal noise current in an active transient-noise
// run.
void rnoise_Bim(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    // A formula may depend on time, so the conductance has to be renewed before the plug-in loads
    // it.
    if (ioWrapper->mDynamic != nullptr)
        wrapper_InitInstance(ioWrapper->mWrapped, ioBim->mTemperature);
    // If the load is entered again while the flag is set, the inner call just forwards and
    // returns; noise and flag are left to the outermost call, so the noise is added once.
    bool outer = ioWrapper->mForwarding == 0;
    ioWrapper->mForwarding = 1;
    ioWrapper->mModel->mOps.mBim(ioWrapper->mWrapped, ioBim);
    if (!outer)
        return;
    ioWrapper->mForwarding = 0;
    double gain = wrapper_Parameter(ioWrapper->mModel, R_GNOISE);
    if (!wrapper_NoiseActive(ioWrapper, gain, ioBim))
        return;
    T_ResistorInstanceHead *resistor = rnoise_Resistor(ioWrapper);
    // The source already carries sqrt(4kT), so the factor sqrt(G) completes the amplitude: G =
    // 0.04 multiplies it by 0.2. The magnitude keeps the root real for a negative conductance.
    double i = KORVA_GetWhiteNoise(ioWrapper->mWhite[0]) *
               std::sqrt(std::fabs(resistor->mConductanceT)) * gain;
    ioWrapper->mNoise[0] = i;
    // The reported current and the two node residuals change together; the node terms are equal
    // and opposite, so charge is conserved.
    resistor->mCurrent -= i;
    ioBim->ires[resistor->mHead.mNode1] -= i;
    ioBim->ires[resistor->mHead.mNode2] += i;
}

// The forwarded call with the forwarding flag set around it.
template <typename Call> void rnoise_Flagged(T_NoiseWrapperInstance *ioWrapper, Call inCall) {
    // A nested call finds the flag set and leaves it so; clearing it there would end the outer
    // call's forwarding early.
    bool outer = ioWrapper->mForwarding == 0;
    ioWrapper->mForwarding = 1;
    inCall();
    if (outer)
        ioWrapper->mForwarding = 0;
}

// Sets the white-noise amplitude to sqrt(4kT) when inZero is 0 and noise is asked for, then
// forwards. The conductance is left out because it may change during the run; rnoise_Bim
// multiplies it in.
void rnoise_AssignTemporal(T_NoiseWrapperInstance *ioWrapper, int32_t inZero, double *inVt) {
    if (inZero == 0 && wrapper_NoiseAsked(wrapper_Parameter(ioWrapper->mModel, R_GNOISE)))
        KORVA_InitWhiteNoise(ioWrapper->mWhite[0],
                             std::sqrt(kFourBoltzmann * KORVA_GetFTemperature()));
    rnoise_Flagged(ioWrapper, [&] {
        ioWrapper->mModel->mOps.mAssignTemporalParameters(ioWrapper->mWrapped, inZero, inVt);
    });
}

void rnoise_Current(T_NoiseWrapperInstance *ioWrapper, double *inVt) {
    rnoise_Flagged(ioWrapper, [&] { ioWrapper->mModel->mOps.mCurrent(ioWrapper->mWrapped, inVt); });
}

double rnoise_Variable(const T_NoiseWrapperInstance *inWrapper, int inPosition) {
    const T_ResistorInstanceHead *resistor = rnoise_Resistor(inWrapper);
    switch (inPosition) {
    case RV_MATCH:
        // mNoise is held as a square and is reported as its root.
        return std::sqrt(resistor->mNoise);
    case RV_SENSW:
    case RV_SENSL:
    case RV_SENSR:
        return 0.0;
    case RV_ITNOISE:
        return inWrapper->mNoise[0];
    default:
        return passiveWrap_Variable(inWrapper, inPosition, resistor->mW, resistor->mL,
                                    resistor->mMultiplicity, rnoise_Sigma(inWrapper));
    }
}

void rnoise_OutputOpInfo(T_NoiseWrapperInstance *ioWrapper, double *inVt, int16_t inLevel) {
    const T_ResistorInstanceHead *resistor = rnoise_Resistor(ioWrapper);
    wrapper_PrintHeader(ioWrapper, nullptr);
    passiveWrap_PrintLines(ioWrapper, inLevel, resistor->mW, resistor->mL, resistor->mMultiplicity,
                           rnoise_Sigma(ioWrapper), "R");
    rnoise_Flagged(ioWrapper, [&] {
        ioWrapper->mModel->mOps.mOutputOpInfo(ioWrapper->mWrapped, inVt, inLevel);
    });
}

void rnoise_Dump(const T_NoiseWrapperModel *inModel) {
    passiveWrap_Dump(inModel, "R", wrapper_Parameter(inModel, R_SIGMAR));
    KORVA_Message("   GNoise= %13.5e\n", wrapper_Parameter(inModel, R_GNOISE));
}

} // namespace

// The two null hooks after mCurrent are mLoadForAC and mShift. Small-signal loading needs no
// addition, since the mismatch is already in the conductance that the plug-in uses.
const T_WrapperDescription gWrapper = {
    "R",
    "RNOISE",
    DEVICE_R,
    kRnoiseParameters,
    kRnoiseWrapped,
    kRnoiseVariables,
    false,
    false,
    nullptr,
    rnoise_PreCreate,
    rnoise_PostCreate,
    rnoise_InitInstance,
    rnoise_Bim,
    rnoise_AssignTemporal,
    rnoise_Current,
    nullptr,
    nullptr,
    rnoise_Variable,
    rnoise_OutputOpInfo,
    rnoise_Dump,
    passiveWrap_FreeInstance,
};

KORVA_WRAPPER_EXPORTS(R)

KORVA_WRAPPER_EXPORT void R_DestroyInstance(T_DeviceInstance *ioInstance) {
    T_NoiseWrapperInstance *wrapper = wrapper_Instance(ioInstance);
    if (wrapper == nullptr)
        return;
    passiveWrap_FreeInstance(wrapper);
    KORVA_FreeWhiteNoise(wrapper->mWhite[0]);
    wrapper->mWhite[0] = nullptr;
}
