/*
 * Provides the card, the equations and the listings shared by MOS levels that use the SPICE-type
 * record. Keywords are stored with given flags, mos_DeriveSpiceCard fills in what the card left
 * out, mos_InitSpiceModel moves the result to temperature, and mos_InitSpiceGeometry then sizes it
 * per geometry. During a load, voltages are oriented so that the channel equations see an n-type
 * device with vds >= 0, and currents, slopes and capacitances are mapped back to the terminals.
 * The step-limiting flag and the merged drain pass are file-wide state, which ties evaluation to
 * one thread.
 */
#include "models/mos_common/mos_spice.h"

#include <cmath>
#include <strings.h>

#include "korva/devices.h"
#include "korva/messages.h"
#include "models/common/physics.h"

namespace {

constexpr double kTwoQEpsSi = 3.3195592080504964e-29;
constexpr double kIntrinsicDensity = 1.45e16;            // per m^3 at 300.15 K
constexpr double kTwoVt = 0.05172837276910292;           // 2 Vt at 300.15 K
constexpr double kHalfGap = 0.5575438711092567;          // half the silicon band gap at 300.15 K
constexpr double kQPerSquareCm = 1.6021918000000002e-15; // q times cm^2 per m^2
constexpr double kSmallestPhi = 0.1;
// In m^2/Vs, compared after the card value has been converted; it equals 10 cm^2/Vs. It triggers a
// warning only and does not limit UO.
constexpr double kSmallestUo = 0.001;
// Caps the voltage in the diode's exponent only. At 1 V and a thermal voltage of 0.02585 V the
// exponent is 38.7, well inside the range of a double.
constexpr double kJunctionClamp = 1.0; // V
constexpr double kNegligibleExponent = -40.0;
// exp(500) is about 1.4e217, still representable; exp of a double overflows near 709.
constexpr double kExpLimit = 500.0;
// Conductance that mos_SquareLaw reports in cut-off in place of zero.
constexpr double kCutOffGds = 1e-12;

double bodyCoefficient(double inNsub, double inCox) {
    return std::sqrt(kTwoQEpsSi * inNsub) / inCox;
}

// The coefficients of a junction's depletion charge above FC PB(T), so that charge and
// capacitance both join those below there.
void chargeCoefficients(double inFc, double inM, double inPbT, double *outF2, double *outF3,
                        double *outF4) {
    // FC must be below 1, and M must differ from 1. For FC = M = 0.5, F2 is 0.7071 and F3 is
    // 1.4142 / PB, so at v = PB / 2 the line F2 + F3 v gives 1.4142, the same as (1 - 0.5)^-0.5
    // from below.
    double a = 1.0 - inFc;
    *outF3 = inM / inPbT / std::pow(a, inM + 1.0);
    *outF2 = (1.0 - inFc * inM / a) / std::pow(a, inM);
    *outF4 = (1.0 - std::pow(a, 1.0 - inM)) / (1.0 - inM) - inFc * *outF2 -
             inFc * inFc * inPbT * *outF3 / 2.0;
}

// One part (bottom or sidewall) of a junction's depletion charge and capacitance below FC PB,
// at a = 1 - v / PB: one power a^-M serves both (a^(1-M) = a a^-M); the common grading 0.5 is
// a square root, and an absent part costs nothing.
void depletionPart(double inC0, double inA, double inM, double inPb, double *ioCapacitance,
                   double *ioCharge) {
    // The outputs are accumulated, so returning here leaves the other part's sum as it is.
    if (inC0 == 0.0)
        return;
    // Both paths agree in value: for M = 0.5, a * a^-M is the root and 1 / (1 - M) is 2. The
    // branch only saves the call of pow.
    if (inM == 0.5) {
        double root = std::sqrt(inA);
        *ioCapacitance += inC0 / root;
        *ioCharge += 2.0 * inPb * inC0 * (1.0 - root);
        return;
    }
    double power = std::pow(inA, -inM);
    *ioCapacitance += inC0 * power;
    *ioCharge += inPb * inC0 * (1.0 - inA * power) / (1.0 - inM);
}

// Set while a time-domain load evaluates (one thread): the junctions limit their steps.
bool sLimitJunctionSteps = false;

// A forward junction voltage above the critical voltage (where the current's curvature starts
// to mislead a Newton step) that moved more than two thermal voltages is taken only a
// logarithm of the way, so that an overshooting iterate or prediction does not throw the
// junction into currents Newton then needs an iteration per thermal voltage to undo.
double limitedJunctionVoltage(double inV, double inOld, double inIsat, double inVt) {
    // Reverse voltages and small moves pass unchanged, so the limit no longer acts once the
    // iterates are close together.
    if (inV <= 0.0 || std::fabs(inV - inOld) <= 2.0 * inVt)
        return inV;
    // With Isat = 1e-14 A and a thermal voltage of 0.02585 V this is about 0.73 V. inIsat must be
    // above zero, which the caller checks.
    double critical = inVt * std::log(inVt / (std::sqrt(2.0) * inIsat));
    if (inV <= critical)
        return inV;
    if (inOld <= 0.0)
        return inVt * std::log(inV / inVt);
    // Only moves of more than two thermal voltages get here. A rise gives a ratio above 3: from
    // 0.75 V to 1.25 V at 0.02585 V it is 20.3, and the result is 0.83 V. A fall makes the ratio
    // negative and ends at the critical voltage.
    double ratio = 1.0 + (inV - inOld) / inVt;
    return ratio > 0.0 ? inOld + inVt * std::log(ratio) : critical;
}

// One bulk junction: current (terminal sense, polarity applied) and conductance.
void diode(double inP, double inIsat, double inV, double inPerVt, double inLeakage,
           double *outCurrent, double *outConductance) {
    // A junction without saturation current is absent altogether; the leakage goes too, since it
    // is scaled by Isat.
    if (inIsat == 0.0) {
        *outCurrent = 0.0;
        *outConductance = 0.0;
        return;
    }
    // Far in reverse exp() is below half an ulp of 1: the current is -Isat whatever it is, and
    // its part of the conductance is negligible.
    double x = (inV < kJunctionClamp ? inV : kJunctionClamp) * inPerVt;
    // exp(-40) is about 4e-18, so e - 1 rounds to -1 with or without it.
    double e = x < kNegligibleExponent ? 0.0 : std::exp(x);
    *outCurrent = inP * inIsat * (e - 1.0 + inLeakage * inV);
    *outConductance = inIsat * (e * inPerVt + inLeakage);
}

} // namespace

