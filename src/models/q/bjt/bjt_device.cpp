// BJT instances: the series resistors, the evaluation of one device at a solution, the Newton
// load with its charge companions, the small-signal stamp and current, the noise and the
// reports. With Ibf, Ibr the ideal diode currents and qb the base charge:
//
//   it = (ibe - ibc) / qb,  ib = ibe / BF + ibc / BR + leakage,  ic = it - ibc / BR - Ilc
//   qb = q1 (1 + (1 + 4 q2)^NKF) / 2,  q1 = 1 / (1 - Vbc / VAF - Vbe / VAR),
//   q2 = ibe / IKF + ibc / IKR
//
// and capacitor companions g = (Cprev + C) / (2 h'), i = g dV (less the previous current with
// the trapezoidal method).
#include <algorithm>
#include <cmath>

#include "korva/devices.h"
#include "korva/messages.h"
#include "models/common/cells.h"
#include "models/common/devline.h"
#include "models/common/series.h"
#include "models/common/skeleton.h"
#include "models/q/bjt/bjt.h"
#include "models/q/common/bipolar_frame.h"

namespace {

constexpr double kRbScale = 14.59025044449664;
constexpr double kRbZ = 0.41123351671205655;
// The least |Ib| / (A IRB) updateBaseResistance works with. Its formula divides by the square root
// of that ratio and by z, so a device without base current would otherwise give 0 / 0.
constexpr double kRbFloor = 1e-9;
T_BjtInstance *bjt(T_DeviceInstance *inInstance) {
    return bipolar_Record<T_BjtInstance>(inInstance);
}

const int32_t *nodesOf(const T_BjtInstance *inInstance) {
    return inInstance->mHead.mHead.mNodes;
}

struct T_DiodeValue {
    double mCurrent;
    double mSlope;
};

// One junction diode at V, per unit area: nothing below -V1, the limited exponential up to
// V1, then the straight line through (V1, IMAX).
T_DiodeValue diodeCurrent(const T_BjtModel *inModel, const T_JunctionDiode &inDiode, double inV) {
    double nvt = inDiode.mN * inModel->mVt;
    // Far in reverse the exponential is dropped altogether, slope included. The saturation current
    // the callers subtract then remains as the whole reverse current.
    if (inV < -inDiode.mV1)
        return {0.0, 0.0};
    if (inV >= inDiode.mV1)
        return {inDiode.mSlope * inV + inDiode.mOffset, inDiode.mSlope};
    // Both forms give ISAT at V = 0, so the current is continuous there. In forward bias ln ISAT
    // joins the exponent, which keeps the argument small: with ISAT = 1e-16 and V / nVt = 38.7 it
    // is about 38.7 - 36.8 = 1.9, far from the limits of bjt_Exp, where 38.7 alone might not be.
    double value = inV < 0.0 ? inDiode.mIsat * bjt_Exp(inModel, inV / nvt)
                             : bjt_Exp(inModel, inV / nvt + inDiode.mLnIsat);
    return {value, value / nvt};
}

// The depletion factor of the emitter or collector junction.
double depletion(const T_BjtModel *inModel, T_BjtJunction inJunction, double inV) {
    int vj = inJunction == JUNCTION_E ? BJT_VJE : BJT_VJC;
    int mj = inJunction == JUNCTION_E ? BJT_MJE : BJT_MJC;
    // The power is taken as exp(-MJ ln(1 - V / VJ)), which needs V below VJ, so the threshold has
    // to lie below VJ. For VJ = 0.75, MJ = 0.33 and V = -2.25 the base is 4 and the factor about
    // 0.63.
    if (inV < inModel->mThreshold[inJunction])
        return bjt_Exp(inModel, -inModel->mAt[mj] * std::log(1.0 - inV / inModel->mAt[vj]));
    return inModel->mK1[inJunction] * inV + inModel->mK2[inJunction];
}

double substrateDepletion(const T_BjtModel *inModel, double inV) {
    // The power law has a pole at V = VJS, so forward bias follows its tangent at zero instead:
    // both branches are 1 at V = 0, and the slope of the power law there is MJS / VJS.
    if (inV >= 0.0)
        return 1.0 + inV * inModel->mMjsOverVjs;
    return std::pow(1.0 - inV / inModel->mAt[BJT_VJS], -inModel->mAt[BJT_MJS]);
}

// The slope of bjt_Exp at x.
double limitedExpSlope(const T_BjtModel *inModel, double inX) {
    const double *card = inModel->mCard;
    // Below the lower limit the exponential counts as constant. Above the upper one it is a
    // straight line, so its slope stays at exp(LINEXPVAL), which is what the min gives.
    if (inX < -card[BJT_LINEXPVALM])
        return 0.0;
    return std::exp(std::min(inX, card[BJT_LINEXPVAL]));
}

// A voltage parameter of 0 means that its effect is absent, as if it were infinite. Its inverse is
// therefore 0 here and not a division by zero.
double inverseOrZero(double inValue) {
    return inValue != 0.0 ? 1.0 / inValue : 0.0;
}

// The base charge and its derivatives by Vbe and Vbc.
struct T_BaseCharge {
    double mQ1;
    double mQb;
    double mDqbDvbe;
    double mDqbDvbc;
};

T_BaseCharge baseCharge(const T_BjtInstance *inInstance, double inVbe, double inVbc, double inIbe,
                        double inIbc, double inGbf, double inGbr) {
    const T_BjtModel *model = bjt_ModelOf(inInstance);
    const double *at = model->mAt;
    double f = inverseOrZero(at[BJT_VAF]);
    double e = inverseOrZero(at[BJT_VAR]);
    double l1 = inVbc * f + inVbe * e;
    // UPDATE = 1 selects the linear form for l1 at or above 0, which has no pole at l1 = 1. The
    // two forms meet at l1 = 0 and differ little for small l1: VAF = 50 and Vbc = 0.5 give l1 =
    // 0.01, hence 1.01 against 1.0101.
    double q1 = model->mCard[BJT_UPDATE] == 1.0 && l1 >= 0.0 ? 1.0 + l1 : 1.0 / (1.0 - l1);
    double dq1be = e * q1 * q1;
    double dq1bc = f * q1 * q1;
    double q2 = 0.0;
    double dq2be = 0.0;
    double dq2bc = 0.0;
    // A knee current of 0 switches high injection off for this junction. The test also guards the
    // division, since the area-scaled knee current is then 0 too.
    if (at[BJT_IKF] != 0.0) {
        q2 += inIbe / inInstance->mIkfA;
        dq2be = inGbf / inInstance->mIkfA;
    }
    if (at[BJT_IKR] != 0.0) {
        q2 += inIbc / inInstance->mIkrA;
        dq2bc = inGbr / inInstance->mIkrA;
    }
    // At q2 = -0.25 the argument 1 + 4 q2 reaches 0 and its logarithm no longer exists. The power
    // is taken as 0 from there down, which leaves qb = q1 / 2 and only the q1 part of the
    // derivatives.
    if (q2 <= -0.25)
        return {q1, q1 / 2.0, dq1be / 2.0, dq1bc / 2.0};
    double nkf = model->mCard[BJT_NKF];
    // s is (1 + 4 q2)^NKF and u the same base to the power NKF - 1, which the derivative of s
    // needs. With NKF = 0.5 and q2 = 2 the base is 9, s = 3, u = 1/3, so qb = 2 q1 and its slope
    // by q2 is q1 / 3.
    double lnArg = std::log(1.0 + 4.0 * q2);
    double s = bjt_Exp(model, nkf * lnArg);
    double u = bjt_Exp(model, (nkf - 1.0) * lnArg);
    return {q1, q1 * (1.0 + s) / 2.0, (q1 * 4.0 * nkf * u * dq2be + (1.0 + s) * dq1be) / 2.0,
            (q1 * 4.0 * nkf * u * dq2bc + (1.0 + s) * dq1bc) / 2.0};
}

// The bias-dependent base resistance of a unit-area device, and the base resistor's
// conductance with it.
void updateBaseResistance(T_BjtInstance *ioInstance, double inQb) {
    const T_BjtModel *model = bjt_ModelOf(ioInstance);
    const double *at = model->mAt;
    // Without RB on the card there is no base resistance to modulate, and mRb keeps the value it
    // had.
    if (model->mCard[BJT_RB] == 0.0)
        return;
    double rbm = at[BJT_RBM];
    double excess = at[BJT_RB] - rbm;
    if (at[BJT_IRB] != 0.0) {
        // The base current read here is the one evaluate has just stored, so this function must
        // run after the currents are set.
        double x = std::fmax(std::fabs(ioInstance->mHead.mIb) / ioInstance->mIrbA, kRbFloor);
        // For small x, z tends to 3 sqrt(x), because kRbScale kRbZ / 2 is 3. The factor 3 (tan z -
        // z) / (z tan^2 z) then tends to 1 and the resistance to RB. For large x, z rises towards
        // kRbZ sqrt(kRbScale) = 1.5708 from below, the tangent grows without bound and the
        // resistance falls to RBM.
        double z = kRbZ * (std::sqrt(1.0 + kRbScale * x) - 1.0) / std::sqrt(x);
        double tz = std::tan(z);
        ioInstance->mRb = rbm + 3.0 * excess * (tz - z) / (z * tz * tz);
    } else {
        // Without IRB the base charge alone modulates the excess over RBM: RB = 100, RBM = 20 and
        // qb = 2 give 20 + 80 / 2 = 60.
        ioInstance->mRb = rbm + excess / inQb;
    }
    // mRb belongs to a unit-area device, so the conductance takes area and multiplicity here. The
    // resistor has to be updated at each evaluation because its value moves with the bias.
    if (ioInstance->mResistorB != nullptr)
        series_SetConductance(ioInstance->mResistorB,
                              ioInstance->mHead.mM * ioInstance->mHead.mArea / ioInstance->mRb);
}

// The ideal diodes and the base charge at the junction voltages.
struct T_Junctions {
    double mIbf;
    double mGbf;
    double mGbr;
    double mIbe;
    double mIbc;
    T_BaseCharge mCharge;
};

T_Junctions junctions(const T_BjtInstance *inInstance, double inVbe, double inVbc) {
    const T_BjtModel *model = bjt_ModelOf(inInstance);
    double a = inInstance->mHead.mArea;
    // The base-collector junction takes AREAB in a vertical device and AREAC in a lateral one.
    // Q_InitInstance and evaluate make the same choice, and the three must agree, or the
    // saturation currents subtracted would belong to another area than the diode currents.
    double ab = bjt_IsVertical(model) ? inInstance->mAreaB : inInstance->mAreaC;
    T_DiodeValue forward = diodeCurrent(model, model->mDiode[DIODE_BE], inVbe);
    T_DiodeValue reverse = diodeCurrent(model, model->mDiode[DIODE_BC], inVbc);
    T_Junctions j;
    j.mIbf = a * forward.mCurrent;
    j.mGbf = a * forward.mSlope;
    j.mGbr = ab * reverse.mSlope;
    // diodeCurrent has no -1 term, so the saturation current is taken off here; a junction in deep
    // reverse thus carries -IBE A. mIbf stays without the subtraction because the transit charge
    // is built on it.
    j.mIbe = j.mIbf - inInstance->mIbeA;
    j.mIbc = ab * reverse.mCurrent - inInstance->mIbcAb;
    j.mCharge = baseCharge(inInstance, inVbe, inVbc, j.mIbe, j.mIbc, j.mGbf, j.mGbr);
    return j;
}

// Depletion and diffusion capacitances at the junction voltages; the diffusion charge's slope
// by Vbc too.
void capacitances(const T_BjtInstance *inInstance, double inVbe, double inVbc, double inVbxc,
                  double inVsub, const T_Junctions &inJunctions, double outCap[QC_COUNT],
                  double *outCbeByVbc) {
    const T_BjtModel *model = bjt_ModelOf(inInstance);
    const double *at = model->mAt;
    const double *card = model->mCard;
    double *cap = outCap;
    double inIbf = inJunctions.mIbf;
    double inGbf = inJunctions.mGbf;
    double inGbr = inJunctions.mGbr;
    const T_BaseCharge &inCharge = inJunctions.mCharge;
    // Only the capacitances of the device's own substrate position are set below, yet the stamps
    // run over all of them, so the others must be 0.
    for (int k = 0; k < QC_COUNT; k++)
        cap[k] = 0.0;
    double xcjc = card[BJT_XCJC];
    cap[QC_BE] = inInstance->mCjeA * depletion(model, JUNCTION_E, inVbe);
    // XCJC divides the collector capacitance between the two ends of the base resistor. With XCJC
    // = 0.8, 80 % sits at the internal base and follows Vbc, while 20 % sits at the external base
    // and follows Vbxc.
    cap[QC_BC] = xcjc * inInstance->mCjcAb * depletion(model, JUNCTION_C, inVbc);
    if (xcjc != 1.0)
        cap[QC_BXC] = (1.0 - xcjc) * inInstance->mCjcAb * depletion(model, JUNCTION_C, inVbxc);
    double substrate = inInstance->mCjsAs * substrateDepletion(model, inVsub);
    // A vertical device has the whole substrate capacitance at the collector. A lateral one has it
    // at the base, where XJBS is the share of the internal base and the rest goes to the external
    // one.
    if (bjt_IsVertical(model)) {
        cap[QC_SC] = substrate;
    } else {
        cap[QC_BS] = card[BJT_XJBS] * substrate;
        cap[QC_BXS] = (1.0 - card[BJT_XJBS]) * substrate;
    }
    // Transit charge TF Ibf (1 + a s^2) / qb, s = Ibf / (Ibf + A ITF): its derivative by Vbe.
    double qb = inCharge.mQb;
    double dqb = inCharge.mDqbDvbe;
    // Beyond the diode's cutoff Ibf is 0, and with ITF = 0 the ratio s would be 0 / 0. The other
    // branch therefore uses the charge without modulation.
    if (inIbf > 0.0) {
        double w = inIbf + inInstance->mHead.mArea * at[BJT_ITF];
        double s = inIbf / w;
        double a = card[BJT_XTF];
        // VTF = 0 means that the modulation does not depend on Vbc: a stays XTF, and its
        // derivative below stays 0.
        if (card[BJT_VTF] != 0.0)
            a *= bjt_Exp(model, inVbc / (1.44 * card[BJT_VTF]));
        double modulation = 1.0 + a * s * s;
        // Since ds / dIbf = s (1 - s) / Ibf, the derivative of Ibf (1 + a s^2) by Ibf is 1 + a s^2
        // (3 - 2 s); at s = 0.5 that is 1 + a / 2. The second term is the quotient rule for the
        // division by qb.
        cap[QC_BE] +=
            at[BJT_TF] *
            (inGbf * (1.0 + a * s * s * (3.0 - 2.0 * s)) - modulation * inIbf * dqb / qb) / qb;
        // Vbc acts on the base-emitter charge in two ways, through the factor a and through qb.
        // The slope handed back is the sum of both, and Q_LoadForAC stamps it as a
        // transcapacitance.
        double daByVbc = 0.0;
        if (card[BJT_VTF] != 0.0) {
            double scale = 1.0 / (1.44 * card[BJT_VTF]);
            daByVbc = card[BJT_XTF] * limitedExpSlope(model, inVbc * scale) * scale;
        }
        *outCbeByVbc =
            at[BJT_TF] * inIbf * (s * s * daByVbc - modulation * inCharge.mDqbDvbc / qb) / qb;
    } else {
        cap[QC_BE] += at[BJT_TF] * (inGbf - inIbf * dqb / qb) / qb;
        *outCbeByVbc = -at[BJT_TF] * inIbf * inCharge.mDqbDvbc / (qb * qb);
    }
    // The reverse transit charge is plain TR Ibr: neither the modulation nor the base charge
    // enters it.
    cap[QC_BC] += at[BJT_TR] * inGbr;
}

// Evaluates one device at the solution v and keeps currents, Jacobian, capacitances and rb.
void evaluate(T_BjtInstance *ioInstance, const double *inV) {
    const T_BjtModel *model = bjt_ModelOf(ioInstance);
    const double *at = model->mAt;
    const int32_t *nodes = nodesOf(ioInstance);
    // Multiplying the voltages by p lets both polarities share one set of equations. With p = -1,
    // a base at 4.3 V and an emitter at 5 V give vbe = 0.7. The currents are multiplied by p again
    // when stored, while the conductances need no sign because p appears in them twice.
    double p = model->mHead.mPolarity == 1 ? 1.0 : -1.0;
    double vB = inV[nodes[Q_BASE]];
    double vC = inV[nodes[Q_COLLECTOR]];
    double vE = inV[nodes[Q_EMITTER]];
    double vS = inV[nodes[Q_SUBSTRATE]];
    double vbe = p * (vB - vE);
    double vbc = p * (vB - vC);
    // Used only for the part of the collector capacitance that hangs on the external base; the
    // currents follow the internal base.
    double vbxc = p * (inV[ioInstance->mBaseExternal] - vC);
    bool vertical = bjt_IsVertical(model);
    // The substrate diode conducts from substrate to collector in a vertical device and from base
    // to substrate in a lateral one, so the forward voltage is taken between different terminals.
    double vsub = vertical ? p * (vS - vC) : p * (vB - vS);
    double a = ioInstance->mHead.mArea;
    double ab = vertical ? ioInstance->mAreaB : ioInstance->mAreaC;

    T_Junctions junction = junctions(ioInstance, vbe, vbc);
    double gbf = junction.mGbf;
    double gbr = junction.mGbr;
    double ibe = junction.mIbe;
    double ibc = junction.mIbc;
    const T_BaseCharge &charge = junction.mCharge;
    double qb = charge.mQb;

    double substrate =
        ioInstance->mIssAs * (bjt_Exp(model, vsub / (at[BJT_NS] * model->mVt)) - 1.0);
    double ile = 0.0;
    double gle = 0.0;
    // ISE = 0 means that there is no leakage diode, so its record is not evaluated and both
    // current and slope stay 0. ISC is treated alike below.
    if (at[BJT_ISE] != 0.0) {
        T_DiodeValue leak = diodeCurrent(model, model->mDiode[DIODE_LE], vbe);
        ile = a * leak.mCurrent;
        gle = a * leak.mSlope;
    }
    double ilc = 0.0;
    double glc = 0.0;
    if (at[BJT_ISC] != 0.0) {
        T_DiodeValue leak = diodeCurrent(model, model->mDiode[DIODE_LC], vbc);
        ilc = ab * leak.mCurrent;
        glc = ab * leak.mSlope;
    }

    double bf = at[BJT_BF];
    double br = at[BJT_BR];
    // An example: ibe = 1 mA, ibc = 0, qb = 1, BF = 100 and no leakage give it = 1 mA, ib = 10 uA
    // and ic = 1 mA. BF, BR and qb are divisors and must not be 0.
    double it = (ibe - ibc) / qb;
    double collectorLeak = ilc - ioInstance->mIscAb;
    double ib = collectorLeak + (ile - ioInstance->mIseA) + ibc / br + ibe / bf;
    double ic = it - ibc / br - collectorLeak;
    double lateral = vertical ? 0.0 : substrate;
    double verticalCurrent = vertical ? substrate : 0.0;
    ioInstance->mHead.mIb = p * ib;
    ioInstance->mHead.mIc = p * ic;
    // Currents count as positive into the device. The emitter takes the negative sum of the other
    // two, so the three cancel exactly; the substrate diode is kept apart and added by Q_Bim.
    ioInstance->mIe = p * (-ib - ic);
    ioInstance->mIsub = p * (verticalCurrent - lateral);
    ioInstance->mLateral = p * lateral;
    ioInstance->mVertical = p * verticalCurrent;

    // y and v are the slopes of the transport current by Vbe and Vbc, x is the slope of ic by Vbc,
    // and u is the slope of -ie by Vbe. The remaining entries are combinations of these four.
    double y = (gbf - it * charge.mDqbDvbe) / qb;
    double u = y + gbf / bf + gle;
    double x = (-gbr - it * charge.mDqbDvbc) / qb - gbr / br - glc;
    double v = x + glc + gbr / br;
    double *g = ioInstance->mG;
    // Only voltage differences matter and no charge is lost, so each row and each column of this 3
    // by 3 block sums to 0. An entry cannot be changed alone without breaking that.
    g[G_EC] = v;
    g[G_EE] = u;
    g[G_EB] = -u - v;
    g[G_CC] = -x;
    g[G_CE] = -y;
    g[G_CB] = y + x;
    g[G_BC] = x - v;
    g[G_BE] = y - u;
    g[G_BB] = u + v - y - x;
    // The hybrid-pi view of the same slopes. mGpi and mGmu are the base current's slopes by Vbe
    // and Vbc. At fixed Vbe a rise of Vce lowers Vbc by as much, hence mGo = -v, and at fixed Vce
    // both junction voltages move together, hence mGm = y + v.
    ioInstance->mGpi = u - y;
    ioInstance->mGmu = v - x;
    ioInstance->mGo = -v;
    ioInstance->mGm = y + v;

    updateBaseResistance(ioInstance, qb);
    capacitances(ioInstance, vbe, vbc, vbxc, vsub, junction, ioInstance->mCharges.mCap,
                 &ioInstance->mCharges.mCbeByVbc);
}

// The terminals of the capacitances' branches, the external base last.
enum T_BjtTerminal { T_C, T_B, T_E, T_S, T_BX, T_COUNT };
// Marks terminal pairs without a matrix cell, emitter with substrate and internal with external
// base. It must never reach mCells as an index.
constexpr int kNoCell = -1;
// The linked cell of (row, column) terminals.
const int kCellOf[T_COUNT][T_COUNT] = {{CELL_CC, CELL_CB, CELL_CE, CELL_CS, CELL_CBX},
                                       {CELL_BC, CELL_BB, CELL_BE, CELL_BS, kNoCell},
                                       {CELL_EC, CELL_EB, CELL_EE, kNoCell, CELL_EBX},
                                       {CELL_SC, CELL_SB, kNoCell, CELL_SS, CELL_SBX},
                                       {CELL_BXC, CELL_BXB, CELL_BXE, CELL_BXS, CELL_BXBX}};

// The companions integrate the mean of a capacitance at the last accepted point and now, so
// their currents also move with the present capacitance: the stamp takes half its slope by
// each junction voltage (Vbe, Vbc, Vbxc and the substrate's, which the capacitances follow)
// times the voltage the capacitance's branch moved over the step. The slopes are forward
// differences of the capacitances over a microvolt (their error is that step over the
// capacitance's own scale of change, a part in 10^4 of the slope at the steepest).
void stampCapacitanceSlopes(T_BjtInstance *ioInstance, const TRANS_PARAM_BIM *inBim) {
    constexpr double kStep = 1e-6; // V
    const T_BjtModel *model = bjt_ModelOf(ioInstance);
    const int32_t *nodes = nodesOf(ioInstance);
    int32_t node[T_COUNT] = {nodes[Q_COLLECTOR], nodes[Q_BASE], nodes[Q_EMITTER],
                             nodes[Q_SUBSTRATE], ioInstance->mBaseExternal};
    double v[T_COUNT];
    double moved[T_COUNT];
    for (int t = 0; t < T_COUNT; t++) {
        v[t] = inBim->vt[node[t]];
        moved[t] = v[t] - inBim->vt_react[node[t]];
    }
    double p = model->mHead.mPolarity == 1 ? 1.0 : -1.0;
    bool vertical = bjt_IsVertical(model);
    // Each junction voltage is p (v of its first terminal - v of its second).
    const T_BjtTerminal across[4][2] = {
        {T_B, T_E}, {T_B, T_C}, {T_BX, T_C}, {vertical ? T_S : T_B, vertical ? T_C : T_S}};
    double u[4];
    for (int k = 0; k < 4; k++)
        u[k] = p * (v[across[k][0]] - v[across[k][1]]);
    // The external base's and the substrate's capacitances may be absent.
    const bool present[4] = {true, true, model->mCard[BJT_XCJC] != 1.0, ioInstance->mCjsAs != 0.0};
    const double *cap = ioInstance->mCharges.mCap;
    T_Junctions atBias{};
    if (present[2] || present[3])
        atBias = junctions(ioInstance, u[0], u[1]);
    double slope[4][QC_COUNT] = {};
    for (int k = 0; k < 4; k++) {
        if (!present[k])
            continue;
        double w[4] = {u[0], u[1], u[2], u[3]};
        w[k] += kStep;
        double shifted[QC_COUNT];
        double byVbc = 0.0;
        // A shift of Vbe or Vbc changes the diode currents and the base charge, so these are
        // computed anew. Vbxc and the substrate voltage do not enter them, so the unshifted set
        // serves for both. The differences are taken against the stored capacitances, which must
        // come from an evaluation at this same solution.
        capacitances(ioInstance, w[0], w[1], w[2], w[3],
                     k < 2 ? junctions(ioInstance, w[0], w[1]) : atBias, shifted, &byVbc);
        for (int n = 0; n < QC_COUNT; n++)
            slope[k][n] = (shifted[n] - cap[n]) / kStep;
    }
    const T_BjtTerminal branch[QC_COUNT][2] = {{T_B, T_E}, {T_B, T_C}, {T_BX, T_C},
                                               {T_S, T_C}, {T_B, T_S}, {T_BX, T_S}};
    double scale = ioInstance->mHead.mM / (2.0 * inBim->h_prime);
    for (int n = 0; n < QC_COUNT; n++) {
        int a = branch[n][0];
        int z = branch[n][1];
        // The change of the branch current per farad, M dV / (2 h'). With M = 1, 0.1 V moved and
        // h' = 1 ns it is 5e7, so a capacitance slope of 1 pF/V adds 5e-5 S.
        double factor = scale * (moved[a] - moved[z]);
        if (factor == 0.0)
            continue;
        for (int k = 0; k < 4; k++) {
            // The slope is by a junction voltage that already contains p, while the voltage moved
            // is a plain node difference, so p is needed once to get back to node voltages.
            double d = factor * p * slope[k][n];
            // This test is also what keeps kNoCell out of the index below. The base-collector
            // capacitance, for one, does not follow Vbxc, so its slope is 0 and the absent cell of
            // internal and external base is never looked up.
            if (d == 0.0)
                continue;
            int x = across[k][0];
            int y = across[k][1];
            // The branch current leaves terminal a and enters z, which sets the sign of the row;
            // the junction voltage is that of x less that of y, which sets the sign of the column.
            cell_Add(ioInstance->mCells[kCellOf[a][x]], d);
            cell_Add(ioInstance->mCells[kCellOf[a][y]], -d);
            cell_Add(ioInstance->mCells[kCellOf[z][x]], -d);
            cell_Add(ioInstance->mCells[kCellOf[z][y]], d);
        }
    }
}

// Conductances of the device, of the capacitor companions (k) and gmin into the matrix.
void stampMatrix(T_BjtInstance *ioInstance, const double inK[QC_COUNT], double inGmin) {
    double **cell = ioInstance->mCells;
    const double *g = ioInstance->mG;
    double m = ioInstance->mHead.mM;
    // Each companion adds +k at both its terminals' diagonal cells and -k at the two cells between
    // them. Everything that belongs to the device is multiplied by M; gmin is added as it comes.
    cell_Add(cell[CELL_BXS], -inK[QC_BXS] * m);
    cell_Add(cell[CELL_BS], -inK[QC_BS] * m);
    cell_Add(cell[CELL_SBX], -inK[QC_BXS] * m);
    cell_Add(cell[CELL_SB], -inK[QC_BS] * m);
    cell_Add(cell[CELL_BXC], -inK[QC_BXC] * m);
    cell_Add(cell[CELL_CBX], -inK[QC_BXC] * m);
    cell_Add(cell[CELL_BXBX], (inK[QC_BXS] + inK[QC_BXC]) * m);
    cell_Add(cell[CELL_CC], inK[QC_BXC] * m);
    cell_Add(cell[CELL_SS], (inK[QC_BXS] + inK[QC_BS] + inK[QC_SC]) * m);
    cell_Add(cell[CELL_SC], -inK[QC_SC] * m);
    cell_Add(cell[CELL_CS], -inK[QC_SC] * m);
    // In this stamp gmin lies across all three pairs of collector, base and emitter, so each
    // diagonal gets it twice and each cell between them once with a minus. Q_Bim adds the matching
    // currents to the right-hand side, and the two must stay in step.
    cell_Add(cell[CELL_CC], (inK[QC_SC] + g[G_CC] + inK[QC_BC]) * m + 2.0 * inGmin);
    cell_Add(cell[CELL_CE], g[G_CE] * m - inGmin);
    cell_Add(cell[CELL_CB], (g[G_CB] - inK[QC_BC]) * m - inGmin);
    cell_Add(cell[CELL_EC], g[G_EC] * m - inGmin);
    cell_Add(cell[CELL_EE], (inK[QC_BE] + g[G_EE]) * m + 2.0 * inGmin);
    cell_Add(cell[CELL_EB], (g[G_EB] - inK[QC_BE]) * m - inGmin);
    cell_Add(cell[CELL_BC], (g[G_BC] - inK[QC_BC]) * m - inGmin);
    cell_Add(cell[CELL_BE], (g[G_BE] - inK[QC_BE]) * m - inGmin);
    cell_Add(cell[CELL_BB], (inK[QC_BS] + g[G_BB] + inK[QC_BC] + inK[QC_BE]) * m + 2.0 * inGmin);
}

} // namespace

