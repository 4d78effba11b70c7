// The level-1 MOS transistor (Shichman-Hodges) on the common MOS layer and the SPICE-level
// load frame. In the n-type frame, with von = GAMMA sarg(vsb) + VBI(T) + DELVTO and
// vgst = vgs - von:
//
//   cut-off     vgst <= 0:     ids = 0
//   saturation  vds >= vgst:   ids = beta (1 + LAMBDA vds) vgst^2 / 2
//   linear      vds <  vgst:   ids = beta (1 + LAMBDA vds) vds (vgst - vds / 2)
//
// sarg = sqrt(PHI + vsb), continued linearly for vsb < 0. The bulk junctions are diodes whose
// exponent is clamped at 1 V; the gate capacitances are Meyer's, taken as charge increments
// since the last accepted point; the junction depletion charges grow linearly in capacitance
// above FC PB(T).
#include <cmath>
#include <cstddef>
#include <strings.h>
#include <utility>

#include "korva/circuit.h"
#include "korva/messages.h"
#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_frame.h"

namespace {

constexpr double kOxidePermittivity = 3.45314379969e-11; // 3.9 eps0, F/m
constexpr double kBoltzmann = 8.617086918058125e-5;
constexpr double kTwoQEpsSi = 3.3195592080504964e-29;
constexpr double kIntrinsicDensity = 1.45e16;            // per m^3 at 300.15 K
constexpr double kTwoVt = 0.05172837276910292;           // 2 Vt at 300.15 K
constexpr double kHalfGap = 0.5575438711092567;          // half the silicon band gap at 300.15 K
constexpr double kQPerSquareCm = 1.6021918000000002e-15; // q times cm^2 per m^2
constexpr double kSmallestPhi = 0.1;
constexpr double kSmallestUo = 0.001;
constexpr double kCutOffGds = 1e-12;
constexpr double kJunctionClamp = 1.0; // V

struct T_Level1Model {
    T_MosModel mCommon;
    double mCrec; // overlap capacitance per metre of width, gate-source and gate-drain
    double mDl;
    double mDw;
    double mFc;
    double mCgbo;
    double mLambdaT;
    double mLambda;
    double mPhiT;
    double mPhi;
    double mGamma;
    double mVbiT;
    double mNss;
    double mKpT;
    double mLamex;
    // Junction charge above FC PB(T): C0 (PB(T) F4 + v (F2 + F3 v / 2)); capacitance
    // C0 (F2 + F3 v).
    double mF2Bot;
    double mF3Bot;
    double mF4Bot;
    double mF2Sw;
    double mF3Sw;
    double mF4Sw;
    int16_t mKpGiven;
    int16_t mGammaGiven;
    int16_t mNsubGiven;
};

struct T_Level1Geometry {
    T_MosGeometry mCommon;
    double mCox23;
    double mBetaGeo;
    double mCgsOverlap;
    double mCgbOverlap;
    double mCoxWL;
    double mCoxOverPhi;
};

struct T_Level1Instance {
    T_SpiceMosInstance mSpice;
    double mVbs;
    double mVgb; // Meyer bias quantities: vgs - vbs and vgs - vds
    double mVgd;
    double mVgsPrev; // at the previous accepted point
    double mVgbPrev;
    double mVgdPrev;
    double mCapGb;
    double mCapGs;
    double mCapGd;
    double mCapBd;
    double mCapBs;
    double mQbdDrain;
    double mQbsSource;
    double mQbJunction;
    double mMeyerIncrement[3]; // the Meyer part of the charges of D, G, S
};

T_Level1Model *level1Model(T_MosModel *inModel) {
    return reinterpret_cast<T_Level1Model *>(inModel);
}

const T_Level1Model &modelOf(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_Level1Model *>(mos_ModelOf(inInstance));
}

T_Level1Instance *level1(T_MosInstance *inInstance) {
    return reinterpret_cast<T_Level1Instance *>(inInstance);
}

const T_Level1Instance *level1(const T_MosInstance *inInstance) {
    return reinterpret_cast<const T_Level1Instance *>(inInstance);
}

const T_Level1Geometry &geometryOf(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_Level1Geometry *>(inInstance->mGeometry);
}

void setDefaults(T_MosModel *ioModel) {
    T_Level1Model *model = level1Model(ioModel);
    ioModel->mKp = 2e-5;
    model->mFc = 0.5;
    model->mLambda = 0.01;
    model->mPhi = 0.6;
}

bool readKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    T_Level1Model *model = level1Model(ioModel);
    auto is = [inName](const char *inKeyword) { return strcasecmp(inName, inKeyword) == 0; };
    if (is("KP")) {
        ioModel->mKp = inValue;
        model->mKpGiven = 1;
    } else if (is("GAMMA")) {
        model->mGamma = inValue;
        model->mGammaGiven = 1;
    } else if (is("TOX")) {
        ioModel->mTox = inValue;
    } else if (is("NSUB")) {
        ioModel->mNsub = inValue * 1e6;
        model->mNsubGiven = 1;
    } else if (is("PHI")) {
        model->mPhi = inValue;
        ioModel->mPhiGiven = 1;
    } else if (is("LD")) {
        ioModel->mLd = inValue;
    } else if (is("DL")) {
        model->mDl = inValue;
    } else if (is("DW")) {
        model->mDw = inValue;
    } else if (is("CREC") || is("CGS0") || is("CGSO") || is("CGD0") || is("CGDO")) {
        model->mCrec = inValue;
    } else if (is("FC")) {
        model->mFc = inValue;
    } else if (is("CGB0") || is("CGBO")) {
        model->mCgbo = inValue;
    } else if (is("CBD")) {
        ioModel->mCbd = inValue;
        ioModel->mCbdGiven = 1;
    } else if (is("CBS")) {
        ioModel->mCbs = inValue;
        ioModel->mCbsGiven = 1;
    } else if (is("LAMBDA")) {
        model->mLambda = inValue;
    } else if (is("NSS")) {
        model->mNss = inValue;
    } else if (is("LAMEX")) {
        model->mLamex = inValue;
    } else {
        return false;
    }
    return true;
}

