// The level-3 MOS transistor (semi-empirical short-channel model) on the common MOS layer, with
// a load of its own. In the n-type frame:
//
//   vth   = VBI(T) + DELVTO - sigma vds + fnarrw phibs + GAMMA fshort sqrt(phibs)
//   ids   = b vds (vgs - vth - (1 + fbody) vds / 2)       below vdsat
//   ids   = idsat / (1 - dl / Leff)                        above, dl the channel shortening
//
// with static feedback sigma (ETA), the junction-depth factor fshort (XJ), the mobility
// reduced by THETA and the drain current by velocity saturation (VMAX); with NFS the current
// below von falls exponentially. Its conductances are forward differences of step DV. The
// load treats the five device capacitances (Meyer's gate capacitances with the overlaps, the
// junction depletion capacitances) as linear capacitors of the previous accepted point.
#include <cmath>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <utility>

#include "korva/circuit.h"
#include "models/common/physics.h"
#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_spice.h"

namespace {

// This constant over NSUB is the squared depletion-width coefficient mXd2 set in M_InitModel, and
// the next one, half as large, serves the channel shortening under velocity saturation. Both need
// NSUB per cubic metre: a value per cubic centimetre would make the widths 1000 times too large.
constexpr double kTwoEpsSiOverQ = 1293157460.8071268; // per m, with NSUB per m^3
constexpr double kEpsSiOverQ = 646578730.4035634;
constexpr double kQ = 1.6021918e-19;
constexpr double kNarrowFactor = 1.627255678934287e-10; // pi eps_si / 2
constexpr double kFeedbackFactor = 8.15e-22;
constexpr double kSmallestGd = 1e-12;
constexpr double kSmallestGdsat = 1e-12;

// The same flags go to the keyword reader and to the derivation, so both take the card in the same
// way; a change for one of them must hold for the other too.
const T_SpiceCard kCard = {false, false, false, false};

// The order drain, gate, source, bulk is the index order of the voltage arrays, the conductance
// rows and the 4 x 4 stamps, so it must not change on its own.
enum { D, G, S, B };

// The five device capacitors, each between two terminals.
enum { CAP_DB, CAP_GB, CAP_SB, CAP_GD, CAP_GS, CAPACITORS };
// The rows must follow the order of the capacitor enumeration. The first terminal of a pair is the
// one the capacitor current enters, and the signs of the current sums in M_Bim rest on that.
const int kCapacitorEnds[CAPACITORS][2] = {{D, B}, {G, B}, {S, B}, {G, D}, {G, S}};

// The common part must stay the first member, because level3Model and modelOf reach this structure
// by casting a pointer to the common model.
struct T_Level3Model {
    T_SpiceMosModel mSpice;
    double mTheta;
    double mKappa;
    // Read only with VMAX set: when nonzero, KAPPA also scales the saturation field term of the
    // channel shortening; when zero, that term takes a factor of 1.
    double mKappaCont;
    double mEta;
    double mDelta;
    double mNfs; // per m^2
    double mXj;
    double mVmax;
    double mDv;
    double mXd2; // square of the depletion-width coefficient, m^2 per V
    double mXd;
    double mQNfsOverCox;
};

struct T_Level3Geometry {
    T_SpiceMosGeometry mSpice;
    double mFnarrw;
    double mSigma;
    double mVmaxLeff;
};

// Holds what one evaluation leaves for later calls: current() fills the conductances and mVon,
// charges() fills the capacitances from them, and the load and the AC entries read both. The
// common instance must stay the first member for the casts.
struct T_Level3Instance {
    T_MosInstance mCommon;
    double mSourceChannelCurrent;
    double mDrainConductances[4]; // by vD, vG, vS, vB
    double mSourceConductances[4];
    double mVon; // oriented
    double mCgbMeyer;
    double mCgsMeyer;
    double mCgdMeyer;
    double mCbdJ;
    double mCbsJ;
    double mQbd;
    double mQbs;
    // mCap and mCapCurrent belong to the point being solved, their Prev partners to the last
    // accepted point. keepHistory copies the first pair onto the second, and M_Bim integrates with
    // the second.
    double mCap[CAPACITORS];
    double mCapPrev[CAPACITORS];
    double mCapCurrent[CAPACITORS];
    double mCapCurrentPrev[CAPACITORS];
    double mEvaluatedV[4]; // terminal voltages of the last evaluation, for the bypass
};

T_Level3Model *level3Model(T_MosModel *inModel) {
    return reinterpret_cast<T_Level3Model *>(inModel);
}

const T_Level3Model &modelOf(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_Level3Model *>(mos_ModelOf(inInstance));
}

const T_Level3Geometry &geometryOf(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_Level3Geometry *>(inInstance->mGeometry);
}

T_Level3Instance *level3(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_Level3Instance *>(inInstance);
}

const T_Level3Instance *level3(const T_MosInstance *inInstance) {
    return reinterpret_cast<const T_Level3Instance *>(inInstance);
}

void setDefaults(T_MosModel *ioModel) {
    mos_SetSpiceDefaults(ioModel);
    T_Level3Model *model = level3Model(ioModel);
    model->mKappa = 0.2;
    model->mDv = 1e-8;
}

bool readKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    T_Level3Model *model = level3Model(ioModel);
    // The last column is the factor from the card's unit to the stored one. NFS is given per cm^2
    // and kept per m^2, so 1e11 on the card becomes 1e15.
    const T_MosKeyword keywords[] = {
        {"THETA", &model->mTheta, 1.0},
        {"KAPPA", &model->mKappa, 1.0},
        {"KAPPACONT", &model->mKappaCont, 1.0},
        {"ETA", &model->mEta, 1.0},
        {"DELTA", &model->mDelta, 1.0},
        {"NFS", &model->mNfs, 1e4},
        {"XJ", &model->mXj, 1.0},
        {"VMAX", &model->mVmax, 1.0},
        {"DV", &model->mDv, 1.0},
    };
    // The level's own names are tried first; a name not found here goes on to the common SPICE
    // reader, whose result tells whether the keyword is known at all.
    if (mos_StoreKeyword(keywords, std::size(keywords), inName, inValue))
        return true;
    return mos_ReadSpiceKeyword(ioModel, inName, inValue, kCard);
}

