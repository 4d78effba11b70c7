// The AMS MOS transistor on the common MOS layer and the SPICE-level load frame: the level-2
// channel in the n-type frame with a short-channel body factor F, a narrow-width term delta,
// a smooth passage from weak to strong inversion, mobility reduction, velocity saturation and
// a soft limit between the linear and saturated regions:
//
//   Ids = beta / (FL Fmu) ((vgse - vbin - (1 + delta) Vde / 2) Vde - 2/3 F gamma (b^3 - s^3))
//
// with s = sqrt(PHI - vbs), b = sqrt(PHI + Vde - vbs) and Vde the drain voltage held below the
// saturation voltage. The gate charges are Meyer's, integrated as levels 1 and 2 do; every
// derivative is exact (dual numbers).
#include <algorithm>
#include <cmath>
#include <iterator>

#include "korva/circuit.h"
#include "korva/messages.h"
#include "models/common/devices.h"
#include "models/common/dual.h"
#include "models/common/physics.h"
#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_frame.h"
#include "models/mos_common/mos_meyer.h"
#include "models/mos_common/mos_spice.h"

namespace {

constexpr double kAmsNarrowFactor = 8.136278394671435e-11; // pi eps_si / 4
constexpr double kAmsCriticalField = 1.035943139907e-8;    // eps_si, with UCRIT in V/cm
constexpr double kAmsFastStates = 1.6021918000000002e-15;  // q times cm^2 per m^2
constexpr double kAmsTwoEpsSiOverQ = 1293157460.8071268;   // per m, with NSUB per m^3

// Level 2's card: LAMBDA read, nsub per cm^3, UO in cm^2/Vs.
const T_SpiceCard kAmsCard = {true, true, true, false};

// mSpice stays first because the common layer hands the record around as T_MosModel and amsModel
// casts it back; the first members of the size and instance records are bound in the same way.
struct T_AmsModel {
    T_SpiceMosModel mSpice;
    double mUcrit;
    double mUexp;
    double mUtra;
    double mDelta;
    double mXj;
    double mVmax;
    double mNeff;
    double mNfs; // per cm^2
    double mLd2; // lateral diffusion of the channel
    double mWd;
    double mXl;
    double mXw;
    double mLs;
    double mXd; // depletion width per sqrt(V)
};

struct T_AmsGeometry {
    T_SpiceMosGeometry mSpice;
    double mDelta; // narrow-width factor of the size
};

struct T_AmsInstance {
    T_MeyerMosInstance mMeyer;
};

const T_AmsModel &amsModel(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_AmsModel *>(mos_ModelOf(inInstance));
}

T_AmsModel *amsModel(T_MosModel *inModel) {
    return reinterpret_cast<T_AmsModel *>(inModel);
}

// mos_SetSpiceDefaults runs first so that the values below replace its own. NSUB is held per m^3,
// so 1e22 is 1e16 per cm^3.
void amsSetDefaults(T_MosModel *ioModel) {
    mos_SetSpiceDefaults(ioModel);
    T_AmsModel *model = amsModel(ioModel);
    ioModel->mNsub = 1e22;
    ioModel->mLdif = 0.0;
    model->mUcrit = 1e4;
    model->mUtra = 0.02;
    model->mXj = 2.5e-7;
    // Must not be zero: amsChannel divides by its square root.
    model->mNeff = 1.0;
    model->mLs = 0.5;
}

// The model's own words are tried first and so win over a SPICE word of the same name; LD, for
// one, lands in mLd2, the diffusion that amsInitGeometry takes off the length.
bool amsReadKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    T_AmsModel *model = amsModel(ioModel);
    const T_MosKeyword keywords[] = {
        {"UCRIT", &model->mUcrit, 1.0}, {"UEXP", &model->mUexp, 1.0}, {"UTRA", &model->mUtra, 1.0},
        {"DELTA", &model->mDelta, 1.0}, {"XJ", &model->mXj, 1.0},     {"LD", &model->mLd2, 1.0},
        {"VMAX", &model->mVmax, 1.0},   {"NFS", &model->mNfs, 1.0},   {"NEFF", &model->mNeff, 1.0},
        {"LS", &model->mLs, 1.0},       {"WD", &model->mWd, 1.0},     {"XL", &model->mXl, 1.0},
        {"XW", &model->mXw, 1.0},
    };
    if (mos_StoreKeyword(keywords, static_cast<int>(std::size(keywords)), inName, inValue))
        return true;
    return mos_ReadSpiceKeyword(ioModel, inName, inValue, kAmsCard);
}

