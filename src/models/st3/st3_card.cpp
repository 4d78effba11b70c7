// The ST level 3 card: its reader with the range checks, the working values at the circuit
// temperature (junction potential and capacitances, saturation currents, mobility) and the
// model dump.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <strings.h>

#include "korva/messages.h"
#include "models/common/cards.h"
#include "models/mos_common/mos_spice.h"
#include "models/st3/st3.h"

// Turns a card into range-checked values and these into the values the device equations use at one
// temperature. st3_LoadModel fills in the defaults first and lets st3ReadKeyword overwrite what
// the card gives; st3_InitModel must follow, working from mCard into mWork and mDerived and then
// filling the common MOS fields for junctions, oxide and sheet resistance. It leaves the card
// values alone, so it can run again at another temperature without compounding. The rows below
// hold name, default, minimum and maximum, in the order of the ST3_ indices that address mCard and
// mWork.
const T_St3Parameter kSt3Parameters[ST3_PARAMETERS] = {
    {"A1", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"A2", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"A3", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"AF", 1.0, 0.0, 1e30},
    {"ALPW", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"AN", 0.0, 0.0, 1e30},
    {"ANGA", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"ANGI", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"B1", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"B2", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"B3", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"BETA", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"BN", 1e5, 1.0, 1e30},
    {"CJC", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"CJP", 0.0, 0.0, 1e30},
    {"CJS", 0.0, 0.0, 1e30},
    {"CMWVB", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"CMWVG", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"CN", 2.0, 0.1, 10.0},
    {"DCRAT", 0.1, 1e-30, 1e30},
    {"DDEL", 0.0, 0.0, 1e30},
    {"DEL", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"DELVG", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"DEX", 36500.0, 365.0, 3.65e6},
    {"DL", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"DMUT", 1.5, 1e-30, 1e30},
    {"DN", 1e9, 1e6, 1e12},
    {"DSURF", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"DVT", -0.002, -kSt3Unbounded, kSt3Unbounded},
    {"DW", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"EALPW", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"EOX", 5e-8, 1e-10, 10.0},
    {"EPS", 2e-7, 1e-30, 1e30},
    {"EUO", 1.8, 1e-30, 1e30},
    {"EVL", 0.001, -10.0, 10.0},
    {"EXALPW", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"EXANG", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"FC", 0.5, -1e30, 0.95},
    {"FM", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"FMW", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"GL", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"GLVG", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"GW", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"GWVG", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"IP", 0.0, 0.0, 1e30},
    {"IS", 0.0, 0.0, 1e30},
    {"K0", 0.0, 0.0, 1e30},
    {"KB1", 0.1, -kSt3Unbounded, kSt3Unbounded},
    {"KB2", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"KE", 1e7, -kSt3Unbounded, kSt3Unbounded},
    {"KF", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"L0", 1.0, -kSt3Unbounded, kSt3Unbounded},
    {"LDB", 1e-7, 1e-30, 1e30},
    {"LDEF", 0.0, 0.0, 1e30},
    {"LMIN", 0.0, 0.0, 1e30},
    {"MJP", 0.33333, 1e-30, 1e30},
    {"MJS", 0.5, 1e-30, 1e30},
    {"N1", 1.0, -kSt3Unbounded, kSt3Unbounded},
    {"N2", 0.5, -kSt3Unbounded, kSt3Unbounded},
    {"NAB", 1e16, 1e14, 1e30},
    {"NAI", 0.0, 0.0, 1e30},
    {"NB", 1e15, 1e14, 1e30},
    {"ND", 2.0, 1e-30, 1e30},
    {"NSS", 5e10, -kSt3Unbounded, kSt3Unbounded},
    {"PB", 0.6, 1e-30, 1e30},
    {"PHI1", 0.6, -kSt3Unbounded, kSt3Unbounded},
    {"PHIMS", -0.55, -kSt3Unbounded, kSt3Unbounded},
    {"QSS", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"RACC", 0.0, 0.0, 1e30},
    {"REC", 0.0, 0.0, 1e30},
    {"RECL", 0.0, 0.0, 1e30},
    {"REOX", 2.5e-6, 1e-30, 1e30},
    {"RESEP", 0.5, 1e-30, 1e30},
    {"RSH", 0.0, 0.0, 1e30},
    {"SIZD", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"SIZG", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"TG", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"TMEAS", 0.0, -200.0, 300.0},
    {"TW", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"UO", 200.0, 10.0, 1e30},
    {"VC", 0.0, -kSt3Unbounded, kSt3Unbounded},
    {"VL", 2e7, 1e-30, 1e30},
    {"VT0", 0.01, -kSt3Unbounded, kSt3Unbounded},
    {"WDEF", 0.0, 0.0, 1e30},
    {"WEP", 1e-6, 1e-30, 1e30},
    {"XB", 0.0, 0.0, 1e30},
    {"XI", 0.0, -10.0, 10.0},
    {"XTI", 3.0, -kSt3Unbounded, kSt3Unbounded},
    {"XA", 6e-6, -kSt3Unbounded, kSt3Unbounded},
    {"IMIN", 1e-12, 0.0, 1e30},
};

