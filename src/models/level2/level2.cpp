// The level-2 MOS transistor (Grove-Frohman) on the common MOS layer and the SPICE-level load
// frame. In the n-type frame, with the bulk charge term body = (phi - vbs + vds)^1.5 -
// (phi - vbs)^1.5 and vbin = VBI(T) + DELVTO + factor (phi - vbs):
//
//   linear      ids = beta' ((vgs - vbin - eta vds / 2) vds - 2/3 gamma_sd body)
//   saturation  the same at vdsat (Grove-Frohman; with VMAX Baum's quartic in the velocity-
//               limited saturation voltage), beta' = beta ufact / (1 - lambda vds)
//   below von   with NFS, the current at von falling exponentially with slope 1 / (n Vt)
//
// gamma_sd shortens the body effect by the junction depth XJ, ufact is the mobility reduction
// (UCRIT / vgst)^UEXP, and lambda, when not on the card, comes from the depletion width of the
// drain. The bulk junctions, the Meyer gate charges and the junction depletion charges are
// those the SPICE levels share.
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <strings.h>

#include "korva/circuit.h"
#include "models/common/dual.h"
#include "models/common/physics.h"
#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_frame.h"
#include "models/mos_common/mos_meyer.h"
#include "models/mos_common/mos_spice.h"

namespace {

constexpr double kNarrowFactor = 8.136278394671435e-11; // pi eps_si / 4
constexpr double kCriticalField = 1.035943139907e-8;    // eps_si, with UCRIT in V/cm
constexpr double kQPerSquareCm = 1.6021918e-15;         // q times cm^2 per m^2
constexpr double kTwoEpsSiOverQ = 1293157460.8071268;   // per m, with NSUB per m^3
constexpr double kSmallVds = 1e-8;
constexpr double kPunchThroughWidth = 0.25e-6; // m, without NSUB
constexpr double kRootTolerance = 1e-6;

const T_SpiceCard kCard = {true, true, true, false};

struct T_Level2Model {
    T_SpiceMosModel mSpice;
    double mDelta;
    double mXj;
    double mNfs; // per cm^2
    double mUcrit;
    double mUexp;
    double mVmax;
    double mNeff;
    double mLd2; // lateral diffusion of the channel; the common LD of the series resistors stays 0
    double mLs;
    double mXd; // depletion-width coefficient, m per sqrt(V)
};

struct T_Level2Geometry {
    T_SpiceMosGeometry mSpice;
    double mSqrtPhi;
    double mPhi32;
    double mFactor; // narrow-width threshold factor
    double mEta;
    double mCfs;
    double mSqrtPb;
};

struct T_Level2Instance {
    T_MeyerMosInstance mMeyer;
    double mVon; // oriented
};

const T_Level2Model &modelOf(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_Level2Model *>(mos_ModelOf(inInstance));
}

T_Level2Model *level2Model(T_MosModel *inModel) {
    return reinterpret_cast<T_Level2Model *>(inModel);
}

const T_Level2Geometry &geometryOf(const T_MosInstance *inInstance) {
    return *reinterpret_cast<const T_Level2Geometry *>(inInstance->mGeometry);
}

void setDefaults(T_MosModel *ioModel) {
    mos_SetSpiceDefaults(ioModel);
    T_Level2Model *model = level2Model(ioModel);
    model->mUcrit = 1e4;
    model->mNeff = 1.0;
    model->mLs = 0.5;
}

bool readKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    T_Level2Model *model = level2Model(ioModel);
    double ignored = 0.0;
    const T_MosKeyword keywords[] = {
        {"UCRIT", &model->mUcrit, 1.0}, {"UEXP", &model->mUexp, 1.0}, {"UTRA", &ignored, 1.0},
        {"DELTA", &model->mDelta, 1.0}, {"XJ", &model->mXj, 1.0},     {"LD", &model->mLd2, 1.0},
        {"VMAX", &model->mVmax, 1.0},   {"NFS", &model->mNfs, 1.0},   {"NEFF", &model->mNeff, 1.0},
        {"LS", &model->mLs, 1.0},
    };
    if (mos_StoreKeyword(keywords, std::size(keywords), inName, inValue))
        return true;
    return mos_ReadSpiceKeyword(ioModel, inName, inValue, kCard);
}

