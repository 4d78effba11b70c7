// The ST level 3 MOS transistor on the common MOS layer and the load frame (absolute charges).
// In the evaluation orientation (n-type frame), with the size corrections of VT0, KB1, KB2:
//
//   vsbe  = vsb, or (exp(vsb / (V1 - 1m)) - 1)(V1 - 1m) below 0
//   vth   = VT0eff + K1eff (sqrt(vsbe + V1) - sqrt(V1)) up to VC, then the KB2 branch
//   vgse  = vgs above vth + 2 n Vt, else vth + 2 n Vt exp(max((vgs - vth) / (2 n Vt) - 1, -25))
//   ids   = beta Weff / Leff (2 vgt - alpha vde) vde,  vgt = vgse - vth,  vde = min(vds, vdsat)
//
// times 1 + (vds - vdsat) / Va in saturation, plus an impact-ionisation current that leaves
// through the bulk. Charges follow the normalised drain, source and bulk charges of the channel
// with overlaps and graded junctions. Derivatives are exact (dual numbers).
#include <cmath>

#include "korva/circuit.h"
#include "korva/messages.h"
#include "models/common/devices.h"
#include "models/common/dual.h"
#include "models/common/noise.h"
#include "models/mos_common/mos_compact.h"
#include "models/mos_common/mos_spice.h"
#include "models/st3/st3.h"