// Names for the dump, in the order of the ST3_ indices of mDerived; a value added there needs its
// name at the same position here.
const char *const kSt3DerivedNames[ST3_DERIVED] = {"WVT",  "WV1",  "WRAC", "WLO",  "WCOX", "WKO",
                                                   "WF1",  "WF2",  "WF3",  "WF1P", "WF2P", "WF3P",
                                                   "WIS0", "WIP0", "WCS0", "WCP0", "WCC0"};

namespace {

constexpr double kSt3ReferenceTemperature = 300.15; // kelvin
constexpr double kSt3Boltzmann = 1.3806226e-23;
// The reciprocal of kSt3Charge, so that k T times this gives the thermal voltage in volts.
constexpr double kSt3InverseCharge = 6.241449993689894e18;
constexpr double kSt3Charge = 1.6021918e-19;
constexpr double kSt3JunctionGap = 1.11; // eV, of the saturation currents
constexpr double kSt3OxidePermittivity = 3.45314379969e-11;
constexpr double kSt3DefaultIs = 1e-14;

// The common fields the card reaches besides its own table, in the reader's order after it.
struct T_St3CommonWord {
    // A card word and the byte offset in T_MosModel where its value goes. The store writes a
    // double through that offset, so a field listed in these tables must be a double.
    const char *mName;
    ptrdiff_t mField;
};

#define ST3_COMMON(field) static_cast<ptrdiff_t>(offsetof(T_MosModel, field))

// Searched before the parameter table, so these words reach the common fields whatever the table
// holds.
const T_St3CommonWord kSt3First[] = {
    {"BYPASS", ST3_COMMON(mBypass)},
    {"MERGER", ST3_COMMON(mMerger)},
    {"MERGER_DELTA", ST3_COMMON(mMergerDelta)},
    {"MERGER_MAXITER", ST3_COMMON(mMergerMaxIter)},
};

// Searched after the parameter table: a name found in both is stored in mCard and does not get
// here. JSW and JSSW share one field, so the one read later wins.
const T_St3CommonWord kSt3Last[] = {
    {"NRD", ST3_COMMON(mNrd)},         {"NRS", ST3_COMMON(mNrs)},
    {"IS", ST3_COMMON(mIs)},           {"JS", ST3_COMMON(mJs)},
    {"JSW", ST3_COMMON(mJssw)},        {"JSSW", ST3_COMMON(mJssw)},
    {"ACM", ST3_COMMON(mAcm)},         {"GEO", ST3_COMMON(mGeo)},
    {"WMLT", ST3_COMMON(mWmlt)},       {"LMLT", ST3_COMMON(mLmlt)},
    {"HDIF", ST3_COMMON(mHdif)},       {"UPDATE", ST3_COMMON(mUpdate)},
    {"LD", ST3_COMMON(mLd)},           {"LMIN", ST3_COMMON(mHead.mLmin)},
    {"LMAX", ST3_COMMON(mHead.mLmax)}, {"WMIN", ST3_COMMON(mHead.mWmin)},
    {"WMAX", ST3_COMMON(mHead.mWmax)},
};

#undef ST3_COMMON

// Compares without regard to case and stops at the first match. Without a match it returns false
// and leaves the model as it was, which lets the caller go on to the next table.
bool st3StoreCommon(T_MosModel *ioModel, const T_St3CommonWord *inWords, size_t inCount,
                    const char *inName, double inValue) {
    for (size_t i = 0; i < inCount; i++) {
        if (strcasecmp(inWords[i].mName, inName) == 0) {
            *reinterpret_cast<double *>(reinterpret_cast<char *>(ioModel) + inWords[i].mField) =
                inValue;
            return true;
        }
    }
    return false;
}

bool st3ReadKeyword(T_DeviceModel *ioModel, const char *inName, double inValue) {
    // The cast holds because the device header is the first member of the common model, and that
    // the first member of T_St3Model.
    auto *model = reinterpret_cast<T_St3Model *>(ioModel);
    if (st3StoreCommon(&model->mCommon, kSt3First, std::size(kSt3First), inName, inValue))
        return true;
    for (int i = 0; i < ST3_PARAMETERS; i++) {
        const T_St3Parameter &p = kSt3Parameters[i];
        if (strcasecmp(p.mName, inName) != 0)
            continue;
        // The range is advisory: a value outside it is reported and then stored like any other. CN
        // = 20, for instance, warns about 0.1 to 10 and still leaves 20 in mCard. A NaN fails both
        // comparisons and is stored without a warning.
        if (inValue < p.mMin || inValue > p.mMax)
            KORVA_TypedWarning(WARNING_MODLIM,
                               "ST model (ST level 3): invalid value for parameter '%s' (min = %g, "
                               "max = %g)\n",
                               p.mName, p.mMin, p.mMax);
        model->mCard[i] = inValue;
        return true;
    }
    return st3StoreCommon(&model->mCommon, kSt3Last, std::size(kSt3Last), inName, inValue);
}

// The band gap (eV) at x kelvin.
double st3Gap(double inX) {
    return 1.1774 + 3.042e-4 * inX - 8.459e-5 * inX * std::log(inX);
}

// The bottom or periphery coefficients F1, F2, F3 of a grading coefficient.
void st3JunctionCoefficients(double inPbT, double inFc, double inMj, double *outF1, double *outF2,
                             double *outF3) {
    // Powers of 1 - FC are taken through this logarithm, so FC must be below 1; the table's
    // maximum of 0.95 leaves at least 0.05. MJ must differ from 1, as F1 divides by 1 - MJ. With
    // PB 0.6, FC 0.5 and MJ 0.5 the results are about F1 = 0.351, F2 = 0.354 and F3 = 0.25.
    double lf = std::log(1.0 - inFc);
    *outF1 = inPbT * (1.0 - std::exp((1.0 - inMj) * lf)) / (1.0 - inMj);
    *outF2 = std::exp((1.0 + inMj) * lf);
    *outF3 = 1.0 - inFc * (1.0 + inMj);
}

} // namespace