void derive(T_MosModel *ioModel) {
    mos_DeriveSpiceCard(ioModel, kCard);
}

void initGeometry(T_MosInstance *ioInstance, double) {
    const T_Level3Model &model = modelOf(ioInstance);
    const T_MosModel &m = model.mSpice.mCommon;
    // This call has to come first, since the three factors below divide by or multiply with the
    // effective width and length it leaves in the geometry record.
    mos_InitSpiceGeometry(ioInstance, m.mLd);
    auto *geometry = reinterpret_cast<T_Level3Geometry *>(ioInstance->mGeometry);
    double weff = geometry->mSpice.mCommon.mWeff;
    double leff = geometry->mSpice.mCommon.mLeff;
    geometry->mFnarrw = model.mDelta * kNarrowFactor / (m.mCox * weff);
    // The feedback grows with the inverse cube of the length. With ETA 0.1, mCox 1e-3 and Leff
    // 1e-6 sigma is 0.0815, and half the length makes it 0.652, so that each volt of vds lowers
    // vth by that much.
    geometry->mSigma = model.mEta * kFeedbackFactor / (m.mCox * leff * leff * leff);
    geometry->mVmaxLeff = model.mVmax * leff;
}

// What one drain-current evaluation leaves in the instance.
struct T_Level3Point {
    double mCd;
    int16_t mRegion;
    double mVth;
    double mVdsat;
    double mVon;
};