void mos_SetSpiceDefaults(T_MosModel *ioModel) {
    T_SpiceMosModel *model = mos_SpiceModel(ioModel);
    ioModel->mKp = 2e-5;
    model->mFc = 0.5;
    model->mPhi = 0.6;
}

// mField points straight at the target, so a table belongs to the one model it was built for. The
// card value is multiplied by mScale; the first name that matches ends the search.
bool mos_StoreKeyword(const T_MosKeyword *inTable, int inCount, const char *inName,
                      double inValue) {
    for (int i = 0; i < inCount; i++) {
        if (strcasecmp(inName, inTable[i].mName) == 0) {
            *inTable[i].mField = inValue * inTable[i].mScale;
            return true;
        }
    }
    return false;
}

// Stores one keyword of the SPICE-type card, returning false for an unknown name. The given flags
// decide later what mos_DeriveSpiceCard may compute, so they are set along with the values. LAMBDA
// and LAMEX are accepted only if the level's inCard allows them.
bool mos_ReadSpiceKeyword(T_MosModel *ioModel, const char *inName, double inValue,
                          const T_SpiceCard &inCard) {
    T_SpiceMosModel *model = mos_SpiceModel(ioModel);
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
        // From cm^-3 to m^-3: 1e16 on the card is stored as 1e22.
        ioModel->mNsub = inValue * 1e6;
        model->mNsubGiven = 1;
    } else if (is("PHI")) {
        model->mPhi = inValue;
        // This flag sits in the common record because mos_InitModel needs it for its TLEVC 1 law.
        ioModel->mPhiGiven = 1;
    } else if (is("LD")) {
        ioModel->mLd = inValue;
    } else if (is("DL")) {
        model->mDl = inValue;
    } else if (is("DW")) {
        model->mDw = inValue;
    } else if (is("CREC") || is("CGS0") || is("CGSO") || is("CGD0") || is("CGDO")) {
        // There is one overlap coefficient for both ends. If a card gives CGSO and CGDO different
        // values, the one read last holds for source and drain alike.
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
    } else if (is("NSS")) {
        model->mNss = inValue;
    } else if (inCard.mLambda && is("LAMBDA")) {
        model->mLambda = inValue;
    } else if (inCard.mLambda && is("LAMEX")) {
        model->mLamex = inValue;
    } else {
        return false;
    }
    return true;
}

// The process values of the card: oxide capacitance, mobility in m^2/Vs, GAMMA, KP and, from
// NSUB, PHI and VTO.
void mos_DeriveSpiceCard(T_MosModel *ioModel, const T_SpiceCard &inCard) {
    T_SpiceMosModel *model = mos_SpiceModel(ioModel);
    T_MosModel &m = *ioModel;
    const char *name = m.mHead.mHead.mName;
    // The oxide capacitance comes first and the conversion of UO next, because GAMMA, KP and VTO
    // below are built on them.
    m.mCox = kOxidePermittivity / m.mTox;
    if (!inCard.mUoInSquareMetres)
        m.mUo *= 1e-4;
    if (!model->mGammaGiven && inCard.mGammaAlways)
        model->mGamma = bodyCoefficient(m.mNsub, m.mCox);
    if (!inCard.mUoInSquareMetres && m.mUo < kSmallestUo)
        KORVA_TypedWarning(WARNING_MODLIM, "UO is too small in .MODEL%s\n", name);
    // KP is replaced by UO COX unless the card gives it, so the default of 2e-5 does not survive
    // this step.
    if (!model->mKpGiven)
        m.mKp = m.mUo * m.mCox;
    // Without NSUB on the card, PHI and VTO keep their card or default values.
    if (!model->mNsubGiven)
        return;
    // Below the intrinsic density the logarithm for PHI would be negative, so NSUB is raised to it
    // first. PHI then ends at its floor of 0.1 V.
    if (m.mNsub < kIntrinsicDensity) {
        m.mNsub = kIntrinsicDensity;
        if (inCard.mNsubPerCm3)
            KORVA_TypedWarning(WARNING_MODLIM,
                               "model %s: given nsub is less than %g. nsub is set to %g.\n", name,
                               kIntrinsicDensity * 1e-6, kIntrinsicDensity * 1e-6);
        else
            KORVA_TypedWarning(WARNING_MODLIM,
                               "model %s: given nsub is less than %g. Nsub is set to %g.\n", name,
                               kIntrinsicDensity, kIntrinsicDensity);
    }
    // NSUB = 1e22 per m^3 gives 0.0517 * ln(6.9e5) = 0.695 V.
    if (!m.mPhiGiven)
        model->mPhi = std::fmax(kTwoVt * std::log(m.mNsub / kIntrinsicDensity), kSmallestPhi);
    if (!model->mGammaGiven)
        model->mGamma = bodyCoefficient(m.mNsub, m.mCox);
    if (!m.mVtoGiven) {
        // Uses PHI and GAMMA, so both have to be settled by now. For an n-type device with PHI =
        // 0.695, GAMMA = 0.5 and NSS = 0, the flat-band voltage is -0.905 and VTO is 0.207; a
        // p-type device with the same values gets -0.207.
        double t = m.mHead.mHead.mPolarity;
        double phi = model->mPhi;
        double phiMs = -t * (kHalfGap + phi / 2.0);
        double vfb = phiMs - model->mNss * kQPerSquareCm / m.mCox;
        m.mVto = vfb + t * (model->mGamma * std::sqrt(phi) + phi);
    }
}

