// The MM9 card (the common words and the model's own table with its NMOS and PMOS defaults),
// the junction values at temperature, the scaling of the reference parameters to one size and
// temperature, and the model dump.
#include <cmath>
#include <strings.h>

#include "korva/messages.h"
#include "models/common/physics.h"
#include "models/mm9/mm9.h"
#include "models/mos_common/mos_spice.h"

// Turns an MM9 model card into the electrical parameters of one transistor size at one
// temperature. The table drives defaults, keyword reading and the dump, and its rows must keep the
// order of the MM9_ words because they are found by index alone. Defaults go in first, card values
// overwrite them, and the derived process values follow. Setup at temperature then fills the
// junction data of the model, and the scaling step writes the parameters of each size into the
// geometry record the instance points to. The dump reads values that the setup at temperature has
// left in the model.
const T_Mm9Parameter kMm9Parameters[MM9_PARAMETERS] = {
    {"LER", nullptr, 1.1e-06, 1.25e-06},
    {"WER", nullptr, 2e-05, 2e-05},
    {"LVAR", nullptr, -2.2e-07, -4.6e-07},
    {"LAP", nullptr, 1e-07, 2.5e-08},
    {"WVAR", nullptr, -2.5e-08, -1.3e-07},
    {"WOT", nullptr, 0.0, 0.0},
    {"TR", nullptr, 21.0, 21.0},
    {"VTOR", nullptr, 0.73, 1.1},
    {"STVTO", nullptr, -0.0012, -0.0017},
    {"SLVTO", nullptr, -1.35e-07, 3.5e-08},
    {"SL2VTO", nullptr, 0.0, 0.0},
    {"SWVTO", nullptr, 1.3e-07, 5e-08},
    {"KOR", nullptr, 0.65, 0.47},
    {"SLKO", nullptr, -1.3e-07, -2e-07},
    {"SWKO", nullptr, 2e-09, 1.15e-07},
    {"KR", nullptr, 0.11, 0.47},
    {"SLK", nullptr, -2.8e-07, -2e-07},
    {"SWK", nullptr, 2.75e-07, 1.15e-07},
    {"PHIBR", nullptr, 0.65, 0.65},
    {"VSBXR", nullptr, 0.66, 0.0},
    {"SLVSBX", nullptr, 0.0, 0.0},
    {"SWVSBX", nullptr, -6.75e-07, 0.0},
    {"BETSQ", nullptr, 8.3e-05, 2.61e-05},
    {"ETABET", nullptr, 1.6, 1.6},
    {"THE1R", nullptr, 0.19, 0.19},
    {"STTHE1R", nullptr, 0.0, 0.0},
    {"SLTHE1R", nullptr, 1.4e-07, 7e-08},
    {"STLTHE1", nullptr, 0.0, 0.0},
    {"SWTHE1", nullptr, -5.8e-08, -8e-08},
    {"THE2R", nullptr, 0.012, 1.65e-07},
    {"STTHE2R", nullptr, 0.0, 0.0},
    {"SLTHE2R", nullptr, -3.3e-08, -7.5e-08},
    {"STLTHE2", nullptr, 3e-08, 2e-08},
    {"SWTHE2", nullptr, 0.0, 0.0},
    {"THE3R", nullptr, 0.145, 0.027},
    {"STTHE3R", nullptr, -0.00066, 0.0},
    {"SLTHE3R", nullptr, 1.85e-07, 2.7e-08},
    {"STLTHE3", nullptr, -6.2e-10, 0.0},
    {"SWTHE3", nullptr, 2e-08, 1.1e-08},
    {"GAM1R", nullptr, 0.145, 0.077},
    {"SLGAM1", nullptr, -1.6e-07, 1.05e-07},
    {"SWGAM1", nullptr, -1e-08, -1.1e-08},
    {"ETADSR", nullptr, 0.6, 0.6},
    {"ALPR", nullptr, 0.0033, 0.044},
    {"ETAALP", nullptr, 0.15, 0.17},
    {"SLALP", nullptr, -0.00565, 0.009},
    {"SWALP", nullptr, 1.67e-09, 1.8e-10},
    {"VPR", nullptr, 0.34, 0.235},
    {"GAMOOR", nullptr, 0.018, 0.007},
    {"SLGAMOO", nullptr, 2e-14, 1.1e-14},
    {"ETAGAMR", nullptr, 0.0, 0.0},
    {"MOR", nullptr, 0.0, 0.0},
    {"STMO", nullptr, 0.0, 0.0},
    {"SLMO", nullptr, 0.0, 0.0},
    {"ETAMR", nullptr, 2.0, 1.0},
    {"ZET1R", nullptr, 0.42, 1.3},
    {"ETAZET", nullptr, 0.17, 0.03},
    {"SLZET1", nullptr, -0.39, 2.8},
    {"VSBTR", nullptr, 2.1, 100.0},
    {"SLVSBT", nullptr, -4.4e-06, 0.0},
    {"A1R", nullptr, 6.0, 10.0},
    {"STA1", nullptr, 0.0, 0.0},
    {"SLA1", nullptr, 1.3e-06, -1.5e-05},
    {"SWA1", nullptr, 3e-06, 3e-05},
    {"A2R", nullptr, 38.0, 59.0},
    {"SLA2", nullptr, 1e-06, -8e-06},
    {"SWA2", nullptr, 2e-06, 1.5e-05},
    {"A3R", nullptr, 0.65, 0.52},
    {"SLA3", nullptr, -5.5e-07, 4.5e-07},
    {"SWA3", nullptr, 0.0, -1.4e-07},
    {"TOX", nullptr, 2.5e-08, 2.5e-08},
    {"COL", nullptr, 0.0, 0.0},
    {"NTR", nullptr, 2.44e-20, 2.11e-20},
    {"NFR", nullptr, 7e-11, 2.14e-11},
    {"FC", nullptr, 0.5, 0.5},
    {"CGB0", "CGBO", 0.0, 0.0},
    {"MULT", nullptr, 0.0, 0.0},
    {"RLEV", nullptr, 1.0, 1.0},
    {"ALEV", nullptr, 3.0, 3.0},
    {"DCAPLEV", nullptr, 2.0, 2.0},
};

