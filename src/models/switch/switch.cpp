// The MOS switch: a gate-controlled resistor between drain and source on the common MOS layer
// and the SPICE-level load frame. With the overdrive x = vgs - VTO(T) (n-type frame):
//
//   x < 0          G = GOFF
//   0 <= x < TRW   G = GOFF + GON Weff / Leff x / TRW
//   x >= TRW       G = GOFF + GON Weff / Leff
//
// and the drain current G (vD - vS). The gate sees only the three overlap capacitances; the
// bulk junctions and their depletion charges are those the SPICE levels share.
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

// Floor for RON and ROFF in ohms. It keeps the reciprocal finite: a card value of 0, or a negative
// one, becomes 1e-3 ohm and thus 1000 S.
constexpr double kSwitchSmallestResistance = 1e-3;
constexpr double kSwitchVdsat = 0.1; // V, what the region and listings compare with
constexpr double kSwitchOxide = 3.45314379969e-11;

// Extends the shared SPICE model with conductances in siemens and the ramp width in volts. mSpice
// must stay first, since the same pointer is used as T_MosModel and as T_SwitchModel.
struct T_SwitchModel {
    T_SpiceMosModel mSpice;
    double mGon;
    double mGoff;
    double mTrw;
};

// mGonWL is the full on-conductance of this size, kept so that switchCurrent need not divide by
// the length at every evaluation. As in the model, the shared part has to come first.
struct T_SwitchGeometry {
    T_SpiceMosGeometry mSpice;
    double mGonWL;
};

// mJunctions is written by switchCharges and read by switchVariable and the listing, which
// therefore show the junctions as of the latest charge evaluation.
struct T_SwitchInstance {
    T_SpiceMosInstance mSpice;
    T_MosJunctionCharges mJunctions;
};

T_SwitchModel *switchModel(T_MosModel *inModel) {
    return reinterpret_cast<T_SwitchModel *>(inModel);
}

const T_SwitchModel &switchModelOf(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_SwitchModel *>(mos_ModelOf(inInstance));
}

const T_SwitchInstance &switchOf(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_SwitchInstance *>(inInstance);
}

// The shared defaults go in first, so that the switch's own values replace them: 1 kilohm when on
// for Weff = Leff, 1e12 ohm when off, and a ramp of 0.5 V.
void switchSetDefaults(T_MosModel *ioModel) {
    mos_SetSpiceDefaults(ioModel);
    T_SwitchModel *model = switchModel(ioModel);
    ioModel->mUo = 0.06;
    model->mGon = 1e-3;
    model->mGoff = 1e-12;
    model->mTrw = 0.5;
}

// Takes the switch's own short list of words, without regard to case, and returns false for a word
// it does not know, leaving the model unchanged.
bool switchReadKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    T_SwitchModel *model = switchModel(ioModel);
    T_SpiceMosModel &spice = model->mSpice;
    auto is = [inName](const char *inKeyword) { return strcasecmp(inName, inKeyword) == 0; };
    if (is("RON")) {
        // Stored as a conductance, which is what the current equation adds up; M_DumpModels
        // inverts it again.
        model->mGon = 1.0 / std::fmax(inValue, kSwitchSmallestResistance);
    } else if (is("ROFF")) {
        model->mGoff = 1.0 / std::fmax(inValue, kSwitchSmallestResistance);
    } else if (is("TRW")) {
        model->mTrw = inValue;
    } else if (is("LD")) {
        ioModel->mLd = inValue;
    } else if (is("DL")) {
        spice.mDl = inValue;
    } else if (is("DW")) {
        spice.mDw = inValue;
    } else if (is("CREC") || is("CGS0") || is("CGSO") || is("CGD0") || is("CGDO")) {
        // One overlap value serves the source and the drain side, so these five words share a
        // field and the one read last holds.
        spice.mCrec = inValue;
    } else if (is("FC")) {
        spice.mFc = inValue;
    } else if (is("CGB0") || is("CGBO")) {
        spice.mCgbo = inValue;
    } else if (is("CBD")) {
        ioModel->mCbd = inValue;
        // The flag records that the capacitance came from the card, which the value alone could
        // not tell.
        ioModel->mCbdGiven = 1;
    } else if (is("CBS")) {
        ioModel->mCbs = inValue;
        ioModel->mCbsGiven = 1;
    } else if (is("TOX")) {
        ioModel->mTox = inValue;
    } else {
        return false;
    }
    return true;
}