// The oriented drain current at vds >= 0, vgs and vsb = -vbs.
T_Level3Point drainCurrent(const T_MosInstance *inInstance, double inVds, double inVgs,
                           double inVsb, double inVt) {
    const T_Level3Model &model = modelOf(inInstance);
    const T_SpiceMosModel &spice = model.mSpice;
    const T_MosModel &m = spice.mCommon;
    const T_Level3Geometry &geometry = geometryOf(inInstance);
    double leff = geometry.mSpice.mCommon.mLeff;
    double phi = spice.mPhiT;
    double gamma = spice.mGamma;
    T_Level3Point point{};

    double phibs = 0.0;
    double sqphbs = 0.0;
    // For forward body bias the root is replaced by a quotient that meets sqrt(phi + vsb) at vsb =
    // 0 in value and slope and stays positive however far the junction is driven. With phi = 0.7
    // and vsb = -1.4 the denominator is 2 and sqphbs is 0.418, where phi + vsb would already be
    // negative.
    if (inVsb > 0.0) {
        phibs = phi + inVsb;
        sqphbs = std::sqrt(phibs);
    } else {
        sqphbs = std::sqrt(phi) / (1.0 - inVsb / (2.0 * phi));
        phibs = sqphbs * sqphbs;
    }
    double fshort = 1.0;
    // XJ of zero means no short-channel correction, and the test also keeps the division by XJ
    // from failing. In the block wp is the depletion width in units of XJ; argc stays below 1 for
    // wp >= 0, so the root in argb is real.
    if (model.mXj != 0.0) {
        double wp = model.mXd * sqphbs / model.mXj;
        double wc = 0.0631353 + wp * (0.8013292 - 0.01110777 * wp);
        double argc = wp / (1.0 + wp);
        double argb = std::sqrt(1.0 - argc * argc);
        fshort = 1.0 - (argb * (model.mXj * wc + m.mLd) - m.mLd) / leff;
    }
    double sigma = geometry.mSigma;
    double fnarrw = geometry.mFnarrw;
    double vth = spice.mVbiT + inInstance->mDelvto - sigma * inVds + fnarrw * phibs +
                 gamma * fshort * sqphbs;
    double onfb = 1.0 + gamma * fshort / (4.0 * sqphbs) + fnarrw;
    double xn = 1.0;
    double von = vth;
    // With NFS the exponential region starts above vth, at von. For a thermal voltage of 0.0259
    // and xn = 1.5, von lies 0.039 V above vth; without NFS von equals vth and no current flows
    // below it.
    if (model.mNfs != 0.0) {
        xn = 1.0 + model.mQNfsOverCox + gamma * fshort / (2.0 * sqphbs);
        von = vth + inVt * xn;
    }
    // Below von the mobility and vdsat are held at their values for vgs = von. The subthreshold
    // current then differs from the linear-region formula at von only by the exponential, which is
    // 1 there, so the two branches join for vds up to vdsat.
    double vgsx = inVgs > von ? inVgs : von;
    double ueff = m.mUoT;
    if (model.mTheta != 0.0)
        ueff = m.mUoT / (1.0 + model.mTheta * (vgsx - m.mVtoT + sigma * inVds - fnarrw * phibs));
    double vdsat = (vgsx - vth) / onfb;
    double vdsc = 0.0;
    double fdrain = 1.0;
    // The combination gives a saturation voltage below both the pinch-off value and vdsc: 3 V and
    // 4 V give 3 + 4 - 5 = 2 V. The factor fdrain then falls with vds only up to vdsat, here to 1
    // / (1 + 2 / 4) = 0.67, and stays there in saturation.
    if (model.mVmax != 0.0) {
        vdsc = geometry.mVmaxLeff / ueff;
        vdsat = vdsat + vdsc - std::sqrt(vdsat * vdsat + vdsc * vdsc);
        fdrain = 1.0 / (1.0 + std::fmin(inVds, vdsat) / vdsc);
    }
    // mBeta already holds the low-field mobility, so only the ratio of the reduced mobility to it
    // enters here.
    double b = inInstance->mBeta * (ueff / m.mUoT) * fdrain;
    point.mVth = vth;
    point.mVdsat = vdsat;
    point.mVon = von;

    // The current stays at the zero that point{} gave it. evaluatePass takes this region as the
    // sign to skip its differences and leave all conductances zero.
    if (inVgs < von && model.mNfs == 0.0) {
        point.mRegion = MOS_REGION_OFF;
    } else if (inVgs < von) {
        point.mRegion = MOS_REGION_SUB;
        // Holding the drain voltage at vdsat keeps the subthreshold current flat beyond saturation
        // instead of letting the parabola turn down.
        double vx = std::fmin(inVds, vdsat);
        point.mCd =
            b * vx * (von - vth - onfb * vx / 2.0) * mos_LimitedExp((inVgs - von) / (xn * inVt));
    } else if (inVds <= vdsat) {
        point.mRegion = MOS_REGION_LIN;
        point.mCd = b * inVds * (inVgs - vth - onfb * inVds / 2.0);
    } else {
        point.mRegion = MOS_REGION_SAT;
        double idsat = b * vdsat * (inVgs - vth - onfb * vdsat / 2.0);
        // This is an area, the squared shortening when velocity saturation is off. It is never
        // negative for KAPPA >= 0, because this branch needs vds > vdsat, and it starts from zero
        // there, so the current joins the linear branch.
        double pinched = model.mKappa * model.mXd2 * (inVds - vdsat);
        double shortening = 0.0;
        if (model.mVmax == 0.0) {
            shortening = std::sqrt(pinched);
        } else {
            // The conductance at saturation divides the field term below, so it has a floor;
            // without one a vanishing idsat would lead to a division by zero.
            double gdsat =
                std::fmax(idsat * (1.0 - fdrain) * ueff / geometry.mVmaxLeff, kSmallestGdsat);
            double k = model.mKappaCont != 0.0 ? model.mKappa : 1.0;
            double a = idsat * k / (leff * gdsat) * kEpsSiOverQ / m.mNsub;
            // The positive root of dl^2 + 2 a dl = pinched. With a = 3 and pinched = 16 it is 5 -
            // 3 = 2, against 4 without the field term; with pinched = 0 it is 0.
            shortening = std::sqrt(a * a + pinched) - a;
        }
        // Past half the channel the shortening is bent so that it nears Leff but never reaches it,
        // which keeps the denominator below positive. At exactly half both forms give Leff / 2.
        // For Leff = 1 um and a raw value of 1 um the result is 0.75 um, hence a current of 4
        // idsat.
        if (2.0 * shortening > leff)
            shortening = leff - leff * leff / (4.0 * shortening);
        point.mCd = idsat / (1.0 - shortening / leff);
    }
    return point;
}

