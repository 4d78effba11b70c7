// The relaxation MOS transistor: a purely resistive square law without body effect, with a
// load of its own (no charges, no AC, no noise). In the n-type frame, vgst = vgs - VTO(T):
//
//   vgst <= 0      ids = 0
//   vgst <= vds    ids = beta vgst^2 / 2, gds = 0
//   vds = 0        ids = 0, gds = beta vgst
//   otherwise      ids = beta (vgst - vds / 2) vds
//
// then, for vds != 0, ids and gm times 1 + LAMBDA vds and gds times it plus LAMBDA ids. The
// gate draws nothing and has no row. M_IsRelaxModel hands a caller the channel's values and
// the junction and gate-bulk capacitances at the middle of VDD and VSS.
#include <cmath>
#include <strings.h>

#include "korva/circuit.h"
#include "korva/messages.h"
#include "models/common/devices.h"
#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_frame.h"
#include "models/mos_common/mos_spice.h"

namespace {

// One card value serves both relaxReadKeyword and relaxDerive, so the keywords accepted and the
// quantities derived follow the same choices; change it for both or for neither.
const T_SpiceCard kRelaxCard = {true, true, false, false};

// Mid-supply junction capacitances are raised by this margin.
constexpr double kRelaxCapacitanceMargin = 1.1;

// Handled through T_MosModel pointers and cast back, so mSpice has to stay first: its own first
// part is the shared model, and any field put before it would shift what the mos_ functions read.
struct T_RelaxModel {
    T_SpiceMosModel mSpice;
    double mVdd;
    double mVss;
};

// mCommon has to stay first for the same reason: relax() and the exported functions reinterpret
// the device pointer as this type or as T_MosInstance.
struct T_RelaxInstance {
    T_MosInstance mCommon;
    // The drain current's derivatives for one device, written by relaxCurrent and kept while M_Bim
    // bypasses the evaluation. The multiplicity is not included; M_Bim applies it when stamping.
    double mDrainConductances[4]; // by vD, vG, vS, vB
};

const T_RelaxModel &relaxModelOf(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_RelaxModel *>(mos_ModelOf(inInstance));
}

T_RelaxInstance *relax(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_RelaxInstance *>(inInstance);
}

// The shared defaults come first because they cover the SPICE part of the card, mLambda included;
// set the other way round, the 0.01 could be overwritten.
void relaxSetDefaults(T_MosModel *ioModel) {
    mos_SetSpiceDefaults(ioModel);
    auto *model = reinterpret_cast<T_RelaxModel *>(ioModel);
    model->mSpice.mLambda = 0.01;
    model->mVdd = 3.0;
}

// Names match in any letter case. VDD and VSS are taken here since the shared structure has no
// field for them; the rest goes to the shared reader, whose answer is returned as it is.
bool relaxReadKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    auto *model = reinterpret_cast<T_RelaxModel *>(ioModel);
    if (strcasecmp(inName, "VDD") == 0) {
        model->mVdd = inValue;
        return true;
    }
    if (strcasecmp(inName, "VSS") == 0) {
        model->mVss = inValue;
        return true;
    }
    // Refused before the shared reader gets to see the name, so the result for LAMEX does not
    // depend on what that reader knows.
    if (strcasecmp(inName, "LAMEX") == 0)
        return false;
    return mos_ReadSpiceKeyword(ioModel, inName, inValue, kRelaxCard);
}

void relaxDerive(T_MosModel *ioModel) {
    mos_DeriveSpiceCard(ioModel, kRelaxCard);
}

// The second argument is ignored: the length correction comes from the model's mLd alone.
void relaxInitGeometry(T_MosInstance *ioInstance, double) {
    mos_InitSpiceGeometry(ioInstance, mos_ModelOf(ioInstance)->mLd);
}