double bodyCoefficient(double inNsub, double inCox) {
    return std::sqrt(kTwoQEpsSi * inNsub) / inCox;
}

// The process values of the card: oxide capacitance, mobility in m^2/Vs, GAMMA, KP and, from
// NSUB, PHI and VTO.
void derive(T_MosModel *ioModel) {
    T_Level1Model *model = level1Model(ioModel);
    T_MosModel &m = *ioModel;
    const char *name = m.mHead.mHead.mName;
    m.mCox = kOxidePermittivity / m.mTox;
    m.mUo *= 1e-4;
    if (!model->mGammaGiven)
        model->mGamma = bodyCoefficient(m.mNsub, m.mCox);
    if (m.mUo < kSmallestUo)
        KORVA_TypedWarning(WARNING_MODLIM, "UO is too small in .MODEL%s\n", name);
    if (!model->mKpGiven)
        m.mKp = m.mUo * m.mCox;
    if (!model->mNsubGiven)
        return;
    if (m.mNsub < kIntrinsicDensity) {
        m.mNsub = kIntrinsicDensity;
        KORVA_TypedWarning(WARNING_MODLIM,
                           "model %s: given nsub is less than %g. Nsub is set to %g.\n", name,
                           kIntrinsicDensity, kIntrinsicDensity);
    }
    if (!m.mPhiGiven)
        model->mPhi = std::fmax(kTwoVt * std::log(m.mNsub / kIntrinsicDensity), kSmallestPhi);
    if (!model->mGammaGiven)
        model->mGamma = bodyCoefficient(m.mNsub, m.mCox);
    if (!m.mVtoGiven) {
        double t = m.mHead.mHead.mPolarity;
        double phi = model->mPhi;
        double phiMs = -t * (kHalfGap + phi / 2.0);
        double vfb = phiMs - model->mNss * kQPerSquareCm / m.mCox;
        m.mVto = vfb + t * (model->mGamma * std::sqrt(phi) + phi);
    }
}

