// The junction field-effect transistor (letter J), Shichman-Hodges: with vgst = vgs - VTO(T)
// and beta = BETA(T) AREA, f = 1 + LAMBDA |vds|,
//
//   Ids = 0                            vgst <= 0
//   Ids = beta f |vds| (2 vgst - |vds|)  |vds| <= vgst
//   Ids = beta f vgst^2                otherwise
//
// drain and source taking each other's place when vds < 0; two gate diodes continued linearly
// beyond IMAXJUNC; depletion capacitances extended linearly from FC PB on, integrated at their
// value of the last accepted time point; optional series drain and source resistors.
#include <cmath>
#include <complex>
#include <cstddef>
#include <iterator>
#include <strings.h>

#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "models/common/cells.h"
#include "models/common/devline.h"
#include "models/common/release.h"
#include "models/common/series.h"
#include "models/common/skeleton.h"

namespace {

using Complex = std::complex<double>;

constexpr double kKelvin = 273.15;
constexpr double kScalingVt = 8.6170869e-05;          // k/q of the temperature laws
constexpr double kEmissionVt = 8.617086918058125e-05; // k/q of the junction voltage
constexpr double kInverseTwoPi = 0.15915494309189535;
// Lower limit of |Ids| in the flicker noise, so that the power with exponent AF gets a positive
// base even when the channel is off.
constexpr double kCurrentFloor = 1e-20;

// mHead must stay first for the casts from T_DeviceModel. J_InitModel computes the
// temperature-dependent fields from the nominal ones and leaves the nominal ones alone, so it can
// run for one temperature after another without the changes adding up.
struct T_JfetModel {
    T_DeviceModel mHead;
    double mLmin;
    double mLmax;
    double mWmin;
    double mWmax;
    double mTnom; // kelvin once the card is read
    double mImaxjunc;
    double mVto;
    double mBeta;
    double mLambda;
    double mIs;
    double mN;
    double mNr;
    double mAlpha;
    double mRd;
    double mRs;
    double mCgd;
    double mCgs;
    double mMj;
    double mPb;
    double mFc;
    double mTcv;
    double mBetatce;
    double mXti;
    double mBex;
    double mCtd;
    double mCts;
    double mTpb;
    double mTrd;
    double mTrg;
    double mTrs;
    double mNlev;
    double mGdsnoi;
    double mAf;
    double mKf;
    double mTlev;
    double mTlevc;
    double mGap1;
    double mGap2;
    double mEg;
    // At temperature.
    double mVtoT;
    double mBetaT;
    double mIsT;
    double mLnIsT;
    double mGmaxJunc;
    double mJuncIntercept;
    double mJuncRatio;
    double mJuncSlope;
    double mRdT;
    double mRsT;
    double mCgdT;
    double mCgsT;
    double mPbT;
    double mNvt;  // N k T / q of the junctions
    double mVmax; // where a junction reaches IMAXJUNC
    double mM;    // the instances' default multiplicity
};

// Currents, conductances and capacitances are those of one device with its area included; the
// multiplicity is applied when they are loaded or reported. The fields with Prev in their name
// belong to the last accepted time point and are written by J_AssignTemporalParameters and
// J_ShiftTemporalParameters.
struct T_JfetInstance {
    T_JfetInstanceHead mHead;
    double mVgs; // oriented bias of the last evaluation
    double mVds;
    double mGds;
    double mGdRow[3]; // d Ids / d vD, vG, vS
    double mCgs;
    double mCgd;
    double mIgd;
    double mIgs;
    double mGgd;
    double mGgs;
    double mPrevCgs;
    double mPrevCgd;
    double mIcgs;
    double mPrevIcgs;
    double mIcgd;
    double mPrevIcgd;
    int16_t mOff; // recorded only
};

enum T_Terminal { J_DRAIN, J_GATE, J_SOURCE };
// The cells are numbered row by row, so a cell is row * 3 + column in T_Terminal order: SG is 2 *
// 3 + 1 = 7. J_SMLink fills mCells by that rule, and the order of both enums must keep to it.
enum T_Cell { DD, DG, DS, GD, GG, GS, SD, SG, SS };

#define SLOT(field) static_cast<ptrdiff_t>(offsetof(T_JfetModel, field))
#define KEY(name, field, value)                                                                    \
    { name, value, 0, SLOT(field), kNoSlot, nullptr }
#define ALIAS(name, field)                                                                         \
    { name, 0.0, 1, SLOT(field), kNoSlot, nullptr }

// M on the card is the grading exponent of the junctions, while M on an instance line is the
// multiplicity; the two end up in mMj and mM. The ALIAS rows point at the slot of the KEY row
// above them. TNOM is given here in degrees Celsius.
T_ModelParameter sParameters[] = {
    KEY("LMIN", mLmin, 0.0),
    KEY("LMAX", mLmax, 0.0),
    KEY("WMIN", mWmin, 0.0),
    KEY("WMAX", mWmax, 0.0),
    KEY("TNOM", mTnom, 27.0),
    ALIAS("TN0M", mTnom),
    ALIAS("TREF", mTnom),
    ALIAS("TEMP", mTnom),
    KEY("IMAXJUNC", mImaxjunc, 1.0),
    KEY("VTO", mVto, -2.0),
    ALIAS("VT0", mVto),
    KEY("BETA", mBeta, 1e-4),
    KEY("LAMBDA", mLambda, 0.0),
    KEY("IS", mIs, 1e-14),
    KEY("N", mN, 1.0),
    KEY("NR", mNr, 2.0),
    KEY("ALPHA", mAlpha, 0.0),
    KEY("RD", mRd, 0.0),
    KEY("RS", mRs, 0.0),
    KEY("CGD", mCgd, 0.0),
    KEY("CGS", mCgs, 0.0),
    KEY("M", mMj, 0.5),
    ALIAS("MJ", mMj),
    KEY("PB", mPb, 1.0),
    KEY("FC", mFc, 0.5),
    KEY("VTOTC", mTcv, 0.0),
    ALIAS("VT0TC", mTcv),
    ALIAS("TCV", mTcv),
    KEY("BETATCE", mBetatce, 0.0),
    KEY("XTI", mXti, 3.0),
    KEY("BEX", mBex, 0.0),
    KEY("CTD", mCtd, 0.0),
    KEY("CTS", mCts, 0.0),
    KEY("TPB", mTpb, 0.0),
    KEY("TRD", mTrd, 0.0),
    ALIAS("TRD1", mTrd),
    KEY("TRG", mTrg, 0.0),
    ALIAS("TRG1", mTrg),
    KEY("TRS", mTrs, 0.0),
    ALIAS("TRS1", mTrs),
    KEY("NLEV", mNlev, 1.0),
    KEY("GDSNOI", mGdsnoi, 1.0),
    KEY("AF", mAf, 1.0),
    KEY("KF", mKf, 0.0),
    KEY("TLEV", mTlev, 0.0),
    KEY("TLEVC", mTlevc, 0.0),
    KEY("GAP1", mGap1, 7.02e-4),
    KEY("GAP2", mGap2, 1108.0),
    KEY("EG", mEg, 1.16),
    {nullptr, 0.0, 0, kNoSlot, kNoSlot, nullptr},
};

#undef ALIAS
#undef KEY
#undef SLOT

T_JfetInstance *jfet(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_JfetInstance *>(inInstance);
}

const T_JfetModel *modelOf(const T_JfetInstance *inInstance) {
    return reinterpret_cast<const T_JfetModel *>(inInstance->mHead.mHead.mHead.mModel);
}

const char *nameOf(const T_JfetInstance *inInstance) {
    return inInstance->mHead.mHead.mHead.mName;
}

const int32_t *nodesOf(const T_JfetInstance *inInstance) {
    return inInstance->mHead.mHead.mNodes;
}

// Voltages and currents of a P device are multiplied by -1, so that one set of equations serves
// both types.
double polarityOf(const T_JfetModel *inModel) {
    return inModel->mHead.mPolarity == 1 ? 1.0 : -1.0;
}

// NLEV 3 channel noise needs W / L; without a length the area stands in for it.
bool needsLength(const T_JfetModel *inModel, const T_JfetInstance *inInstance) {
    return inModel->mNlev >= 3.0 && inInstance->mHead.mL == 0.0;
}

// With the default EG, GAP1 and GAP2, 300.15 K gives 1.16 - 7.02e-4 * 300.15^2 / 1408.15, about
// 1.115 eV.
double bandGap(const T_JfetModel *inModel, double inKelvin) {
    return inModel->mEg - inModel->mGap1 * inKelvin * inKelvin / (inKelvin + inModel->mGap2);
}

// Junction potential and the common factor of both capacitances at temperature, by TLEVC.
void scaleJunctions(T_JfetModel *ioModel, double inT) {
    double tn = ioModel->mTnom;
    double dT = inT - tn;
    double r = inT / tn;
    double vtn = kScalingVt * tn;
    double vtT = kScalingVt * inT;
    double gapNom = bandGap(ioModel, tn);
    double gapT = bandGap(ioModel, inT);
    double pb = ioModel->mPb;
    double m = ioModel->mMj;
    double factor = 1.0;
    if (ioModel->mTlevc == 0.0) {
        // At the nominal temperature r is 1, the logarithm is 0 and the two gap terms cancel. The
        // potential is then PB and the factor below is 1, so the card values come through
        // unchanged.
        ioModel->mPbT = r * pb - (3.0 * std::log(r) + gapNom / vtn - gapT / vtT) * vtT;
        factor = 1.0 + m * (1.0 + 0.0004 * dT - ioModel->mPbT / pb);
    } else if (ioModel->mTlevc == 1.0) {
        // Each capacitance has its own coefficient here, CTS and CTD, so this branch sets both and
        // returns before the common factor is applied.
        ioModel->mPbT = pb - ioModel->mTpb * dT;
        ioModel->mCgsT = (1.0 + ioModel->mCts * dT) * ioModel->mCgs;
        ioModel->mCgdT = (1.0 + ioModel->mCtd * dT) * ioModel->mCgd;
        return;
    } else if (ioModel->mTlevc == 2.0) {
        ioModel->mPbT = pb - ioModel->mTpb * dT;
        // The capacitance follows from the shifted potential. With PB = 1, TPB = 0.002 and dT =
        // 50, mPbT is 0.9, and an exponent of 0.5 gives a factor of about 1.054.
        factor = std::pow(pb / ioModel->mPbT, m);
    } else {
        // Any TLEVC other than 0, 1 and 2 comes here. s is the slope of the potential in volts per
        // kelvin, derived from the band gap at the nominal temperature; both the potential and the
        // capacitance factor are linear in dT.
        double s = -(3.0 * vtn + (2.0 - tn / (tn + ioModel->mGap2)) * (ioModel->mEg - gapNom) +
                     gapNom - pb) /
                   tn;
        ioModel->mPbT = pb + s * dT;
        factor = 1.0 - 0.5 * s * dT / pb;
    }
    ioModel->mCgsT = factor * ioModel->mCgs;
    ioModel->mCgdT = factor * ioModel->mCgd;
}

struct T_Junction {
    double mCurrent;
    double mConductance;
};

// One gate diode at v (polarity applied): nothing below -Vmax, the exponential up to Vmax,
// then the straight line of slope IMAXJUNC / (N vt).
T_Junction gateJunction(const T_JfetModel *inModel, double inV, double inArea) {
    double isT = inModel->mIsT;
    double f = 0.0;
    double g = 0.0;
    // The test of isT comes first because J_InitModel sets mVmax and the straight line only for a
    // positive saturation current. Below -mVmax the exponential is taken as 0, which leaves a
    // reverse current of IS(T) times the area.
    if (isT > 0.0 && inV >= -inModel->mVmax) {
        if (inV < inModel->mVmax) {
            f = isT * std::exp(inV / inModel->mNvt);
            g = f / inModel->mNvt;
        } else {
            // The line takes over where the exponential reaches IMAXJUNC, with the same value and
            // slope, which keeps the exponential from overflowing at large forward bias.
            f = inModel->mGmaxJunc * inV + inModel->mJuncIntercept;
            g = inModel->mGmaxJunc;
        }
    }
    // The current gets the sign of the polarity but the conductance does not: the sign enters once
    // through the voltage and once through the current, and the two cancel in the derivative.
    return {polarityOf(inModel) * (f - isT) * inArea, g * inArea};
}

// Turns node voltages into the channel current, the diode currents and their derivatives, and
// stores them in the instance. J_Bim, J_Current and J_AssignTemporalParameters call it. The AC and
// noise functions do not, and work with what the last call left behind.
void evaluate(T_JfetInstance *ioInstance, const double *inV) {
    const T_JfetModel *model = modelOf(ioInstance);
    const int32_t *nodes = nodesOf(ioInstance);
    double p = polarityOf(model);
    double vD = inV[nodes[J_DRAIN]];
    double vG = inV[nodes[J_GATE]];
    double vS = inV[nodes[J_SOURCE]];
    double vds = p * (vD - vS);
    double vgs = p * (vG - vS);
    double vgd = vgs - vds;
    ioInstance->mVgs = vgs;
    ioInstance->mVds = vds;
    bool reversed = vds < 0.0;
    double magnitude = std::fabs(vds);
    // With vds < 0 the drain node acts as the source, so the gate voltage that controls the
    // channel is the one against the drain.
    double vgst = (reversed ? vgd : vgs) - model->mVtoT;
    double beta = model->mBetaT * ioInstance->mHead.mArea;
    double f = 1.0 + model->mLambda * magnitude;
    double ids = 0.0;
    double gm = 0.0;
    double gds = 0.0;
    int16_t region = JFET_REGION_OFF;
    // Both branches give beta f vgst^2 at |vds| = vgst, so the current has no step there. With VTO
    // = -2, vgs = 0, BETA = 1e-4, area 1 and LAMBDA = 0, vgst is 2: vds = 1 gives 1e-4 * 1 * (4 -
    // 1) = 0.3 mA, and vds = 5 gives 1e-4 * 4 = 0.4 mA.
    if (vgst > 0.0 && magnitude <= vgst) {
        region = JFET_REGION_LINEAR;
        ids = beta * f * magnitude * (2.0 * vgst - magnitude);
        gm = 2.0 * beta * f * magnitude;
        gds = beta * ((2.0 * vgst - magnitude) * model->mLambda * magnitude +
                      (2.0 * vgst - 2.0 * magnitude) * f);
    } else if (vgst > 0.0) {
        region = JFET_REGION_SATURATION;
        ids = beta * f * vgst * vgst;
        gm = 2.0 * beta * f * vgst;
        gds = beta * model->mLambda * vgst * vgst;
    }
    ioInstance->mHead.mRegion = region;
    // The sign follows the actual node voltages and not the polarity: mIds is positive when
    // current flows from the drain node to the source node.
    ioInstance->mHead.mIds = vD < vS ? -ids : ids;
    ioInstance->mHead.mGm = gm;
    ioInstance->mGds = gds;
    // In the swapped case vgst moves with the drain voltage, so gm joins gds in the drain entry
    // and the gate entry changes sign. In both cases the three entries add up to 0, because
    // shifting all the nodes together changes no current.
    bool normal = model->mHead.mPolarity == 1 ? vD >= vS : vS > vD;
    double *row = ioInstance->mGdRow;
    row[J_DRAIN] = normal ? gds : gds + gm;
    row[J_GATE] = normal ? gm : -gm;
    row[J_SOURCE] = normal ? -gds - gm : -gds;
    T_Junction gd = gateJunction(model, vgd, ioInstance->mHead.mArea);
    T_Junction gs = gateJunction(model, vgs, ioInstance->mHead.mArea);
    ioInstance->mIgd = gd.mCurrent;
    ioInstance->mGgd = gd.mConductance;
    ioInstance->mIgs = gs.mCurrent;
    ioInstance->mGgs = gs.mConductance;
}

double capacitance(const T_JfetModel *inModel, double inC0, double inV, double inArea) {
    if (inC0 == 0.0)
        return 0.0;
    // Both formulas agree at FC PB. With FC = 0.5, an exponent of 0.5 and mPbT = 1, the ratio is
    // 0.707 and the slope 1.414, so at 0.5 V the line gives 1.414, as does 0.5^-0.5. Without the
    // line the power would grow without limit towards mPbT.
    if (inV < inModel->mFc * inModel->mPbT)
        return inC0 * inArea * std::pow(1.0 - inV / inModel->mPbT, -inModel->mMj);
    return inC0 * inArea * (inModel->mJuncRatio + inModel->mJuncSlope * inV);
}

// Works from the mVgs and mVds of the last evaluate(), so it must be called after it. The
// gate-drain voltage is their difference.
void updateCapacitances(T_JfetInstance *ioInstance) {
    const T_JfetModel *model = modelOf(ioInstance);
    double area = ioInstance->mHead.mArea;
    ioInstance->mCgs = capacitance(model, model->mCgsT, ioInstance->mVgs, area);
    ioInstance->mCgd = capacitance(model, model->mCgdT, ioInstance->mVgs - ioInstance->mVds, area);
}

// stamp() and J_Bim add gmin outside their multiplication by M, so it is scaled here if the option
// asks for it.
double gminOf(const T_JfetInstance *inInstance, const TRANS_PARAM_BIM *inBim) {
    return inBim->mGminUseMultiplicity ? inBim->mGminjunc * inInstance->mHead.mM : inBim->mGminjunc;
}

// The three right-hand-side currents out of drain, gate and source and their derivatives:
// the channel row, the two gate branches (junction and companion conductances) and gmin on
// each of the three pairs.
void stamp(T_JfetInstance *ioInstance, double inGcgd, double inGcgs, double inGmin) {
    // Each row and each column of these nine entries adds up to 0: no current is lost between the
    // terminals, and a common shift of the three voltages has no effect. A term added to one entry
    // needs its counterparts in the others. The entries must stay the derivatives of the terminal
    // currents in J_Bim.
    double **cell = ioInstance->mHead.mCells;
    const double *row = ioInstance->mGdRow;
    double m = ioInstance->mHead.mM;
    double gd = (inGcgd + ioInstance->mGgd) * m;
    double gs = (inGcgs + ioInstance->mGgs) * m;
    cell[DD][0] += row[J_DRAIN] * m + gd + 2.0 * inGmin;
    cell[DG][0] += row[J_GATE] * m - gd - inGmin;
    cell[DS][0] += row[J_SOURCE] * m - inGmin;
    cell[GD][0] += -gd - inGmin;
    cell[GG][0] += gs + gd + 2.0 * inGmin;
    cell[GS][0] += -gs - inGmin;
    cell[SD][0] += -row[J_DRAIN] * m - inGmin;
    cell[SG][0] += -row[J_GATE] * m - gs - inGmin;
    cell[SS][0] += gs - row[J_SOURCE] * m + 2.0 * inGmin;
}

// The nominal temperature in kelvin; every instance starts with one device.
void settleCard(T_DeviceModel *ioModel) {
    // TNOM is shifted in place, 27 becoming 300.15, so this must run exactly once per card. The
    // temperature laws in J_InitModel expect kelvin.
    auto *model = reinterpret_cast<T_JfetModel *>(ioModel);
    model->mTnom += kKelvin;
    model->mM = 1.0;
}

// Area and multiplicity act like devices in parallel: RD = 100 with area 2 and M = 5 gives 10 ohm.
double resistance(double inValue, double inScale) {
    return inValue / inScale;
}

} // namespace

