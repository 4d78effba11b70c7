/*
 * Turns the voltages of one evaluation into an oriented MOS bias, and from it into the charges of
 * drain, gate and source with their 3x3 capacitance matrix. mos_MeyerBias stores the oriented
 * voltages and the evaluation adds threshold, saturation voltage and their slopes;
 * mos_MeyerCharges reads all of these, so it has to run after them. The gate part is counted from
 * the previous accepted point, whose biases stay in the instance until mos_SettleMeyerCharges
 * replaces them. Bulk has no stored entry: its charge is what balances the other three.
 */
#include "models/mos_common/mos_meyer.h"

#include <cstring>
#include <utility>

#include "korva/circuit.h"
#include "models/common/physics.h"

// The channel voltages are stored in the oriented frame, but the diodes get the raw drain, source
// and bulk voltages, because each junction belongs to a fixed terminal whichever end acts as the
// drain.
T_MosBias mos_MeyerBias(T_MosInstance *ioInstance, const double inV[4], double inLeakage) {
    T_MosBias bias = mos_Orient(mos_Polarity(ioInstance), inV[0], inV[1], inV[2], inV[3]);
    ioInstance->mVds = bias.mVds;
    ioInstance->mVgs = bias.mVgs;
    mos_MeyerInstance(ioInstance)->mVbs = bias.mVbs;
    ioInstance->mReversed = bias.mReversed;
    mos_JunctionDiodes(ioInstance, inV[0], inV[2], inV[3],
                       kBoltzmannOverCharge * KORVA_GetFTemperature(), inLeakage);
    return bias;
}

void mos_MeyerCharges(T_MosInstance *ioInstance, const double *inVt) {
    T_MeyerMosInstance *instance = mos_MeyerInstance(ioInstance);
    T_SpiceMosInstance &spice = instance->mSpice;
    const T_SpiceMosModel &model = mos_SpiceModel(ioInstance);
    const T_SpiceMosGeometry &geometry = mos_SpiceGeometry(ioInstance);
    const T_MosInstanceHead &h = ioInstance->mHead;
    double p = model.mCommon.mHead.mHead.mPolarity;

    double vgs = ioInstance->mVgs;
    double vds = ioInstance->mVds;
    double vbs = instance->mVbs;
    T_MosMeyer meyer =
        mos_Meyer(vgs - ioInstance->mVth, model.mPhiT, geometry.mCoxWL, vds, ioInstance->mVdsat);
    double cgb = meyer.mC[MEYER_GB];
    double cgs = meyer.mC[MEYER_GS];
    double cgd = meyer.mC[MEYER_GD];
    // Each gate capacitance integrates its bias since the last accepted point: gate-bulk
    // vgs - vbs, gate-source vgs, gate-drain vgs - vds.
    double moved[MEYER_CAPACITANCES];
    moved[MEYER_GB] = vgs - vbs - instance->mVgbPrev;
    moved[MEYER_GS] = vgs - instance->mVgsPrev;
    moved[MEYER_GD] = vgs - vds - instance->mVgdPrev;
    // These are the charges on the far side of each capacitance, hence the minus; p brings them
    // from the oriented frame to the terminals' sign. With p = 1, cgs = 1 fF and a vgs that rose
    // by 0.1 V, dQgs is -0.1 fC and the gate gets +0.1 fC through qMeyer.
    double dQgb = -p * cgb * moved[MEYER_GB];
    double dQgs = -p * cgs * moved[MEYER_GS];
    double dQgd = -p * cgd * moved[MEYER_GD];
    double qMeyer = -(dQgd + dQgs + dQgb);
    bool reversed = ioInstance->mReversed;
    instance->mVgd = vgs - vds;
    instance->mVgb = vgs - vbs;

    double vD = inVt[h.mDrain];
    double vG = inVt[h.mGate];
    double vS = inVt[h.mSource];
    double vB = inVt[h.mBulk];
    T_MosJunctionCharges j = mos_JunctionCharges(ioInstance, inVt);
    instance->mCapBd = j.mCapBd;
    instance->mCapBs = j.mCapBs;
    instance->mQbdDrain = j.mQbdDrain;
    instance->mQbsSource = j.mQbsSource;
    instance->mQbJunction = j.mQbJunction;

    double cov = geometry.mCgsOverlap;
    double cgbo = geometry.mCgbOverlap;
    double vGS = vG - vS;
    double vGD = vG - vD;
    double vGB = vG - vB;
    double qG = cov * (vGS + vGD) + cgbo * vGB + qMeyer;
    double qB = dQgb + j.mQbJunction - cgbo * vGB;
    if (!reversed) {
        // The acting drain's charge is written out; the other end gets minus the sum of the rest,
        // so that drain, gate, source and bulk add up to zero. Expanded, mQ[2] comes to dQgs +
        // mQbsSource - cov * vGS.
        spice.mQ[0] = dQgd + j.mQbdDrain - cov * vGD;
        spice.mQ[2] = -(spice.mQ[0] + qG + qB);
        instance->mMeyerIncrement[0] = dQgd;
        instance->mMeyerIncrement[2] = dQgs;
    } else {
        // Here the source terminal acts as the drain and takes dQgd, while overlap and junction
        // charges stay with their own terminals.
        spice.mQ[2] = dQgd + j.mQbsSource - cov * vGS;
        spice.mQ[0] = -(spice.mQ[2] + qG + qB);
        instance->mMeyerIncrement[0] = dQgs;
        instance->mMeyerIncrement[2] = dQgd;
        // Puts both capacitances in terminal order for the stored values and the matrix below. It
        // must follow the dQ lines, which need them by acting end.
        std::swap(cgs, cgd);
    }
    spice.mQ[1] = qG;
    instance->mMeyerIncrement[1] = qMeyer;
    instance->mCapGb = cgb;
    instance->mCapGs = cgs;
    instance->mCapGd = cgd;

    double(&c)[3][3] = spice.mC;
    c[0][0] = cgd + j.mCapBd + cov;
    c[0][1] = -(cov + cgd);
    c[0][2] = 0.0;
    c[1][0] = -(cov + cgd);
    c[1][1] = 2.0 * cov + cgbo + cgb + cgs + cgd;
    c[1][2] = -(cov + cgs);
    c[2][0] = 0.0;
    c[2][1] = -(cov + cgs);
    c[2][2] = cgs + j.mCapBs + cov;

    double(&m)[3][3] = spice.mMovedC;
    // Where the capacitances are constant mos_Meyer fills no slopes, so mMovedC is cleared
    // instead; mos_SettleMeyerCharges subtracts it whatever the region.
    if (!meyer.mSloped) {
        memset(m, 0, sizeof m);
        return;
    }
    // The increments' slopes by the oriented vgs, vds, vbs (the polarity cancels against the
    // orientation's), through vgst = vgs - vth and the slopes of vth and vdsat the evaluation
    // stored; then by the terminals: vgs moves with the gate, vds with the acting drain, all
    // three against the acting source. The acting drain's row takes the gate-drain increment,
    // the acting source's the gate-source one, the gate's minus all three.
    const double *vthSlope = instance->mVthSlope;
    const double *vdsatSlope = instance->mVdsatSlope;
    int drain = reversed ? 2 : 0;
    int source = reversed ? 0 : 2;
    double rows[MEYER_CAPACITANCES][3];
    for (int k = 0; k < MEYER_CAPACITANCES; k++) {
        const double *s = meyer.mSlope[k];
        double byVgst = -moved[k] * s[MEYER_BY_VGST];
        double byVds = -moved[k] * s[MEYER_BY_VDS];
        double byVdsat = -moved[k] * s[MEYER_BY_VDSAT];
        double byVgs = byVgst * (1.0 - vthSlope[0]) + byVdsat * vdsatSlope[0];
        double byVdsOriented = -byVgst * vthSlope[1] + byVds + byVdsat * vdsatSlope[1];
        double byVbs = -byVgst * vthSlope[2] + byVdsat * vdsatSlope[2];
        rows[k][1] = byVgs;
        rows[k][drain] = byVdsOriented;
        rows[k][source] = -(byVgs + byVdsOriented + byVbs);
    }
    // In registers, not through the instance's fields.
    for (int column = 0; column < 3; column++) {
        double gd = rows[MEYER_GD][column];
        double gs = rows[MEYER_GS][column];
        double gate = -rows[MEYER_GB][column] - gs - gd;
        m[drain][column] = gd;
        m[source][column] = gs;
        m[1][column] = gate;
        c[drain][column] += gd;
        c[source][column] += gs;
        c[1][column] += gate;
    }
}

