// The EKV 2.5 MOS transistor on the common MOS layer and the load frame (absolute charges).
// Bulk-referred in the evaluation orientation, with the pinch-off voltage VP of the effective
// gate voltage VG' and the interpolation function F of the normalised currents:
//
//   if = F((VP - VS) / Vt),  ir = F((VP - VS - Vds - ...) / Vt)  (velocity saturation, CLM)
//   Ids = 2 n beta Vt^2 (if - ir),  beta = KP Weff / (Leq (1 + THETA VP'))
//
// plus an impact-ionisation current that leaves through the bulk; the charges follow from the
// forward and reverse normalised currents. Every derivative is exact (dual numbers).
#include <cmath>

#include "korva/circuit.h"
#include "korva/messages.h"
#include "models/common/cards.h"
#include "models/common/devices.h"
#include "models/common/dual.h"
#include "models/ekv/ekv.h"
#include "models/mos_common/mos_spice.h"

namespace {

// Dual-number variables.
enum { EKV_DS, EKV_GS, EKV_SB };

// The cast relies on mSpice, which carries the common instance, being the first member of
// T_EkvInstance.
T_EkvInstance *ekv(T_MosInstance *inInstance) {
    return reinterpret_cast<T_EkvInstance *>(inInstance);
}

const T_EkvInstance *ekv(const T_MosInstance *inInstance) {
    return reinterpret_cast<const T_EkvInstance *>(inInstance);
}

// exp(x) held below -50 and continued linearly above 250, and its slope.
double ekvExp(double inX) {
    // The floor is exp(-50) = 1.9e-22 rather than 0. Above 250 the tangent takes over: 260 gives
    // 11 exp(250), a finite number that still grows with x.
    if (inX < -50.0)
        return std::exp(-50.0);
    if (inX > 250.0)
        return std::exp(250.0) * (inX - 250.0 + 1.0);
    return std::exp(inX);
}

// Clamping the argument gives the constant slope exp(250) on the linear part. Below -50 it returns
// exp(-50), a tiny but nonzero slope.
double ekvExpSlope(double inX) {
    return std::exp(std::fmin(std::fmax(inX, -50.0), 250.0));
}

// F(v) of the interpolation function and its slope dF/dv.
void ekvInterpolation(bool inSmooth, double inV, double *outF, double *outSlope) {
    // F = ln^2(1 + exp(v/2)). Beyond u = 20 the logarithm equals u to about 2e-9, so F is u^2 and
    // the exponential cannot overflow. Below -18 it equals exp(u), which avoids the digits lost in
    // forming 1 + e.
    if (inSmooth) {
        double u = inV / 2.0;
        if (u > 20.0) {
            *outF = u * u;
            *outSlope = u;
        } else if (u <= -18.0) {
            // The added 1e-32 keeps F at 1e-64 or more. ekvChannel takes the logarithm and the
            // square root of F and differentiates both, which would fail at zero.
            double e = std::exp(u) + 1e-32;
            *outF = e * e;
            *outSlope = e * e;
        } else {
            double e = std::exp(u);
            double g = std::log(1.0 + e);
            *outF = g * g;
            *outSlope = e * g / (1.0 + e);
        }
        return;
    }
    // The charge-based form: q approximates the root of v = 2 q + ln q.
    double q = 1e-64;
    // d is a first guess of 1/q. The first formula is used only above -0.35, which keeps the
    // argument of its logarithm above 1.25. For very negative v the exponential may overflow, but
    // below -23 d is not read.
    double d = inV > -0.35 ? 2.0 / (inV + 1.3 - std::log(inV + 1.6)) : std::exp(-inV);
    if (inV > -15.0) {
        if (inV <= -0.35)
            d += 1.55;
        // Two Newton steps on 2 q + ln q = v, the first yielding e = 1/q and the second q itself.
        // For v = 2, d is 0.9906, e is 1.00002 and q is 1.0000, the exact root, so F = 2 and the
        // slope is 1. The slope is q because dq/dv = q / (2 q + 1) cancels the factor in dF/dq = 2
        // q + 1.
        double e = (d + 2.0) / (inV + std::log(d) + 1.0);
        q = (inV + std::log(e) + 1.0) / (e + 2.0);
    } else if (inV > -23.0) {
        // In weak inversion one correction is enough: q = 1 / (exp(-v) + 2). Further down q is
        // simply exp(v), and below -175 the starting value 1e-64 stands, which keeps F positive as
        // in the smooth form.
        q = 1.0 / (d + 2.0);
    } else if (inV > -175.0) {
        q = std::exp(inV) + 1e-64;
    }
    *outF = q * (q + 1.0);
    *outSlope = q;
}

T_Dual ekvF(bool inSmooth, const T_Dual &inV) {
    double f = 0.0;
    double slope = 0.0;
    ekvInterpolation(inSmooth, inV.v, &f, &slope);
    return dual_Chain(inV, f, slope);
}

// The channel of the evaluation orientation.
struct T_EkvChannel {
    T_Dual mIds;
    T_Dual mIsub;
    T_Dual mQg;
    T_Dual mQb;
    T_Dual mQd;
    T_Dual mQs;
    double mVth;
    double mVdss;
    double mBeta;
};

// Evaluates currents, charges and their derivatives by VDS, VGS and VSB in the n-type frame. It
// reads the temperature values of the model and the size record, so ekv_InitModel and
// ekv_InitGeometry must have run.
T_EkvChannel ekvChannel(const T_MosInstance *inInstance, double inVds, double inVgs, double inVsb) {
    const T_EkvModel &model = ekv_Model(inInstance);
    const T_EkvGeometry &g = ekv_Geometry(inInstance);
    const double *p = model.mP;
    bool smooth = p[EKV_EKVINT] != 0.0;
    double vt = model.mVt;
    double phi = model.mPhiT;
    double gamma = p[EKV_GAMMA];
    double leff = g.mCommon.mLeff;
    // Adding vs to the gate and drain voltages refers them to the bulk. It also carries the VSB
    // derivative into both, so no separate body-effect derivative is needed.
    T_Dual vs = dual_Variable(inVsb, EKV_SB);
    T_Dual vg = dual_Variable(inVgs, EKV_GS) + vs;
    T_Dual vd = dual_Variable(inVds, EKV_DS) + vs;
    double dVr = 0.0;
    if (p[EKV_Q0] != 0.0) {
        // The threshold shift fades with length. With mNs = 1, a length of 0.1 LK gives xi = 0, w
        // = 0.978 and 96 % of the full shift; 10 LK gives xi = 2.77, w = 0.265 and 7 %. The small
        // constant under the root rounds the corner at xi = 0.
        double xi = 0.28 * (leff / p[EKV_LK] - 0.1) * inInstance->mHead.mNs;
        double w = 1.0 / (1.0 + (xi + std::sqrt(xi * xi + 0.001936)) / 2.0);
        dVr = model.mTwoQ0OverCox * w * w;
    }
    T_Dual vgp = vg - model.mVtoT - dVr + phi + gamma * std::sqrt(phi);
    // The value for an effective gate voltage at or below zero: VP sits at -PHI with zero
    // derivatives, so the gate no longer controls the channel current.
    T_Dual vp = dual_Constant(-phi);
    double vth = model.mVtoT + dVr - gamma * std::sqrt(phi);
    if (vgp.v > 0.0) {
        // A smooth maximum of the voltage and zero. It stays positive for any bias, so the square
        // roots below are defined; at vs + phi = 0 it gives 2 Vt.
        T_Dual vss = 0.5 * (vs + phi + sqrt((vs + phi) * (vs + phi) + 16.0 * vt * vt));
        T_Dual vds = 0.5 * (vd + phi + sqrt((vd + phi) * (vd + phi) + 16.0 * vt * vt));
        T_Dual g0 = gamma - g.mEpsL * (sqrt(vss) + sqrt(vds)) + g.mEpsW * sqrt(vss);
        // The short-channel term can push g0 below zero; this smooth floor keeps the body factor
        // positive, with 0.5 sqrt(0.1 Vt) at g0 = 0.
        T_Dual gp = 0.5 * (g0 + sqrt(g0 * g0 + 0.1 * vt));
        // Solves VG' = y^2 + gp y for y = sqrt(VP + PHI) and returns y^2 - PHI. With VG' = 2 and
        // gp = 1, y is 1.5 - 0.5 = 1, so PHI = 0.7 gives VP = 0.3.
        vp = vgp - phi - gp * (sqrt(vgp + gp * gp / 4.0) - gp / 2.0);
        vth += gp.v * std::sqrt(vss.v);
    }
    // The 4 Vt keeps the slope factor finite when VP is at -PHI.
    T_Dual n = 1.0 + gamma / (2.0 * sqrt(vp + phi + 4.0 * vt));
    T_Dual iff = ekvF(smooth, (vp - vs) / vt);
    T_Dual rootIf = sqrt(iff);
    double vc = g.mVc;
    // Half the saturation voltage. For a large vc it tends to Vt sqrt(if); velocity saturation
    // lowers it. With vc = 2, Vt = 0.02585 and sqrt(if) = 20 it is 0.426 instead of 0.517.
    T_Dual vdss = vc * (sqrt(0.25 + (vt / vc) * rootIf) - 0.5);
    // The width of the transition into saturation. vdss / Vt cannot exceed sqrt(if), so with
    // LAMBDA(T) not negative the root's argument is at least 1/64 and dv at least Vt / 2.
    T_Dual dv = 4.0 * vt * sqrt(model.mLambdaT * (rootIf - vdss / vt) + 1.0 / 64.0);
    T_Dual vdsHalf = (vd - vs) / 2.0;
    // Makes vdsHalf + vip a smooth minimum of Vds and 2 vdss, and vdsHalf - vip the excess beyond
    // saturation. With Vds = 2, vdss = 0.3 and a narrow dv, vip is 0.3 - 0.7 = -0.4, so the sum is
    // 0.6 and the excess 1.4.
    T_Dual vip = sqrt(vdss * vdss + dv * dv) - sqrt((vdsHalf - vdss) * (vdsHalf - vdss) + dv * dv);
    // sqrt(if) - 0.75 ln(if) is smallest at if = 2.25, where it is 0.89, so the argument of the
    // outer root stays above 0.25.
    T_Dual vdssp = vc * (sqrt(0.25 + (vt / vc) * (rootIf - 0.75 * log(iff))) - 0.5) + g.mVcOffset;
    // At Vds = 0 the two roots cancel and ir equals if, so the channel current is exactly zero.
    // For a large Vds the argument levels off near (VP - VS - 2 vdssp) / Vt, and ir saturates.
    T_Dual ir = ekvF(smooth, (vp - vs - vdsHalf - sqrt(vdssp * vdssp + dv * dv) +
                              sqrt((vdsHalf - vdssp) * (vdsHalf - vdssp) + dv * dv)) /
                                 vt);
    double lc = model.mLc;
    double ucrit = model.mUcritT;
    // Without a junction depth there is no channel-length reduction (LC = 0).
    T_Dual dL =
        lc > 0.0 ? model.mLcLambda * log(1.0 + (vdsHalf - vip) / (lc * ucrit)) : dual_Constant(0.0);
    T_Dual lp = leff - dL + (vdsHalf + vip) / ucrit;
    // A smooth floor for the length, so a large reduction cannot drive it to zero: lp = 0 still
    // gives 0.05 leff, while lp = leff gives 1.0025 leff.
    T_Dual leq = 0.5 * (lp + sqrt(lp * lp + 0.01 * leff * leff));
    T_Dual beta =
        g.mKpW / (leq * (1.0 + p[EKV_THETA] * 0.5 * (vp + sqrt(vp * vp + 2.0 * vt * vt))));
    T_EkvChannel c;
    c.mIds = 2.0 * n * beta * vt * vt * (iff - ir);
    c.mIsub = dual_Constant(0.0);
    // Impact ionisation starts once Vds exceeds 2 IBN vdss. The guard also protects the division
    // by vib; just above the threshold the exponent is very negative and ekvExp bounds it.
    T_Dual vib = vd - vs - model.mTwoIbn * vdss;
    if (vib.v > 0.0) {
        double ibb = model.mIbbT;
        T_Dual x = -ibb * lc / vib;
        c.mIsub = c.mIds * (p[EKV_IBA] / ibb) * vib * dual_Chain(x, ekvExp(x.v), ekvExpSlope(x.v));
    }
    c.mVth = vth;
    c.mVdss = vdss.v;
    c.mBeta = beta.v;

    // The charges use a reverse current of their own, taken directly at the drain voltage without
    // the velocity-saturation terms of ir.
    T_Dual irq = ekvF(smooth, (vp - vd) / vt);
    // Both roots are at least 0.5, so sum2 is at least 1 and the divisions below are defined. At
    // Vds = 0, with xf = xr = x, each bracket reduces to x - 0.5, and drain and source share the
    // channel charge equally.
    T_Dual xf = sqrt(iff + 0.25);
    T_Dual xr = sqrt(irq + 0.25);
    T_Dual nq = 1.0 + gamma / (2.0 * sqrt(vp + phi + 1e-6));
    double cox = g.mCoxTotal;
    T_Dual sum2 = (xf + xr) * (xf + xr);
    c.mQd =
        -1.0 * nq * vt * cox *
        (4.0 / 15.0 *
             (3.0 * xr * xr * xr + 6.0 * xr * xr * xf + 4.0 * xr * xf * xf + 2.0 * xf * xf * xf) /
             sum2 -
         0.5);
    c.mQs =
        -1.0 * nq * vt * cox *
        (4.0 / 15.0 *
             (3.0 * xf * xf * xf + 6.0 * xf * xf * xr + 4.0 * xf * xr * xr + 2.0 * xr * xr * xr) /
             sum2 -
         0.5);
    T_Dual qi = c.mQd + c.mQs;
    c.mQb = -1.0 * cox * gamma * sqrt(vp + phi + 4.0 * vt) - (nq - 1.0) / nq * qi;
    // In accumulation VG' is negative and the bulk charge gains the positive amount cox |VG'|.
    if (vgp.v < 0.0)
        c.mQb = c.mQb - cox * vgp;
    // The gate charge balances the other three, so the four sum to zero. ekvPass relies on this
    // when it stores derivatives for only three of them.
    c.mQg = -1.0 * (qi + c.mQb);
    return c;
}

// Packs a current and its derivatives in the order DS, GS, SB, with the sign applied to all of
// them.
T_MosChannelSide ekvSide(const T_Dual &inI, double inSign) {
    return {inSign * inI.v,
            {inSign * inI.d[EKV_DS], inSign * inI.d[EKV_GS], inSign * inI.d[EKV_SB]}};
}

// One bulk junction with the model's exponential limits.
void ekvDiode(double inP, double inIsat, double inV, double inVj, double *outI, double *outG) {
    *outI = inIsat != 0.0 ? inP * inIsat * (ekvExp(inV / inVj) - 1.0) : 0.0;
    *outG = inIsat != 0.0 ? inIsat * ekvExpSlope(inV / inVj) / inVj : 0.0;
}

// Takes the voltages in the order drain, gate, source, bulk, stores the operating point in the
// instance and returns the drain and source rows. ekvCharges and the listings read what it leaves
// behind.
void ekvPass(T_MosInstance *ioInstance, const double inV[4], double outRow[4],
             double *outSourceCurrent, double outSourceRow[4]) {
    T_EkvInstance &instance = *ekv(ioInstance);
    const T_EkvModel &model = ekv_Model(ioInstance);
    double p = mos_Polarity(ioInstance);
    for (int x = 0; x < 4; x++)
        instance.mCharges.mV[x] = inV[x];
    T_MosBias bias = mos_Orient(p, inV[0], inV[1], inV[2], inV[3]);
    ioInstance->mVds = bias.mVds;
    ioInstance->mVgs = bias.mVgs;
    ioInstance->mReversed = bias.mReversed;
    double vj = model.mCommon.mNj * model.mVt;
    // The junctions use the real terminal voltages and not the oriented bias, so a reversed
    // channel does not exchange them.
    ekvDiode(p, ioInstance->mIsatBs, p * (inV[3] - inV[2]), vj,
             &ioInstance->mBulkSourceJunctionCurrent, &ioInstance->mBulkSourceJunctionConductance);
    ekvDiode(p, ioInstance->mIsatBd, p * (inV[3] - inV[0]), vj,
             &ioInstance->mBulkDrainJunctionCurrent, &ioInstance->mBulkDrainJunctionConductance);
    T_EkvChannel c = ekvChannel(ioInstance, bias.mVds, bias.mVgs, -bias.mVbs);
    // These conductances belong to the channel current alone; the impact-ionisation share enters
    // only the rows built at the end. The bulk one changes sign because the derivative was taken
    // by VSB.
    ioInstance->mGm = c.mIds.d[EKV_GS];
    ioInstance->mGds = c.mIds.d[EKV_DS];
    ioInstance->mGmbs = -c.mIds.d[EKV_SB];
    ioInstance->mVth = c.mVth;
    // The saturation voltage of the whole drain-source voltage.
    ioInstance->mVdsat = 2.0 * c.mVdss;
    ioInstance->mBeta = c.mBeta;
    instance.mVdss = c.mVdss;
    instance.mIsub = c.mIsub.v;
    int16_t &region = ioInstance->mHead.mRegion;
    region = bias.mVgs < c.mVth
                 ? MOS_REGION_SUB
                 : (bias.mVds < ioInstance->mVdsat ? MOS_REGION_LIN : MOS_REGION_SAT);
    T_MosCompactCharges &q = instance.mCharges;
    // The charges take the polarity back on. Their derivatives need none, since charge and voltage
    // both change sign for a p-type device.
    q.mQg = p * c.mQg.v;
    q.mQb = p * c.mQb.v;
    q.mQd = p * c.mQd.v;
    q.mQs = p * c.mQs.v;
    const T_Dual *rows[3] = {&c.mQg, &c.mQb, &c.mQd};
    for (int row = 0; row < 3; row++) {
        const double *d = rows[row]->d;
        q.mC[row][0] = d[EKV_DS];
        q.mC[row][1] = d[EKV_GS];
        // The source voltage enters VDS and VGS negatively and VSB positively, hence the three
        // terms. The columns are drain, gate and source; the bulk column is minus their sum.
        q.mC[row][2] = d[EKV_SB] - d[EKV_DS] - d[EKV_GS];
    }
    // The drain side carries Ids + Isub and the source side -Ids, so the difference, Isub, leaves
    // through the bulk.
    mos_ChannelRows(p, bias.mReversed, ekvSide(c.mIds + c.mIsub, 1.0), ekvSide(c.mIds, -1.0),
                    &ioInstance->mDrainChannelCurrent, outRow, outSourceCurrent, outSourceRow);
}

// Works on the charges that ekvPass stored, so it must follow an evaluation at the same bias.
void ekvCharges(T_MosInstance *ioInstance, const double *) {
    const T_EkvGeometry &g = ekv_Geometry(ioInstance);
    mos_CompactCharges(ioInstance, &ekv(ioInstance)->mCharges, ekv_Model(ioInstance).mJunctions,
                       g.mCgso, g.mCgbo);
}

// The model has no threshold shift.
void ekvNoShift(T_MosInstance *ioInstance) {
    ioInstance->mDelvto = 0.0;
}

double ekvVariable(const T_MosInstance *inInstance, int16_t inIndex) {
    return inIndex == MOS_COX_WL ? ekv_Geometry(inInstance).mCoxTotal : 0.0;
}

// The variables past the common ONOISE.
enum {
    // The values index kEkvVariables, so names and enumerators must change together. CGG to CDB is
    // a run of 12 names, hence + 11, and CSG to CSB is a run of 4.
    EKV_ISUB_VAR = MOS_ONOISE + 1,
    EKV_IBD_VAR,
    EKV_IBS_VAR,
    EKV_GBD_VAR,
    EKV_GBS_VAR,
    EKV_QG_VAR,
    EKV_QD_VAR,
    EKV_QS_VAR,
    EKV_QB_VAR,
    EKV_BETA_VAR,
    EKV_CGG_VAR,
    EKV_CDB_VAR = EKV_CGG_VAR + 11,
    EKV_CSG_VAR,
    EKV_CBDJ_VAR = EKV_CSG_VAR + 4,
    EKV_CBSJ_VAR,
    EKV_QBDJ_VAR,
    EKV_QBSJ_VAR,
    EKV_VARIABLES
};

// ISUB is entry 27 counted from 0, so MOS_ONOISE has to be 26 for the names to line up. NEXT_INDEX
// sits at EKV_VARIABLES, one past the last real variable.
const char *const kEkvVariables[EKV_VARIABLES + 1] = {
    "TYPE", "RD_NET", "RS_NET", "IDS",  "GM",   "GDS",    "GMBS",   "VDSAT",     "VTH", "DELVTO",
    "COX",  "COX_WL", "W",      "L",    "WEFF", "LEFF",   "POWER",  "AD",        "AS",  "PD",
    "PS",   "ITHN",   "IFLN",   "OTHN", "OFLN", "INOISE", "ONOISE", "ISUB",      "IBD", "IBS",
    "GBD",  "GBS",    "QG",     "QD",   "QS",   "QB",     "BETA",   "CGG",       "CGD", "CGS",
    "CGB",  "CBG",    "CBD",    "CBS",  "CBB",  "CDG",    "CDD",    "CDS",       "CDB", "CSG",
    "CSD",  "CSS",    "CSB",    "CBDJ", "CBSJ", "QBDJ",   "QBSJ",   "NEXT_INDEX"};

} // namespace