// Has to run before mos_InitSpiceGeometry, which takes KP(T) and PHI(T) from here. Within it
// mos_InitModel goes first, because the threshold and the charge coefficients use the PHI(T) and
// PB(T) it works out.
T_MosTemperature mos_InitSpiceModel(T_MosModel *ioModel, double inTemperature) {
    T_SpiceMosModel &model = *mos_SpiceModel(ioModel);
    T_MosModel &common = *ioModel;
    T_MosTemperature t = mos_InitModel(ioModel, inTemperature, model.mPhi);
    double gamma = model.mGamma;
    double phi = model.mPhi;
    model.mPhiT = t.mPhiT;
    common.mVtoT = mos_ThresholdAtTemperature(common, t, gamma, phi);
    model.mKpT = common.mKp * t.mMobility;
    model.mLambdaT = model.mLambda * (1.0 + model.mLamex * t.mDeltaT);
    // The threshold without its body term, so that mos_SquareLaw gets VTO(T) back at vsb = 0 when
    // it adds GAMMA sqrt(PHI(T)).
    model.mVbiT = common.mVtoT - gamma * std::sqrt(t.mPhiT);
    common.mCox = kOxidePermittivity / common.mTox;
    chargeCoefficients(model.mFc, common.mMj, common.mPbT, &model.mF2Bot, &model.mF3Bot,
                       &model.mF4Bot);
    // The sidewall has its own grading but shares the bottom's PB(T), as in mos_JunctionCharge;
    // the two have to agree or charge and capacitance would jump at FC PB(T).
    chargeCoefficients(model.mFc, common.mMjsw, common.mPbT, &model.mF2Sw, &model.mF3Sw,
                       &model.mF4Sw);
    return t;
}

void mos_InitSpiceGeometry(T_MosInstance *ioInstance, double inLd) {
    const T_SpiceMosModel &model = mos_SpiceModel(ioInstance);
    const T_MosModel &m = model.mCommon;
    auto *geometry = reinterpret_cast<T_SpiceMosGeometry *>(ioInstance->mGeometry);
    T_MosGeometry &g = geometry->mCommon;
    // LD shortens the channel at both ends and DL lengthens it at both: L = 1e-6 with LD = 5e-8,
    // LMLT = 1 and DL = 0 leaves 0.9e-6.
    g.mLeff = m.mLmlt * g.mL - 2.0 * inLd + 2.0 * model.mDl;
    g.mWeff = m.mWmlt * g.mW + 2.0 * model.mDw;
    geometry->mBetaGeo = g.mWeff * model.mKpT / g.mLeff;
    geometry->mCgsOverlap = model.mCrec * g.mWeff;
    geometry->mCgbOverlap = model.mCgbo * g.mLeff;
    geometry->mCoxWL = m.mCox * g.mWeff * g.mLeff;
    geometry->mCox23 = 2.0 / 3.0 * geometry->mCoxWL;
    geometry->mCoxOverPhi = geometry->mCoxWL / model.mPhiT;
}

void mos_KeepBeta(T_MosInstance *ioInstance) {
    ioInstance->mBeta = mos_SpiceGeometry(ioInstance).mBetaGeo;
}

// Folds both polarities and both current directions into an n-type device with vds >= 0; the lower
// end in that frame is the reference. An n-type device at D = 0, G = 3, S = 2, B = 0 is reversed,
// with vds = 2, vgs = 3, vbs = 0. At equal drain and source voltages the flag differs by polarity,
// but the voltages are the same either way.
T_MosBias mos_Orient(double inPolarity, double inVd, double inVg, double inVs, double inVb) {
    T_MosBias bias;
    bias.mReversed = inPolarity > 0.0 ? inVs > inVd : inVs <= inVd;
    double reference = bias.mReversed ? inVd : inVs;
    bias.mVds = std::fabs(inVd - inVs);
    bias.mVgs = inPolarity * (inVg - reference);
    bias.mVbs = inPolarity * (inVb - reference);
    return bias;
}

// Takes voltages from mos_Orient, with the bulk as vsb = -vbs, and returns threshold, current and
// conductances in that frame. mos_DrainRow brings conductances of this kind back to the terminals.
T_MosSquareLaw mos_SquareLaw(const T_SpiceMosModel &inModel, double inBeta, double inDelvto,
                             double inVgs, double inVds, double inVsb) {
    double phi = inModel.mPhiT;
    double a = 0.0;
    double w = 0.0;
    if (inVsb >= 0.0) {
        a = std::sqrt(phi + inVsb);
        w = 0.5 / a;
    } else {
        // With the bulk junction forward the root is continued by its tangent at vsb = 0, which
        // keeps value and slope continuous and avoids the root of a negative number. For PHI =
        // 0.64 and vsb = -0.4 it gives 0.8 - 0.25 = 0.55. At vsb = -2 PHI it reaches zero and is
        // held there with zero slope.
        double root = std::sqrt(phi);
        a = root + inVsb / (2.0 * root);
        w = 0.5 / root;
        if (a < 0.0) {
            a = 0.0;
            w = 0.0;
        }
    }
    T_MosSquareLaw r{};
    r.mVth = inModel.mGamma * a + inModel.mVbiT + inDelvto;
    r.mDvthDvsb = inModel.mGamma * w;
    r.mVgst = inVgs - r.mVth;
    r.mGds = kCutOffGds;
    if (r.mVgst <= 0.0)
        return r;
    double vgst = r.mVgst;
    double lambda = inModel.mLambdaT;
    double g = inBeta * (1.0 + lambda * inVds);
    // The two branches meet at vds = vgst: with beta = 1e-3, lambda = 0 and vgst = 1, both give
    // 0.5 mA there. Using the factor 1 + lambda vds in both is what keeps them joined for other
    // lambda.
    if (inVds >= vgst) {
        r.mIds = g * vgst * vgst / 2.0;
        r.mGm = g * vgst;
        r.mGmbs = g * r.mDvthDvsb * vgst;
        r.mGds = inBeta * lambda * vgst * vgst / 2.0;
    } else {
        r.mIds = g * inVds * (vgst - inVds / 2.0);
        r.mGm = g * inVds;
        r.mGmbs = g * r.mDvthDvsb * inVds;
        r.mGds = inBeta * lambda * inVds * (vgst - inVds / 2.0) + g * (vgst - inVds);
    }
    return r;
}

