// MOS Model 9 on the common MOS layer and the load frame (absolute charges). In the evaluation
// orientation, with the electrical parameters of the instance's size record:
//
//   VT1  = VTO + KO (sqrt(us^2 - b) - sqrt(PHIB)) + K (sqrt(b + (usx K/KO)^2) - usx K/KO)
//   VT2  = VT1 minus the drain-induced shift, VGT3 its subthreshold-smoothed overdrive
//   Ids  = g BET (VGT3 VDS1 - (1 + delta) VDS1^2 / 2) / ((1 + THE1 VGT1 + THE2 (us - us0))
//          (1 + THE3 VDS1))
//
// with VDS1 the smoothed min(VDS, VDSS), g the channel-length factor and an avalanche current
// that leaves through the bulk. Conductances and capacitances are forward differences of step
// 1e-6 V; the charges read the exact slopes of VT2 and VGT3 (dual numbers).
#include <cmath>
#include <initializer_list>

#include "korva/circuit.h"
#include "korva/messages.h"
#include "models/common/devices.h"
#include "models/common/dual.h"
#include "models/common/noise.h"
#include "models/common/physics.h"
#include "models/mm9/mm9.h"
#include "models/mos_common/mos_spice.h"

namespace {

// The step is added to VDS, VGS and VSB in turn by mm9Pass and divides the differences. A gm of
// 1e-3 S shows as a current change of 1e-9 A.
constexpr double kMm9Step = 1e-6;
constexpr double kMm9InverseTwoPi = 0.15915494309189535;

// Dual-number variables.
enum { MM9_DS, MM9_GS, MM9_SB };

T_Mm9Instance *mm9(T_MosInstance *inInstance) {
    return reinterpret_cast<T_Mm9Instance *>(inInstance);
}

const T_Mm9Instance *mm9(const T_MosInstance *inInstance) {
    return reinterpret_cast<const T_Mm9Instance *>(inInstance);
}

// A smooth max(x, 0) that is always positive for nonzero e: it equals e at x = 0 and nears x for
// large x. With x = 3 and e = 2 it gives (3 + 5) / 2 = 4.
T_Dual mm9Smax(const T_Dual &inX, const T_Dual &inE) {
    return (inX + sqrt(inX * inX + 4.0 * inE * inE)) / 2.0;
}

T_Dual mm9Smax(const T_Dual &inX, double inE) {
    return mm9Smax(inX, dual_Constant(inE));
}

// A smooth minimum that never exceeds inA and lies inE below both when they are equal.
T_Dual mm9Smin(const T_Dual &inA, const T_Dual &inB, double inE) {
    return inA - mm9Smax(inA - inB, inE);
}

T_Dual mm9LimitedExp(const T_Dual &inX) {
    // The slope has to match the shape of the limited exponential in its three ranges, or the
    // derivatives carried by the dual numbers would disagree with the values.
    double e = mos_LimitedExp(inX.v);
    // Held below -500, linear above 500.
    double slope = inX.v < -500.0 ? 0.0 : (inX.v > 500.0 ? std::exp(500.0) : e);
    return dual_Chain(inX, e, slope);
}

// One evaluation of the drain current and the intrinsic charges.
struct T_Mm9Point {
    // mI1 and mI2 sum to the avalanche current, not to zero; the difference is what leaves through
    // the bulk.
    double mI1; // into the acting drain, with the avalanche current
    double mI2; // into the acting source
    double mQg;
    double mQb;
    double mQd;
    double mQs;
    double mVt2;
    double mVdss;
    T_Mm9Noise mNoise;
};

// Depends on nothing but its arguments and writes no instance state, so mm9Pass can call it four
// times at shifted biases. The dual numbers serve the charge part, which needs the slopes of vt2
// and vgt3.
T_Mm9Point mm9Evaluate(const T_Mm9Geometry &inG, double inDelvto, double inVds, double inVgs,
                       double inVsb) {
    const T_Mm9Geometry &g = inG;
    T_Dual vds = dual_Variable(inVds, MM9_DS);
    T_Dual vgs = dual_Variable(inVgs, MM9_GS);
    T_Dual vsb = dual_Variable(inVsb, MM9_SB);
    // The smooth maximum keeps the value under the root above PHIB / 2, so strong forward body
    // bias cannot make it negative. With mPhib = 0.8 and vsb = -1 the result is about 0.63.
    T_Dual us = sqrt(mm9Smax(vsb + g.mPhib / 2.0, 0.01) + g.mPhib / 2.0);
    double us0 = std::sqrt(g.mPhib);
    double ust = std::sqrt(g.mVsbt + g.mPhib);
    double usx = std::sqrt(g.mPhib + g.mVsbx);
    // Zero at vsb = 0 through the subtracted term, then close to zero up to mVsbx and rising one
    // for one beyond. With mVsbx = 2 and vsb = 5 it is about 3, so us^2 - b stops growing near
    // mVsbx and the K term takes over the body effect.
    T_Dual b = mm9Smax(vsb - g.mVsbx, 0.1) - mm9_Smax(-g.mVsbx, 0.1);
    double kx = usx * g.mKOverKo;
    T_Dual vt1 =
        g.mVto + inDelvto + g.mKo * (sqrt(us * us - b) - us0) + g.mK * (sqrt(b + kx * kx) - kx);
    T_Dual ut = mm9Smin(us, dual_Constant(ust), 0.01);
    T_Dual g0 = g.mGamoo * pow(ut / us0, g.mEtagam);
    T_Dual vgt1 = mm9Smax(vgs - vt1, 0.0005);
    T_Dual vgt1Squared = vgt1 * vgt1;
    // The drain shift blends from g0 in weak inversion to the mGam1 term in strong inversion; at
    // vgt1 = 1 the weight is 1 / 1.5 = 0.67. The 1e-4 keeps the power away from a zero base at VDS
    // = 0, and the last quotient makes the shift vanish there.
    T_Dual vt2 = vt1 - (g0 + (g.mGam1 * pow(vds + 1e-4, g.mEtads - 1.0) - g0) * vgt1Squared /
                                 (0.5 + vgt1Squared)) *
                           vds * vds / (vds + 0.1);
    T_Dual m = 1.0 + g.mMo * pow(us0 / ut, g.mEtam);
    T_Dual vgt = vgs - vt2;
    double phit = g.mPhit;
    // At this limit the exponential is e^37, about 1.2e16, where adding 1 no longer changes a
    // double and the logarithm just returns vgt. The plain overdrive is then used, which also
    // avoids the large exponentials. Below it, vgt = 0 still gives 1.39 m phit, about 0.036 V for
    // m = 1.
    bool strong = vgt.v >= 74.0 * m.v * phit;
    T_Dual x = dual_Constant(0.0);
    T_Dual vgt3 = vgt;
    if (!strong) {
        x = mm9LimitedExp(vgt / (2.0 * m * phit));
        vgt3 = 2.0 * m * phit * log(1.0 + x);
    }
    // Keeps the overdrive above zero deep below threshold, since vdss follows from it and is a
    // divisor further down.
    vgt3 = vgt3 + 1e-8;
    T_Dual delta =
        (0.3 / us) * (g.mK + g.mKoMinusK * g.mVsbx * g.mVsbx /
                                 ((vsb + 0.1 * vgt1) * (vsb + 0.1 * vgt1) + g.mVsbx * g.mVsbx));
    T_Dual onePlusDelta = 1.0 + delta;
    // Without mThe3 this is vgt3 / (1 + delta). With that quotient at 2 V and mThe3 = 0.75 the
    // root is 2 and vdss falls to 4 / 3 V. The form also stays valid at mThe3 = 0.
    T_Dual vdss =
        2.0 * vgt3 / onePlusDelta / (1.0 + sqrt(1.0 + 2.0 * g.mThe3 * vgt3 / onePlusDelta));
    T_Dual eps = 0.3 * vdss / (vdss + 1.0);
    // A smooth minimum of vds and vdss. The term eps^2 / vdss shifts it so that vds1 is exactly
    // zero at vds = 0: the smooth maximum then evaluates to vdss itself. Without it a current
    // would flow at zero drain voltage.
    T_Dual vds1 = vdss - mm9Smax(vdss - vds - eps * eps / vdss, eps);
    T_Dual g1 = 1.0 + g.mAlp * log(1.0 + (vds - vds1) / g.mVp);
    T_Dual factor = g1;
    if (!strong) {
        T_Dual y = mm9LimitedExp(-1.0 * vds / phit);
        // For large x this tends to g1, the strong-inversion factor. For small x it tends to mZet1
        // squared times 1 - exp(-VDS / phit), which carries the drain dependence of the
        // subthreshold current.
        factor = (g1 * x + (1.0 - y) * g.mZet1) / (1.0 / g.mZet1 + x);
    }
    T_Dual mobility = 1.0 + g.mThe1 * vgt1 + g.mThe2 * (us - us0);
    T_Dual the3 = 1.0 + g.mThe3 * vds1;
    T_Dual ids =
        factor * g.mBet * (vgt3 * vds1 - 0.5 * onePlusDelta * vds1 * vds1) / (mobility * the3);
    double avalanche = 0.0;
    // Added only past mA3 times vdss, where the exponent is negative and tends to minus infinity
    // at the limit, so the current sets in without a jump. Only its value is needed, as its slopes
    // come from the differences in mm9Pass.
    if (inVds > g.mA3 * vdss.v)
        avalanche = g.mA1 * ids.v * mos_LimitedExp(-g.mA2 / (inVds - g.mA3 * vdss.v));

    T_Mm9Point point;
    point.mI1 = ids.v + avalanche;
    point.mI2 = -ids.v;
    point.mVt2 = vt2.v;
    point.mVdss = vdss.v;
    // The denominator stays positive because vds1 is below vdss, and vdss does not exceed vgt3 /
    // (1 + delta).
    double f = the3.v * onePlusDelta.v * vds1.v / (2.0 * vgt3.v - onePlusDelta.v * vds1.v);
    point.mNoise = {factor.v * g.mBet * (vgt3.v - 0.5 * onePlusDelta.v * vds1.v) /
                        (the3.v * mobility.v),
                    f, g.mThe3 * vds1.v, vdss.v};

    // Charges: the threshold's and the overdrive's slopes stand for the body effect.
    double onePlusDeltaC = 1.0 + vt2.d[MM9_SB] - vt2.d[MM9_GS] - vt2.d[MM9_DS];
    double w = vgt3.d[MM9_DS] - vgt3.d[MM9_SB] + vgt3.d[MM9_GS];
    double v3 = vgt3.v;
    double vdssC =
        2.0 * v3 / onePlusDeltaC / (1.0 + std::sqrt(1.0 + 2.0 * g.mThe3 * v3 / onePlusDeltaC));
    // The charges use their own saturation voltage, built with onePlusDeltaC, and a smoothing
    // width a third of the current's, so vds1C differs from vds1.
    double epsC = 0.1 * vdssC / (vdssC + 1.0);
    double vds1C = vdssC - mm9_Smax(vdssC - inVds - epsC * epsC / vdssC, epsC);
    double fC =
        (1.0 + g.mThe3 * vds1C) * onePlusDeltaC * vds1C / (2.0 * v3 - onePlusDeltaC * vds1C);
    double cox = g.mCox;
    // At vds1C = 0 drain and source each get half of the channel charge. In saturation with fC =
    // 1, w = 1 and vds1C = v3 the brackets give 4/15 v3 for the drain and 2/5 v3 for the source, a
    // 40 to 60 split.
    point.mQd = -cox * (v3 / 2.0 + w * vds1C * (fC / 12.0 + fC * fC / 60.0 - 1.0 / 3.0));
    point.mQs = -cox * (v3 / 2.0 + w * vds1C * (fC / 12.0 - fC * fC / 60.0 - 1.0 / 6.0));
    double vfb = g.mVto - g.mPhib - g.mKo * std::sqrt(g.mPhib);
    double a = inVgs + inVsb - vfb;
    double ends = 0.0;
    // The bulk charge is the mean of two local values, at the source and the drain end. In each, c
    // follows the gate-bulk voltage a up to the bend and is offset to be zero at a = 0, where the
    // root law for a >= 0 and the linear accumulation law meet.
    for (double bend : {vt1.v + inVsb - vfb, vt1.v + inVsb + vds1C - vfb}) {
        double c = a - mm9_Smax(a - bend, 0.03) - (0.0 - mm9_Smax(0.0 - bend, 0.03));
        ends +=
            a >= 0.0 ? g.mKo * cox * (std::sqrt(c + g.mKo * g.mKo / 4.0) - g.mKo / 2.0) : cox * c;
    }
    point.mQb = -ends / 2.0;
    // The gate charge is taken from neutrality, so the four charges sum to zero by construction,
    // and so do their differences.
    point.mQg = -(point.mQb + point.mQd + point.mQs);
    return point;
}

// Turns the terminal voltages into an oriented bias, differences mm9Evaluate over it and stores
// currents, noise terms, charges and capacitances in the instance. mm9Charges, mm9Noise and the
// listings read that state and evaluate nothing themselves.
void mm9Pass(T_MosInstance *ioInstance, const double inV[4], double outRow[4],
             double *outSourceCurrent, double outSourceRow[4]) {
    T_Mm9Instance &instance = *mm9(ioInstance);
    const T_Mm9Model &model = mm9_Model(ioInstance);
    const T_Mm9Geometry &g = mm9_Geometry(ioInstance);
    double p = mos_Polarity(ioInstance);
    for (int x = 0; x < 4; x++)
        instance.mCharges.mV[x] = inV[x];
    T_MosBias bias = mos_Orient(p, inV[0], inV[1], inV[2], inV[3]);
    ioInstance->mVds = bias.mVds;
    ioInstance->mVgs = bias.mVgs;
    ioInstance->mReversed = bias.mReversed;
    mos_JunctionDiodes(ioInstance, inV[0], inV[2], inV[3],
                       model.mCommon.mNj * kBoltzmannOverCharge * KORVA_GetFTemperature(), 0.0);
    double vds = bias.mVds;
    double vgs = bias.mVgs;
    double vsb = -bias.mVbs;
    double delvto = ioInstance->mDelvto;
    T_Mm9Point base = mm9Evaluate(g, delvto, vds, vgs, vsb);
    const T_Mm9Point moved[3] = {mm9Evaluate(g, delvto, vds + kMm9Step, vgs, vsb),
                                 mm9Evaluate(g, delvto, vds, vgs + kMm9Step, vsb),
                                 mm9Evaluate(g, delvto, vds, vgs, vsb + kMm9Step)};
    T_MosChannelSide i1 = {base.mI1, {}};
    T_MosChannelSide i2 = {base.mI2, {}};
    double slopes[3][3]; // QG, QB, QD by VDS, VGS, VSB
    for (int k = 0; k < 3; k++) {
        i1.mSlope[k] = (moved[k].mI1 - base.mI1) / kMm9Step;
        i2.mSlope[k] = (moved[k].mI2 - base.mI2) / kMm9Step;
        slopes[0][k] = (moved[k].mQg - base.mQg) / kMm9Step;
        slopes[1][k] = (moved[k].mQb - base.mQb) / kMm9Step;
        slopes[2][k] = (moved[k].mQd - base.mQd) / kMm9Step;
    }
    // The conductances come from the acting source's current, which has no avalanche part; its
    // sign is the opposite of the drain current's, which explains the minus signs. The one for VSB
    // drops out because mGmbs refers to VBS.
    ioInstance->mGds = -i2.mSlope[MM9_DS];
    ioInstance->mGm = -i2.mSlope[MM9_GS];
    ioInstance->mGmbs = i2.mSlope[MM9_SB];
    ioInstance->mVth = base.mVt2;
    ioInstance->mVdsat = base.mVdss;
    instance.mNoise = base.mNoise;
    // Charges change sign with the polarity, but the capacitances below do not: polarity enters
    // both the charge and the voltage and cancels.
    instance.mCharges.mQg = p * base.mQg;
    instance.mCharges.mQb = p * base.mQb;
    instance.mCharges.mQd = p * base.mQd;
    instance.mCharges.mQs = p * base.mQs;
    // By the acting drain, gate and source: Cxd = dQ/dVDS, Cxg = dQ/dVGS,
    // Cxs = dQ/dVSB - Cxd - Cxg.
    for (int row = 0; row < 3; row++) {
        const double *d = slopes[row];
        instance.mCharges.mC[row][0] = d[MM9_DS];
        instance.mCharges.mC[row][1] = d[MM9_GS];
        // Raising the source alone lowers VDS and VGS and raises VSB by the same amount, which
        // gives these signs. No bulk column is formed, as it follows from the other three.
        instance.mCharges.mC[row][2] = d[MM9_SB] - d[MM9_DS] - d[MM9_GS];
    }
    // The avalanche current enters at the terminal acting as drain, whichever it is.
    mos_ChannelRows(p, bias.mReversed, i1, i2, &ioInstance->mDrainChannelCurrent, outRow,
                    outSourceCurrent, outSourceRow);
}

// The frame's charges and capacitances from the last evaluation: intrinsic, overlaps, junctions.
void mm9Charges(T_MosInstance *ioInstance, const double *) {
    const T_Mm9Geometry &g = mm9_Geometry(ioInstance);
    mos_CompactCharges(ioInstance, &mm9(ioInstance)->mCharges, mm9_Model(ioInstance).mJunctions,
                       g.mCgso, g.mCgbo);
}

void mm9InitInstance(T_MosInstance *) {}

double mm9Variable(const T_MosInstance *inInstance, int16_t inIndex) {
    // The remaining variables of this model are answered by M_GetInternalVariableValue, so only
    // this one is needed by the common layer.
    return inIndex == MOS_COX_WL ? mm9_Geometry(inInstance).mCox : 0.0;
}

void mm9Noise(T_MosInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    const T_Mm9Instance &instance = *mm9(ioInstance);
    const T_Mm9Geometry &g = mm9_Geometry(ioInstance);
    const T_Mm9Noise &n = instance.mNoise;
    const T_MosInstanceHead &h = ioInstance->mHead;
    double gain = noise_Transfer(ioBim, h.mSource, h.mDrain);
    double f = ioBim->omega * kMm9InverseTwoPi;
    // The factor on the channel conductance grows with mF but is capped at vdss / (2 phit). In
    // weak inversion, where vdss is near phit, the cap is about 0.5.
    double thermal = gain * g.mNt * n.mU *
                     std::fmin(1.0 + n.mThe3Vds1 + n.mF * n.mF / 3.0, n.mVdss / (2.0 * g.mPhit));
    // Needs mGm from the last evaluation and a frequency above zero.
    double flicker = gain * ioInstance->mGm * ioInstance->mGm * g.mNf / f;
    mos_AccumulateNoise(ioInstance, ioBim, thermal, flicker);
}

// The variables past the common ONOISE.
enum {
    // The values are positions in the name table below, so both must change together. The two
    // jumps leave room for the twelve capacitances CGG to CDB and the four CSG to CSB.
    MM9_IBD_VAR = MOS_ONOISE + 1,
    MM9_IBS_VAR,
    MM9_GBD_VAR,
    MM9_GBS_VAR,
    MM9_QG_VAR,
    MM9_QD_VAR,
    MM9_QS_VAR,
    MM9_QB_VAR,
    MM9_IQB_VAR,
    MM9_CGG_VAR,
    MM9_CDB_VAR = MM9_CGG_VAR + 11,
    MM9_CSG_VAR,
    MM9_CBDJ_VAR = MM9_CSG_VAR + 4,
    MM9_CBSJ_VAR,
    MM9_QBDJ_VAR,
    MM9_QBSJ_VAR,
    MM9_VARIABLES
};

// The closing NEXT_INDEX stands at position MM9_VARIABLES, so looking it up yields the number of
// variables; the lookup is given one more entry for that reason.
const char *const kMm9Variables[MM9_VARIABLES + 1] = {
    "TYPE", "RD_NET", "RS_NET", "IDS",  "GM",   "GDS",    "GMBS",      "VDSAT", "VTH", "DELVTO",
    "COX",  "COX_WL", "W",      "L",    "WEFF", "LEFF",   "POWER",     "AD",    "AS",  "PD",
    "PS",   "ITHN",   "IFLN",   "OTHN", "OFLN", "INOISE", "ONOISE",    "IBD",   "IBS", "GBD",
    "GBS",  "QG",     "QD",     "QS",   "QB",   "IQB",    "CGG",       "CGD",   "CGS", "CGB",
    "CBG",  "CBD",    "CBS",    "CBB",  "CDG",  "CDD",    "CDS",       "CDB",   "CSG", "CSD",
    "CSS",  "CSB",    "CBDJ",   "CBSJ", "QBDJ", "QBSJ",   "NEXT_INDEX"};

} // namespace