const T_PluginDescription gPlugin = {
    "J", "JFET", DEVICE_J, sizeof(T_JfetModel), sizeof(T_JfetInstance), sParameters, settleCard};

// The JFET keeps the release date of its equations.
KORVA_PLUGIN_DATED_VERSION_EXPORTS(J, gPlugin.mKindName, "Jun 29 2005")
KORVA_PLUGIN_POOLS(J)
KORVA_PLUGIN_FREE_INSTANCE(J, skeleton_KeepInstance)

KORVA_PLUGIN_EXPORT T_DeviceModel *J_LoadModel(const char *inName, int16_t inPolarity,
                                               const char *inLevel, T_ParamValueArray *inParams) {
    return skeleton_LoadModelWith(inName, inPolarity, inLevel, inParams,
                                  T_CardReading{true, nullptr});
}

// Computes the fields that depend on temperature from the card values. Both inTemperature and TNOM
// are in kelvin here. Instances read the results directly, so it has to run before J_InitInstance
// uses the resistances and before evaluate().
KORVA_PLUGIN_EXPORT void J_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    auto *model = reinterpret_cast<T_JfetModel *>(ioModel);
    double tn = model->mTnom;
    double dT = inTemperature - tn;
    double r = inTemperature / tn;
    double vtn = kScalingVt * tn;
    double vtT = kScalingVt * inTemperature;
    bool narrowed = model->mTlev == 2.0;
    // With TLEV = 2 the gap is taken at each of the two temperatures; otherwise EG stands for
    // both. At T = TNOM the exponent below is 0 either way, and IS(T) equals IS.
    double e1 = narrowed ? bandGap(model, tn) : model->mEg;
    double e2 = narrowed ? bandGap(model, inTemperature) : model->mEg;
    model->mIsT =
        model->mIs * std::exp((model->mXti * std::log(r) + e1 / vtn - e2 / vtT) / model->mN);
    // Must come before mJuncSlope, which divides by the mPbT that is set here.
    scaleJunctions(model, inTemperature);
    // A positive coefficient lowers the threshold as the temperature rises: VTO = -2 with VTOTC =
    // 0.001 and dT = 50 gives -2.05.
    model->mVtoT = model->mVto - model->mTcv * dT;
    model->mBetaT = model->mBeta * std::pow(r, model->mBex);
    model->mRdT = model->mRd * (1.0 + model->mTrd * dT);
    model->mRsT = model->mRs * (1.0 + model->mTrs * dT);
    // Slope and ratio describe the tangent to (1 - V / PB)^-M at V = FC PB, relative to the
    // zero-bias capacitance. capacitance() uses them from that voltage on.
    double power = std::pow(1.0 - model->mFc, 1.0 + model->mMj);
    model->mJuncSlope = model->mMj / (model->mPbT * power);
    model->mJuncRatio = (1.0 - model->mFc * (1.0 + model->mMj)) / power;
    model->mNvt = model->mN * kEmissionVt * KORVA_GetFTemperature();
    // The logarithms need a positive current. With IS = 0 these fields are left alone, and
    // gateJunction tests isT before it looks at them.
    if (model->mIsT > 0.0) {
        model->mLnIsT = std::log(model->mIsT);
        // The voltage at which the exponential gives IMAXJUNC. With 1 A and IS(T) = 1e-14 the
        // logarithm is 32.24, so mVmax is 32.24 times mNvt.
        model->mVmax = model->mNvt * std::log(model->mImaxjunc / model->mIsT);
        model->mGmaxJunc = model->mIsT * std::exp(model->mVmax / model->mNvt) / model->mNvt;
        // Chosen so that the line meets the exponential at mVmax: mGmaxJunc * mVmax plus this
        // intercept is mGmaxJunc * mNvt, which is IMAXJUNC.
        model->mJuncIntercept = (model->mNvt - model->mVmax) * model->mGmaxJunc;
    }
}