void derive(T_MosModel *ioModel) {
    mos_DeriveSpiceCard(ioModel, kCard);
}

void initGeometry(T_MosInstance *ioInstance, double) {
    const T_Level2Model &model = modelOf(ioInstance);
    mos_InitSpiceGeometry(ioInstance, model.mLd2);
    auto *geometry = reinterpret_cast<T_Level2Geometry *>(ioInstance->mGeometry);
    const T_SpiceMosGeometry &g = geometry->mSpice;
    double phi = model.mSpice.mPhiT;
    geometry->mSqrtPhi = std::sqrt(phi);
    geometry->mPhi32 = phi * geometry->mSqrtPhi;
    geometry->mFactor = g.mCommon.mLeff * model.mDelta * kNarrowFactor / g.mCoxWL;
    geometry->mEta = 1.0 + geometry->mFactor;
    geometry->mCfs = model.mNfs * kQPerSquareCm;
    geometry->mSqrtPb = std::sqrt(model.mSpice.mCommon.mPbT);
}

// The velocity-limited saturation voltage: the smallest positive root x of
// x^4 + a1 x^3 + b1 x^2 + c1 x + d1 gives vdsat = x^2 - (phi - vbs); false without one.
bool baumSaturation(double inA1, double inB1, double inC1, double inD1, double *outX) {
    double a = -inB1;
    double b = inA1 * inC1 - 4.0 * inD1;
    double c = -inD1 * (inA1 * inA1 - 4.0 * inB1) - inC1 * inC1;
    double r = -a * a / 3.0 + b;
    double s = 2.0 * a * a * a / 27.0 - a * b / 3.0 + c;
    double discriminant = s * s / 4.0 + r * r * r / 27.0;
    double p2 = std::sqrt(std::fabs(discriminant));
    double y3 = 0.0;
    if (discriminant >= 0.0) {
        y3 = std::cbrt(std::fabs(-s / 2.0 + p2)) + std::cbrt(std::fabs(-s / 2.0 - p2)) - a / 3.0;
    } else {
        double ro = std::pow(s * s / 4.0 + std::fabs(discriminant), 1.0 / 6.0);
        double fi = std::atan(-2.0 * p2 / s);
        y3 = 2.0 * ro * std::cos(fi / 3.0) - a / 3.0;
    }
    double a3 = std::sqrt(inA1 * inA1 / 4.0 - inB1 + y3);
    double b3 = std::sqrt(y3 * y3 / 4.0 - inD1);
    bool found = false;
    for (double sig2 : {1.0, -1.0}) {
        for (double sig1 : {1.0, -1.0}) {
            double a4 = inA1 / 2.0 + sig1 * a3;
            double b4 = y3 / 2.0 + sig2 * b3;
            double delta = a4 * a4 / 4.0 - b4;
            if (delta < 0.0)
                continue;
            for (double x : {-a4 / 2.0 + std::sqrt(delta), -a4 / 2.0 - std::sqrt(delta)}) {
                double poly = (((x + inA1) * x + inB1) * x + inC1) * x + inD1;
                if (x > 0.0 && std::fabs(poly) <= kRootTolerance && (!found || x < *outX)) {
                    *outX = x;
                    found = true;
                }
            }
        }
    }
    return found;
}

// The root of the quartic with its derivatives through those of the coefficients.
T_Dual quarticRoot(double inX, const T_Dual &inA1, const T_Dual &inB1, const T_Dual &inC1,
                   const T_Dual &inD1) {
    double x = inX;
    double slope = ((4.0 * x + 3.0 * inA1.v) * x + 2.0 * inB1.v) * x + inC1.v;
    T_Dual root = dual_Constant(x);
    for (int i = 0; i < 3; i++)
        root.d[i] = -(((inA1.d[i] * x + inB1.d[i]) * x + inC1.d[i]) * x + inD1.d[i]) / slope;
    return root;
}

