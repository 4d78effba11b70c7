// The U52 MOS transistor on the common MOS layer and the SPICE-level load frame: the square-law
// channel of level 1 (threshold in the n-type frame, constant LAMBDA, 1e-12 S when off) with
// absolute charges instead of Meyer's capacitances. Normalised to Cox = COX W L, with
// VF = VBI(T) + DELVTO - PHI, vgst = vgs - vth and Cd = dvth / dvsb:
//
//   saturation   qg = vgs - VF - PHI - vgst / 3,  qd = 0,  qb = VF + PHI - vth
//   linear       qg = vgs - VF - PHI - vds / 2 + E / 12,  E = vds^2 / (vgst - vds / 2)
//                qd = -(vgst / 2 - 3 vds / 4 + E / 8),  qb as in saturation
//   depletion    qg = GAMMA^2 (sqrt(1 + 4 (vgb - VF) / GAMMA^2) - 1) / 2,  qb = -qg
//   accumulation qg = vgb - VF,  qb = -qg
//
// with the nine intrinsic capacitances their exact derivatives; the overlaps and the junction
// depletion charges are those the SPICE levels share.
#include <cmath>
#include <iterator>
#include <strings.h>

#include "korva/circuit.h"
#include "korva/messages.h"
#include "models/common/devices.h"
#include "models/common/physics.h"
#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_frame.h"
#include "models/mos_common/mos_spice.h"

namespace {

// Floor for GAMMA squared, which the depletion charge divides by. With GAMMA 0 and a gate 1 V
// above flat band the root becomes about 200 and the normalised charge about 0.01.
constexpr double kU52SmallestGamma2 = 1e-4;

// Given to both the keyword reader and the derivation, so that the two work with the same choice
// of card options.
const T_SpiceCard kU52Card = {true, false, false, true};

// Carries the intrinsic state from one evaluation to the listing. The charges have the device's
// polarity and are scaled by COX W L; in the capacitances the first letter names the charge and
// the second the voltage. D and S here are the channel's ends after orientation, so in a reversed
// device D is the connected source. mSpice must stay first for the casts between the instance
// types.
struct T_U52Instance {
    T_SpiceMosInstance mSpice;
    // Written by u52Pass with the threshold and needed by u52Intrinsic for the source derivatives.
    double mDvthDvsb;
    double mQgInt;
    double mQdInt;
    double mQbInt;
    double mCggInt;
    double mCgdInt;
    double mCgsInt;
    double mCbgInt;
    double mCbdInt;
    double mCbsInt;
    double mCdgInt;
    double mCddInt;
    double mCdsInt;
    T_MosJunctionCharges mJunctions;
};

T_U52Instance *u52(T_MosInstance *inInstance) {
    return reinterpret_cast<T_U52Instance *>(inInstance);
}

const T_U52Instance *u52(const T_MosInstance *inInstance) {
    return reinterpret_cast<const T_U52Instance *>(inInstance);
}

void u52SetDefaults(T_MosModel *ioModel) {
    // Has to run before the two assignments, which replace shared defaults with the values of this
    // level.
    mos_SetSpiceDefaults(ioModel);
    mos_SpiceModel(ioModel)->mLambda = 0.01;
    ioModel->mUo = 0.06;
}

bool u52ReadKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    // LAMEX belongs to the other levels.
    if (strcasecmp(inName, "LAMEX") == 0)
        return false;
    return mos_ReadSpiceKeyword(ioModel, inName, inValue, kU52Card);
}

void u52Derive(T_MosModel *ioModel) {
    mos_DeriveSpiceCard(ioModel, kU52Card);
}

void u52InitGeometry(T_MosInstance *ioInstance, double) {
    mos_InitSpiceGeometry(ioInstance, mos_ModelOf(ioInstance)->mLd);
}