void switchDerive(T_MosModel *ioModel) {
    // Oxide capacitance per area, so TOX must not be zero. A TOX of 2e-8 gives about 1.73e-3.
    ioModel->mCox = kSwitchOxide / ioModel->mTox;
}

void switchInitGeometry(T_MosInstance *ioInstance, double) {
    // Must come before the ratio below, which uses the effective sizes of this geometry.
    mos_InitSpiceGeometry(ioInstance, mos_ModelOf(ioInstance)->mLd);
    auto *geometry = reinterpret_cast<T_SwitchGeometry *>(ioInstance->mGeometry);
    const T_MosGeometry &g = geometry->mSpice.mCommon;
    // A GON of 1e-3 S with Weff five times Leff gives 5e-3 S. Leff must not be zero.
    geometry->mGonWL = switchModelOf(ioInstance).mGon * g.mWeff / g.mLeff;
}

// The switch keeps no beta.
void switchInitInstance(T_MosInstance *) {}

// Evaluates the conductance in the n-type frame, where drain and source are swapped if the device
// runs reversed, but forms the current and its derivatives for the terminals as they are
// connected. It leaves channel current, operating-point values and both conductance rows in the
// instance.
void switchCurrent(T_MosInstance *ioInstance, const double *inVt) {
    T_SpiceMosInstance &spice = *mos_Spice(ioInstance);
    const T_SwitchModel &model = switchModelOf(ioInstance);
    const T_MosModel &m = model.mSpice.mCommon;
    const T_MosInstanceHead &h = ioInstance->mHead;
    double gonWL = reinterpret_cast<const T_SwitchGeometry *>(ioInstance->mGeometry)->mGonWL;
    double vD = inVt[h.mDrain];
    double vS = inVt[h.mSource];
    T_MosBias bias = mos_Orient(m.mHead.mHead.mPolarity, vD, inVt[h.mGate], vS, inVt[h.mBulk]);
    ioInstance->mVds = bias.mVds;
    ioInstance->mVgs = bias.mVgs;
    mos_JunctionDiodes(ioInstance, vD, vS, inVt[h.mBulk],
                       kBoltzmannOverCharge * KORVA_GetFTemperature(), 0.0);
    ioInstance->mVdsat = kSwitchVdsat;
    ioInstance->mVth = m.mVtoT + m.mDelvto;
    double x = bias.mVgs - m.mVtoT;
    double g = model.mGoff;
    double dg = 0.0;
    // Testing the upper end first means that a TRW of 0 gives an abrupt switch and never reaches
    // the division below.
    if (x >= model.mTrw) {
        g += gonWL;
    } else if (x >= 0.0) {
        // Halfway up the ramp, x = 0.25 with TRW 0.5 and gonWL 5e-3, this adds 2.5e-3 S, and the
        // slope dg is 1e-2 S per volt. On the flat parts dg stays 0.
        g += gonWL * x / model.mTrw;
        dg = gonWL / model.mTrw;
    }
    // The current is g times vds and g depends on vgs, so the derivative by the gate is the slope
    // times vds: 1e-2 at 0.1 V gives 1e-3 S.
    double gm = dg * bias.mVds;
    ioInstance->mGds = g;
    ioInstance->mGm = gm;
    ioInstance->mGmbs = 0.0;
    // Uses the terminal voltages themselves, so the sign comes out right for both polarities and
    // both directions. The channel passes nothing to the bulk, hence the source current is the
    // exact negative.
    ioInstance->mDrainChannelCurrent = g * (vD - vS);
    spice.mSourceChannelCurrent = -ioInstance->mDrainChannelCurrent;
    double *row = spice.mDrainConductances;
    // Derivatives of the drain current by drain, gate, source and bulk. Forward, the gate drive is
    // measured from the source, so gm is taken off there; reversed, it is measured from the drain
    // and gm moves to that column with the gate's sign turned. With g = 2.5e-3 and gm = 1e-3 the
    // rows are 2.5e-3, 1e-3, -3.5e-3 and 3.5e-3, -1e-3, -2.5e-3. They sum to zero, because a
    // common shift of the voltages changes nothing.
    if (!bias.mReversed) {
        row[0] = g;
        row[1] = gm;
        row[2] = -(g + gm);
    } else {
        row[0] = g + gm;
        row[1] = -gm;
        row[2] = -g;
    }
    row[3] = 0.0;
    for (int x4 = 0; x4 < 4; x4++)
        spice.mSourceConductances[x4] = -row[x4];
}

