// The ACM MOS transistor on the common MOS layer and the load frame (absolute charges).
// Bulk-referred in the evaluation orientation, with the pinch-off voltage VP, the slope factor
// n and the normalised inversion charges at the source and drain ends, y = 1 + q where
// q + ln q = (VP - V) / Vt + 1 (the unified charge-control relation):
//
//   Ids = mu W / (Cox L') Qn^2 (ys^2 - yd^2) / (2 n) / (1 + sqrt((0.1 Qc')^2 + (Qn (yd - ys))^2)
//         / Qc'),  Qn = n Cox Vt,  Qc' = n Cox L' Ec
//
// with the drain end at the effective drain voltage, the channel shortened by the saturated
// part and the charges integrated along the channel. Every derivative is exact (dual numbers).
#include <cmath>

#include "kernel/core/number.h"
#include "korva/circuit.h"
#include "korva/messages.h"
#include "models/acm/acm.h"
#include "models/common/devices.h"
#include "models/common/dual.h"
#include "models/common/noise.h"
#include "models/mos_common/mos_spice.h"

namespace {

// Dual-number variables.
enum { ACM_DS, ACM_GS, ACM_SB };

// The cast is valid only while T_AcmInstance begins with its common T_MosInstance part, so nothing
// may be placed before that part.
T_AcmInstance *acm(T_MosInstance *inInstance) {
    return reinterpret_cast<T_AcmInstance *>(inInstance);
}

const T_AcmInstance *acm(const T_MosInstance *inInstance) {
    return reinterpret_cast<const T_AcmInstance *>(inInstance);
}

// (u + sqrt(u^2 + 4 Vt^2)) / 2: u above 0, Vt-smooth below.
T_Dual acmSmoothPositive(const T_Dual &inU, double inVt) {
    // At u = 0 the result is Vt, and far below 0 it falls off as Vt^2 / |u| without reaching 0.
    // The square root's argument is at least 4 Vt^2, so its derivative stays finite.
    return 0.5 * (inU + sqrt(inU * inU + 4.0 * inVt * inVt));
}

// 1 + q, q the normalised inversion charge of q + ln q = u - 1 (explicit approximation).
T_Dual acmChargeFunction(const T_Dual &inU) {
    // Here exp(u - 1) is far below the rounding of 1.0, so the formula at the end would give 1 as
    // well. The cut causes no step in the value and makes the derivatives exactly 0.
    if (inU.v < -100.0)
        return dual_Constant(1.0);
    // The factor runs from 0.44 at u = 0 towards 1 for large |u|. Check at u = 2, where the exact
    // charge is q = 1: a = 0.4545, e = 2.718, and the result is 1.994 against the exact 2.
    T_Dual a = 1.0 - 84.4839 / (inU * inU + 150.864);
    // For large u, log(1 + e) is u - 1 and the inner 1 is negligible, which reduces the last
    // formula to this one. Using it avoids an overflowing exp.
    if (inU.v > 100.0)
        return inU - log((inU - 1.0) * a + 1.0);
    T_Dual e = exp(inU - 1.0);
    return 1.0 + log(1.0 + e / (1.0 + a * log(1.0 + e)));
}

// The saturation voltage of a channel of length X with the source-end charge Qis.
T_Dual acmSaturation(const T_Dual &inX, const T_Dual &inN, double inCox, const T_Dual &inEc,
                     const T_Dual &inQn, const T_Dual &inQis, double inVt) {
    // inQis is zero or negative, so with positive Qn and Qc the square root's argument below stays
    // above 1. With no source charge the formulas reduce to rho = zeta / (1 + zeta) and a
    // saturation voltage of -Vt ln(rho): zeta = 0.1 gives ln(11) = 2.4 times Vt.
    T_Dual qc = inN * inCox * inX * inEc;
    T_Dual zeta = inQn / qc;
    T_Dual a1 = zeta * (1.0 - inQis / (2.0 * inQn));
    T_Dual b = 1.0 - (inQis - inQn) / qc;
    T_Dual r = sqrt(zeta * zeta + 1.0 - 2.0 * (inQis - inQn) / qc);
    T_Dual rho = 2.0 * a1 / (b + r);
    // The floor keeps the logarithm finite when rho underflows or goes negative. Replacing rho by
    // a constant also drops its derivatives.
    if (rho.v < 1e-40)
        rho = dual_Constant(1e-40);
    return inVt * ((2.0 * a1 * inQis / (b + r) - inQis) / inQn - log(rho));
}

// vds held below the saturation voltage, with the fourth-power transition.
T_Dual acmEffectiveDrain(const T_Dual &inVds, const T_Dual &inVdsat) {
    // At vds = vdsat the result is vdsat / 2^0.25, about 0.84 vdsat. Far below saturation it
    // follows vds, and far above it approaches vdsat, so current and derivatives pass smoothly
    // between the regions.
    T_Dual r = inVds / inVdsat;
    T_Dual r2 = r * r;
    return inVds / pow(1.0 + r2 * r2, 0.25);
}

// The channel of the evaluation orientation.
struct T_AcmChannel {
    // The current and the terminal charges keep their derivatives because the matrix rows and
    // capacitances need them. The remaining members are plain values for the listing, the region
    // choice and the noise.
    T_Dual mIds;
    T_Dual mQg;
    T_Dual mQb;
    T_Dual mQd;
    T_Dual mQs;
    double mVp;
    double mVdsat;
    double mN;
    double mMu;
    double mLprime;
    double mQi;
};

T_AcmChannel acmChannel(const T_MosInstance *inInstance, double inVds, double inVgs, double inVsb) {
    const T_AcmModel &model = acm_Model(inInstance);
    const T_AcmGeometry &g = acm_Geometry(inInstance);
    double vt = model.mVt;
    double phi = model.mPhiT;
    double gamma = model.mGamma;
    double cox = model.mCommon.mCox;
    double w = g.mCommon.mWeff;
    double leff = g.mCommon.mLeff;
    // The three independent variables are vds, vgs and vsb, while the equations are bulk-referred.
    // vgb and vdb therefore carry a derivative with respect to vsb too; in vds = vdb - vsb that
    // part cancels again.
    T_Dual vsb = dual_Variable(inVsb, ACM_SB);
    T_Dual vgb = dual_Variable(inVgs, ACM_GS) + vsb;
    T_Dual vdb = dual_Variable(inVds, ACM_DS) + vsb;
    T_Dual vds = vdb - vsb;
    // The offset makes the pinch-off voltage 0 at the threshold: apart from the smoothing, vgb =
    // VTO + DELVTO gives vgb - x0 = PHI + GAMMA sqrt(PHI), then r = sqrt(PHI) and VP = 0.
    double x0 = model.mCommon.mVtoT + inInstance->mDelvto - phi - gamma * std::sqrt(phi);
    // r = sqrt(VP + PHI): with it n and the bulk charge stay finite at GAMMA = 0.
    T_Dual r = sqrt(gamma * gamma / 4.0 + acmSmoothPositive(vgb - x0, vt)) - gamma / 2.0;
    T_Dual vp = r * r - phi;
    T_Dual n = 1.0 + gamma / (2.0 * r);
    // The shift grows with both end voltages and falls with the square of the length, so it
    // matters in short channels. Drain and source enter alike, which keeps the expression
    // symmetric when the two are exchanged.
    T_Dual vpShifted =
        vp + model.mSigma / (n * leff * leff) *
                 (acmSmoothPositive(phi + vdb, vt) + acmSmoothPositive(phi + vsb, vt));
    T_Dual qn = n * cox * vt;
    // The added 2 matches the argument convention of acmChargeFunction, whose u - 1 has to equal
    // (VP - V) / Vt + 1.
    T_Dual ys = acmChargeFunction((vpShifted - vsb) / vt + 2.0);
    // The charge function is at least 1, so the charge density at the source end is zero or
    // negative.
    T_Dual qis = -1.0 * qn * (ys - 1.0);
    T_Dual mu = model.mCommon.mUoT / (1.0 + model.mTheta * (n * vp + phi));
    T_Dual ec = model.mVmax / mu;
    T_Dual deltaL = dual_Constant(0.0);
    double lc = model.mLc;
    // Without a junction depth there is no channel-length modulation.
    if (lc > 0.0) {
        // The shortening depends on the saturation voltage, which in turn depends on the channel
        // length. This is settled in two passes without iteration: the full length gives a first
        // saturation voltage and deltaL, and the shortened length gives the final one below.
        T_Dual vdeLong =
            acmEffectiveDrain(vds, acmSaturation(dual_Constant(leff), n, cox, ec, qn, qis, vt));
        deltaL = model.mPclmT * lc * log(1.0 + (vds - vdeLong) / (lc * ec));
    }
    T_Dual shortened = leff - deltaL;
    // A smooth floor keeps the length positive even if deltaL exceeds leff, as lp is a divisor
    // below. At shortened = 0 it gives 0.05 leff; without shortening it gives about 1.0025 leff.
    T_Dual lp = 0.5 * (shortened + sqrt(shortened * shortened + 0.01 * leff * leff));
    T_Dual vdsat = acmSaturation(lp, n, cox, ec, qn, qis, vt);
    T_Dual vde = acmEffectiveDrain(vds, vdsat);
    T_Dual yd = acmChargeFunction((vpShifted - (vde + vsb)) / vt + 2.0);
    T_Dual qid = -1.0 * qn * (yd - 1.0);
    T_Dual qc = n * cox * lp * ec;
    T_Dual dy = qn * (yd - ys);
    T_AcmChannel c;
    // At vds = 0 both ends have equal charge, so dy is 0 and the divisor is 1.1. The 0.01 Qc^2
    // term keeps the square root away from 0 there, where its derivative would not be finite.
    c.mIds = mu * w / (cox * lp) * qn * qn * (ys * ys - yd * yd) / (2.0 * n) /
             (1.0 + sqrt(0.01 * qc * qc + dy * dy) / qc);

    // Charges along the channel, with the saturated part at the drain-end density.
    T_Dual v = c.mIds / (w * model.mVmax);
    T_Dual a = v - ys * qn;
    T_Dual b = v - yd * qn;
    // Check at zero current with equal ends: a = b = -y Qn, the fraction reduces to a, and the
    // charge is W L' times -Qn (y - 1), the uniform density.
    T_Dual qiChannel = w * lp * (2.0 / 3.0 * (a * a + a * b + b * b) / (a + b) + qn - v);
    T_Dual qi = qiChannel + w * deltaL * qid;
    // Qi is negative, so the first term is a positive contribution that partly offsets the
    // depletion charge of the second. The gate charge is then taken as the balance of the other
    // two.
    c.mQb = -1.0 * (n - 1.0) / n * qi - gamma * cox * w * leff * r;
    c.mQg = -1.0 * (c.mQb + qi);
    // With equal ends and no current the large fraction reduces to a / 2, so the drain receives
    // half of the channel charge when lp equals leff.
    T_Dual qdChannel = w * lp * lp / leff *
                       ((4.0 * a * a * a + 8.0 * a * a * b + 12.0 * a * b * b + 6.0 * b * b * b) /
                            (15.0 * (a + b) * (a + b)) +
                        0.5 * (qn - v));
    // The saturated part is weighted by position: the integral of x / leff from lp to leff is
    // (leff^2 - lp^2) / (2 leff).
    c.mQd = qdChannel + w * (leff * leff - lp * lp) / (2.0 * leff) * qid;
    // Taking the source charge as the remainder makes the four terminal charges sum to zero, which
    // acmCapacitance relies on for the source row.
    c.mQs = qi - c.mQd;
    // The reported pinch-off voltage includes the length-dependent shift, unlike the vp used for
    // the mobility.
    c.mVp = vpShifted.v;
    c.mVdsat = vdsat.v;
    c.mN = n.v;
    c.mMu = mu.v;
    c.mLprime = lp.v;
    c.mQi = qi.v;
    return c;
}

T_MosChannelSide acmSide(const T_Dual &inI, double inSign) {
    return {inSign * inI.v,
            {inSign * inI.d[ACM_DS], inSign * inI.d[ACM_GS], inSign * inI.d[ACM_SB]}};
}

// This evaluates one bias point and leaves the results in the instance. The charge step, the
// noise, the variables and the listing read them from there, so they describe the bias of the
// latest pass.
void acmPass(T_MosInstance *ioInstance, const double inV[4], double outRow[4],
             double *outSourceCurrent, double outSourceRow[4]) {
    T_AcmInstance &instance = *acm(ioInstance);
    double p = mos_Polarity(ioInstance);
    for (int x = 0; x < 4; x++)
        instance.mCharges.mV[x] = inV[x];
    T_MosBias bias = mos_Orient(p, inV[0], inV[1], inV[2], inV[3]);
    ioInstance->mVds = bias.mVds;
    ioInstance->mVgs = bias.mVgs;
    ioInstance->mReversed = bias.mReversed;
    mos_JunctionDiodes(ioInstance, inV[0], inV[2], inV[3], acm_Model(ioInstance).mVt, 0.0);
    T_AcmChannel c = acmChannel(ioInstance, bias.mVds, bias.mVgs, -bias.mVbs);
    const double *d = c.mIds.d;
    ioInstance->mGm = d[ACM_GS];
    ioInstance->mGds = d[ACM_DS];
    // The model differentiates by vsb, the opposite of vbs, hence the sign change. The source
    // transconductance next is the sum of gds, gm and gmbs.
    ioInstance->mGmbs = -d[ACM_SB];
    instance.mGms = d[ACM_DS] + d[ACM_GS] - d[ACM_SB];
    // No threshold: the frame's region rule sees 0.
    ioInstance->mVth = 0.0;
    ioInstance->mVdsat = c.mVdsat;
    instance.mVp = c.mVp;
    instance.mN = c.mN;
    instance.mMu = c.mMu;
    instance.mLprime = c.mLprime;
    instance.mQi = c.mQi;
    ioInstance->mHead.mRegion = bias.mVds > c.mVdsat ? MOS_REGION_SAT : MOS_REGION_LIN;
    T_MosCompactCharges &q = instance.mCharges;
    // Charges regain the device's polarity here, but the slopes below do not need it: charge and
    // voltage both change sign for a p-channel device, so the factor cancels.
    q.mQg = p * c.mQg.v;
    q.mQb = p * c.mQb.v;
    q.mQd = p * c.mQd.v;
    q.mQs = p * c.mQs.v;
    const T_Dual *rows[3] = {&c.mQg, &c.mQb, &c.mQd};
    for (int row = 0; row < 3; row++) {
        const double *slope = rows[row]->d;
        q.mC[row][0] = slope[ACM_DS];
        q.mC[row][1] = slope[ACM_GS];
        // The source voltage enters vds and vgs negatively and vsb positively, which gives this
        // combination by the chain rule.
        q.mC[row][2] = slope[ACM_SB] - slope[ACM_DS] - slope[ACM_GS];
    }
    mos_ChannelRows(p, bias.mReversed, acmSide(c.mIds, 1.0), acmSide(c.mIds, -1.0),
                    &ioInstance->mDrainChannelCurrent, outRow, outSourceCurrent, outSourceRow);
}

// The voltages passed in are ignored. The charges used are those acmPass stored in mCharges, so it
// must have run on this instance first.
void acmCharges(T_MosInstance *ioInstance, const double *) {
    const T_AcmGeometry &g = acm_Geometry(ioInstance);
    mos_CompactCharges(ioInstance, &acm(ioInstance)->mCharges, acm_Model(ioInstance).mJunctions,
                       g.mCov, g.mCgbo);
}

void acmKeepInstance(T_MosInstance *) {}

double acmVariable(const T_MosInstance *inInstance, int16_t inIndex) {
    return inIndex == MOS_COX_WL ? acm_Geometry(inInstance).mCoxWL : 0.0;
}

// The variables past the common ONOISE.
enum {
    // These offsets and the name table below describe the same order, so an added variable has to
    // go into both. Each block's size is the number added to reach the next one.
    ACM_IBD_VAR = MOS_ONOISE + 1,
    ACM_QG_VAR = ACM_IBD_VAR + 4,
    ACM_CGG_VAR = ACM_QG_VAR + 4,
    ACM_CSG_VAR = ACM_CGG_VAR + 12,
    ACM_CBDJ_VAR = ACM_CSG_VAR + 4,
    ACM_VARIABLES = ACM_CBDJ_VAR + 4
};

// The entry at index ACM_VARIABLES follows the last real variable and has the value 0. The
// capacitance names must stay in groups of four, by columns G, D, S, B, because the value is found
// by dividing the index.
const char *const kAcmVariables[ACM_VARIABLES + 1] = {
    "TYPE", "RD_NET", "RS_NET", "IDS",  "GM",   "GDS",       "GMBS",   "VDSAT", "",    "DELVTO",
    "COX",  "COX_WL", "W",      "L",    "WEFF", "LEFF",      "POWER",  "AD",    "AS",  "PD",
    "PS",   "ITHN",   "IFLN",   "OTHN", "OFLN", "INOISE",    "ONOISE", "IBD",   "IBS", "GBD",
    "GBS",  "QG",     "QD",     "QS",   "QB",   "CGG",       "CGD",    "CGS",   "CGB", "CBG",
    "CBD",  "CBS",    "CBB",    "CDG",  "CDD",  "CDS",       "CDB",    "CSG",   "CSD", "CSS",
    "CSB",  "CBDJ",   "CBSJ",   "QBDJ", "QBSJ", "NEXT_INDEX"};

// A capacitance of the table, rows G, B, D, S by columns G, D, S, B: the derivative of the
// row's charge, negated off the diagonal.
double acmCapacitance(const T_MosCompactCharges &inCharges, int inRow, int inColumn) {
    // The stored charges order their columns D, G, S, B, so the first two columns are exchanged
    // here.
    const int columns[4] = {1, 0, 2, 3};
    int column = columns[inColumn];
    double slope = 0.0;
    // The source row is not stored. Its slope is minus the sum of the other three, since the four
    // charges sum to zero.
    if (inRow < 3)
        slope = mos_CompactCapacitance(inCharges, inRow, column);
    else
        for (int row = 0; row < 3; row++)
            slope -= mos_CompactCapacitance(inCharges, row, column);
    // The rows' terminals in the columns' order.
    const int terminals[4] = {1, 3, 0, 2};
    // CSG, for example, is row 3, column 0: the source terminal 2 differs from gate column 1, so
    // the slope is negated, while CSS keeps its sign.
    return terminals[inRow] == column ? slope : -slope;
}

} // namespace