// The derivatives of the terminal drain current by D, G, S and B; polarity has cancelled. When
// reversed, the drain terminal is the acting source, so the current changes sign and the D and S
// columns trade places. Each row adds up to zero, because a common shift of all voltages changes
// nothing: gm = 1, gds = 0.1, gmbs = 0.2 gives {0.1, 1, -1.3, 0.2}, and reversed {1.3, -1, -0.1,
// -0.2}.
void mos_DrainRow(double inGm, double inGds, double inGmbs, bool inReversed, double outRow[4]) {
    if (!inReversed) {
        outRow[0] = inGds;
        outRow[1] = inGm;
        outRow[2] = -(inGm + inGds + inGmbs);
        outRow[3] = inGmbs;
    } else {
        outRow[0] = inGm + inGds + inGmbs;
        outRow[1] = -inGm;
        outRow[2] = -inGds;
        outRow[3] = -inGmbs;
    }
}

namespace {

// The row of p i(vds, vgs, vsb) by the acting drain, gate, source and bulk.
void actingRow(const T_MosChannelSide &inSide, bool inReversed, double outRow[4]) {
    // The slopes are by vds, vgs and vsb. Raising the source lowers the first two and raises the
    // third, which gives its entry; the bulk enters only through vsb, with a minus.
    const double *d = inSide.mSlope;
    double drain = d[0];
    double source = d[2] - d[1] - d[0];
    outRow[0] = inReversed ? source : drain;
    outRow[1] = d[1];
    outRow[2] = inReversed ? drain : source;
    outRow[3] = -d[2];
}

} // namespace

// For channels whose two end currents differ. inI1 belongs to the acting drain and inI2 to the
// acting source, each with its own sign, so a reversal only swaps them and negates nothing, unlike
// mos_DrainRow. The polarity multiplies the currents but cancels in the slopes.
void mos_ChannelRows(double inPolarity, bool inReversed, const T_MosChannelSide &inI1,
                     const T_MosChannelSide &inI2, double *outDrainCurrent, double outDrainRow[4],
                     double *outSourceCurrent, double outSourceRow[4]) {
    const T_MosChannelSide &drain = inReversed ? inI2 : inI1;
    const T_MosChannelSide &source = inReversed ? inI1 : inI2;
    *outDrainCurrent = inPolarity * drain.mI;
    *outSourceCurrent = inPolarity * source.mI;
    actingRow(drain, inReversed, outDrainRow);
    actingRow(source, inReversed, outSourceRow);
}

void mos_PlaceCapacitances(bool inReversed, const double inActing[3][3], double inCov,
                           double inCgbo, double inCbd, double inCbs, double outC[3][3]) {
    // The map is a permutation, so the loops assign all nine entries before anything is added.
    // When reversed, the entry of acting drain by gate lands in outC[2][1].
    const int terminal[3] = {inReversed ? 2 : 0, 1, inReversed ? 0 : 2};
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            outC[terminal[row]][terminal[column]] = inActing[row][column];
    // Overlap and junction capacitances belong to the physical ends, so they are added by terminal
    // after the mapping.
    outC[0][0] += inCbd + inCov;
    outC[0][1] -= inCov;
    outC[1][0] -= inCov;
    outC[1][1] += 2.0 * inCov + inCgbo;
    outC[1][2] -= inCov;
    outC[2][1] -= inCov;
    outC[2][2] += inCbs + inCov;
}

// Beyond 500 the function continues as the straight line that shares value and slope there: at 501
// it is twice exp(500). Below -500 it stays constant, so it never reaches zero.
double mos_LimitedExp(double inX) {
    if (inX < -kExpLimit)
        return std::exp(-kExpLimit);
    if (inX > kExpLimit)
        return std::exp(kExpLimit) * (inX - kExpLimit + 1.0);
    return std::exp(inX);
}

// The switch is shared by all devices and stays as set until the next call.
void mos_LimitJunctionSteps(bool inLimit) {
    sLimitJunctionSteps = inLimit;
}

// Sets the voltages from which the next limited step is measured. The order, bulk-source and then
// bulk-drain, has to match the arrays in mos_JunctionDiodes.
void mos_StartJunctionSteps(T_MosInstance *ioInstance, const double *inVt) {
    const T_MosInstanceHead &h = ioInstance->mHead;
    double p = mos_Polarity(ioInstance);
    ioInstance->mJunctionV[0] = p * (inVt[h.mBulk] - inVt[h.mSource]);
    ioInstance->mJunctionV[1] = p * (inVt[h.mBulk] - inVt[h.mDrain]);
}

