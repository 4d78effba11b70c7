// The DC equations of one BJTST device: SPICE's Gummel-Poon transport current over the base
// charge qb = q1 (1 + sqrt(1 + 4 q2)) / 2, q1 = 1 / (1 - vbc / VAF - vbe / VAR),
// q2 = s ibe / IKF + ibc / IKR, with the soft-knee factor s of the collector current found by
// an inner iteration, exponential avalanche multiplication at both junctions, SPICE's base
// resistance and a collector resistance that follows s.
#include <cmath>

#include "models/common/series.h"
#include "models/q/bjtst/bjtst.h"

T_BjtstEval gBjtstEval;

namespace {

constexpr double kExponentClamp = 85.0;
constexpr double kTiny = 1e-38;
constexpr double kRbScale = 14.59025044;
constexpr double kRbZ = 2.431708407;
constexpr double kRbFloor = 1e-9;
// Below this the Early factor's denominator no longer means anything: q1 is held at its
// inverse instead of growing without bound (or changing sign).
constexpr double kEarlyFloor = 1e-9;

struct T_Junction {
    double mCurrent;
    double mConductance;
};

// (e^(x / nvt) - 1) Isat with the exponent clamped at 85, or, far in reverse (x at or below
// -5 N vt of the threshold), the saturation current with the conductance -Isat / x.
T_Junction junction(double inX, double inNvt, double inIsat, bool inForward) {
    if (!inForward)
        return {-inIsat, -inIsat / inX};
    double e = std::exp(std::fmin(inX / inNvt, kExponentClamp));
    return {(e - 1.0) * inIsat, e * inIsat / inNvt};
}

double clipped(double inCurrent) {
    return std::fabs(inCurrent) < kTiny ? 0.0 : inCurrent;
}

struct T_Currents {
    double mCbe, mGbe;   // forward transport
    double mCbef, mGbef; // forward base
    double mCben, mGben; // base-emitter leakage
    double mCbc, mGbc;   // reverse transport
    double mCbcr, mGbcr; // reverse base
    double mCbcn, mGbcn; // base-collector leakage
};

struct T_Charge {
    double mQb;
    double mSqarg;
};

T_Charge baseCharge(const T_BjtstInstance *inInstance, double inQ1, double inCbe, double inCbc,
                    double inS) {
    if (inInstance->mKf == 0.0 && inInstance->mKr == 0.0)
        return {inQ1, 1.0};
    double q2 = inCbe * inInstance->mKf * inS + inCbc * inInstance->mKr;
    double arg = std::fmax(1.0 + 4.0 * q2, 0.0);
    double sqarg = arg == 0.0 ? 1.0 : std::sqrt(arg);
    return {inQ1 * (1.0 + sqarg) / 2.0, sqarg};
}

struct T_Soft {
    double mS;
    double mSPrime;
    double mAPrime;
    double mD;
};

// The soft-knee factor at a trial collector transport current x, and its derivative.
T_Soft softFactor(const T_BjtstInstance *inInstance, double inX, double inVbc) {
    const double *eff = bjtst_ModelOf(inInstance)->mEff;
    double kf = inInstance->mKf;
    double a = inX * kf;
    double c = inVbc >= eff[ST_VJJ] ? 0.0 : (eff[ST_VJJ] - inVbc) / eff[ST_VRP];
    double aPrime = a - c;
    double d = std::sqrt(aPrime * aPrime + eff[ST_RP]);
    double t = aPrime + d > 1e-9 ? std::pow(aPrime + d, eff[ST_ENP]) : 1.0;
    double knee = a * a + eff[ST_RP];
    double root = 1.0 + eff[ST_RW] * t / (4.0 * knee);
    double s = root * root;
    double sPrime = 2.0 * root * (root - 1.0) * kf * (eff[ST_ENP] / d - 2.0 * a / knee);
    return {s, sPrime, aPrime, d};
}

// The collector transport current x at which cbe - cbc = (x + cbcr + cbcn) qb(s(x)): Newton
// points refined by secants, at most 100 passes.
T_Soft solveSoftKnee(const T_BjtstInstance *inInstance, double inVbc, double inQ1,
                     const T_Currents &inC, double inCbe) {
    double base = inC.mCbcr + inC.mCbcn;
    auto residual = [&](double inX, double *outSlope) {
        T_Soft soft = softFactor(inInstance, inX, inVbc);
        T_Charge charge = baseCharge(inInstance, inQ1, inCbe, inC.mCbc, soft.mS);
        if (outSlope != nullptr)
            *outSlope = -(charge.mQb + (inX + base) * inQ1 * inCbe * inInstance->mKf *
                                           soft.mSPrime / charge.mSqarg);
        return inCbe - inC.mCbc - (inX + base) * charge.mQb;
    };
    double x0 = 0.0;
    double previous = 0.0;
    double x = 0.0;
    for (int pass = 1; pass <= 100; pass++) {
        double slope = 0.0;
        double f0 = residual(x0, &slope);
        if (slope == 0.0)
            slope = -1e-12;
        double x1 = x0 - f0 / slope;
        double f1 = residual(x1, nullptr);
        if (std::fabs(f1 - f0) <= 1e-20) {
            x = x0;
            break;
        }
        double secant = (x0 * f1 - f0 * x1) / (f1 - f0);
        if (!(100.0 * std::fabs(2.0 * (previous - secant) / (secant + previous)) > 0.001) ||
            pass == 100) {
            x = secant;
            break;
        }
        previous = secant;
        x0 = secant;
    }
    return softFactor(inInstance, x, inVbc);
}

struct T_Multiplication {
    double mM;
    double mDerivative; // by the junction voltage
};

// exp((V / BV)^MF) for the reverse voltage V, continued linearly beyond FA BV.
T_Multiplication avalanche(double inV, double inInverseBv, double inExponent, double inFraction) {
    if (inV >= 0.0 || inInverseBv <= 0.0 || inExponent <= 0.0)
        return {1.0, 0.0};
    double reverse = -inV;
    double threshold = inFraction / inInverseBv;
    if (reverse < threshold) {
        double x = reverse * inInverseBv;
        double m = std::exp(std::pow(x, inExponent));
        return {m, -m * inExponent * inInverseBv * std::pow(x, inExponent - 1.0)};
    }
    double m0 = std::exp(std::pow(inFraction, inExponent));
    double k = m0 * inExponent * inInverseBv * std::pow(inFraction, inExponent - 1.0);
    return {m0 + k * (reverse - threshold), -k};
}

} // namespace