// The initialisers are positional, so their order must follow the declaration of T_MosLevel. The
// evaluation entry is the same mos_EvaluateOwnRows<acmPass> that M_Current calls.
const T_MosLevel gMosLevel = {"ACM",
                              sizeof(T_AcmModel),
                              sizeof(T_AcmGeometry),
                              sizeof(T_AcmInstance),
                              acm_SetDefaults,
                              acm_ReadKeyword,
                              acm_Derive,
                              acm_InitGeometry,
                              acmKeepInstance,
                              acmVariable,
                              mos_EvaluateOwnRows<acmPass>,
                              acmCharges,
                              nullptr};

KORVA_MOS_MODEL_EXPORTS
KORVA_MOS_FRAME_EXPORTS

KORVA_PLUGIN_EXPORT int16_t M_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    return mos_CreateInstance(ioInstance, inParams, inMultiplicity);
}

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    acm_InitModel(reinterpret_cast<T_AcmModel *>(ioModel), inTemperature);
}

KORVA_PLUGIN_EXPORT void M_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {
    mos_InitInstance(ioInstance, inTemperature);
}

KORVA_PLUGIN_EXPORT void M_Current(T_DeviceInstance *ioInstance, double *inVt) {
    mos_EvaluateOwnRows<acmPass>(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);
}