// Here inVt is the thermal voltage, not the node voltages that carry this name in other functions.
// inVd, inVs and inVb are plain terminal voltages, not oriented ones.
void mos_JunctionDiodes(T_MosInstance *ioInstance, double inVd, double inVs, double inVb,
                        double inVt, double inLeakage) {
    double p = mos_Polarity(ioInstance);
    double perVt = 1.0 / inVt;
    const double isat[2] = {ioInstance->mIsatBs, ioInstance->mIsatBd};
    const double v[2] = {p * (inVb - inVs), p * (inVb - inVd)};
    double *current[2] = {&ioInstance->mBulkSourceJunctionCurrent,
                          &ioInstance->mBulkDrainJunctionCurrent};
    double *conductance[2] = {&ioInstance->mBulkSourceJunctionConductance,
                              &ioInstance->mBulkDrainJunctionConductance};
    for (int k = 0; k < 2; k++) {
        double evaluated = v[k];
        // The test of Isat guards the division by it in limitedJunctionVoltage; a junction without
        // current needs no limit anyway.
        if (sLimitJunctionSteps && isat[k] > 0.0)
            evaluated = limitedJunctionVoltage(v[k], ioInstance->mJunctionV[k], isat[k], inVt);
        // The flag is raised as soon as either junction was held back, and it is not cleared here.
        if (evaluated != v[k])
            KORVA_IterateLimited = 1;
        diode(p, isat[k], evaluated, perVt, inLeakage, current[k], conductance[k]);
        // A limited junction stamps its tangent at the limited voltage: the current given at
        // the terminals' own voltage is that tangent's.
        *current[k] += p * *conductance[k] * (v[k] - evaluated);
        // The voltage used, not the one asked for, becomes the old voltage of the next step. It is
        // kept even while limiting is off, so switching it on starts from a current value.
        ioInstance->mJunctionV[k] = evaluated;
    }
}

void mos_JunctionCharge(const T_SpiceMosModel &inModel, double inBottom, double inSidewall,
                        double inV, double *outCharge, double *outCapacitance) {
    const T_MosModel &m = inModel.mCommon;
    double pb = m.mPbT;
    if (inV < inModel.mFc * pb) {
        double a = 1.0 - inV / pb;
        *outCapacitance = 0.0;
        *outCharge = 0.0;
        depletionPart(inBottom, a, m.mMj, pb, outCapacitance, outCharge);
        depletionPart(inSidewall, a, m.mMjsw, pb, outCapacitance, outCharge);
        return;
    }
    *outCapacitance = inBottom * (inModel.mF2Bot + inModel.mF3Bot * inV) +
                      inSidewall * (inModel.mF2Sw + inModel.mF3Sw * inV);
    *outCharge =
        inBottom * (pb * inModel.mF4Bot + inV * (inModel.mF2Bot + inModel.mF3Bot * inV / 2.0)) +
        inSidewall * (pb * inModel.mF4Sw + inV * (inModel.mF2Sw + inModel.mF3Sw * inV / 2.0));
}

// Each junction puts p q on the bulk and -p q on its own end, so the three charges returned add up
// to zero. Without junction capacitances everything stays at zero.
T_MosJunctionCharges mos_JunctionCharges(const T_MosInstance *inInstance, const double *inVt) {
    const T_SpiceMosModel &model = mos_SpiceModel(inInstance);
    const T_MosInstanceHead &h = inInstance->mHead;
    double p = model.mCommon.mHead.mHead.mPolarity;
    double vB = inVt[h.mBulk];
    T_MosJunctionCharges j{};
    if (!inInstance->mHasJunctionCaps)
        return j;
    // With both ends on one node the voltage is fixed at zero: there is no charge, and the
    // capacitance is the zero-bias sum.
    if (h.mBulk == h.mDrain) {
        j.mCapBd = inInstance->mCbd0 + inInstance->mCbdsw0;
    } else {
        double qbd = 0.0;
        mos_JunctionCharge(model, inInstance->mCbd0, inInstance->mCbdsw0, p * (vB - inVt[h.mDrain]),
                           &qbd, &j.mCapBd);
        j.mQbJunction = p * qbd;
        j.mQbdDrain = -p * qbd;
    }
    if (h.mBulk == h.mSource) {
        j.mCapBs = inInstance->mCbs0 + inInstance->mCbssw0;
    } else {
        double qbs = 0.0;
        mos_JunctionCharge(model, inInstance->mCbs0, inInstance->mCbssw0,
                           p * (vB - inVt[h.mSource]), &qbs, &j.mCapBs);
        // Added to what the drain junction left, or to zero if that one is shorted, so this block
        // has to come second.
        j.mQbJunction += p * qbs;
        j.mQbsSource = -p * qbs;
    }
    return j;
}

namespace {

// The slopes start at 0 only where some are not (a readout without them leaves them alone):
// every load of a Meyer level asks for the capacitances.
void startSlopes(T_MosMeyer *ioMeyer) {
    for (double(&row)[3] : ioMeyer->mSlope)
        row[0] = row[1] = row[2] = 0.0;
    ioMeyer->mSloped = true;
}

} // namespace

