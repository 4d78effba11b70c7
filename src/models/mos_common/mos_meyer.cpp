#include "models/mos_common/mos_meyer.h"

#include <utility>

#include "korva/circuit.h"
#include "models/common/physics.h"

namespace {} // namespace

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
    double vbs = instance->mVbs;
    double g1 = vgs;
    double g2 = vgs - ioInstance->mVds;
    double g3 = vgs - vbs;
    double cgb = 0.0;
    double cgs = 0.0;
    double cgd = 0.0;
    mos_Meyer(vgs - ioInstance->mVth, model.mPhiT, geometry.mCoxWL, ioInstance->mVds,
              ioInstance->mVdsat, &cgb, &cgs, &cgd);
    double dQgd = -p * cgd * (g2 - instance->mVgdPrev);
    double dQgs = -p * cgs * (g1 - instance->mVgsPrev);
    double dQgb = -p * cgb * (g3 - instance->mVgbPrev);
    double qMeyer = -(dQgd + dQgs + dQgb);
    if (ioInstance->mReversed)
        std::swap(cgs, cgd);
    instance->mCapGb = cgb;
    instance->mCapGs = cgs;
    instance->mCapGd = cgd;
    instance->mVgd = g2;
    instance->mVgb = g3;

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
    double qB = dQgb + instance->mQbJunction - cgbo * vGB;
    double qD = 0.0;
    double qS = 0.0;
    if (!ioInstance->mReversed) {
        qD = dQgd + instance->mQbdDrain - cov * vGD;
        qS = -(qD + qG + qB);
        instance->mMeyerIncrement[0] = dQgd;
        instance->mMeyerIncrement[2] = dQgs;
    } else {
        qS = dQgd + instance->mQbsSource - cov * vGS;
        qD = -(qS + qG + qB);
        instance->mMeyerIncrement[0] = dQgs;
        instance->mMeyerIncrement[2] = dQgd;
    }
    instance->mMeyerIncrement[1] = qMeyer;
    spice.mQ[0] = qD;
    spice.mQ[1] = qG;
    spice.mQ[2] = qS;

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
}

// The Meyer increments become part of the charge history; the next point counts its own from
// the present biases.
void mos_SettleMeyerCharges(T_MosInstance *ioInstance) {
    T_MeyerMosInstance *instance = mos_MeyerInstance(ioInstance);
    for (int i = 0; i < 3; i++) {
        instance->mSpice.mQ[i] -= instance->mMeyerIncrement[i];
        instance->mMeyerIncrement[i] = 0.0;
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