KORVA_PLUGIN_EXPORT int32_t J_DumpModels(T_DeviceModel *inModel) {
    const auto *model = reinterpret_cast<const T_JfetModel *>(inModel);
    KORVA_Message("Model: %s, JFET, Type: %s\n\n", inModel->mName,
                  inModel->mPolarity == 1 ? "NJF" : "PJF");
    KORVA_Message(" DC Parameters\n");
    KORVA_Message("   VTO     =%13.5e,  BETA     =%13.5e,  LAMBDA  =%13.5e\n", model->mVto,
                  model->mBeta, model->mLambda);
    KORVA_Message("   IS      =%13.5e,  N        =%13.5e\n", model->mIs, model->mN);
    KORVA_Message("   NR      =%13.5e,  ALPHA    =%13.5e\n", model->mNr, model->mAlpha);
    KORVA_Message("   RD      =%13.5e,  RS       =%13.5e,  PB       =%13.5e\n", model->mRd,
                  model->mRs, model->mPb);
    KORVA_Message(" C-V Parameters\n");
    KORVA_Message("   CGS     =%13.5e,  CGD      =%13.5e,  M        =%13.5e\n", model->mCgs,
                  model->mCgd, model->mMj);
    KORVA_Message(" Temperature Parameters\n");
    KORVA_Message("   TCV     =%13.5e,  BETATCE  =%13.5e,  XTI     =%13.5e\n", model->mTcv,
                  model->mBetatce, model->mXti);
    KORVA_Message(" Flicker Noise Parameters\n");
    KORVA_Message("   AF      =%13.5e,  KF       =%13.5e,  FC      =%13.5e\n", model->mAf,
                  model->mKf, model->mFc);
    return 1;
}

