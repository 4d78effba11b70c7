// The steps of the bipolar entry points that differ between the two plug-ins only by their
// instance record. A record has the bipolar head mHead, the series resistors mResistorE,
// mResistorB, mResistorC, the base terminal outside the base resistor mBaseExternal, OFF as
// mOff, the charges mCharges and, from the last evaluation of one device, mIe, mGm, mGpi, mGo
// and mGmu.
#pragma once

#include <cmath>
#include <complex>

#include "models/common/cells.h"
#include "models/q/common/bipolar.h"

template <typename Record> Record *bipolar_Record(T_DeviceInstance *inInstance) {
    return reinterpret_cast<Record *>(inInstance);
}

// Reads the instance line (M already holds the model's default) and creates the series
// resistors of RC, RB and RE (ohms of a unit-area device); false when one cannot be made.
template <typename Record>
bool bipolar_CreateInstance(Record *ioInstance, const T_ParamValueArray *inParams,
                            const T_LineKeyword *inKeywords, double inMultiplicity, double inRc,
                            double inRb, double inRe) {
    bipolar_ReadLine(&ioInstance->mHead, inParams, inKeywords, &ioInstance->mOff, inMultiplicity);
    return bipolar_CreateResistors(&ioInstance->mHead, inRc, inRb, inRe,
                                   {&ioInstance->mResistorE, &ioInstance->mResistorB,
                                    &ioInstance->mResistorC, &ioInstance->mBaseExternal});
}

// The nodes of the four terminals and of the external base.
struct T_BipolarTerminals {
    int32_t mC;
    int32_t mB;
    int32_t mE;
    int32_t mS;
    int32_t mBx;
};

template <typename Record> T_BipolarTerminals bipolar_TerminalsOf(const Record *inInstance) {
    const int32_t *nodes = inInstance->mHead.mHead.mNodes;
    return {nodes[Q_COLLECTOR], nodes[Q_BASE], nodes[Q_EMITTER], nodes[Q_SUBSTRATE],
            inInstance->mBaseExternal};
}

template <typename Record> T_BipolarState bipolar_StateOf(const Record *inInstance) {
    const double *cap = inInstance->mCharges.mCap;
    return {inInstance->mHead.mIb,
            inInstance->mHead.mIc,
            inInstance->mIe,
            inInstance->mGm,
            inInstance->mGpi,
            inInstance->mGo,
            inInstance->mGmu,
            cap[QC_BE],
            cap[QC_BC],
            cap[QC_SC],
            cap[QC_BXC]};
}

// The conductances of one device: rows collector, base, emitter by the same columns.
using T_BipolarConductances = double[3][3];

// The terminal currents of a small-signal load from the conductances, the capacitances inCap
// and the diffusion transcapacitance, times M, with the current of the junctions' minimum
// conductance (base-emitter and base-collector) when the load asks for it; kept in the head.
template <typename Record>
void bipolar_StoreSmallSignal(Record *ioInstance, const TRANS_PARAM_BIM *inBim,
                              const T_BipolarConductances &inG, const double inCap[QC_COUNT]) {
    using Complex = std::complex<double>;
    T_BipolarTerminals t = bipolar_TerminalsOf(ioInstance);
    Complex vc = cell_NodeVoltage(inBim, t.mC);
    Complex vb = cell_NodeVoltage(inBim, t.mB);
    Complex ve = cell_NodeVoltage(inBim, t.mE);
    Complex vs = cell_NodeVoltage(inBim, t.mS);
    Complex vbx = cell_NodeVoltage(inBim, t.mBx);
    double m = ioInstance->mHead.mM;
    double gmin = bipolar_Gmin(&ioInstance->mHead, inBim);
    Complex jw(0.0, inBim->omega * m);
    const double *cap = inCap;
    Complex collector =
        m * (inG[0][0] * vc + inG[0][1] * vb + inG[0][2] * ve) +
        jw * (cap[QC_BC] * (vc - vb) + cap[QC_SC] * (vc - vs) + cap[QC_BXC] * (vc - vbx));
    Complex diffusion = jw * ioInstance->mCharges.mCbeByVbc * (vb - vc);
    Complex emitter = m * (inG[2][0] * vc + inG[2][1] * vb + inG[2][2] * ve) +
                      jw * cap[QC_BE] * (ve - vb) - diffusion;
    Complex base = m * (inG[1][0] * vc + inG[1][1] * vb + inG[1][2] * ve) + diffusion +
                   jw * (cap[QC_BE] * (vb - ve) + cap[QC_BC] * (vb - vc) + cap[QC_BS] * (vb - vs));
    Complex substrate =
        jw * (cap[QC_SC] * (vs - vc) + cap[QC_BS] * (vs - vb) + cap[QC_BXS] * (vs - vbx));
    if (inBim->mGminInDeviceCurrent) {
        collector += gmin * (vc - vb);
        emitter += gmin * (ve - vb);
        base += gmin * (vb - ve) + gmin * (vb - vc);
    }
    bipolar_StoreCurrents(&ioInstance->mHead, collector, base, emitter, substrate);
}

// The noise of one device, inFlicker(ib) giving KF |ib|^AF of the floored base current; the
// resistors' noise is copied from those that are there.
template <typename Record, typename Flicker>
void bipolar_Noise(Record *ioInstance, TRANS_PARAM_BIM *ioBim, Flicker inFlicker) {
    constexpr double kCurrentFloor = 1e-20;
    T_BipolarInstanceHead *head = &ioInstance->mHead;
    double ib = std::fmax(std::fabs(head->mIb), kCurrentFloor);
    bipolar_ComputeNoise(head, ioBim, head->mIb, head->mIc, inFlicker(ib), ioInstance->mResistorB,
                         ioInstance->mResistorC, ioInstance->mResistorE);
}

// The value of an internal variable by the plug-in's numbering, with the resistances in
// effect of one device.
template <typename Record>
double bipolar_VariableValue(const Record *inInstance, int16_t inIndex, bool inWithLogFt,
                             double inRb, double inRc, double inRe) {
    T_BipolarVariable variable = bipolar_VariableOfIndex(inIndex, inWithLogFt);
    switch (variable) {
    case QV_POWER:
        return inInstance->mPower;
    case QV_RB:
        return inRb;
    case QV_RC:
        return inRc;
    case QV_RE:
        return inRe;
    default:
        return bipolar_Variable(&inInstance->mHead, bipolar_StateOf(inInstance), variable);
    }
}