namespace {

// Turns the angular frequency of the noise pass into hertz: omega = 6283.19 gives f = 1000.
constexpr double kSt3InverseTwoPi = 0.15915494309189535;
// Floor under the channel current in the noise formula, so that its logarithm stays finite when
// the transistor carries no current.
constexpr double kSt3SmallestNoiseCurrent = 1e-20;
constexpr double kSt3FlickerFactor = 2.2120222086146803e-42;
constexpr double kSt3ImpactField = 3.65e6;
constexpr double kSt3ImpactExponentLimit = 85.0;
constexpr double kSt3SubthresholdLimit = -25.0;

// Dual-number variables: the evaluation orientation's vgs, vds and vsb.
enum { ST3_GS, ST3_DS, ST3_SB };

// The cast relies on mSpice staying the first member of T_St3Instance, with the common instance
// record at its start.
T_St3Instance *st3(T_MosInstance *inInstance) {
    return reinterpret_cast<T_St3Instance *>(inInstance);
}

const T_St3Instance *st3(const T_MosInstance *inInstance) {
    return reinterpret_cast<const T_St3Instance *>(inInstance);
}

// Threshold constants of one size.
struct T_St3Body {
    double mVt0;
    double mK1;
    double mK2;
    double mV1;
    double mVc;
    // Offset that makes the threshold slope continuous at VC. With K1 = 1, K2 = 0.5 and VC + V1 =
    // 4, Vx is 4 * 0.25 / 1 = 1, and both branches have slope 0.25 there: 1 / (2 * 2) and 0.5 / (2
    // * 1).
    double mVx;
    // The threshold reached at VC, from which the KB2 branch starts.
    double mVc0;
};

// Reads the working copies of the card values. The size terms add volts to VT0 but scale KB1 and
// KB2 by a factor, and they fade as 1 / L and 1 / W. Vx and the threshold at VC come last because
// they are built from the corrected constants.
T_St3Body st3Body(const T_St3Model &inModel, double inWeff, double inLeff) {
    const double *w = inModel.mWork;
    T_St3Body b;
    b.mVt0 = w[ST3_A2] / inLeff + w[ST3_B2] / inWeff + w[ST3_VT0];
    b.mK1 = (1.0 + w[ST3_A3] / inLeff + w[ST3_B3] / inWeff) * w[ST3_KB1];
    b.mK2 = (1.0 + w[ST3_A1] / inLeff + w[ST3_B1] / inWeff) * w[ST3_KB2];
    b.mV1 = inModel.mDerived[ST3_V1];
    b.mVc = w[ST3_VC];
    b.mVx = (b.mVc + b.mV1) * b.mK2 * b.mK2 / (b.mK1 * b.mK1);
    b.mVc0 = b.mVt0 + b.mK1 * (std::sqrt(b.mVc + b.mV1) - std::sqrt(b.mV1));
    return b;
}

// The threshold at a smoothed source-bulk voltage, without DELVTO.
T_Dual st3Threshold(const T_St3Body &inBody, const T_Dual &inVsbe) {
    // The branch is chosen by value alone and the derivatives follow it. This is harmless at VC
    // because value and slope agree there.
    if (inVsbe.v <= inBody.mVc)
        return inBody.mVt0 + inBody.mK1 * (sqrt(inVsbe + inBody.mV1) - std::sqrt(inBody.mV1));
    // Without KB2 the threshold stays at its value at VC (and sqrt(Vx) has no slope at 0).
    if (inBody.mK2 == 0.0)
        return dual_Constant(inBody.mVc0);
    // With K2 = 0.5 and Vx = 1, a source-bulk voltage 3 V beyond VC adds 0.5 * (sqrt(4) - 1) = 0.5
    // V to the threshold at VC.
    return inBody.mVc0 +
           inBody.mK2 * (sqrt(inVsbe - inBody.mVc + inBody.mVx) - std::sqrt(inBody.mVx));
}

// The channel in the evaluation orientation.
struct T_St3Channel {
    T_St3Body mBody;
    T_Dual mVgs;
    T_Dual mVds;
    T_Dual mVsb;
    T_Dual mVsbe;
    T_Dual mVth; // with DELVTO
    T_Dual mN;
    T_Dual mVgt;
    T_Dual mAlpha;
    T_Dual mVdsat;
    T_Dual mVde;
    T_Dual mIds;
    T_Dual mIsub;
    // Also the width of the band above threshold that still counts as weak inversion.
    double mU; // 2 n Vt
};

// Computes the channel from three voltages without changing the instance, so the current pass and
// the charge pass each call it and get the same state for the same bias. It expects voltages
// already oriented and with polarity applied, and reads the effective size and DELVTO from the
// instance.
T_St3Channel st3Channel(const T_MosInstance *inInstance, double inVgs, double inVds, double inVsb) {
    const T_St3Model &model = st3_Model(inInstance);
    const double *w = model.mWork;
    const T_MosGeometry &g = inInstance->mGeometry[0];
    double weff = g.mWeff;
    double leff = g.mLeff;
    double vt = model.mDerived[ST3_VT];
    T_St3Channel c;
    c.mBody = st3Body(model, weff, leff);
    const T_St3Body &b = c.mBody;
    c.mVgs = dual_Variable(inVgs, ST3_GS);
    c.mVds = dual_Variable(inVds, ST3_DS);
    c.mVsb = dual_Variable(inVsb, ST3_SB);
    // One millivolt less than V1 keeps vsbe + V1 above 1 mV however far the source junction is
    // forward biased, so the threshold's square root stays real. The slope at 0 is 1, matching the
    // other side. With V1 = 0.7, vsb = -0.699 gives vsbe = -0.699 * (1 - 1/e) = -0.442.
    double v1 = b.mV1 - 0.001;
    c.mVsbe = inVsb >= 0.0 ? c.mVsb : (exp(c.mVsb / v1) - 1.0) * v1;
    c.mVth = st3Threshold(b, c.mVsbe) + inInstance->mDelvto;
    // Back bias lowers the slope factor: it is N1 + N2 at vsbe = 0 and N1 / 2 + N2 at vsbe = 3.
    c.mN = w[ST3_N1] / sqrt(c.mVsbe + 1.0) + w[ST3_N2];
    T_Dual u = 2.0 * vt * c.mN;
    c.mU = u.v;
    T_Dual vgse = c.mVgs;
    // At vgs = vth + u the exponent is 0, so vgse and its slope by vgs join the upper branch. With
    // u = 0.08, vgs = vth gives vgt = 0.08 / e = 0.029. The exponent's floor leaves vgt at u *
    // 1.4e-11, small but positive, however low the gate goes.
    if (inVgs < c.mVth.v + u.v)
        vgse = c.mVth + u * exp(dual_Larger((c.mVgs - c.mVth - u) / u,
                                            dual_Constant(kSt3SubthresholdLimit)));
    c.mVgt = vgse - c.mVth;
    // The floor of -0.9 keeps alpha at 0.1 or more, since a zero or negative alpha would upset the
    // saturation voltage: a sum of -1.5 gives 0.1, not -0.5.
    c.mAlpha = 1.0 + dual_Larger(w[ST3_DELVG] * c.mVgs + (w[ST3_GWVG] * c.mVgs + w[ST3_GW]) / weff +
                                     (w[ST3_GLVG] * c.mVgs + w[ST3_GL]) / leff + w[ST3_DEL],
                                 dual_Constant(-0.9));
    double ko = model.mDerived[ST3_KO];
    double theta = w[ST3_TG] - w[ST3_TW] / weff + 4.0 * model.mDerived[ST3_RAC] * ko / leff;
    // Gate drive reduces the gain factor: with theta = 0.1 and vgse 2 V above VT0eff it is ko /
    // 1.2. Using vgse instead of vgs stops the denominator from following the gate far below
    // threshold. The reference mVt0 includes neither back bias nor DELVTO.
    T_Dual beta = ko / (1.0 + theta * (vgse - b.mVt0));
    double lo = model.mDerived[ST3_LO];
    // p, q and r define the Va of the saturation region, (p vdsat + r) / q. The saturation voltage
    // below is solved from the same three, so a change to one use must be made to the other.
    double p = lo * lo * leff / w[ST3_EPS];
    double q = leff * leff + lo * lo;
    double r = w[ST3_KE] * leff * leff * leff;
    T_Dual d = (2.0 * p - q) * c.mAlpha;
    T_Dual bb = (p - q) * c.mVgt - r * c.mAlpha;
    // Root of d v^2 - 2 bb v - 2 r vgt = 0, the condition that the triode slope 2 (vgt - alpha v)
    // equals the saturation slope (2 vgt - alpha v) v / Va, so the output conductance has no step.
    // With p = 4, q = 2, r = 1, alpha = 1 and vgt = 1: d = 6, bb = 1, vdsat = (1 + sqrt(13)) / 6 =
    // 0.768, and both slopes are 0.465.
    c.mVdsat = (bb + sqrt(bb * bb + 2.0 * r * c.mVgt * d)) / d;
    // In saturation this takes over the slopes of vdsat too, so the triode expression below no
    // longer depends directly on vds.
    c.mVde = dual_Smaller(c.mVds, c.mVdsat);
    c.mIds = beta * (weff / leff) * (2.0 * c.mVgt - c.mAlpha * c.mVde) * c.mVde;
    c.mIsub = dual_Constant(0.0);
    // The strict comparison keeps excess positive, which the impact-ionisation term needs as a
    // divisor.
    if (inVds > c.mVdsat.v) {
        T_Dual excess = c.mVds - c.mVdsat;
        // The factor is 1 at vdsat, so the current is continuous. This must come before the impact
        // current, which is proportional to the lengthened-channel value.
        c.mIds = c.mIds * (1.0 + excess / ((p * c.mVdsat + r) / q));
        double bn = w[ST3_BN];
        // BN = 0 switches the impact current off and avoids dividing by it. Otherwise the exponent
        // grows as excess shrinks and is capped at 85, where the factor is about 1e-37. If BN /
        // kSt3ImpactField is 40 V, the cap acts below 40 / 85 = 0.47 V of excess.
        if (bn != 0.0)
            c.mIsub = c.mIds * (w[ST3_AN] / bn) * excess *
                      exp(-1.0 * dual_Smaller(bn / (kSt3ImpactField * excess),
                                              dual_Constant(kSt3ImpactExponentLimit)));
    }
    return c;
}

// A current of the evaluation orientation with its slopes by vds, vgs and vsb.
T_MosChannelSide st3Side(const T_Dual &inI, double inSign) {
    return {inSign * inI.v,
            {inSign * inI.d[ST3_DS], inSign * inI.d[ST3_GS], inSign * inI.d[ST3_SB]}};
}

// Evaluates currents only; charges are left to st3Charges. The voltages come in the order drain,
// gate, source, bulk. The operating point is stored in the evaluation orientation, and
// mos_ChannelRows takes the polarity and the reversal flag to get back to the real terminals.
void st3Pass(T_MosInstance *ioInstance, const double inV[4], double outRow[4],
             double *outSourceCurrent, double outSourceRow[4]) {
    const T_St3Model &model = st3_Model(ioInstance);
    double p = mos_Polarity(ioInstance);
    T_MosBias bias = mos_Orient(p, inV[0], inV[1], inV[2], inV[3]);
    ioInstance->mVds = bias.mVds;
    ioInstance->mVgs = bias.mVgs;
    ioInstance->mReversed = bias.mReversed;
    mos_JunctionDiodes(ioInstance, inV[0], inV[2], inV[3],
                       model.mWork[ST3_ND] * model.mDerived[ST3_VT], 0.0);
    T_St3Channel c = st3Channel(ioInstance, bias.mVgs, bias.mVds, -bias.mVbs);
    ioInstance->mVth = c.mVth.v;
    ioInstance->mVdsat = c.mVdsat.v;
    // The drain side carries channel plus impact current, the source side the channel current
    // alone; the difference is what the bulk takes. The stored conductances therefore include the
    // impact part.
    T_Dual total = c.mIds + c.mIsub;
    ioInstance->mGm = total.d[ST3_GS];
    ioInstance->mGds = total.d[ST3_DS];
    // The slope is known by vsb, while this conductance is by vbs, hence the sign.
    ioInstance->mGmbs = -total.d[ST3_SB];
    int16_t &region = ioInstance->mHead.mRegion;
    // Without channel current, as at vds = 0, the region keeps its former value unless the
    // weak-inversion test below sets it.
    if ((2.0 * c.mVgt.v - c.mAlpha.v * c.mVde.v) * c.mVde.v != 0.0)
        region = bias.mVds <= c.mVdsat.v ? MOS_REGION_LIN : MOS_REGION_SAT;
    // Same limit as the smoothing of vgse, and tested last so that weak inversion overrides both
    // other regions.
    if (bias.mVgs < c.mVth.v + c.mU)
        region = MOS_REGION_SUB;
    // The substrate current enters at the terminal acting as drain, whichever it is.
    mos_ChannelRows(p, bias.mReversed, st3Side(total, 1.0), st3Side(c.mIds, -1.0),
                    &ioInstance->mDrainChannelCurrent, outRow, outSourceCurrent, outSourceRow);
}

// The depletion charge and capacitance of one junction at v (polarity applied), area-and-edge
// part C0 and periphery part Cp.
void st3Junction(const T_St3Model &inModel, double inC0, double inCp, double inV, double *outQ,
                 double *outC) {
    const double *w = inModel.mWork;
    const double *d = inModel.mDerived;
    double pb = w[ST3_PB];
    // Compared directly with the junction voltage below, so the working value is in volts, not a
    // fraction of PB.
    double fc = w[ST3_FC];
    double mjs = w[ST3_MJS];
    double mjp = w[ST3_MJP];
    // The power law grows without bound as the voltage nears PB, so from fc on the capacitance
    // continues as a straight line in v. The charge is the integral of that line, which keeps the
    // two consistent.
    if (inV >= fc) {
        double linear = inC0 * d[ST3_F3] / d[ST3_F2] + inCp * d[ST3_F3P] / d[ST3_F2P];
        double grading = inC0 * mjs / d[ST3_F2] + inCp * mjp / d[ST3_F2P];
        *outQ = inC0 * d[ST3_F1] + inCp * d[ST3_F1P] + (inV - fc) * linear +
                (inV * inV - fc * fc) * grading / (2.0 * pb);
        *outC = inV / pb * grading + linear;
        return;
    }
    // Charge is 0 at v = 0 and its derivative is the capacitance. For the area part with PB = 0.8,
    // MJS = 0.5 and v = -2.4: x = 4, capacitance C0 / 2, charge 0.8 * C0 * (1 - 2) / 0.5 = -1.6
    // C0.
    double x = 1.0 - inV / pb;
    *outQ = pb * (inC0 * (1.0 - std::pow(x, 1.0 - mjs)) / (1.0 - mjs) +
                  inCp * (1.0 - std::pow(x, 1.0 - mjp)) / (1.0 - mjp));
    *outC = inC0 * std::pow(x, -mjs) + inCp * std::pow(x, -mjp);
}

// Recomputes the channel from the node voltages instead of using results of the current pass.
// Intrinsic charges and capacitances stay in the instance in the evaluation orientation for the
// reports; the totals per real terminal, with overlaps and junctions, go to the common record.
void st3Charges(T_MosInstance *ioInstance, const double *inVt) {
    T_St3Instance &instance = *st3(ioInstance);
    T_SpiceMosInstance &spice = instance.mSpice;
    const T_St3Model &model = st3_Model(ioInstance);
    const T_St3Geometry &geometry = st3_Geometry(ioInstance);
    const T_MosInstanceHead &h = ioInstance->mHead;
    const double *w = model.mWork;
    double p = mos_Polarity(ioInstance);
    double vD = inVt[h.mDrain];
    double vG = inVt[h.mGate];
    double vS = inVt[h.mSource];
    double vB = inVt[h.mBulk];
    T_MosBias bias = mos_Orient(p, vD, vG, vS, vB);

    // Cleared first so that an instance without junction capacitances contributes and reports
    // zeros.
    instance.mQbdj = instance.mQbsj = instance.mCbdj = instance.mCbsj = 0.0;
    if (ioInstance->mHasJunctionCaps) {
        st3Junction(model, ioInstance->mCbd0, ioInstance->mCbdsw0, p * (vB - vD), &instance.mQbdj,
                    &instance.mCbdj);
        st3Junction(model, ioInstance->mCbs0, ioInstance->mCbssw0, p * (vB - vS), &instance.mQbsj,
                    &instance.mCbsj);
    }

    T_St3Channel c = st3Channel(ioInstance, bias.mVgs, bias.mVds, -bias.mVbs);
    const T_St3Body &b = c.mBody;
    double vt = model.mDerived[ST3_VT];
    double vfb = w[ST3_VT0] - b.mV1 - w[ST3_KB1] * std::sqrt(b.mV1);
    // The threshold at the drain end of the channel. Since vde stops at vdsat, it stops moving
    // with vds in saturation.
    T_Dual vthd = st3Threshold(b, c.mVsbe + c.mVde);
    T_Dual atSaturation = c.mVsbe + c.mVdsat;
    // The slope of the threshold by source-bulk voltage at the saturation point. The branches
    // mirror those of st3Threshold and must change with them.
    T_Dual k = atSaturation.v > b.mVc ? b.mK2 / (2.0 * sqrt(atSaturation - b.mVc + b.mVx))
                                      : b.mK1 / (2.0 * sqrt(atSaturation + b.mV1));
    // Falls from 0 at vds = 0 to -vdsat / 2 in saturation.
    T_Dual a = -1.0 * c.mVde * c.mVde / (2.0 * c.mVdsat);
    T_Dual qb0 = -1.0 * a * k / 2.0 + b.mV1 - (vthd + c.mVth) / 2.0 + vfb;
    // Source and drain shares of the channel charge, in volts. With vth = vthd = 1, vgs = 3 and k
    // = 0, both are -1 at vds = 0. In saturation with vdsat = 2, a is -1 and the shares become
    // -0.833 at the source and -0.667 at the drain.
    T_Dual qs = a * (1.0 + k) / 6.0 + (vthd + c.mVde) / 6.0 + c.mVth / 3.0 - c.mVgs / 2.0;
    T_Dual qd = a * (1.0 + k) / 3.0 + (vthd + c.mVde) / 3.0 + c.mVth / 6.0 - c.mVgs / 2.0;
    // Weak inversion: the charges approach 0 from below instead of changing sign.
    T_Dual limit = -5.0 * vt * c.mN;
    // Value and slope are continuous at the limit. With Vt = 0.0259 and n = 1.5 the limit is
    // -0.194, and a raw charge of 0 becomes -0.194 / e = -0.071.
    if (qs.v > limit.v)
        qs = limit * exp(qs / limit - 1.0);
    if (qd.v > limit.v)
        qd = limit * exp(qd / limit - 1.0);
    T_Dual x = vfb - c.mVsb;
    // Both branches are 0 with slope -1 at vgs = x. Above it the bulk charge levels off at qb0:
    // for qb0 = -1, one volt above x gives -0.632. Below it the charge is positive and grows
    // linearly.
    T_Dual qb = c.mVgs.v > x.v ? (1.0 - exp((c.mVgs - x) / qb0)) * qb0 : x - c.mVgs;

    double cox = model.mDerived[ST3_COX] * geometry.mCommon.mWeff * geometry.mCommon.mLeff;
    // The gate balances the other three charges, so the intrinsic transistor stays neutral.
    T_Dual qg = -1.0 * (qb + qd + qs);
    instance.mQd = p * cox * qd.v;
    instance.mQg = p * cox * qg.v;
    instance.mQb = p * cox * qb.v;
    const T_Dual *rows[3] = {&qd, &qg, &qb};
    for (int row = 0; row < 3; row++) {
        const T_Dual &q = *rows[row];
        // No polarity here: it multiplies both the charge and the voltage and cancels in their
        // ratio.
        instance.mC[row][0] = cox * q.d[ST3_DS];
        instance.mC[row][1] = cox * q.d[ST3_GS];
        // Moving the source alone raises vsb and lowers vgs and vds by the same amount, hence the
        // two negative terms.
        instance.mC[row][2] = cox * (q.d[ST3_SB] - q.d[ST3_GS] - q.d[ST3_DS]);
    }

    double qsIntrinsic = p * cox * qs.v;
    double intrinsic[3][3];
    for (int column = 0; column < 3; column++) {
        intrinsic[0][column] = instance.mC[0][column];
        intrinsic[1][column] = instance.mC[1][column];
        // This matrix has the source as its third row, whereas mC has the bulk, so the source row
        // is rebuilt from neutrality.
        intrinsic[2][column] =
            -(instance.mC[0][column] + instance.mC[1][column] + instance.mC[2][column]);
    }
    bool reversed = bias.mReversed;
    double cov = geometry.mCov;
    double cgbo = geometry.mCgbo;
    // When reversed, the evaluation drain is the real source, so the two charges trade places
    // before the overlaps, which belong to the real terminals, are added.
    double drainIntrinsic = reversed ? qsIntrinsic : instance.mQd;
    double sourceIntrinsic = reversed ? instance.mQd : qsIntrinsic;
    // Overlap and junction charges are counted on the gate and bulk plates, so the drain receives
    // their negatives. The junction charge was computed with polarity applied and needs it again
    // here.
    spice.mQ[0] = drainIntrinsic - cov * (vG - vD) - p * instance.mQbdj;
    spice.mQ[1] = instance.mQg + cgbo * (vG - vB) + cov * (vG - vD) + cov * (vG - vS);
    spice.mQ[2] = sourceIntrinsic - cov * (vG - vS) - p * instance.mQbsj;
    mos_PlaceCapacitances(reversed, intrinsic, cov, cgbo, instance.mCbdj, instance.mCbsj, spice.mC);
}

// Effective size and overlaps of a width and length; the common junction step reads the size.
void st3InitGeometry(T_MosInstance *ioInstance, double) {
    const T_St3Model &model = st3_Model(ioInstance);
    const double *card = model.mCard;
    auto *geometry = reinterpret_cast<T_St3Geometry *>(ioInstance->mGeometry);
    T_MosGeometry &g = geometry->mCommon;
    // With a multiplier of 1, W = 10 um, SIZD = 0.2 um and DW = 0.1 um give 10 - 0.4 - 0.1 = 9.5
    // um. The overlaps below use the effective sizes, so these come first.
    g.mWeff = g.mW * model.mCommon.mWmlt - 2.0 * card[ST3_SIZD] - card[ST3_DW];
    g.mLeff = g.mL * model.mCommon.mLmlt - 2.0 * card[ST3_SIZG] - card[ST3_DL];
    double cox = model.mDerived[ST3_COX];
    geometry->mCov = cox * card[ST3_REC] * g.mWeff;
    geometry->mCgbo = cox * card[ST3_RECL] * g.mLeff;
}

// The model has no BETA of its own.
void st3NoBeta(T_MosInstance *ioInstance) {
    ioInstance->mBeta = 0.0;
}

double st3Variable(const T_MosInstance *inInstance, int16_t inIndex) {
    const T_MosInstanceHead &h = inInstance->mHead;
    // Uses the instance's own W and L, not the effective size; other indices yield 0.
    return inIndex == MOS_COX_WL ? mos_ModelOf(inInstance)->mCox * h.mW * h.mL : 0.0;
}

// The variables past the common GBS.
enum {
    // The order must match kSt3Variables, whose positions are the indices, and CGG to CDB must
    // stay contiguous because the value lookup indexes a table by offset from CGG.
    ST3_QG_VAR = MOS_GBS + 1,
    ST3_QD_VAR,
    ST3_QS_VAR,
    ST3_QB_VAR,
    ST3_CGG_VAR,
    ST3_CGD_VAR,
    ST3_CGS_VAR,
    ST3_CGB_VAR,
    ST3_CBG_VAR,
    ST3_CBD_VAR,
    ST3_CBS_VAR,
    ST3_CBB_VAR,
    ST3_CDG_VAR,
    ST3_CDD_VAR,
    ST3_CDS_VAR,
    ST3_CDB_VAR,
    ST3_CBDJ_VAR,
    ST3_CBSJ_VAR,
    ST3_QBDJ_VAR,
    ST3_QBSJ_VAR,
    ST3_VARIABLES
};

const char *const kSt3Variables[ST3_VARIABLES + 1] = {
    "TYPE",   "RD_NET", "RS_NET", "IDS",  "GM",   "GDS",  "GMBS", "VDSAT",     "VTH",
    "DELVTO", "COX",    "COX_WL", "W",    "L",    "WEFF", "LEFF", "POWER",     "AD",
    "AS",     "PD",     "PS",     "ITHN", "IFLN", "OTHN", "OFLN", "INOISE",    "ONOISE",
    "BETA",   "IBD",    "IBS",    "GBD",  "GBS",  "QG",   "QD",   "QS",        "QB",
    "CGG",    "CGD",    "CGS",    "CGB",  "CBG",  "CBD",  "CBS",  "CBB",       "CDG",
    "CDD",    "CDS",    "CDB",    "CBDJ", "CBSJ", "QBDJ", "QBSJ", "NEXT_INDEX"};

// An intrinsic capacitance of the evaluation orientation: rows and columns 0 drain, 1 gate,
// 2 source, 3 bulk, the missing ones from conservation.
double st3Capacitance(const T_St3Instance &inInstance, int inRow, int inColumn) {
    const int rowOf[4] = {0, 1, -1, 2};
    // Raising all terminals together changes no charge, so each row sums to 0 and the bulk column
    // follows from the other three. Testing the column first keeps index 3 out of mC, including
    // for the source row.
    if (inColumn == 3)
        return -(st3Capacitance(inInstance, inRow, 0) + st3Capacitance(inInstance, inRow, 1) +
                 st3Capacitance(inInstance, inRow, 2));
    if (inRow == 2)
        return -(inInstance.mC[0][inColumn] + inInstance.mC[1][inColumn] +
                 inInstance.mC[2][inColumn]);
    return inInstance.mC[rowOf[inRow]][inColumn];
}

// Uses the conductances and drain current stored by the current pass, so the bias must have been
// evaluated before.
void st3Noise(T_MosInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    const T_St3Model &model = st3_Model(ioInstance);
    const T_MosInstanceHead &h = ioInstance->mHead;
    const T_MosGeometry &g = *ioInstance->mGeometry;
    double gain = noise_Transfer(ioBim, h.mSource, h.mDrain);
    double f = ioBim->omega * kSt3InverseTwoPi;
    // Two thirds of 4kT times the summed conductances. Including gds keeps thermal noise present
    // at vds = 0, where gm vanishes.
    double thermal = 2.0 / 3.0 * std::fabs(ioInstance->mGm + ioInstance->mGds + ioInstance->mGmbs) *
                     ioBim->mFourKT * gain;
    double current =
        std::fmax(std::fabs(ioInstance->mDrainChannelCurrent), kSt3SmallestNoiseCurrent);
    double af = model.mWork[ST3_AF];
    double kf = model.mWork[ST3_KF];
    double cox = model.mDerived[ST3_COX];
    // AF selects the law: if positive, the current to the power AF, formed through its logarithm;
    // otherwise a law in gm squared that scales with the effective gate area.
    double flicker = af > 0.0 ? kf * mos_LimitedExp(af * std::log(current)) * gain /
                                    (f * cox * g.mLeff * g.mLeff)
                              : KORVA_GetFTemperature() * kf * ioInstance->mGm * ioInstance->mGm *
                                    kSt3FlickerFactor * gain / (g.mLeff * g.mWeff * cox * cox * f);
    mos_AccumulateNoise(ioInstance, ioBim, thermal, flicker);
}

} // namespace