KORVA_PLUGIN_EXPORT int16_t J_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    if (ioInstance == nullptr)
        return 0;
    T_JfetInstance *instance = jfet(ioInstance);
    T_JfetInstanceHead *head = &instance->mHead;
    const T_JfetModel *model = modelOf(instance);
    head->mArea = 0.0;
    head->mL = 0.0;
    head->mW = 0.0;
    // The default goes in before devline_Read, which gets the address of the field and may replace
    // it. The outer multiplicity is multiplied in after that.
    head->mM = model->mM;
    const T_LineKeyword keywords[] = {
        {"L", &head->mL}, {"W", &head->mW}, {"M", &head->mM}, {nullptr, nullptr}};
    devline_Read(nameOf(instance), inParams, keywords, &head->mArea, &instance->mOff);
    head->mM *= inMultiplicity;
    // An area given on the line wins. Without one it is W times L, so 10 um by 2 um gives 2e-11,
    // and if either is missing it is 1. An area of 0 counts as not given.
    if (head->mArea == 0.0)
        head->mArea = head->mW != 0.0 && head->mL != 0.0 ? head->mW * head->mL : 1.0;
    int32_t *nodes = head->mHead.mNodes;
    double scale = head->mArea * head->mM;
    // Cleared first, because J_InitInstance takes a non-null pointer to mean that the resistor
    // exists.
    head->mRdDevice = nullptr;
    head->mRsDevice = nullptr;
    // The nominal RD decides whether there is a resistor at all; J_InitInstance later sets its
    // value at temperature. The node goes in by address so that the drain of the channel can be
    // moved to the inner side of the resistor. Later code reads mNodes and so works with the inner
    // voltages.
    if (model->mRd != 0.0) {
        head->mRdDevice = series_Insert(nameOf(instance), "D$", "RD$", &nodes[J_DRAIN],
                                        resistance(model->mRd, scale));
        if (head->mRdDevice == nullptr)
            return 0;
    }
    if (model->mRs != 0.0) {
        head->mRsDevice = series_Insert(nameOf(instance), "S$", "RS$", &nodes[J_SOURCE],
                                        resistance(model->mRs, scale));
        if (head->mRsDevice == nullptr)
            return 0;
    }
    // The warning comes after the area has been settled, since that is the number J_ComputeNoise
    // uses in place of W / L.
    if (needsLength(model, instance))
        KORVA_TypedWarning(WARNING_MODLIM,
                           "%s: NLEV=3 channel noise needs the length L, AREA used in place of "
                           "W/L\n",
                           nameOf(instance));
    return 1;
}