namespace {

constexpr double kMm9Kelvin = 273.15;
// In F/m, so dividing by TOX in metres gives a capacitance per square metre.
constexpr double kMm9OxidePermittivity = 3.45314379969e-11;
// Floor for parameters that must stay strictly positive, for example because they are used below
// as a divisor or under a root.
constexpr double kMm9Smallest = 1e-12;

// exp(e ln x) with the exponent limited.
double mm9Power(double inX, double inE) {
    // The floor of 1e-30 keeps the logarithm finite when the base is zero or negative.
    return mos_LimitedExp(inE * std::log(std::fmax(inX, 1e-30)));
}

// A NaN also comes out as the limit, since fmax returns its other argument.
double mm9AtLeast(double inX, double inLimit) {
    return std::fmax(inX, inLimit);
}

} // namespace

// Must run before any keyword is read, because it overwrites the whole parameter array. Any
// polarity other than 1 takes the PMOS column.
void mm9_SetDefaults(T_MosModel *ioModel) {
    auto *model = reinterpret_cast<T_Mm9Model *>(ioModel);
    bool nmos = ioModel->mHead.mHead.mPolarity == 1;
    for (int i = 0; i < MM9_PARAMETERS; i++)
        model->mP[i] = nmos ? kMm9Parameters[i].mNmos : kMm9Parameters[i].mPmos;
    ioModel->mPbsw = 0.8;
    // No nominal temperature until the card gives one (then TR's).
    ioModel->mTnom = 0.0;
}

// Returns false for an unknown name and leaves the model unchanged. Names match in any case, and a
// repeated keyword overwrites the earlier value.
bool mm9_ReadKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    auto *model = reinterpret_cast<T_Mm9Model *>(ioModel);
    // CBD and CBS live in the common record, not in the table, and their flags record that the
    // card gave them.
    if (strcasecmp(inName, "CBD") == 0 || strcasecmp(inName, "CBS") == 0) {
        bool drain = strcasecmp(inName, "CBD") == 0;
        (drain ? ioModel->mCbd : ioModel->mCbs) = inValue;
        (drain ? ioModel->mCbdGiven : ioModel->mCbsGiven) = 1;
        return true;
    }
    for (int i = 0; i < MM9_PARAMETERS; i++) {
        const T_Mm9Parameter &p = kMm9Parameters[i];
        // Both spellings of a word write the same slot, so with CGB0 and CGBO on one card the
        // later one wins.
        if (strcasecmp(p.mName, inName) == 0 ||
            (p.mAlias != nullptr && strcasecmp(p.mAlias, inName) == 0)) {
            model->mP[i] = inValue;
            return true;
        }
    }
    return false;
}