// One pass of the evaluation: the current and its conductances by forward differences.
void evaluatePass(T_MosInstance *ioInstance, const double inV[4], double outRow[4]) {
    const T_Level3Model &model = modelOf(ioInstance);
    T_Level3Instance *instance = reinterpret_cast<T_Level3Instance *>(ioInstance);
    double vt = kBoltzmannOverCharge * KORVA_GetFTemperature();
    double p = model.mSpice.mCommon.mHead.mHead.mPolarity;
    T_MosBias bias = mos_Orient(p, inV[D], inV[G], inV[S], inV[B]);
    ioInstance->mVgs = bias.mVgs;
    ioInstance->mVds = bias.mVds;
    ioInstance->mReversed = bias.mReversed;
    mos_JunctionDiodes(ioInstance, inV[D], inV[S], inV[B], vt, 0.0);

    double vds = bias.mVds;
    double vgs = bias.mVgs;
    double vsb = -bias.mVbs;
    T_Level3Point at = drainCurrent(ioInstance, vds, vgs, vsb, vt);
    T_Level3Point last = at;
    double gm = 0.0;
    double gmbs = 0.0;
    double gds = 0.0;
    // In the off region the three extra evaluations are saved and the differences remain zero,
    // which is why last starts as a copy of the base point.
    if (at.mRegion != MOS_REGION_OFF) {
        double dv = model.mDv;
        gm = (drainCurrent(ioInstance, vds, vgs + dv, vsb, vt).mCd - at.mCd) / dv;
        // The step is taken in vsb while gmbs is the derivative by vbs, hence the minus sign.
        gmbs = -(drainCurrent(ioInstance, vds, vgs, vsb + dv, vt).mCd - at.mCd) / dv;
        last = drainCurrent(ioInstance, vds + dv, vgs, vsb, vt);
        gds = (last.mCd - at.mCd) / dv;
    }
    // When the channel conducts, region, threshold, vdsat and von are those of the evaluation at
    // vds + DV, while the current comes from the unmoved bias. charges() later works with this
    // vdsat and von.
    ioInstance->mHead.mRegion = last.mRegion;
    ioInstance->mVth = last.mVth;
    ioInstance->mVdsat = last.mVdsat;
    instance->mVon = last.mVon;
    ioInstance->mGm = gm;
    ioInstance->mGmbs = gmbs;
    ioInstance->mGds = gds;
    // The floor goes into the matrix row only; mGds keeps the plain difference. A gds of 3e-14
    // therefore reaches the matrix as 1e-12, which keeps drain and source coupled when the channel
    // is off.
    double gd = std::fabs(gds) < kSmallestGd ? kSmallestGd : gds;
    // The magnitude is oriented, so the sign comes from the real terminal voltages: current enters
    // at whichever of drain and source is higher. This holds for both polarities without asking
    // for p.
    ioInstance->mDrainChannelCurrent = inV[D] < inV[S] ? -at.mCd : at.mCd;
    mos_DrainRow(gm, gd, gmbs, bias.mReversed, outRow);
}