// Entries are positional. The current pass goes through the same mos_EvaluateOwnRows wrapper that
// M_Current calls.
const T_MosLevel gMosLevel = {"ST3",
                              sizeof(T_St3Model),
                              sizeof(T_St3Geometry),
                              sizeof(T_St3Instance),
                              nullptr,
                              nullptr,
                              nullptr,
                              st3InitGeometry,
                              st3NoBeta,
                              st3Variable,
                              mos_EvaluateOwnRows<st3Pass>,
                              st3Charges,
                              nullptr};

KORVA_PLUGIN_DATED_VERSION_EXPORTS(M, gMosLevel.mName, __DATE__)
KORVA_MOS_STORE_EXPORTS
KORVA_MOS_FRAME_EXPORTS

KORVA_PLUGIN_EXPORT T_DeviceModel *M_LoadModel(const char *inName, int16_t inPolarity,
                                               const char *inLevel, T_ParamValueArray *inParams) {
    return st3_LoadModel(inName, inPolarity, inLevel, inParams);
}

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    st3_InitModel(reinterpret_cast<T_St3Model *>(ioModel), inTemperature);
}

KORVA_PLUGIN_EXPORT int16_t M_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    return mos_CreateInstance(ioInstance, inParams, inMultiplicity);
}

// The common step sizes the junctions by area (CJS) and perimeter (CJP); the channel edge
// (CJC) adds to the area part, and without CJS there is neither.
KORVA_PLUGIN_EXPORT void M_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {
    auto *instance = reinterpret_cast<T_MosInstance *>(ioInstance);
    // Must run first: the lines below adjust the junction capacitances it sets up.
    mos_InitInstance(ioInstance, inTemperature);
    const T_St3Model &model = st3_Model(instance);
    double edge = instance->mGeometry->mWeff * model.mDerived[ST3_CC0];
    if (model.mCard[ST3_CJS] > 0.0) {
        instance->mCbd0 += edge;
        instance->mCbs0 += edge;
    } else {
        instance->mCbd0 = 0.0;
        instance->mCbs0 = 0.0;
    }
    // The capacitances changed after the common step, so the flag that lets st3Charges skip the
    // junctions has to be brought up to date.
    mos_UpdateJunctionFlag(instance);
}