// The coefficients of a junction's depletion charge above FC PB(T), so that charge and
// capacitance both join those below there.
void chargeCoefficients(double inFc, double inM, double inPbT, double *outF2, double *outF3,
                        double *outF4) {
    double a = 1.0 - inFc;
    *outF3 = inM / inPbT / std::pow(a, inM + 1.0);
    *outF2 = (1.0 - inFc * inM / a) / std::pow(a, inM);
    *outF4 = (1.0 - std::pow(a, 1.0 - inM)) / (1.0 - inM) - inFc * *outF2 -
             inFc * inFc * inPbT * *outF3 / 2.0;
}

void initGeometry(T_MosInstance *ioInstance, double) {
    const T_Level1Model &model = modelOf(ioInstance);
    const T_MosModel &m = model.mCommon;
    auto *geometry = reinterpret_cast<T_Level1Geometry *>(ioInstance->mGeometry);
    T_MosGeometry &g = geometry->mCommon;
    g.mLeff = m.mLmlt * g.mL - 2.0 * m.mLd + 2.0 * model.mDl;
    g.mWeff = m.mWmlt * g.mW + 2.0 * model.mDw;
    geometry->mBetaGeo = g.mWeff * model.mKpT / g.mLeff;
    geometry->mCgsOverlap = model.mCrec * g.mWeff;
    geometry->mCgbOverlap = model.mCgbo * g.mLeff;
    geometry->mCoxWL = m.mCox * g.mWeff * g.mLeff;
    geometry->mCox23 = 2.0 / 3.0 * geometry->mCoxWL;
    geometry->mCoxOverPhi = geometry->mCoxWL / model.mPhiT;
}

void initInstance(T_MosInstance *ioInstance) {
    ioInstance->mBeta = geometryOf(ioInstance).mBetaGeo;
}

// One bulk junction: current (terminal sense, polarity applied) and conductance.
void junction(double inP, double inIsat, double inV, double inVt, double *outCurrent,
              double *outConductance) {
    if (inIsat == 0.0) {
        *outCurrent = 0.0;
        *outConductance = 0.0;
        return;
    }
    double e = std::exp(std::fmin(inV, kJunctionClamp) / inVt);
    *outCurrent = inP * inIsat * (e - 1.0);
    *outConductance = inIsat * e / inVt;
}

// One pass of the evaluation at the drain and source voltages given; the drain row of the
// channel current by vD, vG, vS, vB.
void evaluatePass(T_MosInstance *ioInstance, const double inV[4], double outRow[4]) {
    T_Level1Instance *instance = level1(ioInstance);
    const T_Level1Model &model = modelOf(ioInstance);
    double p = model.mCommon.mHead.mHead.mPolarity;
    double vt = kBoltzmann * KORVA_GetFTemperature();
    double vD = inV[0];
    double vG = inV[1];
    double vS = inV[2];
    double vB = inV[3];
    bool reversed = p > 0.0 ? vS > vD : vS <= vD;
    double reference = reversed ? vD : vS;
    double vds = std::fabs(vD - vS);
    double vgs = p * (vG - reference);
    double vbs = p * (vB - reference);
    ioInstance->mVds = vds;
    ioInstance->mVgs = vgs;
    instance->mVbs = vbs;
    ioInstance->mReversed = reversed;

    junction(p, ioInstance->mIsatBs, p * (vB - vS), vt, &ioInstance->mBulkSourceJunctionCurrent,
             &ioInstance->mBulkSourceJunctionConductance);
    junction(p, ioInstance->mIsatBd, p * (vB - vD), vt, &ioInstance->mBulkDrainJunctionCurrent,
             &ioInstance->mBulkDrainJunctionConductance);

    double phi = model.mPhiT;
    double vsb = -vbs;
    double sarg = 0.0;
    double dsarg = 0.0;
    if (vsb >= 0.0) {
        sarg = std::sqrt(phi + vsb);
        dsarg = 0.5 / sarg;
    } else {
        double root = std::sqrt(phi);
        sarg = root + vsb / (2.0 * root);
        dsarg = 0.5 / root;
        if (sarg < 0.0) {
            sarg = 0.0;
            dsarg = 0.0;
        }
    }
    double von = model.mGamma * sarg + model.mVbiT + ioInstance->mDelvto;
    double vgst = vgs - von;
    ioInstance->mVth = von;
    ioInstance->mVdsat = std::fmax(vgst, 0.0);

    double ids = 0.0;
    double gm = 0.0;
    double gmbs = 0.0;
    double gds = kCutOffGds;
    if (vgst > 0.0) {
        double beta = ioInstance->mBeta;
        double lambda = model.mLambdaT;
        double betaP = beta * (1.0 + lambda * vds);
        if (vds >= vgst) {
            ids = betaP * vgst * vgst / 2.0;
            gm = betaP * vgst;
            gmbs = betaP * model.mGamma * dsarg * vgst;
            gds = beta * lambda * vgst * vgst / 2.0;
        } else {
            ids = betaP * vds * (vgst - vds / 2.0);
            gm = betaP * vds;
            gmbs = betaP * model.mGamma * dsarg * vds;
            gds = beta * lambda * vds * (vgst - vds / 2.0) + betaP * (vgst - vds);
        }
    }
    ioInstance->mGm = gm;
    ioInstance->mGds = gds;
    ioInstance->mGmbs = gmbs;

    ioInstance->mDrainChannelCurrent = vS <= vD ? ids : -ids;
    if (!reversed) {
        outRow[0] = gds;
        outRow[1] = gm;
        outRow[2] = -(gm + gds + gmbs);
        outRow[3] = gmbs;
    } else {
        outRow[0] = gm + gds + gmbs;
        outRow[1] = -gm;
        outRow[2] = -gds;
        outRow[3] = -gmbs;
    }
}