void current(T_MosInstance *ioInstance, const double *inVt) {
    T_Level3Instance *instance = reinterpret_cast<T_Level3Instance *>(ioInstance);
    mos_EvaluateMerged(ioInstance, inVt, evaluatePass, instance->mDrainConductances,
                       &instance->mSourceChannelCurrent, instance->mSourceConductances);
}

// Junction and Meyer capacitances, junction charges and the five device capacitances.
void charges(T_Level3Instance *ioInstance, const double *inVt) {
    T_MosInstance &c = ioInstance->mCommon;
    const T_Level3Model &model = modelOf(&c);
    const T_SpiceMosGeometry &geometry = mos_SpiceGeometry(&c);
    const T_MosInstanceHead &h = c.mHead;
    double p = model.mSpice.mCommon.mHead.mHead.mPolarity;
    ioInstance->mCbdJ = 0.0;
    ioInstance->mCbsJ = 0.0;
    ioInstance->mQbd = 0.0;
    ioInstance->mQbs = 0.0;
    if (c.mHasJunctionCaps) {
        struct T_Side {
            int32_t mNode;
            double mBottom;
            double mSidewall;
            double *mCapacitance;
            double *mCharge;
        };
        const T_Side sides[] = {
            {h.mDrain, c.mCbd0, c.mCbdsw0, &ioInstance->mCbdJ, &ioInstance->mQbd},
            {h.mSource, c.mCbs0, c.mCbssw0, &ioInstance->mCbsJ, &ioInstance->mQbs},
        };
        for (const T_Side &side : sides) {
            // A terminal tied to the bulk has a junction that never sees a bias, so it takes the
            // zero-bias capacitance and its charge stays at the zero set above.
            if (side.mNode == h.mBulk) {
                *side.mCapacitance = side.mBottom + side.mSidewall;
                continue;
            }
            double q = 0.0;
            // The bias handed over is the forward voltage in the n-type frame; the factor -p then
            // brings the charge back to the real polarity and to the drain or source side of the
            // junction.
            mos_JunctionCharge(model.mSpice, side.mBottom, side.mSidewall,
                               p * (inVt[h.mBulk] - inVt[side.mNode]), &q, side.mCapacitance);
            *side.mCharge = -p * q;
        }
    }
    T_MosMeyer meyer =
        mos_Meyer(c.mVgs - ioInstance->mVon, model.mSpice.mPhiT, geometry.mCoxWL, c.mVds, c.mVdsat);
    double cgb = meyer.mC[MEYER_GB];
    double cgs = meyer.mC[MEYER_GS];
    double cgd = meyer.mC[MEYER_GD];
    // The Meyer values refer to the acting drain and source. Swapping them before the overlaps are
    // added assigns them to the real terminals that the capacitor table names.
    if (c.mReversed)
        std::swap(cgs, cgd);
    ioInstance->mCgbMeyer = cgb;
    ioInstance->mCgsMeyer = cgs;
    ioInstance->mCgdMeyer = cgd;
    ioInstance->mCap[CAP_DB] = ioInstance->mCbdJ;
    ioInstance->mCap[CAP_SB] = ioInstance->mCbsJ;
    ioInstance->mCap[CAP_GB] = geometry.mCgbOverlap + cgb;
    ioInstance->mCap[CAP_GD] = cgd + geometry.mCgsOverlap;
    ioInstance->mCap[CAP_GS] = cgs + geometry.mCgsOverlap;
}

// Adds g between the terminals a and b of a 4 x 4 stamp.
void between(double ioStamp[4][4], int inA, int inB, double inG) {
    // Each row and column of the four entries sums to zero, so the element injects no net current
    // and sees only the voltage difference. For g = 2 between D and S the diagonals gain 2 and
    // both cross terms lose 2.
    ioStamp[inA][inA] += inG;
    ioStamp[inB][inB] += inG;
    ioStamp[inA][inB] -= inG;
    ioStamp[inB][inA] -= inG;
}

