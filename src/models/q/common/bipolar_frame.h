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

// The small-signal voltages of the terminals.
struct T_BipolarPhasors {
    std::complex<double> mC;
    std::complex<double> mB;
    std::complex<double> mE;
    std::complex<double> mS;
    std::complex<double> mBx;
};

template <typename Record>
T_BipolarPhasors bipolar_PhasorsOf(const Record *inInstance, const TRANS_PARAM_BIM *inBim) {
    T_BipolarTerminals t = bipolar_TerminalsOf(inInstance);
    return {cell_NodeVoltage(inBim, t.mC), cell_NodeVoltage(inBim, t.mB),
            cell_NodeVoltage(inBim, t.mE), cell_NodeVoltage(inBim, t.mS),
            cell_NodeVoltage(inBim, t.mBx)};
}

// Keeps the terminal currents of a small-signal load, with the current of the junctions'
// minimum conductance inGmin (base-emitter and base-collector) when the load asks for it.
template <typename Record>
void bipolar_StoreSmallSignal(Record *ioInstance, const TRANS_PARAM_BIM *inBim, double inGmin,
                              const T_BipolarPhasors &inV, std::complex<double> inCollector,
                              std::complex<double> inBase, std::complex<double> inEmitter,
                              std::complex<double> inSubstrate) {
    if (inBim->mGminInDeviceCurrent) {
        inCollector += inGmin * (inV.mC - inV.mB);
        inEmitter += inGmin * (inV.mE - inV.mB);
        inBase += inGmin * (inV.mB - inV.mE) + inGmin * (inV.mB - inV.mC);
    }
    bipolar_StoreCurrents(&ioInstance->mHead, inCollector, inBase, inEmitter, inSubstrate);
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