// The hooks through which the common layer reaches this model. The initialiser is positional, so
// the order must match T_MosLevel.
const T_MosLevel gMosLevel = {"EKV",
                              sizeof(T_EkvModel),
                              sizeof(T_EkvGeometry),
                              sizeof(T_EkvInstance),
                              ekv_SetDefaults,
                              ekv_ReadKeyword,
                              ekv_Derive,
                              ekv_InitGeometry,
                              ekvNoShift,
                              ekvVariable,
                              mos_EvaluateOwnRows<ekvPass>,
                              ekvCharges,
                              nullptr};

KORVA_MOS_MODEL_EXPORTS
KORVA_MOS_FRAME_EXPORTS

// DELVTO is no keyword of this model's instances.
KORVA_PLUGIN_EXPORT int16_t M_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    if (!mos_CreateInstance(ioInstance, inParams, inMultiplicity))
        return 0;
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++)
        if (skeleton_Named(inParams->mItems[i], "DELVTO"))
            card_WarnInstanceValue(ioInstance->mName, inParams->mItems[i], "");
    // Clears whatever mos_CreateInstance stored, so a DELVTO on the line has no effect beyond the
    // warning.
    reinterpret_cast<T_MosInstance *>(ioInstance)->mDelvto = 0.0;
    return 1;
}

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    ekv_InitModel(reinterpret_cast<T_EkvModel *>(ioModel), inTemperature);
}