void relaxCurrent(T_MosInstance *ioInstance, const double *inVt) {
    T_RelaxInstance *instance = reinterpret_cast<T_RelaxInstance *>(ioInstance);
    const T_MosModel &m = relaxModelOf(ioInstance).mSpice.mCommon;
    const T_MosInstanceHead &h = ioInstance->mHead;
    double vD = inVt[h.mDrain];
    double vS = inVt[h.mSource];
    T_MosBias bias = mos_Orient(m.mHead.mHead.mPolarity, vD, inVt[h.mGate], vS, inVt[h.mBulk]);
    double vds = bias.mVds;
    double vgst = bias.mVgs - m.mVtoT;
    double beta = ioInstance->mBeta;
    double id = 0.0;
    double gm = 0.0;
    double gds = 0.0;
    if (vgst > 0.0) {
        // The two regions meet without a step: at vgst = vds both formulas give beta vgst^2 / 2,
        // and the triode gds has fallen to 0. Keep that property when changing either formula,
        // since Newton iterations suffer from jumps in current or slope.
        if (vgst <= vds) {
            id = beta * vgst * vgst / 2.0;
            gm = beta * vgst;
        } else if (vds == 0.0) {
            gds = beta * vgst;
        } else {
            id = beta * (vgst - vds / 2.0) * vds;
            gm = beta * vds;
            gds = beta * (vgst - vds);
        }
    }
    double lambda = relaxModelOf(ioInstance).mSpice.mLambdaT;
    // Skipping vds = 0 loses nothing: the factor would be 1 and id is 0 there.
    if (vds != 0.0 && lambda != 0.0) {
        double f = 1.0 + lambda * vds;
        // gds must be updated before id, because the product rule needs the current without its
        // factor. Continuing the example with lambda = 0.01, f = 1.005 and gds = 1.005e-3 + 7.5e-6
        // = 1.0125e-3; scaling id first would count f twice in the second term.
        gds = f * gds + id * lambda;
        gm *= f;
        id *= f;
    }
    // The sign is taken from the real node voltages, not from the oriented ones, so it holds for
    // both polarities: current enters the drain terminal as positive when vD is at or above vS.
    // mGm and mGds stay in the oriented frame.
    ioInstance->mDrainChannelCurrent = vD < vS ? -id : id;
    ioInstance->mGm = gm;
    ioInstance->mGds = gds;
    // The reversal flag goes along because, with drain and source exchanged, the derivatives
    // belong to other terminals than their names suggest.
    mos_DrainRow(gm, gds, 0.0, bias.mReversed, instance->mDrainConductances);
}

double relaxVariable(const T_MosInstance *inInstance, int16_t inIndex) {
    return inIndex == MOS_COX_WL ? mos_SpiceGeometry(inInstance).mCoxWL : 0.0;
}

// The mid-supply capacitance of one junction: bottom and sidewall.
double relaxJunction(const T_MosModel &inModel, double inBottom, double inPerimeter,
                     double inMiddle) {
    // Reverse bias widens the junction and lowers its capacitance. With inMiddle = 1.5 and PB(T) =
    // 0.75, a = 3; for MJ = 0.5 the bottom part shrinks to 0.577 of its zero-bias value, and the
    // margin brings it to 0.635. The base a has to stay positive for fractional exponents, so
    // inMiddle must lie above -PB(T).
    double a = 1.0 + inMiddle / inModel.mPbT;
    return kRelaxCapacitanceMargin * (inBottom * std::pow(a, -inModel.mMj) +
                                      inModel.mCjswT * inPerimeter * std::pow(a, -inModel.mMjsw));
}

// A name's position here is the index that M_GetInternalVariableValue switches on, so the order
// must follow the MOS_ constants. The size covers the entries up to MOS_BETA and the closing
// NEXT_INDEX.
const char *const kRelaxVariables[MOS_BETA + 2] = {
    "TYPE", "RD_NET", "RS_NET", "IDS",  "GM",   "GDS",    "GMBS",   "VDSAT", "VTH",       "DELVTO",
    "COX",  "COX_WL", "W",      "L",    "WEFF", "LEFF",   "POWER",  "AD",    "AS",        "PD",
    "PS",   "ITHN",   "IFLN",   "OTHN", "OFLN", "INOISE", "ONOISE", "BETA",  "NEXT_INDEX"};

} // namespace

// The sizes are those of the complete relaxation structures, so that storage based on them has
// room for the supplies and the drain row behind the shared parts.
const T_MosLevel gMosLevel = {"RELAX",
                              sizeof(T_RelaxModel),
                              sizeof(T_SpiceMosGeometry),
                              sizeof(T_RelaxInstance),
                              relaxSetDefaults,
                              relaxReadKeyword,
                              relaxDerive,
                              relaxInitGeometry,
                              mos_KeepBeta,
                              relaxVariable,
                              relaxCurrent,
                              nullptr,
                              nullptr};

KORVA_MOS_DATED_MODEL_EXPORTS("Jun 29 2005")

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    mos_InitSpiceModel(reinterpret_cast<T_MosModel *>(ioModel), inTemperature);
}

KORVA_PLUGIN_EXPORT int16_t M_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    return mos_CreatePlainInstance(ioInstance, inParams, inMultiplicity);
}

KORVA_PLUGIN_EXPORT void M_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {
    mos_InitInstance(ioInstance, inTemperature);
}

