// The voltage-controlled resistor (letter G): a resistance R(x) s / M between the output nodes,
// R from the control law without its constant term, s its temperature factor:
//
//   I = V(out+, out-) M / (R s),  dI/dV = M / (R s),  dI/dx_k = -I R'(x_k) / R
//
// The last term enters the controlling columns, so that Newton and AC see the whole law. |R s|
// is held above a floor, so that a law passing through 0 never divides by it.
#include <cmath>

#include "models/controlled/element.h"

namespace {

constexpr double kMinimumResistance = 1e-6; // ohm

} // namespace

KORVA_CONTROLLED_ELEMENT_EXPORTS

KORVA_PLUGIN_EXPORT void G_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_ControlledElement *instance = element(ioInstance);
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
    instance->mValue = resistance;
    instance->mConductance = g;
    instance->mSlopeFactor = -current / resistance;
    source.mHead.mCurrent = current;
    ioBim->ires[plus] += current;
    ioBim->ires[minus] -= current;
    if (ioBim->mLoadMatrix == 1) {
        element_StampOutput(instance, 0, g);
        ctsource_StampCurrentTaps(source.mTaps, law.mSlopes, instance->mSlopeFactor * scale);
    }
}

KORVA_PLUGIN_EXPORT void G_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *) {
    T_ControlledElement *instance = element(ioInstance);
    T_ControlLaw &law = instance->mSource.mLaw;
    element_StampOutput(instance, 0, instance->mConductance);
    ctsource_StampCurrentTaps(instance->mSource.mTaps, law.mAcSlopes,
                              instance->mSlopeFactor * ctsource_SmallSignalScale(&law));
}

// The small-signal current through the output: the conductance's part and the law's.
KORVA_PLUGIN_EXPORT void G_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_ControlledElement *instance = element(ioInstance);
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