const T_MosLevel gMosLevel = {"MM9",
                              sizeof(T_Mm9Model),
                              sizeof(T_Mm9Geometry),
                              sizeof(T_Mm9Instance),
                              mm9_SetDefaults,
                              mm9_ReadKeyword,
                              mm9_Derive,
                              mm9_InitGeometry,
                              mm9InitInstance,
                              mm9Variable,
                              mos_EvaluateOwnRows<mm9Pass>,
                              mm9Charges,
                              nullptr};

KORVA_MOS_MODEL_EXPORTS
KORVA_MOS_FRAME_EXPORTS

KORVA_PLUGIN_EXPORT int16_t M_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    return mos_CreateInstance(ioInstance, inParams, inMultiplicity);
}

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    mm9_InitModel(reinterpret_cast<T_Mm9Model *>(ioModel), inTemperature);
}

// CBD and CBS on the card replace the bottom capacitances as given, at every temperature.
KORVA_PLUGIN_EXPORT void M_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {
    auto *instance = reinterpret_cast<T_MosInstance *>(ioInstance);
    // The common initialisation must run first, since it would otherwise write its own
    // capacitances over those taken from the card.
    mos_InitInstance(ioInstance, inTemperature);
    const T_MosModel &model = *mos_ModelOf(instance);
    mos_CardJunctionCapacitances(instance, model.mCbd, model.mCbs);
}