KORVA_PLUGIN_EXPORT void J_InitInstance(T_DeviceInstance *ioInstance, double) {
    T_JfetInstance *instance = jfet(ioInstance);
    const T_JfetModel *model = modelOf(instance);
    // The conductance is the reciprocal of what resistance() gives, now with the value at
    // temperature: area 2, M = 5 and RD(T) = 110 give 10 / 110 = 0.091 S.
    double scale = instance->mHead.mArea * instance->mHead.mM;
    if (instance->mHead.mRdDevice != nullptr)
        series_SetConductance(instance->mHead.mRdDevice, scale / model->mRdT);
    if (instance->mHead.mRsDevice != nullptr)
        series_SetConductance(instance->mHead.mRsDevice, scale / model->mRsT);
}

KORVA_PLUGIN_EXPORT int16_t J_SMLink(T_DeviceInstance *ioInstance) {
    T_JfetInstance *instance = jfet(ioInstance);
    const int32_t *nodes = nodesOf(instance);
    // Makes the nine entries in the order of T_Cell and gives up at the first that fails. The node
    // numbers must be final by now, which is why the series resistors are inserted when the
    // instance is created.
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            if (!KORVA_MakeLinkEntry(&instance->mHead.mCells[row * 3 + column], nodes[row],
                                     nodes[column]))
                return 0;
    return 1;
}