KORVA_PLUGIN_FREE_INSTANCE(Q, skeleton_KeepInstance)

KORVA_PLUGIN_EXPORT int16_t Q_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    if (ioInstance == nullptr)
        return 0;
    T_BjtInstance *instance = bjt(ioInstance);
    const T_BjtModel *model = bjt_ModelOf(instance);
    // The card's M is the default and has to be in place before the line is read, because the M
    // keyword below points at this same field.
    instance->mHead.mM = model->mCard[BJT_M];
    const T_LineKeyword keywords[] = {{"AREAB", &instance->mAreaB},
                                      {"AREAC", &instance->mAreaC},
                                      {"M", &instance->mHead.mM},
                                      {nullptr, nullptr}};
    const double *card = model->mCard;
    if (!bipolar_CreateInstance(instance, inParams, keywords, inMultiplicity, card[BJT_RC],
                                card[BJT_RB], card[BJT_RE]))
        return 0;
    // An area of 0 stands for one that was not given and becomes AREA, so a 0 written on the line
    // has the same effect as leaving it out.
    if (instance->mAreaB == 0.0)
        instance->mAreaB = instance->mHead.mArea;
    if (instance->mAreaC == 0.0)
        instance->mAreaC = instance->mHead.mArea;
    return 1;
}

// Turns the card's per-unit-area values at temperature into those of this instance, so it has to
// run again whenever mAt or an area changes. The base resistor is not set here, because its
// conductance depends on the bias and comes from updateBaseResistance.
KORVA_PLUGIN_EXPORT void Q_InitInstance(T_DeviceInstance *ioInstance, double) {
    T_BjtInstance *instance = bjt(ioInstance);
    const T_BjtModel *model = bjt_ModelOf(instance);
    const double *at = model->mAt;
    double a = instance->mHead.mArea;
    double scale = a * instance->mHead.mM;
    bool vertical = bjt_IsVertical(model);
    double ab = vertical ? instance->mAreaB : instance->mAreaC;
    // The substrate junction takes the area that the base-collector junction leaves. With AREAB =
    // 2 and AREAC = 3, a vertical device has ab = 2 and as = 3, a lateral one the reverse.
    double as = vertical ? instance->mAreaC : instance->mAreaB;
    if (instance->mResistorE != nullptr)
        series_SetConductance(instance->mResistorE, scale / at[BJT_RE]);
    if (instance->mResistorC != nullptr)
        series_SetConductance(instance->mResistorC, scale / at[BJT_RC]);
    instance->mIbeA = at[BJT_IBE] * a;
    instance->mIsA = at[BJT_IS] * a;
    instance->mIseA = at[BJT_ISE] * a;
    instance->mIkfA = at[BJT_IKF] * a;
    instance->mIkrA = at[BJT_IKR] * a;
    instance->mIrbA = at[BJT_IRB] * a;
    instance->mIbcAb = at[BJT_IBC] * ab;
    instance->mIscAb = at[BJT_ISC] * ab;
    instance->mIssAs = at[BJT_ISS] * as;
    instance->mCjeA = at[BJT_CJE] * a;
    instance->mCjcAb = at[BJT_CJC] * ab;
    instance->mCjsAs = at[BJT_CJS] * as;
}