KORVA_PLUGIN_EXPORT void M_Current(T_DeviceInstance *ioInstance, double *inVt) {
    // The same evaluation as in the level table, so a direct call leaves the instance in the same
    // state as a load.
    mos_EvaluateOwnRows<mm9Pass>(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);
}

KORVA_PLUGIN_EXPORT void M_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    mm9Noise(reinterpret_cast<T_MosInstance *>(ioInstance), ioBim);
}

KORVA_PLUGIN_EXPORT int16_t M_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return device_FindVariable(kMm9Variables, MM9_VARIABLES + 1, inName);
}

KORVA_PLUGIN_EXPORT double M_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const auto *common = reinterpret_cast<const T_MosInstance *>(inInstance);
    if (inIndex <= MOS_ONOISE)
        return mos_GetInternalVariableValue(inInstance, inIndex);
    const T_Mm9Instance &i = *mm9(common);
    // IBD ... QB, IQB (0), the capacitances, four unnamed, CBDJ ... QBSJ.
    if (inIndex < MM9_IQB_VAR)
        return mos_CompactVariable(common, i.mCharges, inIndex - MM9_IBD_VAR);
    // Both enumerations run in the same order, so an offset is enough: MM9_QBDJ_VAR is two past
    // MM9_CBDJ_VAR and maps to MOS_COMPACT_CBDJ + 2. CSG to CSB match no range and fall through to
    // zero, as does IQB.
    if (inIndex >= MM9_CGG_VAR && inIndex <= MM9_CDB_VAR)
        return mos_CompactVariable(common, i.mCharges, inIndex - MM9_CGG_VAR + MOS_COMPACT_CGG);
    if (inIndex >= MM9_CBDJ_VAR && inIndex < MM9_VARIABLES)
        return mos_CompactVariable(common, i.mCharges, inIndex - MM9_CBDJ_VAR + MOS_COMPACT_CBDJ);
    return 0.0;
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const T_MosListingStart start = mos_BeginListing(inInstance, inVt, "model MM9");
    const auto [common, p, m, vds, vgs, vbs] = start;
    const T_Mm9Instance &i = *mm9(common);
    const T_MosInstanceHead &h = common->mHead;
    const T_Mm9Geometry &g = mm9_Geometry(common);
    double vdsat = p * common->mVdsat;
    // Mode 2 prints a single line and ends, mode 1 prints the operating point, and mode 3 puts the
    // geometry before it. Any other mode stops after the heading.
    if (inMode == 2) {
        KORVA_Message("  Ids  =%13.5e,  Vds-Vdsat  =%13.5e\n", common->mDrainChannelCurrent * m,
                      vds - vdsat);
        return;
    }
    if (inMode != 1 && inMode != 3)
        return;
    if (inMode == 3) {
        KORVA_Message("  Weff =%13.5e,  Leff =%13.5e,  Beta =%13.5e\n", g.mCommon.mWeff * m,
                      g.mCommon.mLeff, 0.0);
        KORVA_Message("  ad   =%13.5e,  pd   =%13.5e,  as   =%13.5e,  ps=%13.5e\n", h.mAd * m,
                      h.mPd * m, h.mAs * m, h.mPs * m);
        // A resistance is listed only if a resistor device exists for it; otherwise the listing
        // shows zero rather than the stored value.
        KORVA_Message("  nrd  =%13.5e,  Rd   =%13.5e,  nrs  =%13.5e,  Rs=%13.5e\n", h.mNrd,
                      h.mRdDevice != nullptr ? h.mRdValue : 0.0, h.mNrs,
                      h.mRsDevice != nullptr ? h.mRsValue : 0.0);
    }
    KORVA_Message("  Ids  =%13.5e,  Vdsat=%13.5e,  Vth  =%13.5e\n",
                  common->mDrainChannelCurrent * m, vdsat, p * common->mVth);
    mos_ListBias(start, g.mCgbo, g.mCgso);
    KORVA_Message("  qd   =%13.5e,  qg   =%13.5e,  qs   =%13.5e,  qb=%13.5e\n", i.mCharges.mQd * m,
                  i.mCharges.mQg * m, i.mCharges.mQs * m, i.mCharges.mQb * m);
    mos_ListCompactCapacitances(i.mCharges, m, 5);
    KORVA_Message("  Cbdj =%13.5e,  Cbsj =%13.5e,  ibd  =%13.5e,  ibs=%13.5e\n",
                  i.mCharges.mCbdj * m, i.mCharges.mCbsj * m, common->mBulkDrainJunctionCurrent * m,
                  common->mBulkSourceJunctionCurrent * m);
    KORVA_Message("  Qbdj =%13.5e,  Qbsj =%13.5e\n\n", i.mCharges.mQbdj * m, i.mCharges.mQbsj * m);
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    mm9_DumpModel(*reinterpret_cast<const T_Mm9Model *>(inModel));
    return 1;
}