// Brings the stored currents and conductances up to date for the given voltages and loads nothing
// into the system.
KORVA_PLUGIN_EXPORT void J_Current(T_DeviceInstance *ioInstance, double *inVt) {
    evaluate(jfet(ioInstance), inVt);
}

KORVA_PLUGIN_EXPORT void J_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_JfetInstance *instance = jfet(ioInstance);
    T_JfetInstanceHead *head = &instance->mHead;
    const int32_t *nodes = nodesOf(instance);
    const double *vt = ioBim->vt;
    double m = head->mM;
    double gmin = gminOf(instance, ioBim);
    // Has to run before anything below: updateCapacitances, the terminal currents and stamp() all
    // read what it stores.
    evaluate(instance, vt);
    double gcgd = 0.0;
    double gcgs = 0.0;
    double icgd = 0.0;
    double icgs = 0.0;
    int32_t d = nodes[J_DRAIN];
    int32_t g = nodes[J_GATE];
    int32_t s = nodes[J_SOURCE];
    // Outside the time domain the capacitors carry no current, and the companion terms keep their
    // zeros.
    if (ioBim->mTimeDomain) {
        updateCapacitances(instance);
        const double *react = ioBim->vt_react;
        double dvD = vt[d] - react[d];
        double dvG = vt[g] - react[g];
        double dvS = vt[s] - react[s];
        // The capacitance of the last accepted point is used, so it does not change while one time
        // point is iterated, and gcgd is the exact derivative of icgd. With 1 pF and h' = 1 ns it
        // is 1 mS, and a change of 0.1 V gives 0.1 mA.
        gcgd = instance->mPrevCgd / ioBim->h_prime;
        gcgs = instance->mPrevCgs / ioBim->h_prime;
        icgd = (dvG - dvD) * gcgd;
        icgs = (dvG - dvS) * gcgs;
        // The trapezoidal rule also needs the capacitor currents of the last accepted point, which
        // J_ShiftTemporalParameters saved.
        if (ioBim->method == METHOD_TRAP) {
            icgd -= instance->mPrevIcgd;
            icgs -= instance->mPrevIcgs;
        }
    }
    // Overwritten at each iteration. They become history only when J_ShiftTemporalParameters
    // copies them.
    instance->mIcgd = icgd;
    instance->mIcgs = icgs;
    double ids = head->mIds;
    // The three currents add up to 0: each branch current enters one terminal sum with a plus and
    // another with a minus. A new branch current must be added in the same way.
    double drain = (ids - icgd - instance->mIgd) * m;
    double gate = (icgd + icgs + instance->mIgs + instance->mIgd) * m;
    double source = -(icgs + instance->mIgs + ids) * m;
    double jgd = (vt[g] - vt[d]) * gmin;
    double jgs = (vt[g] - vt[s]) * gmin;
    double jds = (vt[d] - vt[s]) * gmin;
    // The gmin currents belong in the residual in any case, to match the gmin terms of stamp().
    // The currents kept for output include them only if mGminInDeviceCurrent is set.
    ioBim->ires[d] += drain - jgd + jds;
    ioBim->ires[g] += gate + jgs + jgd;
    ioBim->ires[s] += source - jgs - jds;
    if (ioBim->mGminInDeviceCurrent) {
        drain += jds - jgd;
        gate += jgs + jgd;
        source -= jgs + jds;
    }
    head->mCurrents[J_DRAIN][0] = drain;
    head->mCurrents[J_GATE][0] = gate;
    head->mCurrents[J_SOURCE][0] = source;
    if (ioBim->mLoadMatrix)
        stamp(instance, gcgd, gcgs, gmin);
    // Node voltages here are those behind the series resistors. The powers of the resistors are
    // added outside the factor m, because their values already contain the multiplicity.
    head->mPower = (std::fabs((vt[d] - vt[s]) * ids) + std::fabs((vt[g] - vt[d]) * instance->mIgd) +
                    std::fabs((vt[g] - vt[s]) * instance->mIgs)) *
                       m +
                   series_Power(head->mRdDevice) + series_Power(head->mRsDevice);
}

KORVA_PLUGIN_EXPORT void J_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_JfetInstance *instance = jfet(ioInstance);
    double **cell = instance->mHead.mCells;
    double w = ioBim->omega * instance->mHead.mM;
    // Element 1 of a cell is its imaginary part. The capacitances are the stored ones: J_Bim
    // renews them only in the time domain, so for an operating point they come from
    // J_AssignTemporalParameters.
    double bgd = w * instance->mCgd;
    double bgs = w * instance->mCgs;
    cell[GG][1] += bgd + bgs;
    cell[DD][1] += bgd;
    cell[GD][1] -= bgd;
    cell[DG][1] -= bgd;
    cell[SS][1] += bgs;
    cell[GS][1] -= bgs;
    cell[SG][1] -= bgs;
    // The companion conductances are 0 here, as the capacitors are already in the imaginary parts.
    // stamp() applies the multiplicity itself, so only the susceptances above are scaled
    // beforehand.
    stamp(instance, 0.0, 0.0, gminOf(instance, ioBim));
}