// The channel's thermal noise is that of its inversion charge, 4kT mu |QI| / L'^2.
KORVA_PLUGIN_EXPORT void M_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    auto *common = reinterpret_cast<T_MosInstance *>(ioInstance);
    const T_AcmInstance &i = *acm(common);
    const T_MosInstanceHead &h = common->mHead;
    double transfer = noise_Transfer(ioBim, h.mSource, h.mDrain);
    // The inversion charge is zero or negative, hence the absolute value. Charge, mobility and
    // length are those stored by the latest acmPass.
    double thermal = std::fabs(i.mQi) * i.mMu * ioBim->mFourKT / (i.mLprime * i.mLprime) * transfer;
    // The flicker density is asked for at a frequency in hertz, so the angular frequency is
    // divided by 2 pi.
    double flicker =
        transfer * mos_FlickerNoiseDensity(common, ioBim->mFourKT, ioBim->omega / kTwoPi);
    mos_AccumulateNoise(common, ioBim, thermal, flicker);
}

KORVA_PLUGIN_EXPORT int16_t M_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    // The table has no VTH.
    if (inName[0] == '\0')
        return -1;
    return device_FindVariable(kAcmVariables, ACM_VARIABLES + 1, inName);
}

KORVA_PLUGIN_EXPORT double M_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const auto *common = reinterpret_cast<const T_MosInstance *>(inInstance);
    const T_AcmInstance &i = *acm(common);
    double m = common->mHead.mM;
    // These cases must precede the common lookup, which would otherwise answer for them. The
    // voltage gets its polarity back and no scaling by m, and the GMBS name reports the source
    // transconductance.
    if (inIndex == MOS_VDSAT)
        return mos_Polarity(common) * common->mVdsat;
    if (inIndex == MOS_GMBS)
        return m * i.mGms;
    if (inIndex == MOS_VTH || inIndex == MOS_DELVTO)
        return 0.0;
    if (inIndex <= MOS_ONOISE)
        return mos_GetInternalVariableValue(inInstance, inIndex);
    if (inIndex < ACM_CGG_VAR)
        return mos_CompactVariable(common, i.mCharges, inIndex - ACM_IBD_VAR);
    if (inIndex < ACM_CBDJ_VAR) {
        // For CBD the offset k is 5, giving row 1 (bulk) and column 1 (drain). The range also
        // covers the source row, whose k runs from 12 to 15.
        int k = inIndex - ACM_CGG_VAR;
        return m * acmCapacitance(i.mCharges, k / 4, k % 4);
    }
    if (inIndex < ACM_VARIABLES)
        return mos_CompactVariable(common, i.mCharges, inIndex - ACM_CBDJ_VAR + MOS_COMPACT_CBDJ);
    return 0.0;
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const auto [common, p, m, vds, vgs, vbs] = mos_BeginListing(inInstance, inVt, "model ACM");
    const T_AcmInstance &i = *acm(common);
    const T_MosCompactCharges &q = i.mCharges;
    const T_AcmGeometry &g = acm_Geometry(common);
    double ids = common->mDrainChannelCurrent * m;
    // Mode 2 prints a single line and stops. Modes 1 and 3 print the full listing, with the sizes
    // first in mode 3; other modes print nothing further.
    if (inMode == 2) {
        KORVA_Message("  Ids  =%13.5e,  Vds - Vdsat =%13.5e\n", ids, vds - common->mVdsat);
        return;
    }
    if (inMode != 1 && inMode != 3)
        return;
    if (inMode == 3)
        mos_ListCompactSizes(common);
    KORVA_Message("  Ids  =%13.5e,  Vdsat=%13.5e,  Vp   =%13.5e\n", ids, p * common->mVdsat,
                  p * i.mVp);
    KORVA_Message("  Vds  =%13.5e,  Vgs  =%13.5e,  Vbs  =%13.5e\n", vds, vgs, vbs);
    KORVA_Message("  Gds  =%13.5e,  Gm   =%13.5e,  Gms  =%13.5e\n", common->mGds * m,
                  common->mGm * m, i.mGms * m);
    KORVA_Message("  Cgbo =%13.5e,  Cgso =%13.5e,  Cgdo =%13.5e\n", g.mCgbo * m, g.mCov * m,
                  g.mCov * m);
    KORVA_Message("  Qd   =%13.5e,  Qg   =%13.5e,  Qs   =%13.5e,   Qb   =%13.5e\n", q.mQd * m,
                  q.mQg * m, q.mQs * m, q.mQb * m);
    // Rows D, G, S, B of the table by columns D, G, S, B.
    const char letters[4] = {'d', 'g', 's', 'b'};
    // Printed rows are turned into the row order G, B, D, S of acmCapacitance, so 'd' reads row 2
    // and 's' row 3. The column arguments 1, 0, 2, 3 below do the same for its column order G, D,
    // S, B.
    const int tableRows[4] = {2, 0, 3, 1};
    for (int row = 0; row < 4; row++) {
        int r = tableRows[row];
        char x = letters[row];
        KORVA_Message("  C%cd  =%13.5e,  C%cg  =%13.5e,  C%cs  =%13.5e,   C%cb  =%13.5e\n", x,
                      m * acmCapacitance(q, r, 1), x, m * acmCapacitance(q, r, 0), x,
                      m * acmCapacitance(q, r, 2), x, m * acmCapacitance(q, r, 3));
    }
    KORVA_Message("  Cbdj =%13.5e,  Cbsj =%13.5e,  ibd  =%13.5e,   ibs  =%13.5e\n", q.mCbdj * m,
                  q.mCbsj * m, common->mBulkDrainJunctionCurrent * m,
                  common->mBulkSourceJunctionCurrent * m);
    KORVA_Message("  Qbdj =%13.5e,  Qbsj =%13.5e\n", q.mQbdj * m, q.mQbsj * m);
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    acm_DumpModel(*reinterpret_cast<const T_AcmModel *>(inModel));
    return 1;
}