// Returns Meyer's three gate capacitances for a gate drive inVgst, with slopes only where they
// vary. The pieces join: Cgs rises from 0 at -PHI / 2 to 2/3 C at 0, and at vds = vdsat the linear
// formulas give Cgd = 0 and Cgs = 2/3 C, as in saturation. A reader must test mSloped before using
// mSlope.
T_MosMeyer mos_Meyer(double inVgst, double inPhi, double inCox, double inVds, double inVdsat) {
    T_MosMeyer c;
    c.mC[MEYER_GB] = c.mC[MEYER_GS] = c.mC[MEYER_GD] = 0.0;
    c.mSloped = false;
    double cox23 = 2.0 / 3.0 * inCox;
    if (inVgst <= -inPhi) {
        c.mC[MEYER_GB] = inCox;
    } else if (inVgst <= 0.0) {
        startSlopes(&c);
        double perVolt = inCox / inPhi;
        // For PHI = 0.6 and inVgst = -0.15, Cgb is C / 4 and Cgs is 2/3 C - 1/3 C = C / 3.
        c.mC[MEYER_GB] = -inVgst * perVolt;
        c.mSlope[MEYER_GB][MEYER_BY_VGST] = -perVolt;
        if (inVgst > -inPhi / 2.0) {
            c.mC[MEYER_GS] = cox23 + 4.0 / 3.0 * inVgst * perVolt;
            c.mSlope[MEYER_GS][MEYER_BY_VGST] = 4.0 / 3.0 * perVolt;
        }
    } else if (inVds >= inVdsat) {
        c.mC[MEYER_GS] = cox23;
    } else {
        // With d = 2 vdsat - vds and d1 = vdsat - vds: Cgd = 2/3 C (1 - vdsat^2 / d^2) and
        // Cgs = 2/3 C (1 - d1^2 / d^2).
        startSlopes(&c);
        // At vds = 0 both ratios are 1/2, so Cgd and Cgs are each C / 2. vdsat is above vds here,
        // which keeps the divisor above zero if vds is not negative.
        double s = inVdsat;
        double d1 = s - inVds;
        double inverse = 1.0 / (2.0 * s - inVds);
        double gd = s * inverse;  // vdsat / d
        double gs = d1 * inverse; // d1 / d
        c.mC[MEYER_GD] = cox23 * (1.0 - gd * gd);
        c.mC[MEYER_GS] = cox23 * (1.0 - gs * gs);
        double k = 2.0 * cox23 * inverse;
        c.mSlope[MEYER_GD][MEYER_BY_VDS] = -k * gd * gd;
        c.mSlope[MEYER_GD][MEYER_BY_VDSAT] = k * gd * (2.0 * gd - 1.0);
        c.mSlope[MEYER_GS][MEYER_BY_VDS] = k * gs * (1.0 - gs);
        c.mSlope[MEYER_GS][MEYER_BY_VDSAT] = k * gs * (2.0 * gs - 1.0);
    }
    return c;
}

// Evaluates the channel at terminal voltages reduced by the drops over Rd and Rs, repeating until
// the drops agree with the currents. The currents are read before they are written: those of the
// last evaluation supply the first drops, so the caller must have them set. With Rd = 100 ohms and
// 1 mA the channel sees the drain 0.1 V lower.
void mos_EvaluateMergedRows(T_MosInstance *ioInstance, const double *inVt, T_MosRowsPass inPass,
                            double ioRow[4], double *ioSourceCurrent, double ioSourceRow[4]) {
    const T_MosModel &m = *mos_ModelOf(ioInstance);
    const T_MosInstanceHead &h = ioInstance->mHead;
    double v[4] = {inVt[h.mDrain], inVt[h.mGate], inVt[h.mSource], inVt[h.mBulk]};
    double rd = h.mRdValue;
    double rs = h.mRsValue;
    bool merged = m.mMerger > 0.0;
    for (int pass = 0;;) {
        double dropD = merged ? rd * ioInstance->mDrainChannelCurrent : 0.0;
        double dropS = merged ? rs * *ioSourceCurrent : 0.0;
        double shifted[4] = {v[0] - dropD, v[1], v[2] - dropS, v[3]};
        inPass(ioInstance, shifted, ioRow, ioSourceCurrent, ioSourceRow);
        if (!merged)
            break;
        ioRow[0] = ioRow[0] / (1.0 + ioRow[0] * rd - ioRow[2] * rs);
        ioRow[2] = ioRow[2] / (1.0 + ioRow[0] * rd - ioRow[2] * rs);
        ioSourceRow[0] = ioSourceRow[0] / (1.0 - rd * ioSourceRow[0] + rs * ioSourceRow[2]);
        ioSourceRow[2] = ioSourceRow[2] / (1.0 - rd * ioSourceRow[0] + rs * ioSourceRow[2]);
        pass++;
        // The drops just used are compared with those of the new currents, in volts. The default
        // 1e-4 means 1 uA at 100 ohms. If they do not settle, the loop stops at mMergerMaxIter and
        // the last evaluation stands.
        bool settled = std::fabs(ioInstance->mDrainChannelCurrent * rd - dropD) <= m.mMergerDelta &&
                       std::fabs(*ioSourceCurrent * rs - dropS) <= m.mMergerDelta;
        if (pass >= m.mMergerMaxIter || settled)
            break;
    }
}

namespace {

// The pass of mos_EvaluateMerged for the duration of the call (one thread).
T_MosPass sDrainPass = nullptr;

// A channel whose source current is the negated drain current.
void drainPassBothRows(T_MosInstance *ioInstance, const double inV[4], double outRow[4],
                       double *outSourceCurrent, double outSourceRow[4]) {
    // Adapts a pass that yields only the drain row to the two-row signature, which has no argument
    // for the inner pass; that is why it comes through sDrainPass.
    sDrainPass(ioInstance, inV, outRow);
    *outSourceCurrent = -ioInstance->mDrainChannelCurrent;
    for (int x = 0; x < 4; x++)
        outSourceRow[x] = -outRow[x];
}

} // namespace

void mos_EvaluateMerged(T_MosInstance *ioInstance, const double *inVt, T_MosPass inPass,
                        double ioRow[4], double *outSourceCurrent, double outSourceRow[4]) {
    // Without merging one pass at the terminal voltages is enough, and the source row is simply
    // the negated drain row.
    if (mos_ModelOf(ioInstance)->mMerger <= 0.0) {
        const T_MosInstanceHead &h = ioInstance->mHead;
        const double v[4] = {inVt[h.mDrain], inVt[h.mGate], inVt[h.mSource], inVt[h.mBulk]};
        inPass(ioInstance, v, ioRow);
        *outSourceCurrent = -ioInstance->mDrainChannelCurrent;
        for (int x = 0; x < 4; x++)
            outSourceRow[x] = -ioRow[x];
        return;
    }
    // Both have to be set before the call: the adapter reads sDrainPass, and the loop takes the
    // source current for its first drop.
    sDrainPass = inPass;
    *outSourceCurrent = -ioInstance->mDrainChannelCurrent;
    mos_EvaluateMergedRows(ioInstance, inVt, drainPassBothRows, ioRow, outSourceCurrent,
                           outSourceRow);
}