void mm9_Derive(T_MosModel *ioModel) {
    const auto *model = reinterpret_cast<const T_Mm9Model *>(ioModel);
    if (ioModel->mTnom == 0.0)
        ioModel->mTnom = model->mP[MM9_TR] + kMm9Kelvin;
    ioModel->mCox = kMm9OxidePermittivity / model->mP[MM9_TOX];
}

void mm9_InitModel(T_Mm9Model *ioModel, double inTemperature) {
    T_MosModel &m = ioModel->mCommon;
    // Has to come first: the lines below use its temperature ratio and the bottom potential it
    // leaves in mPbT.
    T_MosTemperature t = mos_InitModel(&m, inTemperature, 0.0);
    // The sidewall potential follows the bottom one's law.
    T_MosGradedJunctions &j = ioModel->mJunctions;
    j.mFc = ioModel->mP[MM9_FC];
    j.mPb[0] = m.mPbT;
    // Subtracts from the scaled PBSW the same offset the bottom potential shows against pure ratio
    // scaling. With a ratio of 1.1, PB 0.8 and mPbT 0.78 the offset is 0.10, so a PBSW of 0.9
    // becomes 0.99 - 0.10 = 0.89.
    j.mPb[1] = m.mPbsw * t.mRatio - (m.mPb * t.mRatio - m.mPbT);
    j.mMj[0] = m.mMj;
    j.mMj[1] = m.mMjsw;
    mos_GradedCoefficients(&j);
}