T_DeviceModel *st3_LoadModel(const char *inName, int16_t inPolarity, const char *inLevel,
                             T_ParamValueArray *inParams) {
    auto *model = reinterpret_cast<T_St3Model *>(mos_AllocModel(inName, inPolarity, inLevel));
    if (model == nullptr)
        return nullptr;
    T_MosModel &c = model->mCommon;
    // Set before the card is read, because the reader touches nothing but the words given. mWork
    // starts from the same defaults and st3_InitModel later replaces the entries it computes or
    // copies.
    for (int i = 0; i < ST3_PARAMETERS; i++) {
        model->mCard[i] = kSt3Parameters[i].mDefault;
        model->mWork[i] = kSt3Parameters[i].mDefault;
    }
    c.mBypass = -1.0;
    c.mMerger = -1.0;
    c.mMergerDelta = 1e-4;
    c.mMergerMaxIter = 5.0;
    c.mIs = kSt3DefaultIs;
    c.mAcm = 2.0;
    c.mWmlt = 1.0;
    c.mLmlt = 1.0;
    // The load frame's bypass: no tolerance of its own, blend factor 2, ten blends in a row.
    c.mDvlin = 0.0;
    c.mCoeflin = 2.0;
    c.mIterMin = 10;
    card_ReadKeywords(&c.mHead.mHead, inParams, st3ReadKeyword);
    // Has to wait until the card is read, since XA may be on it. Zero counts as not given, so an
    // explicit HDIF of 0 also becomes half of XA, 3e-6 with the default 6e-6.
    if (c.mHdif == 0.0)
        c.mHdif = 0.5 * model->mCard[ST3_XA];
    // RSH is a word of the parameter table and so lands in mCard; the common layer's field gets
    // its copy here.
    c.mRsh = model->mCard[ST3_RSH];
    return &c.mHead.mHead;
}

