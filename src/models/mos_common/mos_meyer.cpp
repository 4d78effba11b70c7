#include "models/mos_common/mos_meyer.h"

#include <utility>

#include "korva/circuit.h"
#include "models/common/physics.h"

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

void mos_MeyerThresholds(T_MosInstance *ioInstance, const T_Dual &inVth, const T_Dual &inVdsat) {
    T_MeyerMosInstance *instance = mos_MeyerInstance(ioInstance);
    ioInstance->mVth = inVth.v;
    ioInstance->mVdsat = inVdsat.v;
    for (int u = 0; u < 3; u++) {
        instance->mVthSlope[u] = inVth.d[u];
        instance->mVdsatSlope[u] = inVdsat.d[u];
    }
}

void mos_MeyerCharges(T_MosInstance *ioInstance, const double *inVt) {
    T_MeyerMosInstance *instance = mos_MeyerInstance(ioInstance);
    T_SpiceMosInstance &spice = instance->mSpice;
    const T_SpiceMosModel &model = mos_SpiceModel(ioInstance);
    const T_SpiceMosGeometry &geometry = mos_SpiceGeometry(ioInstance);
    const T_MosInstanceHead &h = ioInstance->mHead;
    double p = model.mCommon.mHead.mHead.mPolarity;

    double vgs = ioInstance->mVgs;
    double vbs = instance->mVbs;
    T_Dual vth = {ioInstance->mVth, {}};
    T_Dual vdsat = {ioInstance->mVdsat, {}};
    for (int u = 0; u < 3; u++) {
        vth.d[u] = instance->mVthSlope[u];
        vdsat.d[u] = instance->mVdsatSlope[u];
    }
    T_MosMeyer meyer = mos_Meyer(dual_Variable(vgs, 0) - vth, model.mPhiT, geometry.mCoxWL,
                                 dual_Variable(ioInstance->mVds, 1), vdsat);
    // Each gate capacitance with the bias it integrates and that bias at the last accepted
    // point: gate-source vgs, gate-drain vgs - vds, gate-bulk vgs - vbs.
    enum { GS, GD, GB };
    const T_Dual *caps[3] = {&meyer.mCgs, &meyer.mCgd, &meyer.mCgb};
    const double moved[3] = {vgs - instance->mVgsPrev, vgs - ioInstance->mVds - instance->mVgdPrev,
                             vgs - vbs - instance->mVgbPrev};
    double dQ[3];
    // The increments' slopes by the oriented vgs, vds, vbs, without the polarity (the
    // orientation's own cancels it).
    double slope[3][3];
    for (int k = 0; k < 3; k++) {
        dQ[k] = -p * caps[k]->v * moved[k];
        for (int u = 0; u < 3; u++)
            slope[k][u] = -caps[k]->d[u] * moved[k];
    }
    double qMeyer = -(dQ[GD] + dQ[GS] + dQ[GB]);
    double cgb = meyer.mCgb.v;
    double cgs = meyer.mCgs.v;
    double cgd = meyer.mCgd.v;
    bool reversed = ioInstance->mReversed;
    if (reversed)
        std::swap(cgs, cgd);
    instance->mCapGb = cgb;
    instance->mCapGs = cgs;
    instance->mCapGd = cgd;
    instance->mVgd = vgs - ioInstance->mVds;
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
    double qB = dQ[GB] + instance->mQbJunction - cgbo * vGB;
    double qD = 0.0;
    double qS = 0.0;
    if (!reversed) {
        qD = dQ[GD] + instance->mQbdDrain - cov * vGD;
        qS = -(qD + qG + qB);
        instance->mMeyerIncrement[0] = dQ[GD];
        instance->mMeyerIncrement[2] = dQ[GS];
    } else {
        qS = dQ[GD] + instance->mQbsSource - cov * vGS;
        qD = -(qS + qG + qB);
        instance->mMeyerIncrement[0] = dQ[GS];
        instance->mMeyerIncrement[2] = dQ[GD];
    }
    instance->mMeyerIncrement[1] = qMeyer;
    spice.mQ[0] = qD;
    spice.mQ[1] = qG;
    spice.mQ[2] = qS;

    // The increments' slopes on the terminals: the acting drain and source rows take the
    // gate-drain and gate-source increments, the gate row minus all three; by the terminals,
    // vgs moves with the gate, vds with the acting drain, and all three against the acting
    // source.
    int drain = reversed ? 2 : 0;
    int source = reversed ? 0 : 2;
    double(&m)[3][3] = spice.mMovedC;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            m[row][column] = 0.0;
    const int rowOf[3] = {source, drain, -1};
    for (int k = 0; k < 3; k++) {
        double byTerminal[3];
        byTerminal[1] = slope[k][0];
        byTerminal[drain] = slope[k][1];
        byTerminal[source] = -(slope[k][0] + slope[k][1] + slope[k][2]);
        for (int column = 0; column < 3; column++) {
            if (rowOf[k] >= 0)
                m[rowOf[k]][column] += byTerminal[column];
            m[1][column] -= byTerminal[column];
        }
    }

    double(&c)[3][3] = spice.mC;
    c[0][0] = cgd + instance->mCapBd + cov;
    c[0][1] = -(cov + cgd);
    c[0][2] = 0.0;
    c[1][0] = -(cov + cgd);
    c[1][1] = 2.0 * cov + cgbo + cgb + cgs + cgd;
    c[1][2] = -(cov + cgs);
    c[2][0] = 0.0;
    c[2][1] = -(cov + cgs);
    c[2][2] = cgs + instance->mCapBs + cov;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            c[row][column] += m[row][column];
}

// The Meyer increments become part of the charge history; the next point counts its own from
// the present biases.
void mos_SettleMeyerCharges(T_MosInstance *ioInstance) {
    T_MeyerMosInstance *instance = mos_MeyerInstance(ioInstance);
    T_SpiceMosInstance &spice = instance->mSpice;
    for (int i = 0; i < 3; i++) {
        spice.mQ[i] -= instance->mMeyerIncrement[i];
        instance->mMeyerIncrement[i] = 0.0;
        for (int j = 0; j < 3; j++) {
            spice.mC[i][j] -= spice.mMovedC[i][j];
            spice.mMovedC[i][j] = 0.0;
        }
    }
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