KORVA_PLUGIN_EXPORT void M_Current(T_DeviceInstance *ioInstance, double *inVt) {
    mos_EvaluateOwnRows<st3Pass>(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);
}

KORVA_PLUGIN_EXPORT void M_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    st3Noise(reinterpret_cast<T_MosInstance *>(ioInstance), ioBim);
}

KORVA_PLUGIN_EXPORT int16_t M_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return device_FindVariable(kSt3Variables, ST3_VARIABLES + 1, inName);
}

KORVA_PLUGIN_EXPORT double M_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const auto *common = reinterpret_cast<const T_MosInstance *>(inInstance);
    if (inIndex <= MOS_GBS)
        return mos_GetInternalVariableValue(inInstance, inIndex);
    const T_St3Instance &i = *st3(common);
    // Values are kept per single device, so each result below is scaled by the multiplicity.
    double m = common->mHead.mM;
    // Rows and columns of the capacitances: D, G, S, B.
    struct T_Entry {
        int mRow;
        int mColumn;
    };
    const T_Entry capacitances[] = {{1, 1}, {1, 0}, {1, 2}, {1, 3}, {3, 1}, {3, 0},
                                    {3, 2}, {3, 3}, {0, 1}, {0, 0}, {0, 2}, {0, 3}};
    if (inIndex >= ST3_CGG_VAR && inIndex <= ST3_CDB_VAR) {
        // Offset 3, for CGB, picks {1, 3}: gate row, bulk column.
        const T_Entry &e = capacitances[inIndex - ST3_CGG_VAR];
        return m * st3Capacitance(i, e.mRow, e.mColumn);
    }
    switch (inIndex) {
    case ST3_QG_VAR:
        return m * i.mQg;
    case ST3_QD_VAR:
        return m * i.mQd;
    case ST3_QS_VAR:
        return -m * (i.mQb + i.mQd + i.mQg);
    case ST3_QB_VAR:
        return m * i.mQb;
    case ST3_CBDJ_VAR:
        return m * i.mCbdj;
    case ST3_CBSJ_VAR:
        return m * i.mCbsj;
    case ST3_QBDJ_VAR:
        return m * i.mQbdj;
    case ST3_QBSJ_VAR:
        return m * i.mQbsj;
    default:
        return 0.0;
    }
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const T_MosListingStart start = mos_BeginListing(inInstance, inVt, "model ST level 3");
    const auto [common, p, m, vds, vgs, vbs] = start;
    const T_St3Instance &i = *st3(common);
    const T_MosInstanceHead &h = common->mHead;
    const T_St3Geometry &geometry = st3_Geometry(common);
    // The stored saturation voltage has polarity applied; multiplying by it again gives the sign
    // seen at the terminals.
    double vdsat = p * common->mVdsat;
    // Mode 2 prints one short line, modes 1 and 3 the full listing, and 3 puts the sizes before
    // it. Other modes print nothing beyond what mos_BeginListing does.
    if (inMode == 2) {
        KORVA_Message("  Id   =%13.5e,  Vds-Vdsat  =%13.5e\n", common->mDrainChannelCurrent * m,
                      vds - vdsat);
        return;
    }
    if (inMode != 1 && inMode != 3)
        return;
    if (inMode == 3)
        mos_ListCompactSizes(common);
    KORVA_Message("  Id   =%13.5e,  Is   =%13.5e,  Ib   =%13.5e\n", h.mTerminalCurrents[0][0],
                  h.mTerminalCurrents[2][0], h.mTerminalCurrents[3][0]);
    KORVA_Message("  Vdsat=%13.5e,  Vds-Vdsat  =%13.5e,  Vth  =%13.5e\n", vdsat, vds - vdsat,
                  p * common->mVth);
    mos_ListBias(start, geometry.mCgbo, geometry.mCov);
    KORVA_Message("  Qd   =%13.5e,  Qg   =%13.5e,  Qs   =%13.5e,  Qb=%13.5e\n", i.mQd * m,
                  i.mQg * m, -m * (i.mQb + i.mQd + i.mQg), i.mQb * m);
    for (int row = 0; row < 3; row++) {
        // The letters follow the row numbering of st3Capacitance: 0 drain, 1 gate, 2 source.
        char x = "dgs"[row];
        KORVA_Message("  C%cd  =%13.5e,  C%cg  =%13.5e,  C%cs  =%13.5e\n", x,
                      m * st3Capacitance(i, row, 0), x, m * st3Capacitance(i, row, 1), x,
                      m * st3Capacitance(i, row, 2));
    }
    KORVA_Message("  Cbdj =%13.5e,  Cbsj =%13.5e,  ibd  =%13.5e,  ibs=%13.5e\n", i.mCbdj * m,
                  i.mCbsj * m, common->mBulkDrainJunctionCurrent * m,
                  common->mBulkSourceJunctionCurrent * m);
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    st3_DumpModel(*reinterpret_cast<const T_St3Model *>(inModel));
    return 1;
}