void st3_InitModel(T_St3Model *ioModel, double inTemperature) {
    const double *card = ioModel->mCard;
    double *w = ioModel->mWork;
    double *d = ioModel->mDerived;
    double t = inTemperature;
    double tm = kSt3ReferenceTemperature;
    // The thermal voltage k T / q, about 0.02586 V at the reference temperature.
    double vt = kSt3Boltzmann * t * kSt3InverseCharge;
    double vtm = kSt3Boltzmann * tm * kSt3InverseCharge;
    double r = t / tm;
    double dt = t - tm;
    // The shift of the junction potential beyond its proportional part. At the reference
    // temperature the logarithm and the gap difference are both zero, so phi vanishes and the
    // potential equals the card's PB.
    double phi = -2.0 * vt *
                 (1.5 * std::log(r) +
                  kSt3Charge / (2.0 * kSt3Boltzmann) * (st3Gap(tm) / tm - st3Gap(t) / t));
    d[ST3_VT] = vt;

    // At 310.15 K with PB 0.6 the ratio gives 0.620 and phi about -0.043, so the potential drops
    // to about 0.577 V.
    double pbT = r * card[ST3_PB] + phi;
    w[ST3_PB] = pbT;
    // The working FC is a voltage, the card's a fraction: 0.5 with a potential of 0.6 V becomes
    // 0.3 V. The coefficients below need the fraction and therefore take it from the card.
    w[ST3_FC] = card[ST3_FC] * pbT;
    st3JunctionCoefficients(pbT, card[ST3_FC], card[ST3_MJS], &d[ST3_F1], &d[ST3_F2], &d[ST3_F3]);
    st3JunctionCoefficients(pbT, card[ST3_FC], card[ST3_MJP], &d[ST3_F1P], &d[ST3_F2P],
                            &d[ST3_F3P]);
    for (int i : {ST3_MJS, ST3_MJP, ST3_ND, ST3_CJC})
        w[i] = card[i];

    double nd = card[ST3_ND];
    // Scales both saturation currents by r^XTI and the gap term divided by the emission
    // coefficient ND. It is 1 at the reference temperature; at 310.15 K with XTI 3 and ND 2 it is
    // about 1.103 * 1.997 = 2.20.
    double s = std::exp(card[ST3_XTI] * std::log(r)) *
               std::exp(kSt3JunctionGap / (nd * vtm) - kSt3JunctionGap / (nd * vt));
    d[ST3_IS0] = card[ST3_IS] * s;
    d[ST3_IP0] = card[ST3_IP] * s;

    // Relative capacitance change per unit of grading coefficient. A falling potential raises it:
    // at 310.15 K with PB 0.6 it is 0.004 + 0.038 = 0.042, so MJS 0.5 raises CJS by about 2.1
    // percent. CJC follows the bottom coefficient MJS too.
    double c = 4e-4 * dt - (pbT / card[ST3_PB] - 1.0);
    d[ST3_CS0] = (1.0 + card[ST3_MJS] * c) * card[ST3_CJS];
    d[ST3_CP0] = (1.0 + card[ST3_MJP] * c) * card[ST3_CJP];
    d[ST3_CC0] = (1.0 + card[ST3_MJS] * c) * card[ST3_CJC];

    d[ST3_COX] = kSt3OxidePermittivity / card[ST3_EOX];
    // Divides by r^DMUT, so K0 falls as the circuit warms: with DMUT 1.5 at 310.15 K about 95
    // percent of it is left.
    d[ST3_KO] = card[ST3_K0] / std::exp(card[ST3_DMUT] * std::log(r));
    // Linear in the distance from 300.15 K: the defaults 0.01 and -0.002 give -0.01 ten kelvin
    // above it.
    w[ST3_VT0] = card[ST3_VT0] + card[ST3_DVT] * dt;
    d[ST3_V1] = card[ST3_PHI1];
    d[ST3_RAC] = card[ST3_RACC];
    d[ST3_LO] = card[ST3_L0];
    w[ST3_L0] = card[ST3_L0];
    // These do not change with temperature and are copied so that mWork holds them beside the
    // adjusted ones.
    for (int i : {ST3_KF,   ST3_AF, ST3_DVT, ST3_KB1,   ST3_KB2,  ST3_TG,   ST3_VC, ST3_AN, ST3_BN,
                  ST3_DMUT, ST3_TW, ST3_A1,  ST3_A2,    ST3_A3,   ST3_EPS,  ST3_B1, ST3_B2, ST3_B3,
                  ST3_N1,   ST3_N2, ST3_DEL, ST3_DELVG, ST3_GLVG, ST3_GWVG, ST3_GL, ST3_GW, ST3_KE})
        w[i] = card[i];

    // What the common instance step reads: junction saturation currents and capacitances per
    // area and perimeter, sheet resistance; no RD or RS of its own.
    T_MosModel &m = ioModel->mCommon;
    m.mCox = d[ST3_COX];
    m.mIsT = m.mIs;
    m.mJsT = d[ST3_IS0];
    m.mJsswT = d[ST3_IP0];
    m.mRdT = 0.0;
    m.mRsT = 0.0;
    m.mRshT = m.mRsh;
    m.mCjT = d[ST3_CS0];
    m.mCjswT = d[ST3_CP0];
}