void amsDerive(T_MosModel *ioModel) {
    mos_DeriveSpiceCard(ioModel, kAmsCard);
}

void amsInitGeometry(T_MosInstance *ioInstance, double) {
    const T_AmsModel &model = amsModel(ioInstance);
    auto *geometry = reinterpret_cast<T_AmsGeometry *>(ioInstance->mGeometry);
    T_SpiceMosGeometry &g = geometry->mSpice;
    // Runs before the effective sizes are set here; whatever is built on weff or leff has to stay
    // below those assignments.
    mos_InitSpiceGeometry(ioInstance, model.mLd2);
    const T_MosModel &m = model.mSpice.mCommon;
    // The width loses WD on each side; both sizes take XW and XL.
    g.mCommon.mWeff = m.mWmlt * g.mCommon.mW + model.mXw - 2.0 * model.mWd;
    g.mCommon.mLeff = m.mLmlt * g.mCommon.mL + model.mXl - 2.0 * model.mLd2;
    double weff = g.mCommon.mWeff;
    double leff = g.mCommon.mLeff;
    g.mCoxWL = m.mCox * weff * leff;
    g.mCox23 = 2.0 / 3.0 * g.mCoxWL;
    g.mCoxOverPhi = g.mCoxWL / model.mSpice.mPhiT;
    g.mBetaGeo = model.mSpice.mKpT * weff / leff;
    g.mCgsOverlap = model.mSpice.mCrec * weff;
    g.mCgbOverlap = model.mSpice.mCgbo * leff;
    // A pure ratio that shrinks with width: DELTA 1, Cox 2.3e-3 F/m^2 and a width of 1 um give
    // about 0.035.
    geometry->mDelta = model.mDelta * kAmsNarrowFactor / (m.mCox * weff);
}

// The oriented drain current with its derivatives by vgs, vds, vbs.
struct T_AmsChannel {
    T_Dual mIds;
    T_Dual mVth;
    T_Dual mVdsat;
};