// The device at the vector; with MERGER the series resistances are folded in, starting from
// the drain current of the previous evaluation.
void current(T_MosInstance *ioInstance, const double *inVt) {
    T_SpiceMosInstance &spice = *mos_Spice(ioInstance);
    const T_MosModel &m = modelOf(ioInstance).mCommon;
    const T_MosInstanceHead &h = ioInstance->mHead;
    double v[4] = {inVt[h.mDrain], inVt[h.mGate], inVt[h.mSource], inVt[h.mBulk]};
    double rd = h.mRdValue;
    double rs = h.mRsValue;
    bool merged = m.mMerger > 0.0;
    double *row = spice.mDrainConductances;
    for (int pass = 0;;) {
        double cd = ioInstance->mDrainChannelCurrent;
        double dropD = merged ? rd * cd : 0.0;
        double dropS = merged ? -rs * cd : 0.0;
        double shifted[4] = {v[0] - dropD, v[1], v[2] - dropS, v[3]};
        evaluatePass(ioInstance, shifted, row);
        if (!merged)
            break;
        row[0] = row[0] / (1.0 + row[0] * rd - row[2] * rs);
        row[2] = row[2] / (1.0 + row[0] * rd - row[2] * rs);
        pass++;
        cd = ioInstance->mDrainChannelCurrent;
        bool settled = std::fabs(cd * rd - dropD) <= m.mMergerDelta &&
                       std::fabs(-cd * rs - dropS) <= m.mMergerDelta;
        if (pass >= m.mMergerMaxIter || settled)
            break;
    }
    spice.mSourceChannelCurrent = -ioInstance->mDrainChannelCurrent;
    for (int x = 0; x < 4; x++)
        spice.mSourceConductances[x] = -row[x];
}

// The depletion charge and capacitance of one junction at v (polarity applied), bottom and
// sidewall.
void junctionCharge(const T_Level1Model &inModel, double inBottom, double inSidewall, double inV,
                    double *outCharge, double *outCapacitance) {
    const T_MosModel &m = inModel.mCommon;
    double pb = m.mPbT;
    if (inV < inModel.mFc * pb) {
        double a = 1.0 - inV / pb;
        *outCapacitance = inBottom * std::pow(a, -m.mMj) + inSidewall * std::pow(a, -m.mMjsw);
        *outCharge = pb * inBottom * (1.0 - std::pow(a, 1.0 - m.mMj)) / (1.0 - m.mMj) +
                     pb * inSidewall * (1.0 - std::pow(a, 1.0 - m.mMjsw)) / (1.0 - m.mMjsw);
        return;
    }
    *outCapacitance = inBottom * (inModel.mF2Bot + inModel.mF3Bot * inV) +
                      inSidewall * (inModel.mF2Sw + inModel.mF3Sw * inV);
    *outCharge =
        inBottom * (pb * inModel.mF4Bot + inV * (inModel.mF2Bot + inModel.mF3Bot * inV / 2.0)) +
        inSidewall * (pb * inModel.mF4Sw + inV * (inModel.mF2Sw + inModel.mF3Sw * inV / 2.0));
}