// The channel, the junctions and the minimum conductances, times M.
void conductanceStamp(const T_Level3Instance &inInstance, double inGds0, double inGb0,
                      double outG[4][4]) {
    const T_MosInstance &c = inInstance.mCommon;
    double m = c.mHead.mM;
    memset(outG, 0, 16 * sizeof(double));
    // The channel current that enters at the drain leaves at the source, so the source row is the
    // negated drain row, and the gate and bulk rows get nothing from the channel.
    for (int x = 0; x < 4; x++) {
        outG[D][x] += m * inInstance.mDrainConductances[x];
        outG[S][x] -= m * inInstance.mDrainConductances[x];
    }
    // inGb0 and inGds0 go in as the caller passes them; no factor M is put on them here.
    between(outG, D, B, m * c.mBulkDrainJunctionConductance + inGb0);
    between(outG, S, B, m * c.mBulkSourceJunctionConductance + inGb0);
    between(outG, D, S, inGds0);
}

// The five capacitances times the factor given (1 / h, or omega), times M, added to a stamp.
void addCapacitances(const T_Level3Instance &inInstance, const double inCap[CAPACITORS],
                     double inFactor, double ioB[4][4]) {
    double m = inInstance.mCommon.mHead.mM;
    for (int k = 0; k < CAPACITORS; k++)
        between(ioB, kCapacitorEnds[k][0], kCapacitorEnds[k][1], inFactor * m * inCap[k]);
}

// Clears the stamp first, unlike addCapacitances, so an array that still holds conductances can be
// reused, as M_LoadForAC does.
void capacitanceStamp(const T_Level3Instance &inInstance, const double inCap[CAPACITORS],
                      double inFactor, double outB[4][4]) {
    memset(outB, 0, 16 * sizeof(double));
    addCapacitances(inInstance, inCap, inFactor, outB);
}

void terminalVoltages(const T_MosInstance &inCommon, const double *inVt, double outV[4]) {
    const T_MosInstanceHead &h = inCommon.mHead;
    outV[D] = inVt[h.mDrain];
    outV[G] = inVt[h.mGate];
    outV[S] = inVt[h.mSource];
    outV[B] = inVt[h.mBulk];
}

// A transient after its start skips the evaluation while no terminal has moved by more than
// BYPASS from where the device was last evaluated (so that slow drifts add up).
bool bypassed(const T_Level3Instance &inInstance, const TRANS_PARAM_BIM *inBim,
              const double inV[4]) {
    double bypass = modelOf(&inInstance.mCommon).mSpice.mCommon.mBypass;
    // A negative BYPASS turns the shortcut off, while zero still skips when no voltage has changed
    // at all. With BYPASS = 1e-6 and a drift of 4e-7 per load, two loads are skipped and the
    // third, 1.2e-6 away, is evaluated.
    if (bypass < 0.0 || !inBim->mTimeDomain || inBim->mTime <= 0.0)
        return false;
    for (int x = 0; x < 4; x++)
        if (std::fabs(inV[x] - inInstance.mEvaluatedV[x]) > bypass)
            return false;
    return true;
}

// Makes the latest capacitances and their currents the accepted point. Both must move together,
// since the trapezoidal rule combines the previous current with the previous capacitance.
void keepHistory(T_Level3Instance *ioInstance) {
    memcpy(ioInstance->mCapPrev, ioInstance->mCap, sizeof ioInstance->mCap);
    memcpy(ioInstance->mCapCurrentPrev, ioInstance->mCapCurrent, sizeof ioInstance->mCapCurrent);
}

// The Meyer values are returned without the overlaps, and none of the values is multiplied by M
// here. An index this level does not know reads as zero.
double variable(const T_MosInstance *inInstance, int16_t inIndex) {
    const T_Level3Instance *instance = level3(inInstance);
    switch (inIndex) {
    case MOS_COX_WL:
        return mos_SpiceGeometry(inInstance).mCoxWL;
    case MOS_CGB:
        return instance->mCgbMeyer;
    case MOS_CGS:
        return instance->mCgsMeyer;
    case MOS_CGD:
        return instance->mCgdMeyer;
    case MOS_CBDJ:
        return instance->mCbdJ;
    case MOS_CBSJ:
        return instance->mCbsJ;
    case MOS_QBDJ:
        return instance->mQbd;
    case MOS_QBSJ:
        return instance->mQbs;
    default:
        return 0.0;
    }
}

} // namespace