// Each parameter is its reference value plus corrections that vanish at the reference length LER,
// width WER and temperature TR. Results go into the instance's geometry record, so a call at
// another temperature replaces them for every instance sharing that record.
void mm9_InitGeometry(T_MosInstance *ioInstance, double inTemperature) {
    const T_Mm9Model &model = mm9_Model(ioInstance);
    const double *p = model.mP;
    const T_MosModel &c = model.mCommon;
    auto *g = reinterpret_cast<T_Mm9Geometry *>(ioInstance->mGeometry);
    T_MosGeometry &size = g->mCommon;
    double t = inTemperature;
    // The scaling is referred to TR even when the card gives a separate TNOM.
    double tr = p[MM9_TR] + kMm9Kelvin;
    double dT = t - tr;
    // LAP is taken off at both ends. With the NMOS defaults and a multiplier of 1, a drawn 1 um
    // gives 1e-6 - 2.2e-7 - 2e-7 = 0.58 um. The effective length and width must be positive for
    // the inverses and powers below.
    size.mLeff = size.mL * c.mLmlt + p[MM9_LVAR] - 2.0 * p[MM9_LAP];
    size.mWeff = size.mW * c.mWmlt + p[MM9_WVAR] - 2.0 * p[MM9_WOT];
    double leff = size.mLeff;
    double weff = size.mWeff;
    double ler = p[MM9_LER];
    // Corrections go with the inverse size. For 0.58 um against LER of 1.1 um this is about 8.15e5
    // per metre, which with the NMOS SLVTO lowers the threshold by about 0.11 V.
    double dL = 1.0 / leff - 1.0 / ler;
    double dW = 1.0 / weff - 1.0 / p[MM9_WER];
    double dL2 = 1.0 / (leff * leff) - 1.0 / (ler * ler);
    g->mBet = p[MM9_BETSQ] * weff / leff;
    // A positive ETABET lowers the gain as the device heats: with 1.6, going from 21 to 80 degrees
    // Celsius leaves about 75 percent.
    if (t != tr)
        g->mBet *= mm9Power(tr / t, p[MM9_ETABET]);
    // A VTO on the card replaces the whole expression, so it gets no size or temperature
    // correction here.
    g->mVto = c.mVtoGiven ? c.mVto
                          : p[MM9_VTOR] + p[MM9_STVTO] * dT + p[MM9_SLVTO] * dL +
                                p[MM9_SL2VTO] * dL2 + p[MM9_SWVTO] * dW;
    g->mKo = mm9AtLeast(p[MM9_KOR] + p[MM9_SLKO] * dL + p[MM9_SWKO] * dW, kMm9Smallest);
    // With the default PHIBR and TR the slope is about -1.85 mV per kelvin. The floor keeps the
    // root in the K limit below real and nonzero.
    g->mPhib =
        mm9AtLeast(p[MM9_PHIBR] + dT * (p[MM9_PHIBR] - 1.13 - 2.5e-4 * tr) / 300.0, kMm9Smallest);
    g->mVsbx = mm9AtLeast(p[MM9_VSBXR] + p[MM9_SLVSBX] * dL + p[MM9_SWVSBX] * dW, kMm9Smallest);
    g->mK = mm9AtLeast(p[MM9_KR] + p[MM9_SLK] * dL + p[MM9_SWK] * dW, kMm9Smallest);
    // Raises K to a lower bound set by KO, PHIB and VSBX, which must therefore be computed first.
    // With KO 0.65, PHIB 0.65 and VSBX 0.66 the bound is about 0.069, so a K of 0.11 stands.
    g->mK = std::fmax(g->mK, g->mKo * std::sqrt(mm9_Smax(-g->mVsbx, 0.1)) /
                                 std::sqrt(g->mPhib + g->mVsbx));
    // The length coefficient itself moves with temperature before it multiplies the length term;
    // THE2 and THE3 follow the same pattern.
    g->mThe1 = mm9AtLeast(p[MM9_THE1R] + p[MM9_STTHE1R] * dT +
                              (p[MM9_SLTHE1R] + p[MM9_STLTHE1] * dT) * dL + p[MM9_SWTHE1] * dW,
                          0.0);
    // Held between 0 and 1. The NMOS defaults at 0.58 um and TR give 0.012 - 0.027, which is
    // negative and becomes 0.
    g->mThe2 =
        std::fmin(mm9AtLeast(p[MM9_THE2R] + p[MM9_STTHE2R] * dT +
                                 (p[MM9_SLTHE2R] + p[MM9_STLTHE2] * dT) * dL + p[MM9_SWTHE2] * dW,
                             0.0),
                  1.0);
    g->mThe3 = mm9AtLeast(p[MM9_THE3R] + p[MM9_STTHE3R] * dT +
                              (p[MM9_SLTHE3R] + p[MM9_STLTHE3] * dT) * dL + p[MM9_SWTHE3] * dW,
                          0.0);
    g->mGam1 = mm9AtLeast(p[MM9_GAM1R] + p[MM9_SLGAM1] * dL + p[MM9_SWGAM1] * dW, 0.0);
    g->mEtads = p[MM9_ETADSR];
    // The length term is a difference of inverse powers, zero at LER. No floor is applied, so the
    // result may be negative.
    g->mAlp =
        p[MM9_ALPR] +
        p[MM9_SLALP] * (1.0 / mm9Power(leff, p[MM9_ETAALP]) - 1.0 / mm9Power(ler, p[MM9_ETAALP])) +
        p[MM9_SWALP] * dW;
    g->mVp = mm9AtLeast(p[MM9_VPR] * leff / ler, kMm9Smallest);
    g->mGamoo = mm9AtLeast(p[MM9_GAMOOR] + p[MM9_SLGAMOO] * dL2, 0.0);
    g->mEtagam = p[MM9_ETAGAMR];
    // The defaults sum to zero, so the stored value is then the floor of 1e-12.
    g->mMo = mm9AtLeast(p[MM9_MOR] + p[MM9_STMO] * dT +
                            p[MM9_SLMO] * (1.0 / std::sqrt(leff) - 1.0 / std::sqrt(ler)),
                        kMm9Smallest);
    g->mEtam = p[MM9_ETAMR];
    g->mPhit = kBoltzmannOverCharge * t;
    g->mZet1 = mm9AtLeast(p[MM9_ZET1R] + p[MM9_SLZET1] * (1.0 / mm9Power(leff, p[MM9_ETAZET]) -
                                                          1.0 / mm9Power(ler, p[MM9_ETAZET])),
                          kMm9Smallest);
    g->mVsbt = mm9AtLeast(p[MM9_VSBTR] + p[MM9_SLVSBT] * dL, 0.0);
    g->mA1 = mm9AtLeast(p[MM9_A1R] + p[MM9_STA1] * dT + p[MM9_SLA1] * dL + p[MM9_SWA1] * dW, 0.0);
    g->mA2 = mm9AtLeast(p[MM9_A2R] + p[MM9_SLA2] * dL + p[MM9_SWA2] * dW, kMm9Smallest);
    g->mA3 = mm9AtLeast(p[MM9_A3R] + p[MM9_SLA3] * dL + p[MM9_SWA3] * dW, 0.0);
    // Total capacitance in farads, unlike the model's own mCox, which is per unit area.
    g->mCox = kMm9OxidePermittivity * weff * leff / p[MM9_TOX];
    g->mNt = p[MM9_NTR] * t / tr;
    // Inversely proportional to gate area, and equal to NFR when the effective size is WER by LER.
    g->mNf = p[MM9_NFR] * (p[MM9_WER] * ler) / (weff * leff);
    g->mCgbo = p[MM9_CGB0] * leff;
    g->mCgso = p[MM9_COL] * weff;
    // Must follow the final value of K above. The floor on KO keeps the quotient finite, while the
    // difference below is negative when K exceeds KO.
    g->mKOverKo = g->mK / g->mKo;
    g->mKoMinusK = g->mKo - g->mK;
}