KORVA_PLUGIN_EXPORT int16_t Q_SMLink(T_DeviceInstance *ioInstance) {
    T_BjtInstance *instance = bjt(ioInstance);
    auto [c, b, e, s, bx] = bipolar_TerminalsOf(instance);
    // The order must be that of T_BjtCell, entry by entry, since the stamps find their cells in
    // mCells by those names.
    const T_Branch cells[CELL_COUNT] = {{c, c},  {c, b},  {c, e},   {b, c},  {b, b},  {b, e},
                                        {e, c},  {e, b},  {e, e},   {c, s},  {s, s},  {s, c},
                                        {c, bx}, {bx, c}, {bx, bx}, {e, bx}, {bx, e}, {b, s},
                                        {s, b},  {bx, s}, {s, bx},  {bx, b}};
    return bipolar_LinkCells(&instance->mHead, instance->mCells, cells, CELL_COUNT);
}

KORVA_PLUGIN_EXPORT void Q_Current(T_DeviceInstance *ioInstance, double *inVt) {
    evaluate(bjt(ioInstance), inVt);
}

// The evaluation comes first: the companions need the new capacitances, and both the currents and
// the matrix are read from what it stored in the instance.
KORVA_PLUGIN_EXPORT void Q_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_BjtInstance *instance = bjt(ioInstance);
    double m = instance->mHead.mM;
    double gmin = bipolar_Gmin(&instance->mHead, ioBim);
    const double *vt = ioBim->vt;
    evaluate(instance, vt);

    // Each capacitance integrated at the mean of its values at the last accepted point and now.
    T_BipolarCharges *charges = &instance->mCharges;
    double mean[QC_COUNT];
    for (int n = 0; n < QC_COUNT; n++)
        mean[n] = (charges->mPrevCap[n] + charges->mCap[n]) / 2.0;
    double k[QC_COUNT];
    double i[QC_COUNT];
    bipolar_Companions(ioBim, &instance->mHead, instance->mBaseExternal, mean, charges, i, k);

    auto [c, b, e, s, bx] = bipolar_TerminalsOf(instance);
    // A companion current flows from the first to the second terminal of its branch, so it enters
    // one sum below with plus and another with minus. The five sums therefore add up to 0, apart
    // from rounding.
    double emitter = (instance->mIe - i[QC_BE]) * m;
    double base = (instance->mHead.mIb + instance->mLateral + i[QC_BS] + i[QC_BC] + i[QC_BE]) * m;
    double collector =
        (instance->mHead.mIc - instance->mVertical - i[QC_BC] - i[QC_SC] - i[QC_BXC]) * m;
    double substrate =
        (instance->mVertical - instance->mLateral + i[QC_SC] - i[QC_BS] - i[QC_BXS]) * m;
    double external = (i[QC_BXS] + i[QC_BXC]) * m;
    double jbe = gmin * (vt[b] - vt[e]);
    double jbc = gmin * (vt[b] - vt[c]);
    double jce = gmin * (vt[c] - vt[e]);
    ioBim->ires[e] += emitter - jbe - jce;
    ioBim->ires[b] += base + jbc + jbe;
    ioBim->ires[c] += collector - jbc + jce;
    ioBim->ires[s] += substrate;
    ioBim->ires[bx] += external;
    // The solution always contains the gmin currents; this flag only decides whether the reported
    // terminal currents show them as well.
    if (ioBim->mGminInDeviceCurrent) {
        emitter -= jbe + jce;
        base += jbc + jbe;
        collector += jce - jbc;
    }
    // The capacitances at the external base draw their current from the same base lead, so the
    // reported base current is the sum of both nodes.
    bipolar_SetCurrents(&instance->mHead, collector, base + external, emitter, substrate);

    if (ioBim->mLoadMatrix) {
        stampMatrix(instance, k, gmin);
        // Only a time-domain step has a previous point from which the branch voltages moved, so
        // the slopes of the capacitances matter only there.
        if (ioBim->mTimeDomain)
            stampCapacitanceSlopes(instance, ioBim);
    }

    // Power of the conduction currents only, since the charging currents are left out. With Vce =
    // 5, Ic = 1 mA, Vbe = 0.7 and Ib = 10 uA the transistor itself takes 5.007 mW, to which the
    // series resistors are added.
    instance->mPower =
        m * ((vt[b] - vt[s]) * instance->mLateral + (vt[c] - vt[e]) * instance->mHead.mIc +
             (vt[s] - vt[c]) * instance->mVertical + (vt[b] - vt[e]) * instance->mHead.mIb) +
        series_Power(instance->mResistorB) + series_Power(instance->mResistorC) +
        series_Power(instance->mResistorE);
}