// Evaluates at inVt without the bypass test of M_Bim and loads nothing.
KORVA_PLUGIN_EXPORT void M_Current(T_DeviceInstance *ioInstance, double *inVt) {
    relaxCurrent(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);
}

// Loads one Newton iteration: evaluate or reuse the channel, add the terminal currents, stamp the
// matrix if asked, then compute the power. The currents are added even when the matrix is not
// wanted.
KORVA_PLUGIN_EXPORT void M_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_RelaxInstance *instance = relax(ioInstance);
    T_MosInstance &common = instance->mCommon;
    const T_MosInstanceHead &h = common.mHead;
    const T_MosModel &m = relaxModelOf(&common).mSpice.mCommon;
    const double *vt = ioBim->vt;
    const double v[4] = {vt[h.mDrain], vt[h.mGate], vt[h.mSource], vt[h.mBulk]};
    // The bypass compares with the last evaluation, so that slow drifts still re-evaluate.
    bool held = m.mBypass >= 0.0 && ioBim->mTimeDomain && ioBim->mTime > 0.0;
    // One terminal that moved too far ends the loop. With a tolerance of 1e-3 and steps of 4e-4,
    // the first two loads are held and the third, at 1.2e-3, is evaluated. A NaN voltage fails the
    // comparison and so forces an evaluation, too.
    for (int x = 0; held && x < 4; x++)
        held = std::fabs(v[x] - common.mLastV[x]) <= m.mBypass;
    if (!held) {
        // The reference voltages move together with the stored results. When held, the code below
        // loads the current and conductances of the earlier evaluation.
        relaxCurrent(&common, vt);
        for (int x = 0; x < 4; x++)
            common.mLastV[x] = v[x];
    }
    // Runs for held loads as well, with the present voltages.
    mos_UpdateRegion(&common, vt);

    double mult = h.mM;
    double g1 = 0.0;
    double g2 = 0.0;
    mos_MinimumConductances(&common, ioBim, &g1, &g2);
    double id = common.mDrainChannelCurrent * mult;
    // Drain, gate, source, bulk, the order of v and of the stamp. What enters at the drain leaves
    // at the source, so the four add up to zero.
    const double currents[4] = {id, 0.0, -id, 0.0};
    mos_AddTerminalCurrents(&common, ioBim, currents, g1, g2);
    if (ioBim->mLoadMatrix) {
        double d[4];
        for (int x = 0; x < 4; x++)
            d[x] = instance->mDrainConductances[x] * mult;
        // The source row mirrors the drain row's channel terms. g1 ties drain to source, and g2
        // ties each of them to the bulk, hence 2 g2 on the bulk diagonal. Each column sums to
        // zero, which keeps the current balanced; a change to one entry needs its counterpart.
        const double stamp[4][4] = {{d[0] + g1 + g2, d[1], d[2] - g1, d[3] - g2},
                                    {0.0, 0.0, 0.0, 0.0},
                                    {-d[0] - g1, -d[1], -d[2] + g1 + g2, -d[3] - g2},
                                    {-g2, 0.0, -g2, 2.0 * g2}};
        mos_StampSlots(&common, stamp, 0);
    }
    mos_ComputePower(&common, vt);
}

// Evaluated without the bypass, so the stored current belongs to exactly these voltages even if
// the last load was held.
KORVA_PLUGIN_EXPORT void M_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t,
                                                    double *inVt) {
    relaxCurrent(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);
}

// The relaxation model has no history, no small-signal or noise part and no listing.
KORVA_PLUGIN_EXPORT void M_ShiftTemporalParameters(T_DeviceInstance *) {}
KORVA_PLUGIN_EXPORT void M_ComputeNoise(T_DeviceInstance *, TRANS_PARAM_BIM *) {}

// Loading nothing in AC, it conducts no small-signal current: the terminal currents of the
// last large-signal load must not be read as such.
KORVA_PLUGIN_EXPORT void M_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *) {
    auto &currents = reinterpret_cast<T_MosInstanceHead *>(ioInstance)->mTerminalCurrents;
    for (double(&current)[2] : currents)
        current[0] = current[1] = 0.0;
}

KORVA_PLUGIN_EXPORT void M_LoadForAC(T_DeviceInstance *, TRANS_PARAM_BIM *) {}
KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *, double *, int16_t) {}

KORVA_PLUGIN_EXPORT int16_t M_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return device_FindVariable(kRelaxVariables, MOS_BETA + 2, inName);
}