const char *mos_PolarityName(const T_MosModel &inModel) {
    return inModel.mHead.mHead.mPolarity == 1 ? "NMOS" : "PMOS";
}

const char *mos_RegionName(int16_t inRegion) {
    static const char *const kRegions[] = {"OFF", "LIN", "SUB", "SAT"};
    // The names are indexed by region number, so their order is tied to the MOS_REGION constants;
    // a number outside the range prints as UNKNOWN.
    return inRegion >= 0 && inRegion <= MOS_REGION_SAT ? kRegions[inRegion] : "UNKNOWN";
}

// Works out the bias for printing from the node voltages alone, without the stored mReversed.
// Taking the larger of the two gate voltages measures against the lower end, as mos_Orient does
// for an n-type device. A p-type device keeps its negative signs: D = 0, G = 0, S = 3, B = 3 lists
// vds = -3, vgs = -3, vbs = 0.
void mos_ListedBias(const T_MosInstance *inInstance, const double *inVt, double *outVds,
                    double *outVgs, double *outVbs) {
    const T_MosInstanceHead &h = inInstance->mHead;
    double vD = inVt[h.mDrain];
    double vG = inVt[h.mGate];
    double vS = inVt[h.mSource];
    double vB = inVt[h.mBulk];
    *outVds = std::fabs(vS - vD);
    *outVgs = std::fmax(vG - vD, vG - vS);
    *outVbs = std::fmax(vB - vD, vB - vS);
    if (mos_Polarity(inInstance) != 1.0) {
        *outVds = -*outVds;
        *outVgs = std::fmin(vG - vD, vG - vS);
        *outVbs = std::fmin(vB - vD, vB - vS);
    }
}

// Prints the heading for any mode, then what inMode selects: 2 is the short form, 1 the full bias,
// and 3 the sizes followed by everything of mode 1 through the fall-through. Currents, widths and
// capacitances are multiplied by the multiplicity; voltages, lengths and resistances are not.
void mos_ListOperatingPoint(const T_MosInstance *inInstance, const double *inVt, int16_t inMode,
                            const T_MosListing &inListing) {
    const T_MosModel &model = *mos_ModelOf(inInstance);
    const T_MosInstanceHead &h = inInstance->mHead;
    double p = model.mHead.mHead.mPolarity;
    double m = h.mM;
    double vds = 0.0;
    double vgs = 0.0;
    double vbs = 0.0;
    mos_ListedBias(inInstance, inVt, &vds, &vgs, &vbs);
    const T_MosListingStart start = {inInstance, p, m, vds, vgs, vbs};
    KORVA_Message("%s (%s, type %s, model Level %d, region %s, multiplicity = %g):\n",
                  h.mHead.mName, model.mHead.mHead.mName, mos_PolarityName(model), inListing.mLevel,
                  mos_RegionName(h.mRegion), m);
    const T_SpiceMosGeometry &geometry = mos_SpiceGeometry(inInstance);
    switch (inMode) {
    case 2:
        KORVA_Message("  Ids  =%13.5e,  Vds-Vdsat  =%13.5e\n", inInstance->mDrainChannelCurrent * m,
                      vds - inListing.mVdsat);
        return;
    case 3:
        KORVA_Message("  Weff =%13.5e,  Leff =%13.5e,  Beta =%13.5e\n", geometry.mCommon.mWeff * m,
                      geometry.mCommon.mLeff, inInstance->mBeta * m);
        KORVA_Message("  ad   =%13.5e,  pd   =%13.5e,  as   =%13.5e,  ps=%13.5e\n", h.mAd * m,
                      h.mPd * m, h.mAs * m, h.mPs * m);
        KORVA_Message("  nrd  =%13.5e,  Rd   =%13.5e,  nrs  =%13.5e,  Rs=%13.5e\n", h.mNrd,
                      h.mRdValue, h.mNrs, h.mRsValue);
        [[fallthrough]];
    case 1:
        // Vdsat and Vth are stored in the n-type frame, so p returns them to the device's own
        // sign: a stored 0.7 is listed as -0.7 for a p-type device.
        KORVA_Message("  Ids  =%13.5e,  Vdsat=%13.5e,  Vth  =%13.5e\n",
                      inInstance->mDrainChannelCurrent * m, p * inInstance->mVdsat,
                      p * inInstance->mVth);
        mos_ListBias(start, geometry.mCgbOverlap, geometry.mCgsOverlap);
        KORVA_Message("  Cbd  =%13.5e,  Cbs  =%13.5e\n", inListing.mCbd * m, inListing.mCbs * m);
        return;
    default:
        return;
    }
}

// Prints the heading and returns the bias and multiplicity, which mos_ListBias then needs; this
// variant names the model by text instead of a level number.
T_MosListingStart mos_BeginListing(const T_DeviceInstance *inInstance, const double *inVt,
                                   const char *inModelName) {
    const auto *instance = reinterpret_cast<const T_MosInstance *>(inInstance);
    const T_MosModel &model = *mos_ModelOf(instance);
    const T_MosInstanceHead &h = instance->mHead;
    T_MosListingStart listing = {
        instance, static_cast<double>(model.mHead.mHead.mPolarity), h.mM, 0.0, 0.0, 0.0};
    mos_ListedBias(instance, inVt, &listing.mVds, &listing.mVgs, &listing.mVbs);
    KORVA_Message("%s (%s, type %s, %s, region %s, multiplicity = %g):\n", h.mHead.mName,
                  model.mHead.mHead.mName, mos_PolarityName(model), inModelName,
                  mos_RegionName(h.mRegion), h.mM);
    return listing;
}