// One evaluation of the channel at drain, gate, source and bulk voltages, in that order. It is the
// callback u52Current hands to mos_EvaluateMerged; it leaves the operating point in the instance
// and the derivatives of the drain current in outRow.
void u52Pass(T_MosInstance *ioInstance, const double inV[4], double outRow[4]) {
    const T_SpiceMosModel &model = mos_SpiceModel(ioInstance);
    T_MosBias bias = mos_Orient(mos_Polarity(ioInstance), inV[0], inV[1], inV[2], inV[3]);
    ioInstance->mVds = bias.mVds;
    ioInstance->mVgs = bias.mVgs;
    ioInstance->mReversed = bias.mReversed;
    mos_JunctionDiodes(ioInstance, inV[0], inV[2], inV[3],
                       kBoltzmannOverCharge * KORVA_GetFTemperature(), 0.0);
    // The bulk bias is passed with its sign turned, because the threshold is written in terms of
    // vsb.
    T_MosSquareLaw law = mos_SquareLaw(model, ioInstance->mBeta, ioInstance->mDelvto, bias.mVgs,
                                       bias.mVds, -bias.mVbs);
    ioInstance->mVth = law.mVth;
    u52(ioInstance)->mDvthDvsb = law.mDvthDvsb;
    // Above threshold the square law saturates at vds = vgst, so that is Vdsat. At or below it
    // this code marks the region as off and writes no new Vdsat.
    if (law.mVgst > 0.0)
        ioInstance->mVdsat = law.mVgst;
    else
        ioInstance->mHead.mRegion = MOS_REGION_OFF;
    ioInstance->mGm = law.mGm;
    ioInstance->mGds = law.mGds;
    ioInstance->mGmbs = law.mGmbs;
    // The direction follows from the terminal voltages alone, whatever the polarity: with the
    // source above the drain the sign is turned. A p-type device with its drain at -1 V and source
    // at 0 thus gets the negative sign although it is not reversed.
    ioInstance->mDrainChannelCurrent = inV[2] <= inV[0] ? law.mIds : -law.mIds;
    mos_DrainRow(law.mGm, law.mGds, law.mGmbs, bias.mReversed, outRow);
}

void u52Current(T_MosInstance *ioInstance, const double *inVt) {
    T_SpiceMosInstance &spice = *mos_Spice(ioInstance);
    mos_EvaluateMerged(ioInstance, inVt, u52Pass, spice.mDrainConductances,
                       &spice.mSourceChannelCurrent, spice.mSourceConductances);
}

// The intrinsic charges and capacitances of the n-type frame, normalised to Cox.
struct T_U52Intrinsic {
    double qg, qd, qb;
    double cgg, cgd, cgs, cbg, cbs, cdg, cdd, cds;
};