KORVA_PLUGIN_EXPORT void J_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_JfetInstance *instance = jfet(ioInstance);
    T_JfetInstanceHead *head = &instance->mHead;
    const int32_t *nodes = nodesOf(instance);
    const double *row = instance->mGdRow;
    double m = head->mM;
    double gmin = gminOf(instance, ioBim);
    Complex v[3];
    for (int t = 0; t < 3; t++)
        v[t] = cell_NodeVoltage(ioBim, nodes[t]);
    Complex jw(0.0, ioBim->omega);
    // The same linearised branches that J_LoadForAC puts into the matrix, now multiplied by the
    // solved voltages. The matrix and these formulas must change together, or the reported
    // currents no longer fit the solution.
    Complex channel =
        m * (row[J_DRAIN] * v[J_DRAIN] + row[J_GATE] * v[J_GATE] + row[J_SOURCE] * v[J_SOURCE]);
    Complex gateDrain = m * (jw * instance->mCgd + instance->mGgd) * (v[J_GATE] - v[J_DRAIN]);
    Complex gateSource = m * (jw * instance->mCgs + instance->mGgs) * (v[J_GATE] - v[J_SOURCE]);
    Complex currents[3] = {channel - gateDrain, gateDrain + gateSource, -channel - gateSource};
    // Same choice as in J_Bim: the gmin currents are in the matrix anyway, and this option only
    // decides whether the terminal currents show them.
    if (ioBim->mGminInDeviceCurrent) {
        Complex gd = gmin * (v[J_GATE] - v[J_DRAIN]);
        Complex gs = gmin * (v[J_GATE] - v[J_SOURCE]);
        Complex ds = gmin * (v[J_DRAIN] - v[J_SOURCE]);
        currents[J_DRAIN] += ds - gd;
        currents[J_GATE] += gd + gs;
        currents[J_SOURCE] -= gs + ds;
    }
    for (int t = 0; t < 3; t++)
        cell_StoreCurrent(head->mCurrents[t], currents[t]);
}

KORVA_PLUGIN_EXPORT void J_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_JfetInstance *instance = jfet(ioInstance);
    T_JfetInstanceHead *head = &instance->mHead;
    const T_JfetModel *model = modelOf(instance);
    const int32_t *nodes = nodesOf(instance);
    double real = ioBim->ires[nodes[J_SOURCE]] - ioBim->ires[nodes[J_DRAIN]];
    double imaginary = ioBim->jires[nodes[J_SOURCE]] - ioBim->jires[nodes[J_DRAIN]];
    // The squared magnitude of the complex difference between source and drain, by which both
    // noise terms are multiplied. A difference of 3 + 4j gives 25.
    double gain = real * real + imaginary * imaginary;
    double ids = std::fmax(std::fabs(head->mIds), kCurrentFloor);
    if (model->mNlev < 3.0) {
        // The long-channel formula, two thirds of 4kT gm.
        head->mNoiseID = 2.0 / 3.0 * ioBim->mFourKT * head->mGm * gain;
    } else {
        // An off channel (vgs at or below VTO) has no channel noise.
        double vgst = std::fmax(instance->mVgs - model->mVtoT, 0.0);
        // a is 1 at vds = 0 and falls to 0 where the channel saturates. The fraction below goes
        // from 1/2 to 1/3 with it: vds = 1 and vgst = 2 give a = 0.5 and 1.75 / 4.5 = 0.389.
        double a = instance->mVds < vgst ? 1.0 - instance->mVds / vgst : 0.0;
        // needsLength is asked first, so that a length of 0 does not become a divisor.
        double aspect = needsLength(model, instance) ? head->mArea : head->mW / head->mL;
        head->mNoiseID = (1.0 + a + a * a) / (3.0 * (1.0 + a)) * vgst * 2.0 * ioBim->mFourKT *
                         model->mBetaT * aspect * model->mGdsnoi * gain;
    }
    // Converts the angular frequency to hertz. The flicker term falls in proportion to it.
    double frequency = ioBim->omega * kInverseTwoPi;
    head->mNoiseFN = model->mKf * std::pow(ids, model->mAf) / frequency * gain;
    double m = head->mM;
    // mNoiseFN and mNoiseID stay those of one device; the multiplicity enters only in the sums.
    // The channel noise is counted under mNoiseShot.
    ioBim->mNoiseTotal += m * (head->mNoiseFN + head->mNoiseID);
    ioBim->mNoiseFlicker += m * head->mNoiseFN;
    ioBim->mNoiseShot += m * head->mNoiseID;
}

KORVA_PLUGIN_EXPORT void J_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t inFlag,
                                                    double *inVt) {
    T_JfetInstance *instance = jfet(ioInstance);
    evaluate(instance, inVt);
    updateCapacitances(instance);
    // The bias and the capacitances are renewed for any flag. With flag 0 the history starts here:
    // the present capacitances become the previous ones and the capacitor currents are 0, as in a
    // steady state.
    if (inFlag != 0)
        return;
    instance->mPrevCgs = instance->mCgs;
    instance->mPrevCgd = instance->mCgd;
    instance->mIcgs = 0.0;
    instance->mPrevIcgs = 0.0;
    instance->mIcgd = 0.0;
    instance->mPrevIcgd = 0.0;
}

// Turns the results of the last J_Bim into the history for the next time point. It must run once
// per accepted point, after its last iteration; running it for a rejected point would replace the
// values that a repeated step still needs.
KORVA_PLUGIN_EXPORT void J_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    T_JfetInstance *instance = jfet(ioInstance);
    instance->mPrevCgs = instance->mCgs;
    instance->mPrevCgd = instance->mCgd;
    instance->mPrevIcgs = instance->mIcgs;
    instance->mPrevIcgd = instance->mIcgd;
}