// Works on dual numbers, so the derivatives come out of the same arithmetic as the current. The
// order is fixed by dependence: body factor, threshold, effective gate voltage, mobility,
// saturation voltage, limited drain voltage, channel shortening, current. The voltages must
// already be oriented, and inVt is the thermal voltage.
T_AmsChannel amsChannel(const T_MosInstance *inInstance, double inVgs, double inVds, double inVbs,
                        double inVt) {
    const T_AmsModel &model = amsModel(inInstance);
    const T_SpiceMosModel &spice = model.mSpice;
    const T_MosModel &m = spice.mCommon;
    const T_AmsGeometry &geometry = *reinterpret_cast<const T_AmsGeometry *>(inInstance->mGeometry);
    double leff = geometry.mSpice.mCommon.mLeff;
    double delta = geometry.mDelta;
    double phi = spice.mPhiT;
    double sphi = std::sqrt(phi);
    double phi32 = phi * sphi;
    double gamma = spice.mGamma;
    double xd = model.mXd;
    double xj = model.mXj;
    double cox = m.mCox;
    double lm = xd * std::sqrt(m.mPbT);
    // The slots 0, 1 and 2 are the derivative positions that amsPass reads back as gm, gds and
    // gmbs.
    T_Dual vgs = dual_Variable(inVgs, 0);
    T_Dual vds = dual_Variable(inVds, 1);
    T_Dual vbs = dual_Variable(inVbs, 2);
    T_Dual sarg;
    T_Dual sargSlope;
    T_Dual barg;
    T_Dual bargSlope;
    mos_DepletionRoot(vbs, phi, sphi, phi32, &sarg, &sargSlope);
    // The drain-end root with the full drain voltage serves the body factor only; the current uses
    // bargE, taken at the limited Vde.
    mos_DepletionRoot(vbs - vds, phi, sphi, phi32, &barg, &bargSlope);
    // A body factor that never falls below what the depletion width at PB leaves.
    auto soft = [&](const T_Dual &inF) {
        // Value and slope join at F leff = lm, and the result stays positive even for a negative
        // F. With lm 0.2 um and leff 1 um, F = 0.1 becomes 0.2 / 1.5 = 0.133 and F = 0 becomes
        // 0.1. FL goes through the same function, which keeps the later division by it finite.
        return inF.v * leff < lm ? lm / ((lm - inF * leff) / lm + 1.0) / leff : inF;
    };
    // Stays 1 when XJ is 0, as the expression divides by XJ; otherwise the source and drain ends
    // each contribute half of the reduction.
    T_Dual f = dual_Constant(1.0);
    if (xj > 0.0)
        f = soft(1.0 - (sqrt(1.0 + 2.0 * xd * sarg / xj) - 1.0) * xj / (2.0 * leff) -
                 (sqrt(1.0 + 2.0 * xd * barg / xj) - 1.0) * xj / (2.0 * leff));
    T_Dual gammaS = f * gamma;
    T_Dual vbin = spice.mVbiT + inInstance->mDelvto + delta * sarg * sarg;
    T_Dual vth = vbin + gammaS * sarg;
    // The root falls as vbs rises, so its slope is negative and subtracting it raises xn. A larger
    // xn makes the current fall more slowly below threshold.
    T_Dual xn = 1.0 + delta - gammaS * sargSlope + model.mNfs * kAmsFastStates / cox;
    T_Dual nArg = (vgs - vth) / (xn * inVt);
    T_Dual vgse = vgs;
    // Beyond 50 on either side, log(1 + exp(x)) is 0 or x to within rounding, so the exponential
    // is skipped and cannot overflow. At the threshold itself vgse lies xn inVt ln 2 above vth,
    // about 27 mV for xn 1.5 and 25.85 mV.
    if (nArg.v < -50.0)
        vgse = vth;
    else if (nArg.v <= 50.0)
        vgse = vth + xn * inVt * log(1.0 + exp(nArg));
    T_Dual fMu =
        1.0 + (vgse - vth) * cox / (kAmsCriticalField * model.mUcrit) + model.mUexp * (sarg - sphi);
    T_Dual mu = m.mUoT / fMu;
    // Here u is the Vde at which the slope of the current expression by Vde reaches zero. With y =
    // u + sarg^2 and a = gammaS / (1 + delta) it solves s - y = a sqrt(y), and g2 is a^2 / 2. For
    // a 0.5, s 1.6 and sarg^2 0.6, g2 is 0.125 and u about 0.48 V.
    T_Dual g2 = 0.5 * (gammaS / (1.0 + delta)) * (gammaS / (1.0 + delta));
    T_Dual s = (vgse - vbin) / (1.0 + delta) + sarg * sarg;
    T_Dual u = (s - sarg * sarg) + g2 - sqrt(g2 * (2.0 * s + g2));
    // Without VMAX there is no velocity saturation.
    T_Dual vdsat = u;
    if (model.mVmax > 0.0) {
        T_Dual vv = model.mVmax * leff / mu;
        // A smooth minimum that lies below both limits: u = vv = 1 V gives 0.586 V, and a very
        // large vv leaves u.
        vdsat = u + vv - sqrt(u * u + vv * vv);
    }
    T_Dual vde = vdsat;
    if (vdsat.v > 0.0) {
        T_Dual r = vds / vdsat;
        // The floor of 0.02 bounds the inner exponent 1 / a at 50. With that floor, vds = vdsat
        // gives vdsat / 2^0.02, about 0.986 vdsat. Below a ratio of 0.02 Vde is vds itself, and
        // above 50 it stays at vdsat, so the power cannot overflow.
        double a = std::max(model.mUtra, 0.02);
        if (r.v < 0.02)
            vde = vds;
        else if (r.v <= 50.0)
            vde = vds / pow(1.0 + pow(r, 1.0 / a), a);
    }
    T_Dual bargE;
    T_Dual bargESlope;
    mos_DepletionRoot(vbs - vde, phi, sphi, phi32, &bargE, &bargESlope);
    double xdv = xd / std::sqrt(model.mNeff);
    T_Dual xlv = model.mVmax * xdv / (2.0 * mu);
    // The drain voltage beyond Vde shortens the channel. Without VMAX xlv is 0 and a plain square
    // root remains; NEFF above 1 narrows the depletion width and weakens the effect.
    T_Dual fl = soft(1.0 - (sqrt(vds - vde + xlv * xlv) - xlv) * xdv / leff);
    T_Dual betaE = inInstance->mBeta / (fl * fMu);
    T_AmsChannel c;
    // Without drain voltage the current and its derivatives by vgs and vbs are zero, and the slope
    // by vds is betaE (vgse - vth), since vbin + gammaS sarg is vth. Only values are used here, so
    // the root in FL, whose slope is unbounded at zero, does not reach the conductances.
    if (inVds == 0.0) {
        c.mIds = {0.0, {0.0, (betaE * (vgse - vth)).v, 0.0}};
    } else {
        c.mIds = betaE * ((vgse - vbin - (1.0 + delta) * vde / 2.0) * vde -
                          2.0 / 3.0 * gammaS * (dual_Cube(bargE) - dual_Cube(sarg)));
    }
    c.mVth = vth;
    c.mVdsat = vdsat;
    return c;
}