// Does not evaluate the device. The conductances and capacitances are those of the last
// evaluation, which must have been at the operating point.
KORVA_PLUGIN_EXPORT void Q_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_BjtInstance *instance = bjt(ioInstance);
    double **cell = instance->mCells;
    const double *g = instance->mG;
    const double *cap = instance->mCharges.mCap;
    double m = instance->mHead.mM;
    double gmin = bipolar_Gmin(&instance->mHead, ioBim);
    double w = ioBim->omega * m;
    cell_Add(cell[CELL_BC], g[G_BC] * m);
    cell_Add(cell[CELL_BE], g[G_BE] * m);
    cell_Add(cell[CELL_BB], g[G_BB] * m);
    // Each capacitance between (a, b): +wC on the diagonal, -wC off it.
    const struct {
        T_BipolarCapacitance mCap;
        T_BjtCell mAA, mAB, mBA, mBB;
    } stamps[] = {
        {QC_BE, CELL_BB, CELL_BE, CELL_EB, CELL_EE},
        {QC_BC, CELL_BB, CELL_BC, CELL_CB, CELL_CC},
        {QC_BXC, CELL_BXBX, CELL_BXC, CELL_CBX, CELL_CC},
        {QC_SC, CELL_SS, CELL_SC, CELL_CS, CELL_CC},
        {QC_BS, CELL_SS, CELL_SB, CELL_BS, CELL_BB},
        {QC_BXS, CELL_SS, CELL_SBX, CELL_BXS, CELL_BXBX},
    };
    for (const auto &stamp : stamps) {
        double b = w * cap[stamp.mCap];
        cell_AddImaginary(cell[stamp.mAA], b);
        cell_AddImaginary(cell[stamp.mAB], -b);
        cell_AddImaginary(cell[stamp.mBA], -b);
        cell_AddImaginary(cell[stamp.mBB], b);
    }
    // The base-emitter charge also follows Vbc. Its current flows from base to emitter but is
    // controlled by base and collector, which is why rows B and E meet columns B and C and the
    // stamp is not symmetric.
    bipolar_StampTranscapacitance(cell[CELL_BB], cell[CELL_BC], cell[CELL_EB], cell[CELL_EC],
                                  w * instance->mCharges.mCbeByVbc);
    // Here gmin lies across base-collector and base-emitter only: the collector and emitter
    // diagonals get it once, the base diagonal twice.
    cell_Add(cell[CELL_CC], g[G_CC] * m + gmin);
    cell_Add(cell[CELL_CE], g[G_CE] * m);
    cell_Add(cell[CELL_CB], g[G_CB] * m - gmin);
    cell_Add(cell[CELL_BC], -gmin);
    cell_Add(cell[CELL_BB], gmin);
    cell_Add(cell[CELL_EC], g[G_EC] * m);
    cell_Add(cell[CELL_EE], g[G_EE] * m + gmin);
    cell_Add(cell[CELL_EB], g[G_EB] * m - gmin);
    cell_Add(cell[CELL_BE], -gmin);
    cell_Add(cell[CELL_BB], gmin);
}