// The oriented drain current with its derivatives by vgs, vds, vbs.
struct T_Channel {
    T_Dual mCd;
    double mVon;
    T_Dual mVth; // the threshold of Meyer's capacitances
    T_Dual mVdsat;
    bool mSubthreshold;
    bool mKeptGm; // vdsat <= 0 below von: gm and gmbs of the previous evaluation
};

T_Channel channel(const T_MosInstance *inInstance, double inVgs, double inVds, double inVbs,
                  double inVt) {
    const T_Level2Model &model = modelOf(inInstance);
    const T_SpiceMosModel &spice = model.mSpice;
    const T_MosModel &m = spice.mCommon;
    const T_Level2Geometry &geometry = geometryOf(inInstance);
    double leff = geometry.mSpice.mCommon.mLeff;
    double weff = geometry.mSpice.mCommon.mWeff;
    double coxWL = geometry.mSpice.mCoxWL;
    double factor = geometry.mFactor;
    double eta = geometry.mEta;
    double phi = spice.mPhiT;
    double sphi = geometry.mSqrtPhi;
    double sphi3 = geometry.mPhi32;
    double gamma = spice.mGamma;
    double xd = model.mXd;
    double xj = model.mXj;
    bool subthreshold = model.mNfs != 0.0 && coxWL != 0.0;
    T_Dual lvgs = dual_Variable(inVgs, 0);
    T_Dual lvds = dual_Variable(inVds, 1);
    T_Dual lvbs = dual_Variable(inVbs, 2);
    T_Channel out;
    out.mCd = dual_Constant(0.0);
    out.mVdsat = dual_Constant(0.0);
    out.mSubthreshold = false;
    out.mKeptGm = false;

    T_Dual sarg;
    T_Dual dsrgdb;
    T_Dual barg;
    T_Dual dbrgdb;
    mos_DepletionRoot(lvbs, phi, sphi, sphi3, &sarg, &dsrgdb);
    mos_DepletionRoot(lvbs - lvds, phi, sphi, sphi3, &barg, &dbrgdb);

    // Threshold: the junction depth shares the depletion charge with drain and source.
    T_Dual vbin = spice.mVbiT + inInstance->mDelvto + factor * (phi - lvbs);
    T_Dual gamasd = dual_Constant(gamma);
    T_Dual dgddvb = dual_Constant(0.0);
    if ((gamma > 0.0 || m.mNsub > 0.0) && xj > 0.0) {
        T_Dual args = sqrt(1.0 + 2.0 * xd * sarg / xj);
        T_Dual argd = sqrt(1.0 + 2.0 * xd * barg / xj);
        gamasd = gamma * (1.0 - 0.5 * xj / leff * (args - 1.0) - 0.5 * xj / leff * (argd - 1.0));
        dgddvb = -gamma * (0.5 * xd * dsrgdb / (leff * args) + 0.5 * xd * dbrgdb / (leff * argd));
    }
    T_Dual von = vbin + gamasd * sarg;
    out.mVth = von;
    T_Dual xn = dual_Constant(1.0);
    T_Dual argg = dual_Constant(0.0);
    if (subthreshold) {
        T_Dual cdonco = factor - (gamasd * dsrgdb + dgddvb * sarg);
        xn = 1.0 + geometry.mCfs / coxWL * weff * leff + cdonco;
        von = von + inVt * xn;
        argg = 1.0 / (inVt * xn);
    } else if (lvgs.v <= von.v) {
        out.mVon = von.v;
        return out;
    }
    T_Dual vgst = lvgs - von;

    // Mobility reduction by the vertical field.
    double uc = model.mUcrit * kCriticalField / m.mCox;
    T_Dual ufact = dual_Constant(1.0);
    if (coxWL > 0.0 && vgst.v > uc)
        ufact = pow(uc / vgst, model.mUexp);
    T_Dual ueff = ufact * m.mUoT;

    // Saturation voltage: Grove-Frohman, or Baum's with velocity saturation.
    T_Dual vgsx = subthreshold ? dual_Larger(lvgs, von) : lvgs;
    double perEta = 1.0 / eta;
    T_Dual gammad = gamasd * perEta;
    T_Dual overdrive = (vgsx - vbin) * perEta;
    T_Dual vdsat = dual_Constant(0.0);
    if (gammad.v > 0.0) {
        T_Dual argv = overdrive + phi - lvbs;
        if (argv.v > 0.0) {
            T_Dual gammad2 = gammad * gammad;
            T_Dual arg = sqrt(1.0 + 4.0 * argv / gammad2);
            vdsat = dual_Larger(dual_Constant(0.0), overdrive + gammad2 * (1.0 - arg) * 0.5);
        }
    } else {
        vdsat = dual_Larger(dual_Constant(0.0), overdrive);
    }
    T_Dual sarg3 = dual_Cube(sarg);
    if (model.mVmax > 0.0) {
        T_Dual v1 = overdrive + phi - lvbs;
        T_Dual v2 = phi - lvbs;
        T_Dual xv = model.mVmax * leff / ueff;
        T_Dual a1 = 4.0 / 3.0 * gammad;
        T_Dual b1 = -2.0 * (v1 + xv);
        T_Dual c1 = -2.0 * gammad * xv;
        T_Dual d1 = 2.0 * v1 * (v2 + xv) - v2 * v2 - 4.0 / 3.0 * gammad * sarg3;
        double x = 0.0;
        if (baumSaturation(a1.v, b1.v, c1.v, d1.v, &x)) {
            T_Dual root = quarticRoot(x, a1, b1, c1, d1);
            vdsat = root * root - (phi - lvbs);
        }
    }

    // Channel-length modulation, from the drain's depletion width when LAMBDA is not given.
    gammad = gamasd;
    T_Dual xlamda = dual_Constant(spice.mLambdaT);
    T_Dual bsarg = dual_Constant(0.0);
    T_Dual bodys = dual_Constant(0.0);
    if (inVds != 0.0) {
        if (lvbs.v - vdsat.v <= 0.0)
            bsarg = sqrt(vdsat + phi - lvbs);
        else
            bsarg = sphi / (1.0 + 0.5 * (lvbs - vdsat) / phi);
        bodys = dual_Cube(bsarg) - sarg3;
        if (m.mNsub != 0.0 && xlamda.v <= 0.0) {
            if (model.mVmax <= 0.0) {
                T_Dual argv = (lvds - vdsat) / 4.0;
                xlamda = xd / (leff * lvds) * sqrt(argv + sqrt(1.0 + argv * argv));
            } else {
                double xdv = xd / std::sqrt(model.mNeff);
                T_Dual xlv = model.mVmax * xdv / (2.0 * ueff);
                T_Dual xls = sqrt(xlv * xlv + dual_Larger(dual_Constant(0.0), lvds - vdsat));
                xlamda = xdv / (leff * lvds) * (xls - xlv);
            }
        }
    }
    // Punch-through: the channel never shortens below the depletion width at PB.
    double xwb = m.mNsub != 0.0 ? xd * geometry.mSqrtPb : kPunchThroughWidth;
    double xld = leff - xwb;
    T_Dual clfact = 1.0 - xlamda * lvds;
    T_Dual xleff = leff * clfact;
    if (xleff.v < xwb) {
        T_Dual deltal = xlamda * lvds * leff;
        xleff = xwb / (1.0 + (deltal - xld) / xwb);
        clfact = xleff / leff;
    }
    T_Dual beta1 = inInstance->mBeta * ufact / clfact;

    out.mVon = von.v;
    out.mVdsat = vdsat;
    T_Dual body = dual_Cube(barg) - sarg3;
    if (inVds <= kSmallVds) {
        // The channel as a conductance, its current continuing the linear region's (no jump
        // of the current at the edge, where Newton would never settle).
        double g = 0.0;
        if (lvgs.v > von.v)
            g = (beta1 * (lvgs - vbin - gammad * sarg)).v;
        else if (subthreshold)
            g = (beta1 * (von - vbin - gammad * sarg) * exp(argg * (lvgs - von))).v;
        out.mCd = {g * inVds, {0.0, g, 0.0}};
    } else if (lvgs.v > von.v && inVds <= vdsat.v) {
        out.mCd = beta1 * ((lvgs - vbin - eta * lvds / 2.0) * lvds - gammad * body / 1.5);
    } else if (lvgs.v > von.v) {
        out.mCd = beta1 * ((lvgs - vbin - eta * vdsat / 2.0) * vdsat - gammad * bodys / 1.5);
    } else {
        out.mSubthreshold = true;
        if (vdsat.v > 0.0) {
            T_Dual vdson = dual_Smaller(vdsat, lvds);
            if (inVds > vdsat.v)
                body = bodys;
            T_Dual cdson = beta1 * ((von - vbin - eta * vdson / 2.0) * vdson - gammad * body / 1.5);
            out.mCd = cdson * exp(argg * (lvgs - von));
        } else {
            out.mKeptGm = lvgs.v > out.mVth.v;
        }
    }
    return out;
}