// Chooses the region and returns charges with their derivatives. The threshold and its slope come
// from the instance, so the current must have been evaluated at the same bias first, or the
// charges belong to another point.
T_U52Intrinsic u52Intrinsic(const T_U52Instance &inInstance, double inVgs, double inVds,
                            double inVgb) {
    const T_MosInstance &c = inInstance.mSpice.mCommon;
    const T_SpiceMosModel &model = mos_SpiceModel(&c);
    double h = c.mVth;
    double phi = model.mPhiT;
    double vf = model.mVbiT + c.mDelvto - phi;
    double cd = inInstance.mDvthDvsb;
    // Zeroed so that a branch sets just what differs from zero: in saturation qd, cgd and the
    // drain row stay 0, and when off the source and drain derivatives do.
    T_U52Intrinsic q{};
    if (h <= inVgs) {
        double vgst = inVgs - h;
        q.qb = vf + phi - h;
        // The bulk charge falls as the threshold rises, and raising the source voltage raises vsb,
        // which gives minus dvth / dvsb.
        q.cbs = -cd;
        // Equality belongs to saturation. With vgst = 0 and vds = 0 this branch is taken and the
        // division in the linear one is avoided.
        if (inVds >= vgst) {
            q.qg = inVgs - vf - phi - vgst / 3.0;
            q.cgg = 2.0 / 3.0;
            // A rising source lowers vgs by 1 and vgst by 1 + cd. With cd = 0.2 this gives 1.2 / 3
            // - 1 = -0.6.
            q.cgs = (cd + 1.0) / 3.0 - 1.0;
        } else {
            // In this branch vds is below vgst, so the denominator stays above vgst / 2 and is
            // positive.
            double k = 1.0 / (vgst - inVds / 2.0);
            double e = inVds * inVds * k;
            // Derivatives of e: -d by the gate, b by the drain and f3 by the source, where vgst
            // moves by -(1 + cd) and vds by -1. At the edge, vgst = vds = 1, they come to k = 2, e
            // = 2, d = 4 and b = 6; then cgg = 2/3, while cgd, cdg, cdd and qd are 0, so the
            // branch joins saturation without a step.
            double d = e * k;
            double b = 2.0 * inVds * k + d / 2.0;
            double f3 = cd * d + d - b;
            q.qg = inVgs - vf - phi - inVds / 2.0 + e / 12.0;
            // At vds = 0 half of the channel charge, -vgst / 2, goes to the drain. With vgst 1 and
            // vds 0.5, e is 1/3 and the share is -(0.5 - 0.375 + 0.0417), about -0.167; it reaches
            // 0 at saturation.
            q.qd = -(vgst / 2.0 - 3.0 * inVds / 4.0 + e / 8.0);
            q.cgg = 1.0 - d / 12.0;
            q.cgd = b / 12.0 - 0.5;
            q.cgs = f3 / 12.0 - 0.5;
            q.cdg = d / 8.0 - 0.5;
            q.cdd = 0.75 - b / 8.0;
            q.cds = (cd + 1.0) / 2.0 - 0.75 - f3 / 8.0;
        }
        return q;
    }
    // Without a channel the charge depends on the gate-bulk voltage alone, measured from flat
    // band.
    double e = inVgb - vf;
    if (e >= 0.0) {
        double gamma2 = std::fmax(model.mGamma * model.mGamma, kU52SmallestGamma2);
        // With GAMMA squared 0.25 and e = 0.5 the root is 3, the charge 0.25 and cgg 1/3. At e = 0
        // the root is 1, so charge 0 and cgg 1 meet the accumulation branch.
        double s = std::sqrt(1.0 + 4.0 * e / gamma2);
        q.qg = gamma2 * (s - 1.0) / 2.0;
        q.cgg = 1.0 / s;
        q.cbg = -1.0 / s;
    } else {
        q.qg = e;
        q.cgg = 1.0;
        q.cbg = -1.0;
    }
    // No inversion charge when off, so the bulk balances the gate exactly.
    q.qb = -q.qg;
    return q;
}

// Adds the intrinsic part, the overlaps and the junctions into terminal charges and capacitances.
// It relies on the threshold and slope left by u52Current.
void u52Charges(T_MosInstance *ioInstance, const double *inVt) {
    T_U52Instance &instance = *u52(ioInstance);
    T_SpiceMosInstance &spice = instance.mSpice;
    const T_SpiceMosGeometry &geometry = mos_SpiceGeometry(ioInstance);
    const T_MosInstanceHead &h = ioInstance->mHead;
    double p = mos_Polarity(ioInstance);
    double vD = inVt[h.mDrain];
    double vG = inVt[h.mGate];
    double vS = inVt[h.mSource];
    double vB = inVt[h.mBulk];
    T_MosBias bias = mos_Orient(p, vD, vG, vS, vB);
    T_U52Intrinsic q = u52Intrinsic(instance, bias.mVgs, bias.mVds, p * (vG - vB));
    double cox = geometry.mCoxWL;
    // The polarity turns the charges back from the n-type frame. The capacitances below go without
    // it: charge and voltage both change sign, and the two cancel.
    instance.mQgInt = p * cox * q.qg;
    instance.mQdInt = p * cox * q.qd;
    instance.mQbInt = p * cox * q.qb;
    instance.mCggInt = cox * q.cgg;
    instance.mCgdInt = cox * q.cgd;
    instance.mCgsInt = cox * q.cgs;
    instance.mCbgInt = cox * q.cbg;
    instance.mCbdInt = 0.0;
    instance.mCbsInt = cox * q.cbs;
    instance.mCdgInt = cox * q.cdg;
    instance.mCddInt = cox * q.cdd;
    instance.mCdsInt = cox * q.cds;
    const T_MosJunctionCharges &j = instance.mJunctions = mos_JunctionCharges(ioInstance, inVt);

    double cov = geometry.mCgsOverlap;
    double cgbo = geometry.mCgbOverlap;
    double vGS = vG - vS;
    double vGD = vG - vD;
    double vGB = vG - vB;
    double qG = instance.mQgInt + cov * (vGS + vGD) + cgbo * vGB;
    double qB = instance.mQbInt + j.mQbJunction - cgbo * vGB;
    bool reversed = bias.mReversed;
    // The channel's drain charge goes to the terminal that acts as drain, and the other end takes
    // what makes all four charges sum to zero. The sum must therefore be formed after that first
    // charge, and in reverse operation the roles of mQ[0] and mQ[2] are exchanged.
    if (!reversed) {
        spice.mQ[0] = instance.mQdInt + j.mQbdDrain - cov * vGD;
        spice.mQ[2] = -(spice.mQ[0] + qG + qB);
    } else {
        spice.mQ[2] = instance.mQdInt + j.mQbsSource - cov * vGS;
        spice.mQ[0] = -(spice.mQ[2] + qG + qB);
    }
    spice.mQ[1] = qG;

    // Rows and columns run drain, gate, source of the oriented channel. The source row is the
    // negative sum of the gate, bulk and drain rows, which keeps the derivatives consistent with
    // charge neutrality; the orientation is passed on so that the entries can be placed at the
    // connected terminals.
    const double intrinsic[3][3] = {{instance.mCddInt, instance.mCdgInt, instance.mCdsInt},
                                    {instance.mCgdInt, instance.mCggInt, instance.mCgsInt},
                                    {-(instance.mCgdInt + instance.mCbdInt + instance.mCddInt),
                                     -(instance.mCggInt + instance.mCbgInt + instance.mCdgInt),
                                     -(instance.mCgsInt + instance.mCbsInt + instance.mCdsInt)}};
    mos_PlaceCapacitances(reversed, intrinsic, cov, cgbo, j.mCapBd, j.mCapBs, spice.mC);
}