// Meyer gate capacitances (full values, in the n-type frame) by region.
void meyer(double inVgst, double inPhi, double inCox, const T_MosInstance &inInstance, double inVbs,
           double *outCgb, double *outCgs, double *outCgd) {
    *outCgb = 0.0;
    *outCgs = 0.0;
    *outCgd = 0.0;
    if (inVgst <= -inPhi) {
        *outCgb = inCox;
    } else if (inVgst <= -inPhi / 2.0) {
        *outCgb = -inVgst * inCox / inPhi;
    } else if (inVgst <= 0.0) {
        *outCgb = -inVgst * inCox / inPhi;
        *outCgs = 2.0 / 3.0 * inCox + 4.0 / 3.0 * inVgst * inCox / inPhi;
    } else if (inInstance.mVds >= inInstance.mVdsat) {
        *outCgs = 2.0 / 3.0 * inCox;
    } else {
        // A forward bulk bias (an output driven beyond its rail reverses the device onto it)
        // would take the denominator through zero: the capacitances stay at their zero-bias form.
        double vbs = std::fmin(inVbs, 0.0);
        double vdsat = inInstance.mVdsat;
        double d = 2.0 * (vdsat - 2.0 * vbs) - (inInstance.mVds - vbs);
        *outCgd = 2.0 / 3.0 * inCox * (1.0 - (vdsat - vbs) * (vdsat - vbs) / (d * d));
        *outCgs = 2.0 / 3.0 * inCox *
                  (1.0 - (vdsat - inInstance.mVds) * (vdsat - inInstance.mVds) / (d * d));
    }
}