void bjtst_Evaluate(T_BjtstInstance *ioInstance, const double *inV) {
    const T_BjtstModel *model = bjtst_ModelOf(ioInstance);
    const double *eff = model->mEff;
    T_BjtstEval &e = gBjtstEval;
    e = T_BjtstEval{};
    e.mS = 1.0;
    const int32_t *nodes = ioInstance->mHead.mHead.mNodes;
    double p = model->mHead.mPolarity == 1 ? 1.0 : -1.0;
    double vbe = p * (inV[nodes[Q_BASE]] - inV[nodes[Q_EMITTER]]);
    double vbc = p * (inV[nodes[Q_BASE]] - inV[nodes[Q_COLLECTOR]]);
    e.mVbe = vbe;
    e.mVbc = vbc;

    const T_BjtstInstance *in = ioInstance;
    bool forward = vbe > -5.0 * in->mNfVt;
    bool reverse = vbc > -5.0 * in->mNrVt;
    T_Currents c{};
    T_Junction j = junction(vbe, in->mNfVt, in->mIsA, forward);
    c.mCbe = j.mCurrent;
    c.mGbe = j.mConductance;
    j = junction(vbe, in->mNbfVt, in->mIsfA, forward);
    c.mCbef = j.mCurrent;
    c.mGbef = j.mConductance;
    if (!forward || in->mIseA != 0.0) {
        j = junction(vbe, in->mNeVt, in->mIseA, forward);
        c.mCben = j.mCurrent;
        c.mGben = j.mConductance;
    }
    j = junction(vbc, in->mNrVt, in->mIsnA, reverse);
    c.mCbc = clipped(j.mCurrent);
    c.mGbc = j.mConductance;
    j = junction(vbc, in->mNbrVt, in->mIsrA, reverse);
    c.mCbcr = j.mCurrent;
    c.mGbcr = j.mConductance;
    if (!reverse || in->mIscA != 0.0) {
        j = junction(vbc, in->mNcVt, in->mIscA, reverse);
        c.mCbcn = j.mCurrent;
        c.mGbcn = j.mConductance;
    }
    double cbe = clipped(c.mCbe);
    e.mCbe = c.mCbe;
    e.mGbe = c.mGbe;
    e.mCbc = c.mCbc;
    e.mGbc = c.mGbc;

    double vafi = eff[ST_VAF];
    double vari = eff[ST_VAR];
    double q1 = 1.0 / std::fmax(1.0 - vbc * vafi - vbe * vari, kEarlyFloor);
    bool soft = eff[ST_NOSOFT] < 0.0;
    if (soft) {
        T_Soft knee = solveSoftKnee(in, vbc, q1, c, cbe);
        e.mS = knee.mS;
        e.mSPrime = knee.mSPrime;
        e.mAPrime = knee.mAPrime;
        e.mD = knee.mD;
    }
    double s = e.mS;
    double sPrime = e.mSPrime;
    T_Charge charge = baseCharge(in, q1, cbe, c.mCbc, s);
    double qb = charge.mQb;
    double sqarg = charge.mSqarg;
    e.mQ1 = q1;
    e.mQb = qb;
    e.mSqarg = sqarg;

    double kf = in->mKf;
    double kr = in->mKr;
    double w = (cbe - c.mCbc) / qb;
    double ic = w - c.mCbcr - c.mCbcn;
    double ib = c.mCbef + c.mCben + c.mCbcr + c.mCbcn;
    double gpi = c.mGbef + c.mGben;
    double gmu = c.mGbcr + c.mGbcn;
    double gm0 = (c.mGbe / qb) * (1.0 - w * q1 * s * kf / sqarg) - w * q1 * vari;
    double go0 = (c.mGbc / qb) * (1.0 + w * q1 * kr / sqarg) + w * q1 * vafi;
    double d = 1.0;
    double jSoft = 0.0;
    if (soft) {
        double scale = w * q1 * cbe * kf / (qb * sqarg);
        d = 1.0 + scale * sPrime;
        jSoft = -2.0 * eff[ST_ENP] * std::sqrt(s) * (std::sqrt(s) - 1.0) / e.mD;
        go0 -= (jSoft / eff[ST_VRP] + sPrime * gmu) * scale;
        if (d == 0.0)
            d = 1.0; // no soft-knee correction where it would divide by zero
    }
    double go = go0 / d;
    double gm1 = gm0 / d;
    double gm = gm1 - go;

    T_Multiplication mc = avalanche(vbc, eff[ST_BVC], eff[ST_MF], eff[ST_FA]);
    T_Multiplication me = avalanche(vbe, eff[ST_BVE], eff[ST_MR], eff[ST_FB]);
    if (mc.mM > 1.0 || me.mM > 1.0) {
        double avc = eff[ST_AVC];
        double ave = eff[ST_AVE];
        double collectorGain = (mc.mM - 1.0) * avc;
        double emitterGain = (me.mM - 1.0) * ave;
        double ic0 = ic;
        double ib0 = ib;
        double gpi0 = gpi;
        double gm0Total = gm;
        double go0Total = go;
        double gmu0 = gmu;
        ic = ic0 + collectorGain * ic0;
        ib = ib0 - collectorGain * ic0 + emitterGain * (ic0 + ib0);
        // d ib / d vbe; the multiplication's own slope enters with its sign (it falls as vbe
        // rises), so that gpi stays the derivative of the base current.
        gpi = gpi0 - collectorGain * gm1 -
              ((1.0 - me.mM) * (gm1 + gpi0) - me.mDerivative * (ic0 + ib0)) * ave;
        double l = go0Total * emitterGain;
        gm = gm0Total + collectorGain * gm1 - l;
        go = go0Total + l;
        gmu = gmu0 - ((go0Total + gmu0) * (1.0 - mc.mM) + ic0 * mc.mDerivative) * avc - l;
    }

    double rc = in->mRcA;
    if (in->mRcsA != 0.0) {
        double r0 = in->mRcA;
        if (model->mCard[ST_RC] < 0.0)
            r0 = eff[ST_VRP] > 1e-9 ? eff[ST_VRP] * kf : 0.0;
        double first = eff[ST_RW] != 0.0 ? r0 * (1.0 + (1.0 - std::sqrt(s)) / eff[ST_RW]) : 0.0;
        rc = (first > 0.0 ? first : 0.0) + in->mRcsA;
    }
    double rb = in->mRbRbmA / qb + in->mRbmA;
    if (in->mIrbA != 0.0) {
        double f = std::fmax(ib / in->mIrbA, kRbFloor);
        double z = (std::sqrt(1.0 + kRbScale * f) - 1.0) / (kRbZ * std::sqrt(f));
        double tz = std::tan(z);
        rb = 3.0 * in->mRbRbmA * (tz - z) / (z * tz * tz) + in->mRbmA;
    }

    e.mDqbDve = q1 * vari * qb + ((gm + go) * sPrime * c.mCbe + c.mGbe * s) * q1 * kf / sqarg;
    double softTerm = soft ? c.mCbe * kf * (jSoft / eff[ST_VRP] + sPrime * (go + gmu)) : 0.0;
    e.mDqbDvc = q1 * qb * vafi + (q1 / sqarg) * (c.mGbc * kr - softTerm);

    ioInstance->mHead.mIb = p * ib;
    ioInstance->mHead.mIc = p * ic;
    ioInstance->mIe = p * (-ib - ic);
    ioInstance->mGpi = gpi;
    ioInstance->mGmu = gmu;
    ioInstance->mGo = go;
    ioInstance->mGm = gm;
    double *stamp = ioInstance->mStamp;
    stamp[ST_GO_GMU] = go + gmu;
    stamp[ST_NGO_NGM] = -go - gm;
    stamp[ST_GM_NGMU] = gm - gmu;
    stamp[ST_NGMU] = -gmu;
    stamp[ST_NGPI] = -gpi;
    stamp[ST_GMU_GPI] = gmu + gpi;
    stamp[ST_NGO] = -go;
    stamp[ST_NGM_NGPI] = -gm - gpi;
    stamp[ST_GO_GM_GPI] = go + gm + gpi;
    ioInstance->mRb = rb;
    ioInstance->mRc = rc;
    double m = ioInstance->mHead.mM;
    if (ioInstance->mResistorB != nullptr)
        series_SetConductance(ioInstance->mResistorB, rb != 0.0 ? m / rb : 0.0);
    if (ioInstance->mResistorC != nullptr)
        series_SetConductance(ioInstance->mResistorC, rc > 0.0 ? m / rc : 0.0);
}