// Other indices past the common range are answered in M_GetInternalVariableValue.
double u52Variable(const T_MosInstance *inInstance, int16_t inIndex) {
    return inIndex == MOS_COX_WL ? mos_SpiceGeometry(inInstance).mCoxWL : 0.0;
}

// The variables past the common GBS.
enum {
    U52_QG = MOS_GBS + 1,
    U52_QD,
    U52_QS,
    U52_QB,
    U52_UNNAMED,
    U52_CGG,
    U52_CGD,
    U52_CGS,
    U52_CGB,
    U52_CBG,
    U52_CBD,
    U52_CBS,
    U52_CBB,
    U52_CDG,
    U52_CDD,
    U52_CDS,
    U52_CDB,
    U52_CBDJ,
    U52_CBSJ,
    U52_QBDJ,
    U52_QBSJ,
    U52_VARIABLES
};

const char *const kU52Variables[U52_VARIABLES + 1] = {
    "TYPE",   "RD_NET", "RS_NET", "IDS",  "GM",   "GDS",  "GMBS", "VDSAT",  "VTH",
    "DELVTO", "COX",    "COX_WL", "W",    "L",    "WEFF", "LEFF", "POWER",  "AD",
    "AS",     "PD",     "PS",     "ITHN", "IFLN", "OTHN", "OFLN", "INOISE", "ONOISE",
    "BETA",   "IBD",    "IBS",    "GBD",  "GBS",  "QG",   "QD",   "QS",     "QB",
    nullptr,  "CGG",    "CGD",    "CGS",  "CGB",  "CBG",  "CBD",  "CBS",    "CBB",
    "CDG",    "CDD",    "CDS",    "CDB",  "CBDJ", "CBSJ", "QBDJ", "QBSJ",   "NEXT_INDEX"};

} // namespace

// Model and geometry use the shared SPICE structures unchanged, while the instance size covers the
// added charge state. The common layer's own mos_KeepBeta serves as the instance step, and u52Pass
// reads the mBeta of the instance at every evaluation. The entries are positional, so their order
// must follow T_MosLevel.
const T_MosLevel gMosLevel = {"U52",
                              sizeof(T_SpiceMosModel),
                              sizeof(T_SpiceMosGeometry),
                              sizeof(T_U52Instance),
                              u52SetDefaults,
                              u52ReadKeyword,
                              u52Derive,
                              u52InitGeometry,
                              mos_KeepBeta,
                              u52Variable,
                              u52Current,
                              u52Charges,
                              nullptr};