// Passes the conductances with rows and columns in the order collector, base, emitter, which
// differs from the order of the T_BjtJacobian names. Like the AC load it relies on the last
// evaluation.
KORVA_PLUGIN_EXPORT void Q_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_BjtInstance *instance = bjt(ioInstance);
    const double *g = instance->mG;
    const T_BipolarConductances conductances = {
        {g[G_CC], g[G_CB], g[G_CE]}, {g[G_BC], g[G_BB], g[G_BE]}, {g[G_EC], g[G_EB], g[G_EE]}};
    bipolar_StoreSmallSignal(instance, ioBim, conductances, instance->mCharges.mCap);
}

// Hands over the flicker noise law KF Ib^AF, taken through the logarithm, so the current given to
// it must be above 0. KF = 1e-15, AF = 1 and Ib = 10 uA give 1e-20.
KORVA_PLUGIN_EXPORT void Q_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_BjtInstance *instance = bjt(ioInstance);
    const T_BjtModel *model = bjt_ModelOf(instance);
    const double *card = model->mCard;
    bipolar_Noise(instance, ioBim, [model, card](double inIb) {
        return card[BJT_KF] * bjt_Exp(model, card[BJT_AF] * std::log(inIb));
    });
}

// Evaluates at the given solution in either case. A nonzero inKeepHistory stops there and leaves
// the previous currents and the charge history untouched; otherwise the history starts afresh from
// this point.
KORVA_PLUGIN_EXPORT void Q_AssignTemporalParameters(T_DeviceInstance *ioInstance,
                                                    int32_t inKeepHistory, double *inVt) {
    T_BjtInstance *instance = bjt(ioInstance);
    evaluate(instance, inVt);
    if (inKeepHistory != 0)
        return;
    instance->mPrevIc = instance->mHead.mIc;
    instance->mPrevIe = instance->mIe;
    instance->mPrevIb = instance->mHead.mIb;
    instance->mPrevIsub = instance->mIsub;
    bipolar_StartCharges(&instance->mCharges);
}