// Expects the setup at temperature to have run, since several printed values, such as PB, RD and
// IS, are the ones at temperature.
void mm9_DumpModel(const T_Mm9Model &inModel) {
    const T_MosModel &m = inModel.mCommon;
    const double *p = inModel.mP;
    KORVA_Message("\nModel name: %s, Philips MM9, Type: %s\n\n", m.mHead.mHead.mName,
                  mos_PolarityName(m));
    KORVA_Message(" DC Parameters\n");
    // The own table up to NFR, three to a line, with MULT after NFR.
    struct T_Mm9Listed {
        const char *mName;
        double mValue;
    };
    T_Mm9Listed listed[MM9_PARAMETERS + 24];
    int count = 0;
    // LER is left out here because it opens the tail list.
    for (int i = 0; i <= MM9_SWA3; i++)
        if (i != MM9_LER)
            listed[count++] = {kMm9Parameters[i].mName, p[i]};
    const T_Mm9Listed tail[] = {{"LER", p[MM9_LER]}, {"NFR", p[MM9_NFR]}, {"MULT", p[MM9_MULT]},
                                {"RSH", m.mRshT},    {"RD", m.mRdT},      {"RS", m.mRsT},
                                {"RDC", m.mRdc},     {"RSC", m.mRsc},     {"IS", m.mIsT},
                                {"JS", m.mJsT},      {"LDIF", m.mLdif},   {"HDIF", m.mHdif},
                                {"COL", p[MM9_COL]}, {"PB", m.mPbT},      {"N", m.mNj}};
    for (const T_Mm9Listed &l : tail)
        listed[count++] = l;
    // Each pass reads three entries, so the total must be a multiple of three: 69 from the table
    // plus 15 from the tail make 84, or 28 lines. Adding a word means keeping that balance.
    for (int i = 0; i < count; i += 3)
        KORVA_Message("   %-8s=%13g,  %-8s=%13g,  %-8s=%13g\n", listed[i].mName, listed[i].mValue,
                      listed[i + 1].mName, listed[i + 1].mValue, listed[i + 2].mName,
                      listed[i + 2].mValue);
    KORVA_Message("   COL     =%13g,  NTR     =%13g\n", p[MM9_COL], p[MM9_NTR]);
    KORVA_Message(" C-V Parameters\n");
    KORVA_Message("   FC      =%13g,  CGB0    =%13g,  CBD     =%13g\n", p[MM9_FC], p[MM9_CGB0],
                  m.mCbd);
    KORVA_Message("   CBS     =%13g,  CJ      =%13g,  CJSW    =%13g\n", m.mCbs, m.mCjT, m.mCjswT);
    KORVA_Message("   MJ      =%13g,  MJSW    =%13g,  JSW     = %13g\n", m.mMj, m.mMjsw, m.mJsswT);
    // PBSW is the sidewall potential at temperature, not the card's value, and CJGATE is printed
    // as a constant zero.
    KORVA_Message("   PBSW    =%13g,  CJGATE  =%13g,  g\n", inModel.mJunctions.mPb[1], 0.0);
    KORVA_Message(" Flicker Noise Parameter\n");
    KORVA_Message("   KF      =%13g,  AF      =%13g\n", m.mKf, m.mAf);
    KORVA_Message(" Process Parameter\n");
    KORVA_Message("   TOX     =%13g\n", p[MM9_TOX]);
    mos_DumpGeometryRange(m);
}
