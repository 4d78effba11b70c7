// The BJT model card and its temperature laws. At temperature T, with TNOM the nominal one,
// dT = T - TNOM, r = T / TNOM and EG(x) = EG - GAP1 x^2 / (x + GAP2):
//
//   TLEV 0, 1, 2:  A = Ea / Vt(TNOM) - Eb / Vt(T) + XTI ln r   (Ea = EG(TNOM), Eb = EG(T) for
//                  TLEV 2, else both EG);  IS(T) = IS L(A),  IBE(T) = IBE L(A / NF),
//                  ISE(T) = ISE L(A / NE) / FB,  BF(T) = FB BF,  FB = r^XTB (TLEV 1: 1 + XTB dT)
//   TLEV 3:        X(T) = X^(1 + TX1 dT + TX2 dT^2) for each parameter with a coefficient pair
//
// and the junction potentials and capacitances by TLEVC.
#include <cmath>
#include <cstddef>

#include "korva/circuit.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "models/common/physics.h"
#include "models/common/skeleton.h"
#include "models/junction/junction.h"
#include "models/q/bjt/bjt.h"

namespace {

// TNOM arrives in degrees Celsius and becomes kelvin once, in settleCard; the dump subtracts the
// same constant to print it. The default 27 is therefore held as 300.15 from then on.
constexpr double kKelvin = 273.15;
// It feeds only mVtNom and mVtT of T_Temperature; the thermal voltage of the diodes comes from
// kBoltzmannOverCharge. At 300.15 K it gives about 0.025864 V.
constexpr double kScalingVt = 8.6170869e-5; // k/q of the temperature laws
// The floor for a saturation current the card gives, so a given IS of 0 becomes 1e-30 and the
// junction stays on. Leakage currents such as ISE have no floor, and 0 turns their diode off in
// setDiode.
constexpr double kMinimumSaturation = 1.0e-30;
constexpr int16_t kHspice = 2;

// Byte offset of a card value from the start of T_BjtModel. The index counts doubles, hence the
// sizeof factor; GIVEN needs none because its flags are single bytes.
#define CARD(param) static_cast<ptrdiff_t>(offsetof(T_BjtModel, mCard) + (param) * sizeof(double))
#define GIVEN(param) static_cast<ptrdiff_t>(offsetof(T_BjtModel, mGiven) + (param))
// One table row: the default, and the two slots that take the value and the mark that the card
// gave it.
#define KEY(name, param, value)                                                                    \
    { name, value, 0, CARD(param), GIVEN(param), nullptr }
// An alias points at both slots of its KEY, so the settling code sees one parameter whichever
// spelling the card used.
#define ALIAS(name, param)                                                                         \
    { name, 0.0, 1, CARD(param), GIVEN(param), nullptr }
// The coefficients lie in mTx as two doubles per parameter, so TBF2 sits BJT_BF * 2 + 1 doubles
// into it. With kNoSlot no given mark is kept; an omitted coefficient is simply 0 and drops out of
// the polynomial.
#define TX(name, param, order)                                                                     \
    {                                                                                              \
        name, 0.0, 0,                                                                              \
            static_cast<ptrdiff_t>(offsetof(T_BjtModel, mTx) +                                     \
                                   ((param)*2 + (order)) * sizeof(double)),                        \
            kNoSlot, nullptr                                                                       \
    }
// Order 0 is the linear and order 1 the quadratic coefficient, the order in which tlev3Polynomial
// reads them.
#define PAIR(name1, name2, param) TX(name1, param, 0), TX(name2, param, 1)

// Several defaults here are provisional: settleCard moves TNOM to kelvin, fills IBE and IBC from
// IS unless both are given, picks EG by TLEV and turns a SUBS of 0 into a sign by polarity. The
// row with a null name ends the table and must stay last.
T_ModelParameter sParameters[] = {
    KEY("M", BJT_M, 1.0),
    KEY("TNOM", BJT_TNOM, 27.0),
    ALIAS("TN0M", BJT_TNOM),
    ALIAS("TREF", BJT_TNOM),
    ALIAS("TEMP", BJT_TNOM),
    KEY("BF", BJT_BF, 100.0),
    ALIAS("BFM", BJT_BF),
    KEY("BR", BJT_BR, 1.0),
    ALIAS("BRM", BJT_BR),
    KEY("NF", BJT_NF, 1.0),
    KEY("NR", BJT_NR, 1.0),
    KEY("IS", BJT_IS, 1.0e-16),
    KEY("IBE", BJT_IBE, 0.0),
    KEY("IBC", BJT_IBC, 0.0),
    KEY("VAF", BJT_VAF, 0.0),
    ALIAS("VA", BJT_VAF),
    ALIAS("VBF", BJT_VAF),
    KEY("VAR", BJT_VAR, 0.0),
    ALIAS("VRB", BJT_VAR),
    ALIAS("VB", BJT_VAR),
    ALIAS("BV", BJT_VAR),
    ALIAS("VBAR", BJT_VAR),
    KEY("TF", BJT_TF, 0.0),
    KEY("TR", BJT_TR, 0.0),
    KEY("CJE", BJT_CJE, 0.0),
    KEY("VJE", BJT_VJE, 0.75),
    ALIAS("PE", BJT_VJE),
    KEY("MJE", BJT_MJE, 0.33),
    ALIAS("ME", BJT_MJE),
    KEY("CJC", BJT_CJC, 0.0),
    KEY("VJC", BJT_VJC, 0.75),
    ALIAS("PC", BJT_VJC),
    KEY("MJC", BJT_MJC, 0.33),
    ALIAS("MC", BJT_MJC),
    KEY("CJS", BJT_CJS, 0.0),
    ALIAS("CCS", BJT_CJS),
    ALIAS("CSUB", BJT_CJS),
    KEY("VJS", BJT_VJS, 0.75),
    ALIAS("PSUB", BJT_VJS),
    ALIAS("PS", BJT_VJS),
    KEY("MJS", BJT_MJS, 0.0),
    ALIAS("ESUB", BJT_MJS),
    ALIAS("MS", BJT_MJS),
    KEY("RB", BJT_RB, 0.0),
    KEY("RE", BJT_RE, 0.0),
    KEY("RC", BJT_RC, 0.0),
    KEY("RBM", BJT_RBM, 0.0),
    KEY("IRB", BJT_IRB, 0.0),
    ALIAS("JRB", BJT_IRB),
    ALIAS("IOB", BJT_IRB),
    KEY("FC", BJT_FC, 0.5),
    KEY("ISE", BJT_ISE, 0.0),
    ALIAS("C2", BJT_ISE),
    ALIAS("JLE", BJT_ISE),
    KEY("NE", BJT_NE, 1.5),
    ALIAS("NLE", BJT_NE),
    KEY("ISC", BJT_ISC, 0.0),
    ALIAS("C4", BJT_ISC),
    ALIAS("JLC", BJT_ISC),
    KEY("NC", BJT_NC, 2.0),
    ALIAS("NLC", BJT_NC),
    KEY("IKF", BJT_IKF, 0.0),
    ALIAS("IK", BJT_IKF),
    ALIAS("JBF", BJT_IKF),
    KEY("IKR", BJT_IKR, 0.0),
    ALIAS("JBR", BJT_IKR),
    KEY("NKF", BJT_NKF, 0.5),
    KEY("XCJC", BJT_XCJC, 1.0),
    ALIAS("CDIS", BJT_XCJC),
    KEY("XJBS", BJT_XJBS, 1.0),
    KEY("XTF", BJT_XTF, 0.0),
    KEY("VTF", BJT_VTF, 0.0),
    KEY("ITF", BJT_ITF, 0.0),
    ALIAS("JTF", BJT_ITF),
    KEY("PTF", BJT_PTF, 0.0),
    KEY("ISS", BJT_ISS, 0.0),
    KEY("NS", BJT_NS, 1.0),
    ALIAS("NSS", BJT_NS),
    KEY("AF", BJT_AF, 1.0),
    KEY("KF", BJT_KF, 0.0),
    KEY("UPDATE", BJT_UPDATE, 0.0),
    KEY("SUBS", BJT_SUBS, 0.0),
    KEY("DCAP", BJT_DCAP, 1.0),
    KEY("EG", BJT_EG, 1.11),
    KEY("XTI", BJT_XTI, 3.0),
    KEY("XTB", BJT_XTB, 0.0),
    ALIAS("TB", BJT_XTB),
    KEY("TLEV", BJT_TLEV, 0.0),
    KEY("TLEVC", BJT_TLEVC, 0.0),
    KEY("GAP1", BJT_GAP1, 7.02e-4),
    KEY("GAP2", BJT_GAP2, 1108.0),
    KEY("CTE", BJT_CTE, 0.0),
    KEY("CTC", BJT_CTC, 0.0),
    KEY("CTS", BJT_CTS, 0.0),
    KEY("TVJE", BJT_TVJE, 0.0),
    KEY("TVJC", BJT_TVJC, 0.0),
    KEY("TVJS", BJT_TVJS, 0.0),
    KEY("TRB1", BJT_TRB1, 0.0),
    ALIAS("TRB", BJT_TRB1),
    KEY("TRB2", BJT_TRB2, 0.0),
    KEY("TRC1", BJT_TRC1, 0.0),
    ALIAS("TRC", BJT_TRC1),
    KEY("TRC2", BJT_TRC2, 0.0),
    KEY("TRE1", BJT_TRE1, 0.0),
    ALIAS("TRE", BJT_TRE1),
    KEY("TRE2", BJT_TRE2, 0.0),
    KEY("TRM1", BJT_TRM1, 0.0),
    ALIAS("TRBM1", BJT_TRM1),
    KEY("TRM2", BJT_TRM2, 0.0),
    ALIAS("TRBM2", BJT_TRM2),
    KEY("LINEXPVAL", BJT_LINEXPVAL, 100.0),
    KEY("LINEXPVALM", BJT_LINEXPVALM, 100.0),
    PAIR("TBF1", "TBF2", BJT_BF),
    PAIR("TBR1", "TBR2", BJT_BR),
    PAIR("TIKF1", "TIKF2", BJT_IKF),
    PAIR("TIKR1", "TIKR2", BJT_IKR),
    PAIR("TIRB1", "TIRB2", BJT_IRB),
    PAIR("TISC1", "TISC2", BJT_ISC),
    PAIR("TIS1", "TIS2", BJT_IS),
    PAIR("TISE1", "TISE2", BJT_ISE),
    PAIR("TISS1", "TISS2", BJT_ISS),
    PAIR("TITF1", "TITF2", BJT_ITF),
    PAIR("TMJC1", "TMJC2", BJT_MJC),
    PAIR("TMJE1", "TMJE2", BJT_MJE),
    PAIR("TMJS1", "TMJS2", BJT_MJS),
    PAIR("TNC1", "TNC2", BJT_NC),
    PAIR("TNE1", "TNE2", BJT_NE),
    PAIR("TNF1", "TNF2", BJT_NF),
    PAIR("TNR1", "TNR2", BJT_NR),
    PAIR("TNS1", "TNS2", BJT_NS),
    PAIR("TTF1", "TTF2", BJT_TF),
    PAIR("TTR1", "TTR2", BJT_TR),
    PAIR("TVAF1", "TVAF2", BJT_VAF),
    PAIR("TVAR1", "TVAR2", BJT_VAR),
    {nullptr, 0.0, 0, kNoSlot, kNoSlot, nullptr},
};

#undef PAIR
#undef TX
#undef ALIAS
#undef KEY
#undef GIVEN
#undef CARD

// The saturation currents: a given IS sets all three; IBE and IBC of their own only together.
void settleSaturationCurrents(T_BjtModel *ioModel) {
    double *card = ioModel->mCard;
    const char *name = ioModel->mHead.mName;
    // A given IS wins over IBE and IBC even when the card gives those too.
    if (ioModel->mGiven[BJT_IS]) {
        if (card[BJT_IS] < kMinimumSaturation) {
            card[BJT_IS] = kMinimumSaturation;
            KORVA_TypedWarning(WARNING_MODLIM,
                               "IS parameter in .MODEL %s statement is too small. IS set to the "
                               "minimum value of 1.0e-30\n",
                               name);
        }
        // The copies come after the floor, so a raised IS reaches both junctions.
        card[BJT_IBE] = card[BJT_IS];
        card[BJT_IBC] = card[BJT_IS];
        return;
    }
    // One of the two alone is discarded. With IBE = 2e-16 and no IBC or IS, both become the
    // default IS of 1e-16, which needs no floor.
    if (!ioModel->mGiven[BJT_IBE] || !ioModel->mGiven[BJT_IBC]) {
        card[BJT_IBE] = card[BJT_IS];
        card[BJT_IBC] = card[BJT_IS];
        return;
    }
    // Both are given here, so each is floored by itself, and IS keeps its default as the transport
    // value.
    if (card[BJT_IBE] < kMinimumSaturation) {
        card[BJT_IBE] = kMinimumSaturation;
        KORVA_TypedWarning(WARNING_MODLIM,
                           "IBE parameter in .MODEL %s statement is too small. IBE set to the "
                           "minimum value of 1.0e-30\n",
                           name);
    }
    if (card[BJT_IBC] < kMinimumSaturation) {
        card[BJT_IBC] = kMinimumSaturation;
        KORVA_TypedWarning(WARNING_MODLIM,
                           "IBC parameter in .MODEL %s statement is too small. IBC set to the "
                           "minimum value of 1.0e-30\n",
                           name);
    }
}

// Defaults that depend on other values of the card, on the polarity and on the dialect.
void settleDefaults(T_BjtModel *ioModel) {
    double *card = ioModel->mCard;
    const char *given = ioModel->mGiven;
    // Without this an omitted RBM would stay 0 beside a nonzero RB, that is, a base resistance
    // with a minimum of zero.
    if (!given[BJT_RBM] && given[BJT_RB])
        card[BJT_RBM] = card[BJT_RB];
    // An explicit MJS, even 0, is kept. Otherwise the grading goes from 0 to 0.5, which makes
    // mMjsOverVjs nonzero: 0.5 / 0.75 = 0.667 with the default VJS.
    if (!given[BJT_MJS] && KORVA_GetSpiceFlavor(0) == kHspice) {
        card[BJT_MJS] = 0.5;
        KORVA_TypedWarning(WARNING_MODPARAM,
                           "MJS parameter in .MODEL %s set to 0.5 according to HSPICE flavor.\n",
                           ioModel->mHead.mName);
    }
    // Each coefficient falls back separately, so an RBM copied from RB keeps step with it at every
    // temperature. The fallback also holds for an RBM that the card gives.
    if (!given[BJT_TRM1] && given[BJT_TRB1])
        card[BJT_TRM1] = card[BJT_TRB1];
    if (!given[BJT_TRM2] && given[BJT_TRB2])
        card[BJT_TRM2] = card[BJT_TRB2];
    // Zero means "choose by polarity", whether it was given or left out: 1 for polarity 1, which
    // the dump prints as NPN, and -1 for the other.
    if (card[BJT_SUBS] == 0.0)
        card[BJT_SUBS] = ioModel->mHead.mPolarity == 1 ? 1.0 : -1.0;
    // The default gap belongs to the law: 1.11 for TLEV 0 and 1, 1.16 for the others, where
    // bandGap may lower it by temperature. A given EG is left alone.
    if (!given[BJT_EG])
        card[BJT_EG] = card[BJT_TLEV] == 0.0 || card[BJT_TLEV] == 1.0 ? 1.11 : 1.16;
    // With XTB at 0 the factor fb of scaleCurrents is exp(0) = 1, so TLEV 2 leaves the gains at
    // their card values. A given XTB is overwritten, and the dump shows 0.
    if (card[BJT_TLEV] == 2.0)
        card[BJT_XTB] = 0.0;
    // extendCapacitances tells only 2 from the rest, so any other value, 3 for example, is turned
    // into 1 and reported.
    if (card[BJT_DCAP] != 1.0 && card[BJT_DCAP] != 2.0) {
        card[BJT_DCAP] = 1.0;
        KORVA_TypedWarning(WARNING_MODLIM,
                           "DCAP parameter in .MODEL %s statement is an unvalid value. DCAP set "
                           "to the default value of 1.0\n",
                           ioModel->mHead.mName);
    }
}

// The TLEV 3 factor 1 + TX1 dT + TX2 dT^2 of a parameter.
double tlev3Polynomial(const T_BjtModel *inModel, int inParam, double inDeltaT) {
    const double *tx = inModel->mTx[inParam];
    // With TX1 = 1e-3, TX2 = 0 and dT = 50 this is 1.05. TLEV 3 uses it as an exponent, while the
    // other laws multiply IKF, IKR and IRB by it.
    return 1.0 + (tx[0] + tx[1] * inDeltaT) * inDeltaT;
}

// The temperature must be in kelvin. With EG = 1.11 and the default GAP1 and GAP2, 300.15 K gives
// 1.11 - 0.0449 = 1.0651.
double bandGap(const double *inCard, double inKelvin) {
    return inCard[BJT_EG] - inCard[BJT_GAP1] * inKelvin * inKelvin / (inKelvin + inCard[BJT_GAP2]);
}

// The quantities the scaling functions share, worked out once per call of Q_InitModel.
// Temperatures are in kelvin, and both gaps are filled for every TLEV because the junction laws
// need them too.
struct T_Temperature {
    double mT;
    double mTnom;
    double mDeltaT;
    double mRatio;
    double mVtNom; // of the scaling laws
    double mVtT;
    double mGapNom;
    double mGapT;
};

// Saturation currents and gains at temperature.
void scaleCurrents(T_BjtModel *ioModel, const T_Temperature &inT) {
    const double *card = ioModel->mCard;
    double *at = ioModel->mAt;
    double dT = inT.mDeltaT;
    double tlev = card[BJT_TLEV];
    // Here the law is a power, so the sign of a coefficient acts differently above and below 1.
    // With an exponent of 1.05, BF = 100 rises to 125.9, but IS = 1e-16 falls to about 1.6e-17.
    if (tlev == 3.0) {
        for (int i = 0; i < kTlev3Count; i++)
            at[i] = std::pow(card[i], tlev3Polynomial(ioModel, i, dT));
        // IBE and IBC have no coefficients of their own. Sharing the exponent of IS keeps them
        // equal to IS(T) whenever they were copied from IS.
        double isExponent = tlev3Polynomial(ioModel, BJT_IS, dT);
        at[BJT_IBE] = std::pow(card[BJT_IBE], isExponent);
        at[BJT_IBC] = std::pow(card[BJT_IBC], isExponent);
        return;
    }
    // TLEV values other than 1 and 2 follow TLEV 0.
    double fb = tlev == 1.0 ? 1.0 + card[BJT_XTB] * dT
                            : bjt_Exp(ioModel, card[BJT_XTB] * std::log(inT.mRatio));
    bool narrowed = tlev == 2.0;
    // TLEV 2 takes the gap at each of the two temperatures; the other laws use the constant EG
    // twice, so only the change of vt acts in the difference below.
    double ea = narrowed ? inT.mGapNom : card[BJT_EG];
    double eb = narrowed ? inT.mGapT : card[BJT_EG];
    // The common exponent of all the currents, 0 at TNOM. For EG = 1.11, XTI = 3, TNOM = 300.15
    // and T = 310.15 it is 42.92 - 41.53 + 0.10 = 1.48, so IS grows about 4.4 times.
    double a = ea / inT.mVtNom - eb / inT.mVtT + card[BJT_XTI] * std::log(inT.mRatio);
    at[BJT_IS] = card[BJT_IS] * bjt_Exp(ioModel, a);
    // Each current divides the exponent by its own emission coefficient, taken from the card and
    // not from mAt. With NF = 1 IBE moves exactly as IS does.
    at[BJT_IBE] = card[BJT_IBE] * bjt_Exp(ioModel, a / card[BJT_NF]);
    at[BJT_IBC] = card[BJT_IBC] * bjt_Exp(ioModel, a / card[BJT_NR]);
    // The leakage currents are divided by the factor that multiplies the gains. With a = 1.48, NE
    // = 1.5 and fb = 1, ISE grows about 2.7 times.
    at[BJT_ISE] = card[BJT_ISE] * bjt_Exp(ioModel, a / card[BJT_NE]) / fb;
    at[BJT_ISC] = card[BJT_ISC] * bjt_Exp(ioModel, a / card[BJT_NC]) / fb;
    at[BJT_ISS] = card[BJT_ISS] * bjt_Exp(ioModel, a / card[BJT_NS]) / fb;
    at[BJT_BF] = fb * card[BJT_BF];
    at[BJT_BR] = fb * card[BJT_BR];
    // These three follow their coefficient pair outside TLEV 3 as well, as a plain factor. Other
    // pairs, such as TVAF1 and TVAF2, are not read on this path, and their parameters keep the
    // card's value.
    at[BJT_IKF] = card[BJT_IKF] * tlev3Polynomial(ioModel, BJT_IKF, dT);
    at[BJT_IKR] = card[BJT_IKR] * tlev3Polynomial(ioModel, BJT_IKR, dT);
    at[BJT_IRB] = card[BJT_IRB] * tlev3Polynomial(ioModel, BJT_IRB, dT);
}

// The fields are indices into the parameter arrays, not values, so one loop can serve the emitter,
// collector and substrate junctions.
struct T_JunctionParams {
    int mVj;
    int mCj;
    int mMj;
    int mTvj;
    int mCt;
};

const T_JunctionParams kJunctions[] = {
    {BJT_VJE, BJT_CJE, BJT_MJE, BJT_TVJE, BJT_CTE},
    {BJT_VJC, BJT_CJC, BJT_MJC, BJT_TVJC, BJT_CTC},
    {BJT_VJS, BJT_CJS, BJT_MJS, BJT_TVJS, BJT_CTS},
};

// The slope of the junction potential of the TLEVC laws other than 0, 1 and 2.
double potentialSlope(const double *inCard, const T_Temperature &inT, double inVj) {
    double tnom = inT.mTnom;
    // In volts per kelvin, and 0 is not its neutral value: with EG = 1.11, VJ = 0.75 and TNOM =
    // 300.15 it is -(1.0651 + 0.0776 + 0.0803 - 0.75) / 300.15, about -1.58 mV per kelvin.
    return -(inT.mGapNom + 3.0 * inT.mVtNom +
             (inCard[BJT_EG] - inT.mGapNom) * (2.0 - tnom / (tnom + inCard[BJT_GAP2])) - inVj) /
           tnom;
}

// Junction potentials and zero-bias capacitances at temperature. The laws other than TLEVC 0,
// 1 and 2 move each potential along its own slope.
void scaleJunctions(T_BjtModel *ioModel, const T_Temperature &inT) {
    const double *card = ioModel->mCard;
    double *at = ioModel->mAt;
    double dT = inT.mDeltaT;
    double tlevc = card[BJT_TLEVC];
    // The last branch below uses this one slope for the capacitance of all three junctions, so VJE
    // influences CJC and CJS there too. The potentials take their own slopes.
    double emitterSlope = potentialSlope(card, inT, card[BJT_VJE]);
    for (const T_JunctionParams &j : kJunctions) {
        double vj = card[j.mVj];
        double cj = card[j.mCj];
        // The grading is read at temperature, since TLEV 3 may have changed it; scaleCurrents must
        // therefore run first.
        double mj = at[j.mMj];
        if (tlevc == 0.0) {
            // At T = TNOM the ratio is 1, the logarithm 0 and the two gap terms cancel, which
            // leaves vj. This is a quick check after any edit.
            at[j.mVj] =
                inT.mRatio * vj - inT.mVtT * (inT.mGapNom / inT.mVtNom +
                                              3.0 * std::log(inT.mRatio) - inT.mGapT / inT.mVtT);
            // This needs the potential just stored, so the two assignments cannot be swapped. At
            // TNOM the bracket is 1 and cj is unchanged.
            at[j.mCj] = cj * (1.0 + mj * (4e-4 * dT - at[j.mVj] / vj + 1.0));
        } else if (tlevc == 1.0) {
            // A positive coefficient lowers the potential: TVJE = 2e-3 and dT = 50 take 0.75 V to
            // 0.65 V.
            at[j.mVj] = vj - card[j.mTvj] * dT;
            at[j.mCj] = cj * (1.0 + card[j.mCt] * dT);
        } else if (tlevc == 2.0) {
            at[j.mVj] = vj - card[j.mTvj] * dT;
            // The power (vj / vj(T))^mj written through the limited exponential. For 0.75 V
            // falling to 0.65 V and mj = 0.33 the capacitance rises by about 4.8 percent. The
            // logarithm needs the moved potential to be positive.
            at[j.mCj] = cj * bjt_Exp(ioModel, mj * std::log(vj / at[j.mVj]));
        } else {
            at[j.mVj] = vj + potentialSlope(card, inT, vj) * dT;
            // The slope is normally negative, so warming raises the capacitance: with -1.58 mV per
            // kelvin, dT = 10 and vj = 0.75 the factor is about 1.0105.
            at[j.mCj] = cj * (1.0 - 0.5 * emitterSlope * dT / vj);
        }
    }
}

void scaleResistors(T_BjtModel *ioModel, double inDeltaT) {
    const double *card = ioModel->mCard;
    double *at = ioModel->mAt;
    // The same quadratic as tlev3Polynomial, but its coefficients are ordinary card entries and it
    // applies under every TLEV. TRB1 = 2e-3 and dT = 50 give a factor of 1.1.
    auto factor = [&](int inFirst, int inSecond) {
        return 1.0 + (card[inFirst] + card[inSecond] * inDeltaT) * inDeltaT;
    };
    at[BJT_RE] = card[BJT_RE] * factor(BJT_TRE1, BJT_TRE2);
    at[BJT_RB] = card[BJT_RB] * factor(BJT_TRB1, BJT_TRB2);
    at[BJT_RC] = card[BJT_RC] * factor(BJT_TRC1, BJT_TRC2);
    at[BJT_RBM] = card[BJT_RBM] * factor(BJT_TRM1, BJT_TRM2);
}

// The depletion capacitance above its threshold: DCAP 2 from 0 V on, 1 + MJ V / VJ; DCAP 1 the
// linear extension from FC VJ on.
void extendCapacitances(T_BjtModel *ioModel) {
    const double *card = ioModel->mCard;
    const double *at = ioModel->mAt;
    // Only the emitter and collector junctions have a threshold here; the substrate junction is
    // served by mMjsOverVjs.
    const int potentials[JUNCTION_COUNT] = {BJT_VJE, BJT_VJC};
    const int gradings[JUNCTION_COUNT] = {BJT_MJE, BJT_MJC};
    double fc = card[BJT_FC];
    for (int j = 0; j < JUNCTION_COUNT; j++) {
        double vj = at[potentials[j]];
        double mj = at[gradings[j]];
        // K2 + K1 V is the capacitance relative to its zero-bias value above the threshold. For
        // DCAP 2 the line starts at 1 at 0 V, where it meets the reverse-bias law in value and
        // slope.
        if (card[BJT_DCAP] == 2.0) {
            ioModel->mThreshold[j] = 0.0;
            ioModel->mK1[j] = mj / vj;
            ioModel->mK2[j] = 1.0;
        } else {
            // This is (1 - FC)^(1 + MJ), which needs FC below 1. For FC = 0.5 and MJ = 0.33 it is
            // about 0.398.
            double p = bjt_Exp(ioModel, (1.0 + mj) * std::log(1.0 - fc));
            ioModel->mThreshold[j] = fc * vj;
            ioModel->mK1[j] = mj / (vj * p);
            // Continuing with VJ = 0.75: K1 is 1.106, K2 is 0.842 and the threshold 0.375 V, where
            // the line gives 1.257, equal to (1 - 0.5)^-0.33. K1 and K2 have to change together to
            // keep that joint smooth.
            ioModel->mK2[j] = (1.0 - fc * (1.0 + mj)) / p;
        }
    }
}

void setDiode(T_BjtModel *ioModel, T_BjtDiode inDiode, double inIsat, double inN) {
    T_JunctionDiode &diode = ioModel->mDiode[inDiode];
    // All the fields are reset first, so a second temperature leaves nothing stale and an absent
    // diode keeps zeros.
    diode = T_JunctionDiode{inIsat, inN, 0.0, 0.0, 0.0, 0.0};
    // Without this return log(0) and a division by zero would follow. It is the usual case for
    // DIODE_LE and DIODE_LC, as ISE and ISC default to 0.
    if (inIsat == 0.0)
        return;
    double nvt = inN * ioModel->mVt;
    diode.mLnIsat = std::log(inIsat);
    // The voltage at which the ideal exponential reaches mImax. With Isat = 1e-16, nvt = 0.02586 V
    // and mImax = 1 it is 36.84 * 0.02586, about 0.953 V.
    diode.mV1 = nvt * std::log(ioModel->mImax / inIsat);
    // The derivative of the exponential at mV1, here 1 / 0.02586 = 38.7 A/V as long as the
    // exponent stays inside the card's limits.
    diode.mSlope = inIsat * bjt_Exp(ioModel, diode.mV1 / nvt) / nvt;
    // Makes slope * V + offset the tangent at mV1: at that voltage it gives slope * nvt, which is
    // the current there, 1 A in the example.
    diode.mOffset = diode.mSlope * (nvt - diode.mV1);
}

// What the card leaves to be settled once it is read.
void settleCard(T_DeviceModel *ioModel) {
    T_BjtModel *model = bjt_Model(ioModel);
    // This adds in place, so it must happen exactly once per card; everything later takes TNOM as
    // kelvin.
    model->mCard[BJT_TNOM] += kKelvin;
    // The limit current in amperes for setDiode, which takes the logarithm of its ratio to Isat
    // and so needs it above zero.
    model->mImax = 1.0;
    settleSaturationCurrents(model);
    settleDefaults(model);
}

} // namespace