// One load: the terminal voltages are oriented, the channel is evaluated, and its threshold and
// saturation voltage go to the Meyer layer. The drain row is written last, from the conductances
// just stored, and needs bias.mReversed because they belong to the oriented device.
void amsPass(T_MosInstance *ioInstance, const double inV[4], double outRow[4]) {
    T_MosBias bias = mos_MeyerBias(ioInstance, inV, amsModel(ioInstance).mLs);
    T_AmsChannel c = amsChannel(ioInstance, bias.mVgs, bias.mVds, bias.mVbs,
                                kBoltzmannOverCharge * KORVA_GetFTemperature());
    mos_MeyerThresholds(ioInstance, c.mVth, c.mVdsat);
    ioInstance->mGm = c.mIds.d[0];
    ioInstance->mGds = c.mIds.d[1];
    ioInstance->mGmbs = c.mIds.d[2];
    // Into the drain when it is the higher terminal, whatever the polarity.
    ioInstance->mDrainChannelCurrent = inV[2] > inV[0] ? -c.mIds.v : c.mIds.v;
    mos_DrainRow(ioInstance->mGm, ioInstance->mGds, ioInstance->mGmbs, bias.mReversed, outRow);
}

} // namespace

KORVA_MOS_MEYER_PLUGIN("AMS", T_AmsModel, T_AmsGeometry, T_AmsInstance, amsSetDefaults,
                       amsReadKeyword, amsDerive, amsInitGeometry, amsPass)

namespace {

// The common table up to CGD, four places without a name, then the junctions' charges.
constexpr int16_t kAmsJunctionsAt = MOS_CGD + 5;
// CGD is entry 34 of the name table, so the junction entries start at 39 and NEXT_INDEX sits at
// 43. A name's position is its index, so the blank places must stay.
constexpr int16_t kAmsVariables = kAmsJunctionsAt + 4;

const char *const kAmsVariableNames[kAmsVariables + 1] = {
    "TYPE",   "RD_NET", "RS_NET", "IDS",  "GM",   "GDS",  "GMBS", "VDSAT",     "VTH",
    "DELVTO", "COX",    "COX_WL", "W",    "L",    "WEFF", "LEFF", "POWER",     "AD",
    "AS",     "PD",     "PS",     "ITHN", "IFLN", "OTHN", "OFLN", "INOISE",    "ONOISE",
    "BETA",   "IBD",    "IBS",    "GBD",  "GBS",  "CGB",  "CGS",  "CGD",       "",
    "",       "",       "",       "CBDJ", "CBSJ", "QBDJ", "QBSJ", "NEXT_INDEX"};

} // namespace

KORVA_PLUGIN_EXPORT int16_t M_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    // The blank places in the table would otherwise match an empty name and yield an index.
    if (inName[0] == '\0')
        return -1;
    return device_FindVariable(kAmsVariableNames, kAmsVariables + 1, inName);
}