// The sizes are those of the extended structures, which the casts above rely on. Two of the null
// entries stand where the MM9 table names its evaluation and charge functions: this level calls
// current() and charges() from its own M_Bim instead.
const T_MosLevel gMosLevel = {"LEVEL3",
                              sizeof(T_Level3Model),
                              sizeof(T_Level3Geometry),
                              sizeof(T_Level3Instance),
                              setDefaults,
                              readKeyword,
                              derive,
                              initGeometry,
                              mos_KeepBeta,
                              variable,
                              nullptr,
                              nullptr,
                              nullptr};

KORVA_MOS_COMMON_EXPORTS

KORVA_PLUGIN_EXPORT void M_Current(T_DeviceInstance *ioInstance, double *inVt) {
    current(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);
}

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    auto *common = reinterpret_cast<T_MosModel *>(ioModel);
    T_Level3Model &model = *level3Model(common);
    mos_InitSpiceModel(common, inTemperature);
    // With NSUB = 1e22 per m^3 this is 1.29e-13 m^2 per V and its root 3.6e-7 m. In the last line
    // NFS = 1e15 per m^2 with mCox = 1e-3 adds 0.16 to the subthreshold slope factor.
    model.mXd2 = kTwoEpsSiOverQ / common->mNsub;
    model.mXd = std::sqrt(model.mXd2);
    model.mQNfsOverCox = model.mNfs * kQ / common->mCox;
}

// The load runs in a fixed order: evaluate or bypass, then capacitances and their currents, then
// the terminal currents, and last the matrix on request. The later steps read what the earlier
// ones leave in the instance.
KORVA_PLUGIN_EXPORT void M_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_Level3Instance *instance = level3(ioInstance);
    T_MosInstance &c = instance->mCommon;
    T_MosInstanceHead &h = c.mHead;
    double m = h.mM;
    double v[4];
    terminalVoltages(c, ioBim->vt, v);
    if (!bypassed(*instance, ioBim, v)) {
        // The switch takes no instance, so it would stay on for whatever is evaluated next; it is
        // therefore set back right after this evaluation.
        mos_LimitJunctionSteps(ioBim->mTimeDomain != 0);
        current(&c, ioBim->vt);
        mos_LimitJunctionSteps(false);
        memcpy(instance->mEvaluatedV, v, sizeof v);
    }
    memcpy(c.mLastV, v, sizeof v);

    // Outside the time domain the currents and the factor stay zero, so the common code further
    // down adds nothing for the capacitors.
    double i[CAPACITORS] = {};
    double factor = 0.0;
    if (ioBim->mTimeDomain) {
        charges(instance, ioBim->vt);
        factor = 1.0 / ioBim->h_prime;
        double moved[4];
        terminalVoltages(c, ioBim->vt_react, moved);
        for (int x = 0; x < 4; x++)
            moved[x] = v[x] - moved[x];
        for (int k = 0; k < CAPACITORS; k++) {
            const int *ends = kCapacitorEnds[k];
            // The capacitance of the accepted point is used, not the one just computed, so the
            // current is linear in the voltages and its derivative is exactly mCapPrev times
            // factor. For 1e-14 F, h_prime = 1e-12 and 0.1 V moved it is 1e-3 A; the trapezoidal
            // rule then takes off the previous current.
            i[k] = instance->mCapPrev[k] * factor * (moved[ends[0]] - moved[ends[1]]);
            if (ioBim->method == METHOD_TRAP)
                i[k] -= instance->mCapCurrentPrev[k];
        }
        memcpy(instance->mCapCurrent, i, sizeof i);
    } else {
        mos_UpdateRegion(&c, ioBim->vt);
    }

    double gds0 = 0.0;
    double gb0 = 0.0;
    mos_MinimumConductances(&c, ioBim, &gds0, &gb0);
    double cd = c.mDrainChannelCurrent;
    double ibd = c.mBulkDrainJunctionCurrent;
    double ibs = c.mBulkSourceJunctionCurrent;
    // A capacitor's current i[k] flows into its first terminal.
    double id = (cd - i[CAP_GD] + i[CAP_DB] - ibd) * m;
    // Each capacitor, junction and channel current appears once with each sign in the four sums,
    // so together they add to zero. A new current must be entered at both of its ends.
    double ig = (i[CAP_GB] + i[CAP_GS] + i[CAP_GD]) * m;
    double is = (-cd + i[CAP_SB] - i[CAP_GS] - ibs) * m;
    double ib = (ibd + ibs - i[CAP_DB] - i[CAP_GB] - i[CAP_SB]) * m;
    const double currents[4] = {id, ig, is, ib};
    mos_AddTerminalCurrents(&c, ioBim, currents, gds0, gb0);

    if (ioBim->mLoadMatrix) {
        // One pass over the slots for conductances and capacitances.
        double g[4][4];
        conductanceStamp(*instance, gds0, gb0, g);
        // These must be the capacitances and the factor that gave the currents above; with mCap
        // instead the matrix would no longer be the derivative of those currents.
        addCapacitances(*instance, instance->mCapPrev, factor, g);
        mos_StampSlots(&c, g, 0);
    }
    mos_ComputePower(&c, ioBim->vt);
}