// Makes the present point the previous one. Nothing is evaluated here, so the instance must still
// hold the evaluation of the accepted solution.
KORVA_PLUGIN_EXPORT void Q_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    T_BjtInstance *instance = bjt(ioInstance);
    instance->mPrevIc = instance->mHead.mIc;
    instance->mPrevIe = instance->mIe;
    instance->mPrevIb = instance->mHead.mIb;
    instance->mPrevIsub = instance->mIsub;
    bipolar_AcceptCharges(&instance->mCharges);
}

KORVA_PLUGIN_EXPORT int16_t Q_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return bipolar_VariableIndex(inName, true);
}

// The resistances are those of the whole device, so area and multiplicity both divide them: mRb =
// 100 with A = 4 and M = 2 reads as 12.5. The flag passed as true must match the one in
// Q_GetInternalVariableIndex.
KORVA_PLUGIN_EXPORT double Q_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const T_BjtInstance *instance = bjt(inInstance);
    const double *at = bjt_ModelOf(instance)->mAt;
    double scale = instance->mHead.mM * instance->mHead.mArea;
    return bipolar_VariableValue(instance, inIndex, true, instance->mRb / scale, at[BJT_RC] / scale,
                                 at[BJT_RE] / scale);
}

// Mode 2 prints the currents and stops, mode 1 the operating point, and mode 3 the parameters
// before the operating point. In other modes only the header appears.
KORVA_PLUGIN_EXPORT void Q_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const T_BjtInstance *instance = bjt(inInstance);
    const double *at = bjt_ModelOf(instance)->mAt;
    double a = instance->mHead.mArea;
    bipolar_PrintHeader(&instance->mHead);
    if (inMode == 2) {
        // These are the evaluated currents of a single device, before the multiplicity M and
        // without charging currents.
        KORVA_Message("  IE   =%13.5e,  IC   =%13.5e,  IB   =%13.5e,  IS   =%13.5e\n",
                      instance->mIe, instance->mHead.mIc, instance->mHead.mIb, instance->mIsub);
        return;
    }
    if (inMode != 1 && inMode != 3)
        return;
    if (inMode == 3) {
        // IKF and IKR appear as the card's values at temperature, not scaled by area, whereas RB
        // is divided by the area.
        KORVA_Message("  RB   =%13.5e,  IKF  =%13.5e,  IKR  =%13.5e\n", instance->mRb / a,
                      at[BJT_IKF], at[BJT_IKR]);
        KORVA_Message("  BF   =%13.5e,  BR   =%13.5e,  TF   =%13.5e,  TR   =%13.5e\n", at[BJT_BF],
                      at[BJT_BR], at[BJT_TF], at[BJT_TR]);
        KORVA_Message("  AREA =%13.5e,  AREAB=%13.5e,  AREAC=%13.5e\n", a, instance->mAreaB,
                      instance->mAreaC);
    }
    // The resistances are divided by the area but not by M, unlike those of
    // Q_GetInternalVariableValue.
    bipolar_PrintOperatingPoint(&instance->mHead, bipolar_StateOf(instance), inVt,
                                instance->mRb / a, at[BJT_RC] / a, at[BJT_RE] / a);
}