void mos_ListBias(const T_MosListingStart &inStart, double inCgbo, double inCgso) {
    const T_MosInstance *instance = inStart.mInstance;
    double m = inStart.mM;
    KORVA_Message("  Vds  =%13.5e,  Vgs  =%13.5e,  Vbs  =%13.5e\n", inStart.mVds, inStart.mVgs,
                  inStart.mVbs);
    KORVA_Message("  Gds  =%13.5e,  Gm   =%13.5e,  Gmbs =%13.5e\n", instance->mGds * m,
                  instance->mGm * m, instance->mGmbs * m);
    // The same value serves Cgso and Cgdo, as the geometry holds one overlap for both ends.
    KORVA_Message("  Cgbo =%13.5e,  Cgso =%13.5e,  Cgdo =%13.5e\n", inCgbo * m, inCgso * m,
                  inCgso * m);
}

void mos_ListSizes(const T_MosInstance *inInstance) {
    const T_MosInstanceHead &h = inInstance->mHead;
    const T_MosGeometry &g = *inInstance->mGeometry;
    double m = h.mM;
    KORVA_Message("  Weff =%13.5e,  Leff =%13.5e,  Beta =%13.5e\n", g.mWeff * m, g.mLeff,
                  inInstance->mBeta * m);
    KORVA_Message("  ad   =%13.5e,  pd   =%13.5e,  as   =%13.5e,  ps   =%13.5e\n", h.mAd * m,
                  h.mPd * m, h.mAs * m, h.mPs * m);
    KORVA_Message("  nrd  =%13.5e,  Rd   =%13.5e,  nrs  =%13.5e,  Rs   =%13.5e\n", h.mNrd,
                  h.mRdValue, h.mNrs, h.mRsValue);
}

void mos_DumpCapacitances(const T_SpiceMosModel &inModel) {
    const T_SpiceMosModel &model = inModel;
    const T_MosModel &m = inModel.mCommon;
    KORVA_Message(" C-V Parameters\n");
    KORVA_Message("   CGSO    =%13g,  CGDO    =%13g,  CGBO    =%13g\n", model.mCrec, model.mCrec,
                  model.mCgbo);
    KORVA_Message("   CJ(T)   =%13g,  CJSW(T) =%13g,  PB(T)   =%13g\n", m.mCjT, m.mCjswT, m.mPbT);
    KORVA_Message("   MJ      =%13g,  MJSW    =%13g,  FC(T)   =%13g\n", m.mMj, m.mMjsw, model.mFc);
}

void mos_DumpGeometryRange(const T_MosModel &inModel) {
    const T_MosModel &m = inModel;
    KORVA_Message(" Geometry Range Parameters\n");
    KORVA_Message("   lmin    =%13g,  lmax    =%13g\n", m.mHead.mLmin, m.mHead.mLmax);
    KORVA_Message("   wmin    =%13g,  wmax    =%13g\n", m.mHead.mWmin, m.mHead.mWmax);
}

// Prints the values at temperature, so mos_InitSpiceModel has to have run. The record is read as a
// T_SpiceMosModel, which the level's model must begin with.
void mos_DumpSpiceModel(const T_MosModel *inModel, const T_MosDump &inDump) {
    const T_SpiceMosModel &model = *reinterpret_cast<const T_SpiceMosModel *>(inModel);
    const T_MosModel &m = *inModel;
    KORVA_Message("Model: %s, Level %d, Type: %s\n\n", m.mHead.mHead.mName, inDump.mLevel,
                  mos_PolarityName(m));
    KORVA_Message(" %s\n", inDump.mDcHeading);
    KORVA_Message("   PHI(T)  =%13g,  VTO(T)  =%13g,  KP(T)   =%13g\n", model.mPhiT, inDump.mVtoT,
                  model.mKpT);
    KORVA_Message("   RD      =%13g,  RS      =%13g,  RSH     =%13g\n", m.mRdT, m.mRsT, m.mRshT);
    KORVA_Message("   RDC     =%13g,  RSC     =%13g,  LDIF    =%13g\n", m.mRdc, m.mRsc, m.mLdif);
    KORVA_Message("   IS      =%13g,  JS      =%13g,  NSS     =%13g\n", m.mIsT, m.mJsT, model.mNss);
    // The level's own three parameters come as a set: a null first name drops the whole line,
    // otherwise all three names are used.
    if (inDump.mOwnNames[0] != nullptr)
        KORVA_Message("   %-8s=%13g,  %-8s=%13g,  %-8s=%13g\n", inDump.mOwnNames[0], inDump.mOwn[0],
                      inDump.mOwnNames[1], inDump.mOwn[1], inDump.mOwnNames[2], inDump.mOwn[2]);
    KORVA_Message("   UO(T)   =%13g\n", m.mUoT);
    mos_DumpCapacitances(model);
    KORVA_Message(" dW and dL Parameters\n");
    KORVA_Message("   DL      =%13g,  DW      =%13g,  LD      =%13g\n", model.mDl, model.mDw,
                  inDump.mLd);
    KORVA_Message(" Flicker Noise Parameters\n");
    KORVA_Message("   AF      =%13g,  KF      =%13g\n", m.mAf, m.mKf);
    KORVA_Message(" Process Parameters\n");
    KORVA_Message("   TOX     =%13g,  GAMMA   =%13g,  %-8s=%13g\n", m.mTox, model.mGamma,
                  inDump.mNsubName, inDump.mNsub);
    mos_DumpGeometryRange(m);
}