// Needs no orientation: the overlaps are linear and equal on both sides, so terminal voltages
// serve for either direction and polarity.
void switchCharges(T_MosInstance *ioInstance, const double *inVt) {
    auto &instance = *reinterpret_cast<T_SwitchInstance *>(ioInstance);
    T_SpiceMosInstance &spice = instance.mSpice;
    const T_SpiceMosGeometry &geometry = mos_SpiceGeometry(ioInstance);
    const T_MosInstanceHead &h = ioInstance->mHead;
    const T_MosJunctionCharges &j = instance.mJunctions = mos_JunctionCharges(ioInstance, inVt);
    double c = geometry.mCgsOverlap;
    double cb = geometry.mCgbOverlap;
    double vD = inVt[h.mDrain];
    double vG = inVt[h.mGate];
    double vS = inVt[h.mSource];
    double vB = inVt[h.mBulk];
    // Charges of drain, gate and source. The bulk's is not stored, as it is the negative of their
    // sum.
    spice.mQ[0] = -c * (vG - vD) + j.mQbdDrain;
    spice.mQ[1] = c * (vG - vS) + c * (vG - vD) + cb * (vG - vB);
    spice.mQ[2] = -c * (vG - vS) + j.mQbsSource;
    // Derivatives of the three charges, in rows, by the drain, gate and source voltages, in
    // columns; a change to a charge above needs the matching change here. What is left in a row's
    // sum is the coupling to the bulk: with c = 1 fF and cb = 0.2 fF the gate row is -1, 2.2, -1
    // and leaves 0.2.
    const double capacitances[3][3] = {
        {j.mCapBd + c, -c, 0.0}, {-c, 2.0 * c + cb, -c}, {0.0, -c, c + j.mCapBs}};
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            spice.mC[row][column] = capacitances[row][column];
}

// Supplies the variables that depend on the switch's own structures; any other index reads as 0.
double switchVariable(const T_MosInstance *inInstance, int16_t inIndex) {
    const T_MosJunctionCharges &j = switchOf(inInstance).mJunctions;
    switch (inIndex) {
    case MOS_COX_WL:
        return mos_SpiceGeometry(inInstance).mCoxWL;
    case MOS_CBDJ:
        return j.mCapBd;
    case MOS_CBSJ:
        return j.mCapBs;
    default:
        return 0.0;
    }
}

// The common table up to its junction capacitances, which the switch calls CBD and CBS.
const char *const kSwitchVariables[MOS_QBDJ + 1] = {
    "TYPE", "RD_NET", "RS_NET", "IDS",  "GM",   "GDS",    "GMBS",   "VDSAT",     "VTH", "DELVTO",
    "COX",  "COX_WL", "W",      "L",    "WEFF", "LEFF",   "POWER",  "AD",        "AS",  "PD",
    "PS",   "ITHN",   "IFLN",   "OTHN", "OFLN", "INOISE", "ONOISE", "BETA",      "IBD", "IBS",
    "GBD",  "GBS",    "CGB",    "CGS",  "CGD",  "CBD",    "CBS",    "NEXT_INDEX"};

} // namespace

// Connects the switch to the common layer: the sizes are those of the extended structures, because
// the hooks cast to them and reach past the common part. Card handling goes through defaults,
// keywords and derivation, sizes through switchInitGeometry, and a bias point through
// switchCurrent and switchCharges. The entries are positional and must keep the order of
// T_MosLevel.
const T_MosLevel gMosLevel = {"SWITCH",
                              sizeof(T_SwitchModel),
                              sizeof(T_SwitchGeometry),
                              sizeof(T_SwitchInstance),
                              switchSetDefaults,
                              switchReadKeyword,
                              switchDerive,
                              switchInitGeometry,
                              switchInitInstance,
                              switchVariable,
                              switchCurrent,
                              switchCharges,
                              nullptr};

KORVA_MOS_DATED_MODEL_EXPORTS("Jun 29 2005")
KORVA_MOS_INSTANCE_EXPORTS
KORVA_MOS_FRAME_EXPORTS

KORVA_PLUGIN_EXPORT void M_Current(T_DeviceInstance *ioInstance, double *inVt) {
    switchCurrent(reinterpret_cast<T_MosInstance *>(ioInstance), inVt);
}

// The switch's threshold keeps no body term: the SPICE levels' update with GAMMA 0.
KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    mos_InitSpiceModel(reinterpret_cast<T_MosModel *>(ioModel), inTemperature);
}

KORVA_PLUGIN_EXPORT int16_t M_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return device_FindVariable(kSwitchVariables, MOS_QBDJ + 1, inName);
}