// Evaluates nothing: the conductances and capacitances are those the operating point left behind.
// Unlike the transient load it uses mCap, the capacitances of the point itself, and they go in as
// the imaginary part, omega C.
KORVA_PLUGIN_EXPORT void M_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_Level3Instance *instance = level3(ioInstance);
    double gds0 = 0.0;
    double gb0 = 0.0;
    mos_MinimumConductances(&instance->mCommon, ioBim, &gds0, &gb0);
    double g[4][4];
    conductanceStamp(*instance, gds0, gb0, g);
    mos_StampSlots(&instance->mCommon, g, 0);
    capacitanceStamp(*instance, instance->mCap, ioBim->omega, g);
    mos_StampSlots(&instance->mCommon, g, 1);
}

KORVA_PLUGIN_EXPORT void M_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_Level3Instance *instance = level3(ioInstance);
    T_MosInstance &c = instance->mCommon;
    double gds0 = 0.0;
    double gb0 = 0.0;
    // The minimum conductances count in the reported currents only when this option asks for it;
    // otherwise they stay zero here although M_LoadForAC stamps them.
    if (ioBim->mGminInDeviceCurrent)
        mos_MinimumConductances(&c, ioBim, &gds0, &gb0);
    double g[4][4];
    double b[4][4];
    conductanceStamp(*instance, gds0, gb0, g);
    capacitanceStamp(*instance, instance->mCap, ioBim->omega, b);
    mos_SmallSignalCurrents(&c, ioBim, g, b);
}

// Sets up region and junction stepping from the given voltages. With inKeepHistory zero the
// present capacitances and currents become the history; any other value leaves the history as it
// was.
KORVA_PLUGIN_EXPORT void M_AssignTemporalParameters(T_DeviceInstance *ioInstance,
                                                    int32_t inKeepHistory, double *inVt) {
    T_Level3Instance *instance = level3(ioInstance);
    mos_UpdateRegion(&instance->mCommon, inVt);
    mos_StartJunctionSteps(&instance->mCommon, inVt);
    if (inKeepHistory == 0)
        keepHistory(instance);
}

KORVA_PLUGIN_EXPORT void M_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    keepHistory(level3(ioInstance));
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const auto *instance = reinterpret_cast<const T_MosInstance *>(inInstance);
    const T_Level3Instance *level = level3(instance);
    // mVdsat is stored oriented, so the polarity gives it the device's sign; it is listed as
    // negative for a p-channel transistor.
    mos_ListOperatingPoint(
        instance, inVt, inMode,
        {3, level->mCbdJ, level->mCbsJ, mos_Polarity(instance) * instance->mVdsat});
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    const auto *common = reinterpret_cast<const T_MosModel *>(inModel);
    const auto &model = *reinterpret_cast<const T_Level3Model *>(common);
    T_MosDump dump = {3,
                      "DC Parameters",
                      common->mVtoT,
                      {"THETA", "KAPPA", "VMAX"},
                      {model.mTheta, model.mKappa, model.mVmax},
                      common->mLd,
                      "NSUB",
                      common->mNsub};
    mos_DumpSpiceModel(common, dump);
    return 1;
}