KORVA_PLUGIN_EXPORT double M_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    if (inIndex == MOS_VTH || inIndex == MOS_DELVTO || inIndex < 0 || inIndex >= kAmsVariables)
        return 0.0;
    if (inIndex <= MOS_CGD)
        return mos_GetInternalVariableValue(inInstance, inIndex);
    // Moves the four junction entries onto the common table's own run: 39 becomes MOS_CBDJ and 40
    // the one after it.
    if (inIndex >= kAmsJunctionsAt)
        return mos_GetInternalVariableValue(inInstance, inIndex - kAmsJunctionsAt + MOS_CBDJ);
    return 0.0;
}

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    auto *common = reinterpret_cast<T_MosModel *>(ioModel);
    mos_InitSpiceModel(common, inTemperature);
    // NSUB of 1e22 per m^3 gives about 0.36 um per sqrt(V); it must not be zero.
    amsModel(common)->mXd = std::sqrt(kAmsTwoEpsSiOverQ / common->mNsub);
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const T_MosListingStart start = mos_BeginListing(inInstance, inVt, "model AMS");
    const auto [instance, p, m, vds, vgs, vbs] = start;
    const T_MeyerMosInstance *meyer = mos_MeyerInstance(instance);
    const T_SpiceMosGeometry &g = mos_SpiceGeometry(instance);
    double ids = instance->mDrainChannelCurrent * m;
    // Mode 2 is the one-line form. Modes 1 and 3 share the full listing, with the sizes ahead of
    // it in mode 3.
    if (inMode == 2) {
        KORVA_Message("  Ids  =%13.5e,  Vds-Vdsat  =%13.5e\n", ids, vds - p * instance->mVdsat);
        return;
    }
    if (inMode != 1 && inMode != 3)
        return;
    if (inMode == 3)
        mos_ListSizes(instance);
    KORVA_Message("  Ids  =%13.5e,  Vdsat=%13.5e,  Vth  =%13.5e\n", ids, p * instance->mVdsat,
                  p * instance->mVth);
    mos_ListBias(start, g.mCgbOverlap, g.mCgsOverlap);
    KORVA_Message("  Cbd  =%13.5e,  Cbs  =%13.5e\n", meyer->mCapBd * m, meyer->mCapBs * m);
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    const auto &model = *reinterpret_cast<const T_AmsModel *>(inModel);
    const T_SpiceMosModel &s = model.mSpice;
    const T_MosModel &m = s.mCommon;
    KORVA_Message("Model: %s, AMS, Type: %s\n\n", m.mHead.mHead.mName, mos_PolarityName(m));
    KORVA_Message(" DC Parameters\n");
    KORVA_Message("   PHI(T)  =%13g,  VTO(T)  =%13g,  UO(T)    =%13g\n", s.mPhiT, m.mVtoT, m.mUoT);
    KORVA_Message("   UCRIT   =%13g,  UEXP    =%13g,  LAMBDA(T)=%13g\n", model.mUcrit, model.mUexp,
                  s.mLambdaT);
    KORVA_Message("   NFS     =%13g,  DELTA   =%13g,  XJ       =%13g\n", model.mNfs, model.mDelta,
                  model.mXj);
    KORVA_Message("   UTRA    =%13g,  NEFF    =%13g,  VMAX     =%13g\n", model.mUtra, model.mNeff,
                  model.mVmax);
    KORVA_Message("   RD(T)   =%13g,  RS(T)   =%13g,  RSH      =%13g\n", m.mRdT, m.mRsT, m.mRshT);
    KORVA_Message("   RDC     =%13g,  RSC     =%13g,  LDIF     =%13g\n", m.mRdc, m.mRsc, m.mLdif);
    // Converted back from per m^3 to the card's per cm^3.
    KORVA_Message("   IS(T)   =%13g,  JS(T)   =%13g,  NSUB(T)  =%13g\n", m.mIsT, m.mJsT,
                  m.mNsub * 1e-6);
    KORVA_Message("   NSS     =%13g,  KP(T)   =%13g\n", s.mNss, s.mKpT);
    KORVA_Message(" dW and dL Parameters\n");
    KORVA_Message("   DL      =%13g,  WD      =%13g,  LD       =%13g\n", s.mDl, model.mWd,
                  model.mLd2);
    KORVA_Message(" C-V  Parameters\n");
    KORVA_Message("   CGSO    =%13g,  CGDO    =%13g,  CGBO     =%13g\n", s.mCrec, s.mCrec, s.mCgbo);
    KORVA_Message("   CJ(T)   =%13g,  CJSW(T) =%13g,  PB(T)    =%13g\n", m.mCjT, m.mCjswT, m.mPbT);
    KORVA_Message("   MJ      =%13g,  MJSW    =%13g,  FC       =%13g\n", m.mMj, m.mMjsw, s.mFc);
    KORVA_Message(" Flicker Noise Parameters");
    KORVA_Message("   AF      =%13g,  KF      =%13g\n", m.mAf, m.mKf);
    KORVA_Message(" Process Parameters\n");
    KORVA_Message("   TOX     =%13g,  GAMMA   =%13g", m.mTox, s.mGamma);
    mos_DumpGeometryRange(m);
    return 1;
}