// Both limits come from the card and not from mAt, so the function can be used while mAt is still
// being built. Powers written as exp(m ln x) pass through the same limits; the TLEV 3 powers do
// not, as they call std::pow.
double bjt_Exp(const T_BjtModel *inModel, double inX) {
    return junction_LimitedExp(inX, inModel->mCard[BJT_LINEXPVAL], inModel->mCard[BJT_LINEXPVALM]);
}

// The offsets in sParameters count from the start of T_BjtModel, so the table and the model size
// given here must belong to the same record.
const T_PluginDescription gPlugin = {
    "Q", "BJT", DEVICE_Q, sizeof(T_BjtModel), sizeof(T_BjtInstance), sParameters, settleCard};

KORVA_PLUGIN_FRAME(Q)

KORVA_PLUGIN_EXPORT T_DeviceModel *Q_LoadModel(const char *inName, int16_t inPolarity,
                                               const char *inLevel, T_ParamValueArray *inParams) {
    return skeleton_LoadModelWith(inName, inPolarity, inLevel, inParams,
                                  T_CardReading{true, nullptr});
}

// Derives everything that depends on temperature, given in kelvin. The card is only read, so the
// call can be repeated for another temperature without errors adding up. The order matters: copy
// the card, scale currents, then junctions, which need the scaled gradings, then the capacitance
// lines and diodes, which need both.
KORVA_PLUGIN_EXPORT void Q_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    T_BjtModel *model = bjt_Model(ioModel);
    const double *card = model->mCard;
    double *at = model->mAt;
    T_Temperature t{};
    t.mT = inTemperature;
    t.mTnom = card[BJT_TNOM];
    t.mDeltaT = inTemperature - t.mTnom;
    t.mRatio = inTemperature / t.mTnom;
    t.mVtNom = kScalingVt * t.mTnom;
    t.mVtT = kScalingVt * inTemperature;
    t.mGapNom = bandGap(card, t.mTnom);
    t.mGapT = bandGap(card, inTemperature);
    // setDiode multiplies this by each emission coefficient, so it has to be in place before the
    // diodes are set.
    model->mVt = kBoltzmannOverCharge * KORVA_GetFTemperature();
    // The copy gives each parameter a nominal value first; the laws then overwrite only what they
    // move, so VAF outside TLEV 3 simply stays as on the card.
    for (int i = 0; i < kTemperatureCount; i++)
        at[i] = card[i];
    scaleCurrents(model, t);
    scaleJunctions(model, t);
    scaleResistors(model, t.mDeltaT);
    extendCapacitances(model);
    // Both values are taken at temperature. The default MJS of 0 makes the quotient 0.
    model->mMjsOverVjs = at[BJT_MJS] / at[BJT_VJS];
    setDiode(model, DIODE_BE, at[BJT_IBE], at[BJT_NF]);
    setDiode(model, DIODE_BC, at[BJT_IBC], at[BJT_NR]);
    setDiode(model, DIODE_LE, at[BJT_ISE], at[BJT_NE]);
    setDiode(model, DIODE_LC, at[BJT_ISC], at[BJT_NC]);
}