namespace {

// The order must match kVariables, since J_GetInternalVariableIndex returns the position of a name
// and J_GetInternalVariableValue switches on these constants.
enum T_Variable { V_TYPE, V_IDS, V_GM, V_RD, V_RS, V_POWER, V_VGS, V_VDS, V_GDS, V_CGD, V_CGS };

const char *const kVariables[] = {"TYPE", "IDS", "GM",  "RD",  "RS", "POWER",
                                  "VGS",  "VDS", "GDS", "CGD", "CGS"};

// This is the answer for NEXT_INDEX. The indices 11 to 18 have no name, and asking for their value
// gives 0.
constexpr int16_t kVariableCount = 19; // the names cover the first eleven

const char *regionText(int16_t inRegion) {
    switch (inRegion) {
    case JFET_REGION_OFF:
        return "OFF";
    case JFET_REGION_LINEAR:
        return "LIN";
    case JFET_REGION_SUBTHRESHOLD:
        return "SUB";
    case JFET_REGION_SATURATION:
        return "SAT";
    default:
        return "UNKNOWN";
    }
}

} // namespace

KORVA_PLUGIN_EXPORT int16_t J_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    // Upper and lower case are the same here, so "gm" gives 2. A name that is not known gives -1.
    for (int16_t i = 0; i < static_cast<int16_t>(std::size(kVariables)); i++)
        if (strcasecmp(inName, kVariables[i]) == 0)
            return i;
    return strcasecmp(inName, "NEXT_INDEX") == 0 ? kVariableCount : -1;
}

KORVA_PLUGIN_EXPORT double J_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const T_JfetInstance *instance = jfet(inInstance);
    const T_JfetModel *model = modelOf(instance);
    double m = instance->mHead.mM;
    // The same scale as in J_InitInstance, so RD and RS are reported as the resistance that is
    // really in the circuit. Without a resistor on the card they come out as 0.
    double scale = instance->mHead.mArea * m;
    switch (inIndex) {
    case V_TYPE:
        return polarityOf(model);
    case V_IDS:
        return instance->mHead.mIds * m;
    case V_GM:
        return instance->mHead.mGm * m;
    case V_RD:
        return model->mRdT / scale;
    case V_RS:
        return model->mRsT / scale;
    case V_POWER:
        // J_Bim has already included the multiplicity in the power, and voltages need none. The
        // currents, conductances and capacitances here are multiplied by it.
        return instance->mHead.mPower;
    case V_VGS:
        return instance->mVgs;
    case V_VDS:
        return instance->mVds;
    case V_GDS:
        return instance->mGds * m;
    case V_CGD:
        return instance->mCgd * m;
    case V_CGS:
        return instance->mCgs * m;
    default:
        return 0.0;
    }
}

KORVA_PLUGIN_EXPORT void J_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const T_JfetInstance *instance = jfet(inInstance);
    const T_JfetModel *model = modelOf(instance);
    const int32_t *nodes = nodesOf(instance);
    bool nType = model->mHead.mPolarity == 1;
    KORVA_Message("%s (%s, %s, multiplicity = %g):\n", nameOf(instance), nType ? "NJF" : "PJF",
                  regionText(instance->mHead.mRegion), instance->mHead.mM);
    // The currents, conductances and capacitances in this listing are per device, without the
    // multiplicity shown in the heading. The internal variables of the same names include it.
    KORVA_Message("   Ids     =%13.5e,  Igs      =%13.5e,  Igd     =%13.5e\n", instance->mHead.mIds,
                  instance->mIgs, instance->mIgd);
    if (inMode == 3) {
        KORVA_Message("   VTO(T)  =%13.5e,  BETA(T)  =%13.5e,  LAMBDA  =%13.5e\n", model->mVtoT,
                      model->mBetaT, model->mLambda);
        KORVA_Message("   IS(T)   =%13.5e,  N        =%13.5e\n", model->mIsT, model->mN);
        KORVA_Message("   NR      =%13.5e,  ALPHA    =%13.5e\n", model->mNr, model->mAlpha);
        KORVA_Message("   RD(T)   =%13.5e,  RS(T)    =%13.5e,  PB(T)   =%13.5e\n", model->mRdT,
                      model->mRsT, model->mPbT);
        KORVA_Message(" C-V Parameters\n");
        KORVA_Message("   CGS(T)  =%13.5e,  CGD(T)   =%13.5e,  M        =%13.5e\n", model->mCgsT,
                      model->mCgdT, model->mMj);
        KORVA_Message(" Temperature Parameters\n");
        KORVA_Message("   TNOM    =%13.5e\n", model->mTnom);
        KORVA_Message("   TCV     =%13.5e,  BETATCE  =%13.5e,  XTI     =%13.5e\n", model->mTcv,
                      model->mBetatce, model->mXti);
        KORVA_Message(" Flicker Noise Parameters\n");
        KORVA_Message("   AF      =%13.5e,  KF       =%13.5e,  FC      =%13.5e\n", model->mAf,
                      model->mKf, model->mFc);
    }
    // Mode 1 prints the currents and the bias section, mode 3 puts the model values in between,
    // and any other mode ends here.
    if (inMode != 1 && inMode != 3)
        return;
    double vD = inVt[nodes[J_DRAIN]];
    double vG = inVt[nodes[J_GATE]];
    double vS = inVt[nodes[J_SOURCE]];
    double vds = polarityOf(model) * std::fabs(vD - vS);
    // Takes the gate voltage against whichever of drain and source acts as the source, so it is
    // the one that controls the channel. An N device with gate and source at 0 and the drain at -3
    // V prints Vgs = 3 and Vds = 3. For a P device the smaller value plays that part and Vds is
    // printed with a minus sign.
    double vgs = nType ? std::fmax(vG - vD, vG - vS) : std::fmin(vG - vD, vG - vS);
    KORVA_Message("   Vds     =%13.5e,  Vgs      =%13.5e\n", vds, vgs);
    KORVA_Message("   Gds     =%13.5e,  Gm       =%13.5e\n", instance->mGds, instance->mHead.mGm);
    KORVA_Message("   Cgs     =%13.5e,  Cgd      =%13.5e\n", instance->mCgs, instance->mCgd);
}