// Lists the card values, the working values with a W before the name, and the derived values. The
// last two belong to the temperature of the latest st3_InitModel call.
void st3_DumpModel(const T_St3Model &inModel) {
    const T_MosModel &m = inModel.mCommon;
    KORVA_Message("Model: %s, ST level 3, Type: %s\n\n", m.mHead.mHead.mName, mos_PolarityName(m));
    for (int i = 0; i < kSt3Listed; i++)
        KORVA_Message(" %10s %13.3e\n", kSt3Parameters[i].mName, inModel.mCard[i]);
    char name[32];
    for (int i = 0; i < kSt3Listed; i++) {
        // The working L0 goes by the name of its derived copy.
        snprintf(name, sizeof name, "W%s", i == ST3_L0 ? "LO" : kSt3Parameters[i].mName);
        KORVA_Message(" %10s %13.3e\n", name, inModel.mWork[i]);
    }
    for (int i = 0; i < ST3_DERIVED; i++)
        KORVA_Message(" %10s %13.3e\n", kSt3DerivedNames[i], inModel.mDerived[i]);
    KORVA_Message("Geometry Range Parameters\n");
    KORVA_Message("  lmin = %13g,    lmax = %13g\n", m.mHead.mLmin, m.mHead.mLmax);
    KORVA_Message("  wmin = %13g,    wmax = %13g\n", m.mHead.mWmin, m.mHead.mWmax);
}
