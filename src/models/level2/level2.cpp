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
#include <strings.h>

#include "korva/circuit.h"
#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_frame.h"
#include "models/mos_common/mos_meyer.h"
#include "models/mos_common/mos_spice.h"

namespace {

constexpr double kBoltzmann = 8.617086918058125e-5;
constexpr double kNarrowFactor = 8.136278394671435e-11; // pi eps_si / 4
constexpr double kCriticalField = 1.035943139907e-8;    // eps_si, with UCRIT in V/cm
constexpr double kQPerSquareCm = 1.6021918e-15;         // q times cm^2 per m^2
constexpr double kTwoEpsSiOverQ = 1293157460.8071268;   // per m, with NSUB per m^3
constexpr double kSmallVds = 1e-8;
constexpr double kPunchThroughWidth = 0.25e-6; // m, without NSUB
constexpr double kRootTolerance = 1e-6;

const T_SpiceCard kCard = {true, true, true};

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
    struct T_Field {
        const char *mName;
        double *mField;
    };
    double ignored = 0.0;
    const T_Field fields[] = {
        {"UCRIT", &model->mUcrit}, {"UEXP", &model->mUexp}, {"UTRA", &ignored},
        {"DELTA", &model->mDelta}, {"XJ", &model->mXj},     {"LD", &model->mLd2},
        {"VMAX", &model->mVmax},   {"NFS", &model->mNfs},   {"NEFF", &model->mNeff},
        {"LS", &model->mLs},
    };
    for (const T_Field &field : fields) {
        if (strcasecmp(inName, field.mName) == 0) {
            *field.mField = inValue;
            return true;
        }
    }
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

// sqrt(phi - v) and its first two derivatives by v, continued for v > 0 (forward bias) by
// sqrt(phi) / (1 + v / (2 phi)).
struct T_Root {
    double mValue;
    double mSlope;
    double mCurvature;
};

T_Root depletionRoot(double inV, double inPhi, double inSqrtPhi, double inPhi32) {
    T_Root r;
    if (inV <= 0.0) {
        r.mValue = std::sqrt(inPhi - inV);
        r.mSlope = -0.5 / r.mValue;
        r.mCurvature = 0.5 * r.mSlope / (inPhi - inV);
    } else {
        r.mValue = inSqrtPhi / (1.0 + 0.5 * inV / inPhi);
        double t = r.mValue / inPhi32;
        r.mSlope = -0.5 * r.mValue * t;
        r.mCurvature = -r.mSlope * t;
    }
    return r;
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
            for (double root : {-a4 / 2.0 + std::sqrt(delta), -a4 / 2.0 - std::sqrt(delta)}) {
                double x = root;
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

// The oriented drain current with its derivatives by vgs, vds, vbs.
struct T_Channel {
    double mCd;
    double mGm;
    double mGds;
    double mGmbs;
    double mVon;
    double mVth;
    double mVdsat;
    bool mSubthreshold;
};

T_Channel channel(const T_MosInstance *inInstance, double lvgs, double lvds, double lvbs,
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
    T_Channel out{};

    T_Root s = depletionRoot(lvbs, phi, sphi, sphi3);
    T_Root bd = depletionRoot(lvbs - lvds, phi, sphi, sphi3);
    double sarg = s.mValue;
    double dsrgdb = s.mSlope;
    double d2sdb2 = s.mCurvature;
    double barg = bd.mValue;
    double dbrgdb = bd.mSlope;
    double d2bdb2 = bd.mCurvature;

    double vbin = spice.mVbiT + inInstance->mDelvto + factor * (phi - lvbs);
    double gamasd = gamma;
    double dgddvb = 0.0;
    double dgdvds = 0.0;
    double dgddb2 = 0.0;
    if ((gamma > 0.0 || m.mNsub > 0.0) && xj > 0.0) {
        double argxs = 1.0 + 2.0 * xd * sarg / xj;
        double argxd = 1.0 + 2.0 * xd * barg / xj;
        double args = std::sqrt(argxs);
        double argd = std::sqrt(argxd);
        double argss = 0.5 * xj / leff * (args - 1.0);
        double argsd = 0.5 * xj / leff * (argd - 1.0);
        gamasd = gamma * (1.0 - argss - argsd);
        double dbargs = 0.5 * xd * dsrgdb / (leff * args);
        double dbargd = 0.5 * xd * dbrgdb / (leff * argd);
        double dasdb2 = -xd * (d2sdb2 + dsrgdb * dsrgdb * xd / (xj * argxs)) / (leff * args);
        double daddb2 = -xd * (d2bdb2 + dbrgdb * dbrgdb * xd / (xj * argxd)) / (leff * argd);
        dgddb2 = -0.5 * gamma * (dasdb2 + daddb2);
        dgdvds = 0.5 * gamma * xd * dbrgdb / (leff * argd);
        dgddvb = -gamma * (dbargs + dbargd);
    }
    double von = vbin + gamasd * sarg;
    double vth = von;
    out.mVth = vth;
    double vdsat = 0.0;
    double xn = 1.0;
    double argg = 0.0;
    if (subthreshold) {
        double cdonco = factor - (gamasd * dsrgdb + dgddvb * sarg);
        xn = 1.0 + geometry.mCfs / coxWL * weff * leff + cdonco;
        von += inVt * xn;
        argg = 1.0 / (inVt * xn);
    } else if (lvgs <= von) {
        out.mVon = von;
        return out;
    }
    double vgst = lvgs - von;

    double sarg3 = sarg * sarg * sarg;
    double gammad = gamasd;
    double body = barg * barg * barg - sarg3;
    double gdbdv = 2.0 * gammad * (barg * barg * dbrgdb - sarg * sarg * dsrgdb);
    double dodvbs = -factor + dgddvb * sarg + gammad * dsrgdb;
    double dxndvb = 0.0;
    double dxndvd = 0.0;
    double dodvds = 0.0;
    if (subthreshold) {
        dxndvb = 2.0 * dgddvb * dsrgdb + gammad * d2sdb2 + dgddb2 * sarg;
        dodvbs += inVt * dxndvb;
        dxndvd = dgdvds * dsrgdb;
        dodvds = dgdvds * sarg + inVt * dxndvd;
    }

    double uc = model.mUcrit * kCriticalField / m.mCox;
    double ufact = 1.0;
    double dudvgs = 0.0;
    double dudvbs = 0.0;
    if (coxWL > 0.0 && vgst > uc) {
        ufact = std::pow(uc / vgst, model.mUexp);
        dudvgs = -ufact * model.mUexp / vgst;
        dudvbs = model.mUexp * ufact * dodvbs / vgst;
    }
    double ueff = ufact * m.mUoT;

    double vgsx = subthreshold ? std::fmax(lvgs, von) : lvgs;
    gammad = gamasd / eta;
    double dsdvgs = 0.0;
    double dsdvbs = 0.0;
    if (gammad > 0.0) {
        double argv = (vgsx - vbin) / eta + phi - lvbs;
        if (argv > 0.0) {
            double arg = std::sqrt(1.0 + 4.0 * argv / (gammad * gammad));
            vdsat = std::fmax(0.0, (vgsx - vbin) / eta + gammad * gammad * (1.0 - arg) / 2.0);
            dsdvgs = (1.0 - 1.0 / arg) / eta;
            dsdvbs = (gammad * (1.0 - arg) + 2.0 * argv / (gammad * arg)) / eta * dgddvb +
                     1.0 / arg + factor * dsdvgs;
        }
    } else {
        vdsat = std::fmax(0.0, (vgsx - vbin) / eta);
        dsdvgs = 1.0;
    }
    if (model.mVmax > 0.0) {
        double v1 = (vgsx - vbin) / eta + phi - lvbs;
        double v2 = phi - lvbs;
        double xv = model.mVmax * leff / ueff;
        double a1 = 4.0 / 3.0 * gammad;
        double b1 = -2.0 * (v1 + xv);
        double c1 = -2.0 * gammad * xv;
        double d1 = 2.0 * v1 * (v2 + xv) - v2 * v2 - 4.0 / 3.0 * gammad * sarg3;
        double x = 0.0;
        if (baumSaturation(a1, b1, c1, d1, &x))
            vdsat = x * x - (phi - lvbs);
    }

    double xlamda = spice.mLambdaT;
    double dldvgs = 0.0;
    double dldvds = 0.0;
    double dldvbs = 0.0;
    double bsarg = 0.0;
    double dbsrdb = 0.0;
    double bodys = 0.0;
    double gdbdvs = 0.0;
    if (lvds != 0.0) {
        gammad = gamasd;
        if (lvbs - vdsat <= 0.0) {
            bsarg = std::sqrt(vdsat + phi - lvbs);
            dbsrdb = -0.5 / bsarg;
        } else {
            bsarg = sphi / (1.0 + 0.5 * (lvbs - vdsat) / phi);
            dbsrdb = -0.5 * bsarg * bsarg / sphi3;
        }
        bodys = bsarg * bsarg * bsarg - sarg3;
        gdbdvs = 2.0 * gammad * (bsarg * bsarg * dbsrdb - sarg * sarg * dsrgdb);
        bool computed = false;
        double dldsat = 0.0;
        if (model.mVmax <= 0.0) {
            if (m.mNsub != 0.0 && xlamda <= 0.0) {
                double argv = (lvds - vdsat) / 4.0;
                double sargv = std::sqrt(1.0 + argv * argv);
                xlamda = xd / (leff * lvds) * std::sqrt(argv + sargv);
                dldsat = lvds * xlamda / (8.0 * sargv);
                computed = true;
            }
        } else {
            double argv = (vgsx - vbin) / eta - vdsat;
            double xdv = xd / std::sqrt(model.mNeff);
            double xlv = model.mVmax * xdv / (2.0 * ueff);
            double vqchan = argv - gammad * bsarg;
            double dqdsat = -1.0 + gammad * dbsrdb;
            double vl = model.mVmax * leff;
            double dfunds = vl * dqdsat - ueff * vqchan;
            double dfundg = (vl - ueff * vdsat) / eta;
            double dfundb =
                -vl * (1.0 + dqdsat - factor / eta) + ueff * (gdbdvs - dgddvb * bodys / 1.5) / eta;
            dsdvgs = -dfundg / dfunds;
            dsdvbs = -dfundb / dfunds;
            if (m.mNsub != 0.0 && xlamda <= 0.0) {
                double xls = std::sqrt(xlv * xlv + std::fmax(0.0, lvds - vdsat));
                xlamda = xdv / (leff * lvds) * (xls - xlv);
                dldsat = xdv / (4.0 * xls * leff);
                computed = true;
            }
        }
        if (computed) {
            dldvgs = dldsat * dsdvgs;
            dldvds = -xlamda + dldsat;
            dldvbs = dldsat * dsdvbs;
        }
    }

    double xwb = m.mNsub != 0.0 ? xd * geometry.mSqrtPb : kPunchThroughWidth;
    double xld = leff - xwb;
    double clfact = 1.0 - xlamda * lvds;
    dldvds = -xlamda - dldvds;
    double xleff = leff * clfact;
    double deltal = xlamda * lvds * leff;
    if (xleff < xwb) {
        xleff = xwb / (1.0 + (deltal - xld) / xwb);
        clfact = xleff / leff;
        double shrink = xleff * xleff / (xwb * xwb);
        dldvgs *= shrink;
        dldvds *= shrink;
        dldvbs *= shrink;
    }
    double beta1 = inInstance->mBeta * ufact / clfact;
    gammad = gamasd;

    double cdrain = 0.0;
    double gm = 0.0;
    double gds = 0.0;
    double gmbs = 0.0;
    if (lvds <= kSmallVds) {
        if (lvgs > von)
            gds = beta1 * (lvgs - vbin - gammad * sarg);
        else if (subthreshold)
            gds = beta1 * (von - vbin - gammad * sarg) * std::exp(argg * (lvgs - von));
    } else if (lvgs > von && lvds <= vdsat) {
        cdrain = beta1 * ((lvgs - vbin - eta * lvds / 2.0) * lvds - gammad * body / 1.5);
        gm = cdrain * (dudvgs / ufact - dldvgs / clfact) + beta1 * lvds;
        gds = -cdrain * dldvds / clfact +
              beta1 * (lvgs - vbin - eta * lvds - gammad * barg - dgdvds * body / 1.5);
        gmbs = cdrain * (dudvbs / ufact - dldvbs / clfact) -
               beta1 * (gdbdv + dgddvb * body / 1.5 - factor * lvds);
    } else if (lvgs > von) {
        double w = lvgs - vbin - eta * vdsat - gammad * bsarg;
        cdrain = beta1 * ((lvgs - vbin - eta * vdsat / 2.0) * vdsat - gammad * bodys / 1.5);
        gm = cdrain * (dudvgs / ufact - dldvgs / clfact) + beta1 * vdsat + beta1 * w * dsdvgs;
        gds = -cdrain * dldvds / clfact - beta1 * dgdvds * bodys / 1.5;
        gmbs = cdrain * (dudvbs / ufact - dldvbs / clfact) -
               beta1 * (gdbdvs + dgddvb * bodys / 1.5 - factor * vdsat) + beta1 * w * dsdvbs;
    } else {
        out.mSubthreshold = true;
        if (vdsat > 0.0) {
            double vdson = std::fmin(vdsat, lvds);
            if (lvds > vdsat) {
                barg = bsarg;
                dbrgdb = dbsrdb;
                body = bodys;
                gdbdv = gdbdvs;
            }
            double cdson = beta1 * ((von - vbin - eta * vdson / 2.0) * vdson - gammad * body / 1.5);
            double didvds = beta1 * (von - vbin - eta * vdson - gammad * barg);
            double gdson = -cdson * dldvds / clfact - beta1 * dgdvds * body / 1.5;
            if (lvds < vdsat)
                gdson += didvds;
            double gbson = -cdson * dldvbs / clfact +
                           beta1 * (dodvbs * vdson + factor * vdson - dgddvb * body / 1.5 - gdbdv);
            if (lvds > vdsat)
                gbson += didvds * dsdvbs;
            double expg = std::exp(argg * (lvgs - von));
            cdrain = cdson * expg;
            gm = cdrain * argg;
            if (lvds > vdsat)
                gm += didvds * dsdvgs * expg;
            double t = cdrain * argg * (lvgs - von) / xn;
            gds = gdson * expg - gm * dodvds - t * dxndvd;
            gmbs = gbson * expg - gm * dodvbs - t * dxndvb;
        } else if (lvgs > vth) {
            // Kept from the previous evaluation.
            gm = inInstance->mGm;
            gmbs = inInstance->mGmbs;
        }
    }
    out.mCd = cdrain;
    out.mGm = gm;
    out.mGds = gds;
    out.mGmbs = gmbs;
    out.mVon = von;
    out.mVdsat = vdsat;
    return out;
}

void evaluatePass(T_MosInstance *ioInstance, const double inV[4], double outRow[4]) {
    auto *instance = reinterpret_cast<T_Level2Instance *>(ioInstance);
    T_MosBias bias = mos_MeyerBias(ioInstance, inV, modelOf(ioInstance).mLs);
    T_Channel c =
        channel(ioInstance, bias.mVgs, bias.mVds, bias.mVbs, kBoltzmann * KORVA_GetFTemperature());
    if (c.mSubthreshold)
        ioInstance->mHead.mRegion = MOS_REGION_SUB;
    instance->mVon = c.mVon;
    ioInstance->mVth = c.mVth;
    ioInstance->mVdsat = c.mVdsat;
    ioInstance->mGm = c.mGm;
    ioInstance->mGds = c.mGds;
    ioInstance->mGmbs = c.mGmbs;
    ioInstance->mDrainChannelCurrent = inV[2] > inV[0] ? -c.mCd : c.mCd;
    mos_DrainRow(c.mGm, c.mGds, c.mGmbs, bias.mReversed, outRow);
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
