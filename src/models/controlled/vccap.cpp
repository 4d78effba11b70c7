// The voltage-controlled capacitor (letter G): a capacitance C(x) s M between the output nodes,
// C from the control law without its constant term, s its temperature factor, integrated as the
// capacitor is:
//
//   I = C s M (V - V_react) / h'  (less the last accepted current under the trapezoidal rule)
//
// An operating point sees an open circuit; AC the admittance j omega C s M.
#include "models/controlled/element.h"

KORVA_CONTROLLED_ELEMENT_EXPORTS

KORVA_PLUGIN_EXPORT void G_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_ControlledElement *instance = element(ioInstance);
    T_CurrentOutput &source = instance->mSource;
    int32_t plus = source.mHead.mNodePlus;
    int32_t minus = source.mHead.mNodeMinus;
    double scale = 1.0;
    instance->mValue = ctsource_Evaluate(&source.mLaw, ioBim, plus, &scale);
    double g = 0.0;
    double current = 0.0;
    if (ioBim->mTimeDomain == 1) {
        g = instance->mValue * source.mLaw.mMultiplier / ioBim->h_prime;
        double voltage = ioBim->vt[plus] - ioBim->vt[minus];
        double previous = ioBim->vt_react[plus] - ioBim->vt_react[minus];
        current = g * (voltage - previous);
        if (ioBim->method == METHOD_TRAP)
            current -= instance->mPreviousCurrent;
    }
    instance->mConductance = g;
    source.mHead.mCurrent = current;
    ioBim->ires[plus] += current;
    ioBim->ires[minus] -= current;
    if (ioBim->mLoadMatrix == 1)
        element_StampOutput(instance, 0, g);
}

KORVA_PLUGIN_EXPORT void G_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t,
                                                    double *) {
    T_ControlledElement *instance = element(ioInstance);
    instance->mSource.mHead.mCurrent = 0.0;
    instance->mPreviousCurrent = 0.0;
    ctsource_AssignParameters(ioInstance, 0, nullptr);
}

KORVA_PLUGIN_EXPORT void G_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    T_ControlledElement *instance = element(ioInstance);
    instance->mPreviousCurrent = instance->mSource.mHead.mCurrent;
    ctsource_ShiftParameters(ioInstance);
}

KORVA_PLUGIN_EXPORT void G_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_ControlledElement *instance = element(ioInstance);
    double y = ioBim->omega * instance->mValue * instance->mSource.mLaw.mMultiplier;
    element_StampOutput(instance, 1, y);
    instance->mConductance = y;
}

KORVA_PLUGIN_EXPORT void G_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_ControlledElement *instance = element(ioInstance);
    T_CurrentSourceHead &head = instance->mSource.mHead;
    double y = instance->mConductance;
    head.mCurrent = -y * (ioBim->jires[head.mNodePlus] - ioBim->jires[head.mNodeMinus]);
    head.mCurrentImag = y * (ioBim->ires[head.mNodePlus] - ioBim->ires[head.mNodeMinus]);
}