// CBD and CBS on the card replace the bottom capacitances, at temperature.
KORVA_PLUGIN_EXPORT void M_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {
    auto *instance = reinterpret_cast<T_MosInstance *>(ioInstance);
    // The common setup comes first; in the other order it could overwrite the card capacitances
    // applied below.
    mos_InitInstance(ioInstance, inTemperature);
    const T_MosModel &model = *mos_ModelOf(instance);
    mos_CardJunctionCapacitances(instance, model.mCbdT, model.mCbsT);
}

KORVA_PLUGIN_EXPORT void M_Current(T_DeviceInstance *ioInstance, double *inVt) {
    mos_EvaluateOwnRows<ekvPass>(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);
}

KORVA_PLUGIN_EXPORT void M_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    mos_ComputeNoise(ioInstance, ioBim);
}

KORVA_PLUGIN_EXPORT int16_t M_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return device_FindVariable(kEkvVariables, EKV_VARIABLES + 1, inName);
}

KORVA_PLUGIN_EXPORT double M_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const auto *common = reinterpret_cast<const T_MosInstance *>(inInstance);
    // Answered before the common range, which also covers this index, so that the value stored by
    // ekvPass is returned.
    if (inIndex == MOS_VDSAT)
        return common->mVdsat;
    if (inIndex <= MOS_ONOISE)
        return mos_GetInternalVariableValue(inInstance, inIndex);
    const T_EkvInstance &i = *ekv(common);
    double m = common->mHead.mM;
    // IBD ... QB, BETA, the capacitances, four unnamed, CBDJ ... QBSJ.
    if (inIndex == EKV_ISUB_VAR)
        return m * i.mIsub;
    if (inIndex == EKV_BETA_VAR)
        return m * common->mBeta;
    // ISUB and BETA have been dealt with above, so what remains here is the run IBD to QB, mapped
    // to compact indices from 0.
    if (inIndex < EKV_BETA_VAR)
        return mos_CompactVariable(common, i.mCharges, inIndex - EKV_IBD_VAR);
    if (inIndex <= EKV_CDB_VAR)
        return mos_CompactVariable(common, i.mCharges, inIndex - EKV_CGG_VAR + MOS_COMPACT_CGG);
    if (inIndex >= EKV_CBDJ_VAR && inIndex < EKV_VARIABLES)
        return mos_CompactVariable(common, i.mCharges, inIndex - EKV_CBDJ_VAR + MOS_COMPACT_CBDJ);
    // CSG to CSB have names but no value of their own and end here with 0.
    return 0.0;
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const auto [common, p, m, vds, vgs, vbs] = mos_BeginListing(inInstance, inVt, "model EKV 2.5");
    const T_EkvInstance &i = *ekv(common);
    const T_MosCompactCharges &q = i.mCharges;
    const T_MosInstanceHead &h = common->mHead;
    const T_EkvGeometry &g = ekv_Geometry(common);
    if (inMode == 2) {
        KORVA_Message("  Ids     =%13.5e,  Vdsat=%13.5le\n", common->mDrainChannelCurrent * m,
                      i.mVdss);
        return;
    }
    if (inMode != 1 && inMode != 3)
        return;
    // Mode 3 is the listing of mode 1 preceded by geometry and resistances. A resistance without a
    // resistor device prints as 0.
    if (inMode == 3) {
        KORVA_Message("  weff    =%13.5e,  leff    =%13.5e,  Beta    =%13.5e\n",
                      g.mCommon.mWeff * m, g.mCommon.mLeff, common->mBeta * m);
        KORVA_Message("  ad      =%13.5e,  pd      =%13.5e,  as      =%13.5e,  ps=%13.5e\n",
                      h.mAd * m, h.mPd * m, h.mAs * m, h.mPs * m);
        KORVA_Message("  nrd     =%13.5e,  Rd      =%13.5e,  nrs     =%13.5e,  Rs=%13.5e\n", h.mNrd,
                      h.mRdDevice != nullptr ? h.mRdValue : 0.0, h.mNrs,
                      h.mRsDevice != nullptr ? h.mRsValue : 0.0);
    }
    KORVA_Message("  Ids     =%13.5e,  Isub    =%13.5e,  Vdsat   =%13.5e\n",
                  common->mDrainChannelCurrent * m, i.mIsub * m, p * i.mVdss);
    KORVA_Message("  Vds     =%13.5e,  Vgs     =%13.5e,  Vbs     =%13.5e\n", vds, vgs, vbs);
    // Gms is the sum of the other three: the channel current depends only on voltage differences,
    // so its source derivative is minus that sum.
    KORVA_Message("  Gds     =%13.5e,  Gm      =%13.5e,  Gmbs    =%13.5e,  Gms=%13.5e\n",
                  common->mGds * m, common->mGm * m, common->mGmbs * m,
                  (common->mGds + common->mGm + common->mGmbs) * m);
    KORVA_Message("  Qd      =%13.5e,  Qg      =%13.5e,  Qs      =%13.5e,  Qb=%13.5e\n", q.mQd * m,
                  q.mQg * m, -(q.mQd + q.mQg + q.mQb) * m, q.mQb * m);
    mos_ListCompactCapacitances(q, m, 8);
    // The model has one overlap value for both sides, so Cgdo repeats Cgso.
    KORVA_Message("  Cgbo    =%13.5e,  Cgso    =%13.5e,  Cgdo    =%13.5e\n", g.mCgbo * m,
                  g.mCgso * m, g.mCgso * m);
    KORVA_Message("  Cbdj    =%13.5e,  Cbsj    =%13.5e\n", q.mCbdj * m, q.mCbsj * m);
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    ekv_DumpModel(*reinterpret_cast<const T_EkvModel *>(inModel));
    return 1;
}
