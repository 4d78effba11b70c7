// The voltage-controlled resistor (letter G): a resistance R(x) s / M between the output nodes,
// R from the control law without its constant term, s its temperature factor:
//
//   I = V(out+, out-) M / (R s),  dI/dV = M / (R s),  dI/dx_k = -I R'(x_k) / R
//
// The last term enters the controlling columns, so that Newton and AC see the whole law. |R s|
// is held above a floor, so that a law passing through 0 never divides by it.
#include <cmath>

#include "korva/devices.h"
#include "models/controlled/outputs.h"

namespace {

constexpr T_LawForm kForm = {'G', false};
constexpr double kMinimumResistance = 1e-6; // ohm

struct T_VcrInstance {
    T_CurrentOutput mSource;
    double mConstant;    // P0 of a polynomial: read, not used
    double mResistance;  // R s of the last load
    double mConductance; // M / (R s) of the last load
    double mSlopeFactor; // -I / (R s): the law's slopes into the taps
    double *mCells[4];   // (out+,out+), (out-,out+), (out+,out-), (out-,out-)
};

T_VcrInstance *vcr(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_VcrInstance *>(inInstance);
}

void stampOutput(T_VcrInstance *ioInstance, double inConductance) {
    *ioInstance->mCells[0] += inConductance;
    *ioInstance->mCells[1] -= inConductance;
    *ioInstance->mCells[2] -= inConductance;
    *ioInstance->mCells[3] += inConductance;
}

} // namespace

const T_PluginDescription gPlugin = {"G",
                                     "Voltage Controlled Current Source",
                                     DEVICE_G,
                                     sizeof(T_DeviceModel),
                                     sizeof(T_VcrInstance),
                                     nullptr,
                                     nullptr};

KORVA_PLUGIN_SKELETON(G)
KORVA_PLUGIN_FREE_INSTANCE(G, ctsource_Free)

// A law without a gain, coefficients or a table is refused by the reading.
KORVA_PLUGIN_EXPORT int16_t G_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    T_VcrInstance *instance = vcr(ioInstance);
    if (!ctsource_Create(ioInstance, inScope, inParams, inMultiplicity, kForm))
        return 0;
    instance->mConstant = instance->mSource.mLaw.mConstant;
    instance->mSource.mLaw.mConstant = 0.0;
    return 1;
}

KORVA_PLUGIN_EXPORT void G_InitInstance(T_DeviceInstance *ioInstance, double inKelvin) {
    ctsource_InitInstance(ioInstance, inKelvin);
}

KORVA_PLUGIN_EXPORT int16_t G_SMLink(T_DeviceInstance *ioInstance) {
    T_VcrInstance *instance = vcr(ioInstance);
    int32_t plus = instance->mSource.mHead.mNodePlus;
    int32_t minus = instance->mSource.mHead.mNodeMinus;
    return ctsource_Link(ioInstance, kForm) &&
                   KORVA_MakeLinkEntry(&instance->mCells[0], plus, plus) &&
                   KORVA_MakeLinkEntry(&instance->mCells[1], minus, plus) &&
                   KORVA_MakeLinkEntry(&instance->mCells[2], plus, minus) &&
                   KORVA_MakeLinkEntry(&instance->mCells[3], minus, minus)
               ? 1
               : 0;
}

KORVA_PLUGIN_EXPORT void G_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_VcrInstance *instance = vcr(ioInstance);
    T_CurrentOutput &source = instance->mSource;
    T_ControlLaw &law = source.mLaw;
    int32_t plus = source.mHead.mNodePlus;
    int32_t minus = source.mHead.mNodeMinus;
    double scale = 1.0;
    double resistance = ctsource_Evaluate(&law, ioBim, plus, &scale);
    if (std::fabs(resistance) < kMinimumResistance)
        resistance = std::copysign(kMinimumResistance, resistance);
    double g = law.mMultiplier / resistance;
    double current = g * (ioBim->vt[plus] - ioBim->vt[minus]);
    instance->mResistance = resistance;
    instance->mConductance = g;
    instance->mSlopeFactor = -current / resistance;
    source.mHead.mCurrent = current;
    ioBim->ires[plus] += current;
    ioBim->ires[minus] -= current;
    if (ioBim->mLoadMatrix == 1) {
        stampOutput(instance, g);
        ctsource_StampCurrentTaps(source.mTaps, law.mSlopes, instance->mSlopeFactor * scale);
    }
}

KORVA_PLUGIN_EXPORT void G_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *) {
    T_VcrInstance *instance = vcr(ioInstance);
    T_ControlLaw &law = instance->mSource.mLaw;
    stampOutput(instance, instance->mConductance);
    ctsource_StampCurrentTaps(instance->mSource.mTaps, law.mAcSlopes,
                              instance->mSlopeFactor * ctsource_SmallSignalScale(&law));
}

// The small-signal current through the output: the conductance's part and the law's.
KORVA_PLUGIN_EXPORT void G_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_VcrInstance *instance = vcr(ioInstance);
    T_CurrentSourceHead &head = instance->mSource.mHead;
    double g = instance->mConductance;
    ctsource_CurrentAC(ioInstance, ioBim);
    // The law's part came out with the slopes times M, the taps hold them times -I / (R s).
    double multiplier = instance->mSource.mLaw.mMultiplier;
    double factor = multiplier != 0.0 ? instance->mSlopeFactor / multiplier : 0.0;
    head.mCurrent =
        g * (ioBim->ires[head.mNodePlus] - ioBim->ires[head.mNodeMinus]) + factor * head.mCurrent;
    head.mCurrentImag = g * (ioBim->jires[head.mNodePlus] - ioBim->jires[head.mNodeMinus]) +
                        factor * head.mCurrentImag;
}

KORVA_CONTROLLED_FORMULA_EXPORTS(G)