KORVA_PLUGIN_EXPORT double M_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    switch (inIndex) {
    case MOS_TYPE:
    case MOS_RD_NET:
    case MOS_RS_NET:
    case MOS_IDS:
    case MOS_GM:
    case MOS_GDS:
    case MOS_COX:
    case MOS_COX_WL:
    case MOS_W:
    case MOS_L:
    case MOS_WEFF:
    case MOS_LEFF:
    case MOS_POWER:
    case MOS_BETA:
        return mos_GetInternalVariableValue(inInstance, inIndex);
    // The table also knows names such as GMBS, VDSAT or VTH; asking for one of those yields 0
    // rather than an error.
    default:
        return 0.0;
    }
}

// Each group of outputs hangs on its first pointer: a non-null outIds needs valid outGds and
// outGm, a non-null outCbd needs valid outCbs and outCgb. With both null the call is a plain test
// of the model type. The channel values are those of the last evaluation, for one device.
KORVA_PLUGIN_EXPORT int16_t M_IsRelaxModel(T_DeviceInstance *inInstance, double *outIds,
                                           double *outGds, double *outGm, double *outCbd,
                                           double *outCbs, double *outCgb) {
    const auto *common = reinterpret_cast<const T_MosInstance *>(inInstance);
    if (outIds != nullptr) {
        *outIds = common->mDrainChannelCurrent;
        *outGds = common->mGds;
        *outGm = common->mGm;
    }
    if (outCbd != nullptr) {
        const T_RelaxModel &model = relaxModelOf(common);
        const T_MosModel &m = model.mSpice.mCommon;
        const T_MosInstanceHead &h = common->mHead;
        // With VDD = 3 and VSS = 0, the junctions are taken at 1.5.
        double middle = (model.mVdd + model.mVss) / 2.0;
        // A total given on the card replaces CJ(T) times the area, but the sidewall part is still
        // added by relaxJunction.
        double cbd0 = m.mCbdGiven ? m.mCbdT : m.mCjT * h.mAd;
        double cbs0 = m.mCbsGiven ? m.mCbsT : m.mCjT * h.mAs;
        *outCbd = relaxJunction(m, cbd0, h.mPd, middle);
        *outCbs = relaxJunction(m, cbs0, h.mPs, middle);
        *outCgb = model.mSpice.mCgbo * common->mGeometry->mLeff;
    }
    return 1;
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    const auto *common = reinterpret_cast<const T_MosModel *>(inModel);
    const T_SpiceMosModel &spice = reinterpret_cast<const T_RelaxModel *>(common)->mSpice;
    const T_MosModel &m = *common;
    KORVA_Message("Model: %s, 'Relax', Type: %s\n\n", m.mHead.mHead.mName, mos_PolarityName(m));
    KORVA_Message("   GAMMA   =%13g,  PHI(T)  =%13g,  VTO(T)  =%13g\n", spice.mGamma, spice.mPhiT,
                  m.mVtoT);
    KORVA_Message("   TOX     =%13g,  UO(T)   =%13g,  KP(T)   =%13g\n", m.mTox, m.mUoT, spice.mKpT);
    KORVA_Message("   DL      =%13g,  DW      =%13g,  LD      =%13g\n", spice.mDl, spice.mDw,
                  m.mLd);
    // Both overlap columns print the same field, mCrec.
    KORVA_Message("   CGSO    =%13g,  CGDO    =%13g,  CGBO    =%13g\n", spice.mCrec, spice.mCrec,
                  spice.mCgbo);
    KORVA_Message("   CJ(T)   =%13g,  CJSW(T) =%13g,  PB(T)   =%13g\n", m.mCjT, m.mCjswT, m.mPbT);
    KORVA_Message("   MJ      =%13g,  MJSW    =%13g,  FC(T)   =%13g\n", m.mMj, m.mMjsw, spice.mFc);
    KORVA_Message("   RD      =%13g,  RS      =%13g,  RSH     =%13g\n", m.mRdT, m.mRsT, 0.0);
    KORVA_Message("   RDC     =%13g,  RSC     =%13g,  LDIF    =%13g\n", m.mRdc, m.mRsc, m.mLdif);
    KORVA_Message("   IS      =%13g,  JS      =%13g,  NSUB    =%13g\n", m.mIsT, m.mJsT, m.mNsub);
    KORVA_Message("   AF      =%13g,  KF      =%13g,  NSS     =%13g\n", m.mAf, m.mKf, spice.mNss);
    KORVA_Message("Geometry Range Parameters\n");
    KORVA_Message("   lmin = %13g,    lmax = %13g\n", m.mHead.mLmin, m.mHead.mLmax);
    KORVA_Message("   wmin = %13g,    wmax = %13g\n", m.mHead.mWmin, m.mHead.mWmax);
    return 1;
}