void charges(T_MosInstance *ioInstance, const double *inVt) {
    T_Level1Instance *instance = level1(ioInstance);
    T_SpiceMosInstance &spice = instance->mSpice;
    const T_Level1Model &model = modelOf(ioInstance);
    const T_Level1Geometry &geometry = geometryOf(ioInstance);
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
    meyer(vgs - ioInstance->mVth, model.mPhiT, geometry.mCoxWL, *ioInstance, vbs, &cgb, &cgs, &cgd);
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
    instance->mCapBd = 0.0;
    instance->mCapBs = 0.0;
    instance->mQbdDrain = 0.0;
    instance->mQbsSource = 0.0;
    instance->mQbJunction = 0.0;
    if (ioInstance->mHasJunctionCaps) {
        if (h.mBulk == h.mDrain) {
            instance->mCapBd = ioInstance->mCbd0 + ioInstance->mCbdsw0;
        } else {
            double qbd = 0.0;
            junctionCharge(model, ioInstance->mCbd0, ioInstance->mCbdsw0, p * (vB - vD), &qbd,
                           &instance->mCapBd);
            instance->mQbJunction = p * qbd;
            instance->mQbdDrain = -p * qbd;
        }
        if (h.mBulk == h.mSource) {
            instance->mCapBs = ioInstance->mCbs0 + ioInstance->mCbssw0;
        } else {
            double qbs = 0.0;
            junctionCharge(model, ioInstance->mCbs0, ioInstance->mCbssw0, p * (vB - vS), &qbs,
                           &instance->mCapBs);
            instance->mQbJunction += p * qbs;
            instance->mQbsSource = -p * qbs;
        }
    }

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
void settleCharges(T_MosInstance *ioInstance) {
    T_Level1Instance *instance = level1(ioInstance);
    for (int i = 0; i < 3; i++) {
        instance->mSpice.mQ[i] -= instance->mMeyerIncrement[i];
        instance->mMeyerIncrement[i] = 0.0;
    }
    instance->mVgsPrev = ioInstance->mVgs;
    instance->mVgbPrev = instance->mVgb;
    instance->mVgdPrev = instance->mVgd;
}

double variable(const T_MosInstance *inInstance, int16_t inIndex) {
    const T_Level1Instance *instance = level1(inInstance);
    switch (inIndex) {
    case MOS_COX_WL:
        return geometryOf(inInstance).mCoxWL;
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

const char *polarityName(const T_MosModel &inModel) {
    return inModel.mHead.mHead.mPolarity == 1 ? "NMOS" : "PMOS";
}

const char *regionName(int16_t inRegion) {
    static const char *const kRegions[] = {"OFF", "LIN", "SUB", "SAT"};
    return inRegion >= 0 && inRegion <= MOS_REGION_SAT ? kRegions[inRegion] : "UNKNOWN";
}

} // namespace

const T_MosLevel gMosLevel = {"LEVEL1",
                              sizeof(T_Level1Model),
                              sizeof(T_Level1Geometry),
                              sizeof(T_Level1Instance),
                              setDefaults,
                              readKeyword,
                              derive,
                              initGeometry,
                              initInstance,
                              variable,
                              current,
                              charges,
                              settleCharges};

KORVA_MOS_COMMON_EXPORTS

KORVA_MOS_FRAME_EXPORTS

KORVA_PLUGIN_EXPORT void M_Current(T_DeviceInstance *ioInstance, double *inVt) {
    current(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);
}

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    auto *common = reinterpret_cast<T_MosModel *>(ioModel);
    T_Level1Model &model = *level1Model(common);
    T_MosTemperature t = mos_InitModel(common, inTemperature, model.mPhi);
    double polarity = ioModel->mPolarity;
    double gamma = model.mGamma;
    double phi = model.mPhi;
    model.mPhiT = t.mPhiT;
    if (common->mTlev == 0.0)
        common->mVtoT = polarity * common->mVto + gamma * (std::sqrt(t.mPhiT) - std::sqrt(phi)) +
                        ((t.mEgNom - t.mEgT) + (t.mPhiT - phi)) / 2.0;
    else if (common->mTlev == 1.0)
        common->mVtoT = polarity * (common->mVto - t.mDeltaT * common->mTcv);
    else
        common->mVtoT =
            polarity * common->mVto + t.mDeltaT * t.mDPhi * (1.0 + gamma / (2.0 * std::sqrt(phi)));
    model.mKpT = common->mKp * t.mMobility;
    model.mLambdaT = model.mLambda * (1.0 + model.mLamex * t.mDeltaT);
    model.mVbiT = common->mVtoT - gamma * std::sqrt(t.mPhiT);
    common->mCox = kOxidePermittivity / common->mTox;
    chargeCoefficients(model.mFc, common->mMj, common->mPbT, &model.mF2Bot, &model.mF3Bot,
                       &model.mF4Bot);
    chargeCoefficients(model.mFc, common->mMjsw, common->mPbT, &model.mF2Sw, &model.mF3Sw,
                       &model.mF4Sw);
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const auto *instance = reinterpret_cast<const T_MosInstance *>(inInstance);
    const T_Level1Instance *level = level1(instance);
    const T_Level1Model &model = modelOf(instance);
    const T_MosInstanceHead &h = instance->mHead;
    double p = model.mCommon.mHead.mHead.mPolarity;
    double m = h.mM;
    double vD = inVt[h.mDrain];
    double vG = inVt[h.mGate];
    double vS = inVt[h.mSource];
    double vB = inVt[h.mBulk];
    double vds = std::fabs(vS - vD);
    double vgs = std::fmax(vG - vD, vG - vS);
    double vbs = std::fmax(vB - vD, vB - vS);
    if (p != 1.0) {
        vds = -vds;
        vgs = std::fmin(vG - vD, vG - vS);
        vbs = std::fmin(vB - vD, vB - vS);
    }
    KORVA_Message("%s (%s, type %s, model Level 1, region %s, multiplicity = %g):\n", h.mHead.mName,
                  model.mCommon.mHead.mHead.mName, polarityName(model.mCommon),
                  regionName(h.mRegion), m);
    const T_MosGeometry &geometry = *instance->mGeometry;
    switch (inMode) {
    case 2:
        KORVA_Message("  Ids  =%13.5e,  Vds-Vdsat  =%13.5e\n", instance->mDrainChannelCurrent * m,
                      vds - instance->mVdsat);
        return;
    case 3:
        KORVA_Message("  Weff =%13.5e,  Leff =%13.5e,  Beta =%13.5e\n", geometry.mWeff * m,
                      geometry.mLeff, instance->mBeta * m);
        KORVA_Message("  ad   =%13.5e,  pd   =%13.5e,  as   =%13.5e,  ps=%13.5e\n", h.mAd * m,
                      h.mPd * m, h.mAs * m, h.mPs * m);
        KORVA_Message("  nrd  =%13.5e,  Rd   =%13.5e,  nrs  =%13.5e,  Rs=%13.5e\n", h.mNrd,
                      h.mRdValue, h.mNrs, h.mRsValue);
        [[fallthrough]];
    case 1: {
        const T_Level1Geometry &g = geometryOf(instance);
        KORVA_Message("  Ids  =%13.5e,  Vdsat=%13.5e,  Vth  =%13.5e\n",
                      instance->mDrainChannelCurrent * m, p * instance->mVdsat, p * instance->mVth);
        KORVA_Message("  Vds  =%13.5e,  Vgs  =%13.5e,  Vbs  =%13.5e\n", vds, vgs, vbs);
        KORVA_Message("  Gds  =%13.5e,  Gm   =%13.5e,  Gmbs =%13.5e\n", instance->mGds * m,
                      instance->mGm * m, instance->mGmbs * m);
        KORVA_Message("  Cgbo =%13.5e,  Cgso =%13.5e,  Cgdo =%13.5e\n", g.mCgbOverlap * m,
                      g.mCgsOverlap * m, g.mCgsOverlap * m);
        KORVA_Message("  Cbd  =%13.5e,  Cbs  =%13.5e\n", level->mCapBd * m, level->mCapBs * m);
        return;
    }
    default:
        return;
    }
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    const auto *common = reinterpret_cast<const T_MosModel *>(inModel);
    const auto &model = *reinterpret_cast<const T_Level1Model *>(common);
    const T_MosModel &m = *common;
    KORVA_Message("Model: %s, Level 1, Type: %s\n\n", inModel->mName, polarityName(m));
    KORVA_Message(" DC parameters\n");
    KORVA_Message("   PHI(T)  =%13g,  VTO(T)  =%13g,  KP(T)   =%13g\n", model.mPhiT, m.mVtoT,
                  model.mKpT);
    KORVA_Message("   RD      =%13g,  RS      =%13g,  RSH     =%13g\n", m.mRdT, m.mRsT, m.mRshT);
    KORVA_Message("   RDC     =%13g,  RSC     =%13g,  LDIF    =%13g\n", m.mRdc, m.mRsc, m.mLdif);
    KORVA_Message("   IS      =%13g,  JS      =%13g,  NSS     =%13g\n", m.mIsT, m.mJsT, model.mNss);
    KORVA_Message("   UO(T)   =%13g\n", m.mUoT);
    KORVA_Message(" C-V Parameters\n");
    KORVA_Message("   CGSO    =%13g,  CGDO    =%13g,  CGBO    =%13g\n", model.mCrec, model.mCrec,
                  model.mCgbo);
    KORVA_Message("   CJ(T)   =%13g,  CJSW(T) =%13g,  PB(T)   =%13g\n", m.mCjT, m.mCjswT, m.mPbT);
    KORVA_Message("   MJ      =%13g,  MJSW    =%13g,  FC(T)   =%13g\n", m.mMj, m.mMjsw, model.mFc);
    KORVA_Message(" dW and dL Parameters\n");
    KORVA_Message("   DL      =%13g,  DW      =%13g,  LD      =%13g\n", model.mDl, model.mDw,
                  m.mLd);
    KORVA_Message(" Flicker Noise Parameters\n");
    KORVA_Message("   AF      =%13g,  KF      =%13g\n", m.mAf, m.mKf);
    KORVA_Message(" Process Parameters\n");
    KORVA_Message("   TOX     =%13g,  GAMMA   =%13g,  NSUB    =%13g\n", m.mTox, model.mGamma,
                  m.mNsub);
    KORVA_Message(" Geometry Range Parameters\n");
    KORVA_Message("   lmin    =%13g,  lmax    =%13g\n", m.mHead.mLmin, m.mHead.mLmax);
    KORVA_Message("   wmin    =%13g,  wmax    =%13g\n", m.mHead.mWmin, m.mHead.mWmax);
    return 1;
}