KORVA_MOS_MODEL_EXPORTS
KORVA_MOS_INSTANCE_EXPORTS
KORVA_MOS_FRAME_EXPORTS

KORVA_PLUGIN_EXPORT void M_Current(T_DeviceInstance *ioInstance, double *inVt) {
    u52Current(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);
}

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    mos_InitSpiceModel(reinterpret_cast<T_MosModel *>(ioModel), inTemperature);
}

KORVA_PLUGIN_EXPORT int16_t M_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return device_FindVariable(kU52Variables, U52_VARIABLES + 1, inName);
}

KORVA_PLUGIN_EXPORT double M_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const auto *common = reinterpret_cast<const T_MosInstance *>(inInstance);
    // The common variables, up to and including GBS, are left to the shared function. The values
    // below are multiplied by m here.
    if (inIndex <= MOS_GBS)
        return mos_GetInternalVariableValue(inInstance, inIndex);
    const T_U52Instance &i = *u52(common);
    const T_MosJunctionCharges &j = i.mJunctions;
    double m = common->mHead.mM;
    switch (inIndex) {
    case U52_QG:
        return m * i.mQgInt;
    case U52_QD:
        return m * i.mQdInt;
    case U52_QS:
        // The source charge is not stored; it is what brings the four intrinsic charges to zero.
        return -m * (i.mQgInt + i.mQdInt + i.mQbInt);
    case U52_QB:
        return m * i.mQbInt;
    case U52_CGG:
        return m * i.mCggInt;
    case U52_CGD:
        return m * i.mCgdInt;
    case U52_CGS:
        return m * i.mCgsInt;
    case U52_CGB:
        // A common shift of all voltages leaves a charge unchanged, so the bulk derivative is the
        // negative sum of the other three. In saturation with cd = 0.2 that is -(0.667 + 0 - 0.6),
        // about -0.067 before scaling; CBB and CDB follow the same way.
        return -m * (i.mCggInt + i.mCgdInt + i.mCgsInt);
    case U52_CBG:
        return m * i.mCbgInt;
    case U52_CBD:
        return m * i.mCbdInt;
    case U52_CBS:
        return m * i.mCbsInt;
    case U52_CBB:
        return -m * (i.mCbgInt + i.mCbdInt + i.mCbsInt);
    case U52_CDG:
        return m * i.mCdgInt;
    case U52_CDD:
        return m * i.mCddInt;
    case U52_CDS:
        return m * i.mCdsInt;
    case U52_CDB:
        return -m * (i.mCdgInt + i.mCddInt + i.mCdsInt);
    case U52_CBDJ:
        return m * j.mCapBd;
    case U52_CBSJ:
        return m * j.mCapBs;
    case U52_QBDJ:
        return m * j.mQbdDrain;
    case U52_QBSJ:
        return m * j.mQbsSource;
    // Covers the unnamed place and the closing NEXT_INDEX.
    default:
        return 0.0;
    }
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    // Kept whole as well as unpacked, since mos_ListBias takes the complete start record.
    const T_MosListingStart start = mos_BeginListing(inInstance, inVt, "level U52");
    const auto [common, p, m, vds, vgs, vbs] = start;
    const T_U52Instance &i = *u52(common);
    const T_MosJunctionCharges &j = i.mJunctions;
    const T_SpiceMosGeometry &geometry = mos_SpiceGeometry(common);
    // Mode 3 prints the sizes and falls into the full listing of mode 1; mode 2 prints one short
    // line and other modes add nothing.
    switch (inMode) {
    case 2:
        KORVA_Message("   Ids=%13.5e, Vds-Vdsat=%13.5e\n", common->mDrainChannelCurrent * m,
                      vds - common->mVdsat);
        return;
    case 3:
        mos_ListSizes(common);
        [[fallthrough]];
    case 1:
        KORVA_Message("  Ids  =%13.5e,  Vdsat=%13.5e,  Vth  =%13.5e\n",
                      common->mDrainChannelCurrent * m, p * common->mVdsat, p * common->mVth);
        mos_ListBias(start, geometry.mCgbOverlap, geometry.mCgsOverlap);
        KORVA_Message("  Qd   =%13.5e,  Qg   =%13.5e,  Qs   =%13.5e,  Qb   =%13.5e\n", i.mQdInt * m,
                      i.mQgInt * m, -m * (i.mQgInt + i.mQdInt + i.mQbInt), i.mQbInt * m);
        KORVA_Message("  Cdd  =%13.5e,  Cdg  =%13.5e,  Cds  =%13.5e\n", i.mCddInt * m,
                      i.mCdgInt * m, i.mCdsInt * m);
        KORVA_Message("  Cgd  =%13.5e,  Cgg  =%13.5e,  Cgs  =%13.5e\n", i.mCgdInt * m,
                      i.mCggInt * m, i.mCgsInt * m);
        // The source row is formed from the columns: gate, drain, bulk and source charges sum to
        // zero, and so do their derivatives by any one voltage.
        KORVA_Message("  Csd  =%13.5e,  Csg  =%13.5e,  Css  =%13.5e\n",
                      -m * (i.mCbdInt + i.mCddInt + i.mCgdInt),
                      -m * (i.mCbgInt + i.mCdgInt + i.mCggInt),
                      -m * (i.mCbsInt + i.mCdsInt + i.mCgsInt));
        KORVA_Message("  Cbdj =%13.5e,  Cbsj =%13.5e,  ibd  =%13.5e,  ibs  =%13.5e\n", j.mCapBd * m,
                      j.mCapBs * m, common->mBulkDrainJunctionCurrent * m,
                      common->mBulkSourceJunctionCurrent * m);
        KORVA_Message("  Qbdj =%13.5e,  Qbsj =%13.5e\n", j.mQbdDrain * m, j.mQbsSource * m);
        return;
    default:
        return;
    }
}