// Prints mAt for the parameters that a temperature law may move and the card for the rest, so the
// figures are those of the last Q_InitModel, which has to come first.
KORVA_PLUGIN_EXPORT int32_t Q_DumpModels(T_DeviceModel *inModel) {
    const T_BjtModel *model = bjt_Model(inModel);
    const double *at = model->mAt;
    const double *card = model->mCard;
    KORVA_Message("Model: %s, Default model, Type: %s\n\n", inModel->mName,
                  inModel->mPolarity == 1 ? "NPN" : "PNP");
    KORVA_Message(" DC Parameters\n");
    KORVA_Message("\t  BF      =%13.5e,  BR      =%13.5e,  NF      =%13.5e\n", at[BJT_BF],
                  at[BJT_BR], at[BJT_NF]);
    KORVA_Message("\t  NR      =%13.5e,  IS      =%13.5e,  TF      =%13.5e\n", at[BJT_NR],
                  at[BJT_IS], at[BJT_TF]);
    KORVA_Message("\t  TR      =%13.5e,  VAF     =%13.5e,  MJE     =%13.5e\n", at[BJT_TR],
                  at[BJT_VAF], at[BJT_MJE]);
    KORVA_Message("\t  VJE     =%13.5e,  VJC     =%13.5e,  VJS     =%13.5e\n", at[BJT_VJE],
                  at[BJT_VJC], at[BJT_VJS]);
    KORVA_Message("\t  RB      =%13.5e,  RE      =%13.5e,  RC      =%13.5e\n", at[BJT_RB],
                  at[BJT_RE], at[BJT_RC]);
    KORVA_Message("\t  VAR     =%13.5e,  ISE     =%13.5e,  NE      =%13.5e\n", at[BJT_VAR],
                  at[BJT_ISE], at[BJT_NE]);
    KORVA_Message("\t  ISC     =%13.5e,  IKF     =%13.5e,  NC      =%13.5e\n", at[BJT_ISC],
                  at[BJT_IKF], at[BJT_NC]);
    KORVA_Message("\t  IKR     =%13.5e,  RBM     =%13.5e,  IRB     =%13.5e\n", at[BJT_IKR],
                  at[BJT_RBM], at[BJT_IRB]);
    KORVA_Message("\t  XCJC    =%13.5e,  XTF     =%13.5e,  VTF     =%13.5e\n", card[BJT_XCJC],
                  card[BJT_XTF], card[BJT_VTF]);
    KORVA_Message("\t  ITF     =%13.5e,  ISS     =%13.5e,  NKF     =%13.5e\n", at[BJT_ITF],
                  at[BJT_ISS], card[BJT_NKF]);
    // EG is the card's value, not the narrowed gap at temperature, while NS may have moved under
    // TLEV 3.
    KORVA_Message("\t  EG      =%13.5e,  NS      =%13.5e\n", card[BJT_EG], at[BJT_NS]);
    KORVA_Message(" C-V Parameters\n");
    KORVA_Message("\t  CJE     =%13.5e,  CJC     =%13.5e,  CJS     =%13.5e\n", at[BJT_CJE],
                  at[BJT_CJC], at[BJT_CJS]);
    KORVA_Message("\t  MJC     =%13.5e,  MJS     =%13.5e,  FC      =%13.5e\n", at[BJT_MJC],
                  at[BJT_MJS], card[BJT_FC]);
    KORVA_Message(" Temperature Parameters\n");
    // TNOM goes back to Celsius, so the user sees the figure as written on the card.
    KORVA_Message("\t  TNOM    =%13.5e,  XTB     =%13.5e\n", card[BJT_TNOM] - kKelvin,
                  card[BJT_XTB]);
    KORVA_Message("\t  TRB1    =%13.5e,  TRB2    =%13.5e,  TRM1    =%13.5e\n", card[BJT_TRB1],
                  card[BJT_TRB2], card[BJT_TRM1]);
    KORVA_Message("\t  TRM2    =%13.5e,  TRE1    =%13.5e,  TRE2    =%13.5e\n", card[BJT_TRM2],
                  card[BJT_TRE1], card[BJT_TRE2]);
    KORVA_Message("\t  TRC1    =%13.5e,  TRC2    =%13.5e,  XTI     =%13.5e\n", card[BJT_TRC1],
                  card[BJT_TRC2], card[BJT_XTI]);
    KORVA_Message(" Flicker Noise Parameters\n");
    KORVA_Message("\t  AF      =%13.5e,  KF      =%13.5e\n", card[BJT_AF], card[BJT_KF]);
    return 1;
}