void evaluatePass(T_MosInstance *ioInstance, const double inV[4], double outRow[4]) {
    auto *instance = reinterpret_cast<T_Level2Instance *>(ioInstance);
    T_MosBias bias = mos_MeyerBias(ioInstance, inV, modelOf(ioInstance).mLs);
    T_Channel c = channel(ioInstance, bias.mVgs, bias.mVds, bias.mVbs,
                          kBoltzmannOverCharge * KORVA_GetFTemperature());
    if (c.mSubthreshold)
        ioInstance->mHead.mRegion = MOS_REGION_SUB;
    instance->mVon = c.mVon;
    mos_MeyerThresholds(ioInstance, c.mVth, c.mVdsat);
    if (!c.mKeptGm) {
        ioInstance->mGm = c.mCd.d[0];
        ioInstance->mGmbs = c.mCd.d[2];
    }
    ioInstance->mGds = c.mCd.d[1];
    ioInstance->mDrainChannelCurrent = inV[2] > inV[0] ? -c.mCd.v : c.mCd.v;
    mos_DrainRow(ioInstance->mGm, ioInstance->mGds, ioInstance->mGmbs, bias.mReversed, outRow);
}

} // namespace

KORVA_MOS_MEYER_LEVEL("LEVEL2", T_Level2Model, T_Level2Geometry, T_Level2Instance, setDefaults,
                      readKeyword, derive, initGeometry, evaluatePass)

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    auto *common = reinterpret_cast<T_MosModel *>(ioModel);
    mos_InitSpiceModel(common, inTemperature);
    level2Model(common)->mXd = std::sqrt(kTwoEpsSiOverQ / common->mNsub);
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const auto *instance = reinterpret_cast<const T_MosInstance *>(inInstance);
    const T_MeyerMosInstance *meyer = mos_MeyerInstance(instance);
    mos_ListOperatingPoint(
        instance, inVt, inMode,
        {2, meyer->mCapBd, meyer->mCapBs, mos_Polarity(instance) * instance->mVdsat});
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    const auto *common = reinterpret_cast<const T_MosModel *>(inModel);
    const auto &model = *reinterpret_cast<const T_Level2Model *>(common);
    // Level 2 prints VTO(T) with the card's sign and nsub per cm^3.
    T_MosDump dump = {2,
                      "DC Parameters",
                      common->mHead.mHead.mPolarity * common->mVtoT,
                      {"UCRIT", "UEXP", "LAMBDA"},
                      {model.mUcrit, model.mUexp, model.mSpice.mLambdaT},
                      model.mLd2,
                      "nsub",
                      common->mNsub * 1e-6};
    mos_DumpSpiceModel(common, dump);
    return 1;
}