// The Meyer increments become part of the charge history; the next point counts its own from
// the present biases.
void mos_SettleMeyerCharges(T_MosInstance *ioInstance) {
    T_MeyerMosInstance *instance = mos_MeyerInstance(ioInstance);
    T_SpiceMosInstance &spice = instance->mSpice;
    for (int i = 0; i < 3; i++) {
        // Without the increment, charge and matrix are what mos_MeyerCharges would give at the
        // same bias with nothing moved. Zeroing the removed parts makes a repeated call subtract
        // nothing.
        spice.mQ[i] -= instance->mMeyerIncrement[i];
        instance->mMeyerIncrement[i] = 0.0;
        for (int j = 0; j < 3; j++) {
            spice.mC[i][j] -= spice.mMovedC[i][j];
            spice.mMovedC[i][j] = 0.0;
        }
    }
    // mVgb and mVgd date from the last mos_MeyerCharges, so that has to have run at the accepted
    // bias.
    instance->mVgsPrev = ioInstance->mVgs;
    instance->mVgbPrev = instance->mVgb;
    instance->mVgdPrev = instance->mVgd;
}

double mos_MeyerVariable(const T_MosInstance *inInstance, int16_t inIndex) {
    const T_MeyerMosInstance *instance = mos_MeyerInstance(inInstance);
    switch (inIndex) {
    case MOS_COX_WL:
        return mos_SpiceGeometry(inInstance).mCoxWL;
    case MOS_CGB:
        return instance->mCapGb;
    case MOS_CGS:
        return instance->mCapGs;
    case MOS_CGD:
        return instance->mCapGd;
    case MOS_CBDJ:
        return instance->mCapBd;
    case MOS_CBSJ:
        return instance->mCapBs;
    case MOS_QBDJ:
        return instance->mQbdDrain;
    case MOS_QBSJ:
        return instance->mQbsSource;
    default:
        return 0.0;
    }
}