KORVA_PLUGIN_EXPORT double M_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    // Indices from MOS_QBDJ on, the closing NEXT_INDEX included, have no value here and read as 0.
    return inIndex < MOS_QBDJ ? mos_GetInternalVariableValue(inInstance, inIndex) : 0.0;
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const auto [common, p, m, vds, vgs, vbs] =
        mos_BeginListing(inInstance, inVt, "model 0 (switch)");
    const T_MosJunctionCharges &j = switchOf(common).mJunctions;
    const T_SpiceMosGeometry &geometry = mos_SpiceGeometry(common);
    // Mode 2 prints a short line, mode 1 the full listing, and mode 3 the sizes followed by the
    // full listing through the fallthrough. Other modes add nothing after the opening.
    switch (inMode) {
    case 2:
        KORVA_Message("  Ids  =%13.5e, Vds-Vdsat  =%13.5e\n", common->mDrainChannelCurrent * m,
                      vds - common->mVdsat);
        return;
    case 3:
        mos_ListSizes(common);
        [[fallthrough]];
    case 1:
        // Currents and conductances are multiplied by m. Vdsat and Vth are held in the n-type
        // frame and p turns them back to the device's sign; the current already has its terminal
        // sign.
        KORVA_Message("  Ids  =%13.5e,  Vdsat =%13.5e,  Vth  =%13.5e\n",
                      common->mDrainChannelCurrent * m, p * common->mVdsat, p * common->mVth);
        KORVA_Message("  Vds  =%13.5e,  Vgs   =%13.5e,  Vbs  =%13.5e\n", vds, vgs, vbs);
        KORVA_Message("  Gds  =%13.5e,  Gm    =%13.5e,  Gmbs =%13.5e\n", common->mGds * m,
                      common->mGm * m, common->mGmbs * m);
        KORVA_Message("  Cgbo =%13.5e,  Cgso  =%13.5e,  Cgdo =%13.5e\n", geometry.mCgbOverlap * m,
                      geometry.mCgsOverlap * m, geometry.mCgsOverlap * m);
        KORVA_Message("  Cbd  =%13.5e,  Cbs   =%13.5e\n", j.mCapBd * m, j.mCapBs * m);
        return;
    default:
        return;
    }
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    const auto *common = reinterpret_cast<const T_MosModel *>(inModel);
    const T_SwitchModel &model = *reinterpret_cast<const T_SwitchModel *>(common);
    const T_SpiceMosModel &spice = model.mSpice;
    const T_MosModel &m = *common;
    KORVA_Message("Model: %s, SWITCH, Type: %s\n\n", m.mHead.mHead.mName, mos_PolarityName(m));
    KORVA_Message(" DC Parameters\n");
    // Inverting the stored conductances shows the resistances in effect, so a card RON of 0
    // appears as 0.001.
    KORVA_Message("   RON     =%13g,  ROFF    =%13g,  TRW     =%13g\n", 1.0 / model.mGon,
                  1.0 / model.mGoff, model.mTrw);
    KORVA_Message("   PHI(T)  =%13g,  VTO(T)  =%13g,  KP(T)   =%13g\n", spice.mPhiT, m.mVtoT,
                  spice.mKpT);
    KORVA_Message("   RD      =%13g,  RS      =%13g,  RSH     =%13g\n", m.mRdT, m.mRsT, m.mRshT);
    KORVA_Message("   RDC     =%13g,  RSC     =%13g,  LDIF    =%13g\n", m.mRdc, m.mRsc, m.mLdif);
    KORVA_Message("   IS      =%13g,  JS      =%13g,  UO(T)   =%13g\n", m.mIsT, m.mJsT, m.mUoT);
    KORVA_Message("   NSS=%13g\n", spice.mNss);
    mos_DumpCapacitances(spice);
    KORVA_Message(" dW and dL Parameters\n");
    KORVA_Message("   DL      =%13g,  DW      =%13g,  LD      =%13g\n", spice.mDl, spice.mDw,
                  m.mLd);
    KORVA_Message(" Flicker Noise Parameters\n");
    KORVA_Message("   AF      =%13g,  KF      =%13g\n", m.mAf, m.mKf);
    KORVA_Message(" Process Parameters\n");
    KORVA_Message("   TOX     =%13g,  GAMMA   =%13g,  NSUB    =%13g\n", m.mTox, spice.mGamma,
                  m.mNsub);
    mos_DumpGeometryRange(m);
    return 1;
}