// The entries marked (T) are the working values at the circuit temperature, so the model must have
// been through M_InitModel for them to be meaningful.
KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    const auto *common = reinterpret_cast<const T_MosModel *>(inModel);
    const T_SpiceMosModel &model = *reinterpret_cast<const T_SpiceMosModel *>(common);
    const T_MosModel &m = *common;
    KORVA_Message("Model: %s, U52, Type: %s\n\n", m.mHead.mHead.mName, mos_PolarityName(m));
    KORVA_Message(" DC Parameters\n");
    KORVA_Message("   PHI(T)  =%13g,  VTO(T)  =%13g,  KP(T)   =%13g\n", model.mPhiT, m.mVtoT,
                  model.mKpT);
    KORVA_Message("   RD      =%13g,  RS      =%13g,  RSH     =%13g\n", m.mRdT, m.mRsT, m.mRshT);
    KORVA_Message("   RDC     =%13g,  RSC     =%13g,  LDIF    =%13g\n", m.mRdc, m.mRsc, m.mLdif);
    KORVA_Message("   IS      =%13g,  JS      =%13g\n", m.mIsT, m.mJsT);
    KORVA_Message("   GAMMA   =%13g,  PHI(T)  =%13g\n", model.mGamma, model.mPhiT);
    KORVA_Message("   TOX     =%13g,  UO(T)   =%13g\n", m.mTox, m.mUoT);
    KORVA_Message("   DL      =%13g,  DW      =%13g,  LD      =%13g\n", model.mDl, model.mDw,
                  m.mLd);
    KORVA_Message("   NSS=%13g\n", model.mNss);
    mos_DumpCapacitances(model);
    KORVA_Message(" Flicker Noise Parameters\n");
    KORVA_Message("   AF      =%13g,  KF      =%13g\n", m.mAf, m.mKf);
    KORVA_Message(" dW and dL Parameters\n");
    KORVA_Message("   DL      =%13g,  DW      =%13g,  LD      =%13g\n", model.mDl, model.mDw,
                  m.mLd);
    KORVA_Message(" Process Parameters\n");
    KORVA_Message("   TOX     =%13g,  NSUB    =%13g\n", m.mTox, m.mNsub);
    mos_DumpGeometryRange(m);
    return 1;
}
