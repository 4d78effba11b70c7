// The BJTST model card and its temperature laws. Every table value is kept as given (mCard)
// and rebuilt at each temperature into what the equations read (mEff): inverses of the Early
// voltages, knee currents and breakdown voltages, the defaulted base currents, quadratic
// resistor laws, and with ratio = T / Tm (Tm = TMEAS):
//
//   Isat(T) = Isat ratio^c exp(Ea / (N vt(Tm)) - Eb / (N vt(T))),
//   VJ(T) = VJ ratio - 2 vt (1.5 ln ratio + Eg(Tm) / (2 vt(Tm)) - Eg(T) / (2 vt(T)))
//
// with the gap Eg(x) = 1.1774 + 3.042e-4 x - 8.459e-5 x ln x unless EG is positive.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "korva/messages.h"
#include "models/common/skeleton.h"
#include "models/q/bjtst/bjtst.h"

namespace {

constexpr double kKelvin = 273.15;
constexpr double kAbsent = -999.0;
constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kInverseCharge = 6.241449993689894e18;
constexpr double kDegree = 0.017453292519943295;
constexpr double kMaximumFc = 0.99;

struct T_Range {
    double mDefault;
    double mMinimum;
    double mMaximum;
};

#define BJTST_RANGE(name, value, minimum, maximum) {value, minimum, maximum},
const T_Range kRanges[ST_COUNT] = {BJTST_PARAMETERS(BJTST_RANGE)};
#undef BJTST_RANGE

const T_Range kImaxjuncRange = {1.0, 0.0, 1000.0};

#define SLOT(field) static_cast<ptrdiff_t>(offsetof(T_BjtstModel, field))
#define BJTST_ENTRY(name, value, minimum, maximum)                                                 \
    {#name,   value,  0, SLOT(mCard) + ST_##name * static_cast<ptrdiff_t>(sizeof(double)),         \
     kNoSlot, nullptr},

T_ModelParameter sParameters[] = {
    {"M", 1.0, 0, SLOT(mM), kNoSlot, nullptr},
    {"TNOM", 27.0, 0, SLOT(mTnom), kNoSlot, nullptr},
    {"TN0M", 0.0, 1, SLOT(mTnom), kNoSlot, nullptr},
    {"TREF", 0.0, 1, SLOT(mTnom), kNoSlot, nullptr},
    {"TEMP", 0.0, 1, SLOT(mTnom), kNoSlot, nullptr},
    {"IMAXJUNC", 1.0, 0, SLOT(mImaxjunc), kNoSlot, nullptr},
    BJTST_PARAMETERS(BJTST_ENTRY){nullptr, 0.0, 0, kNoSlot, kNoSlot, nullptr},
};

#undef BJTST_ENTRY

// Only the exact value -999 marks an absent parameter.
bool absent(double inValue) {
    return std::memcmp(&inValue, &kAbsent, sizeof inValue) == 0;
}

// Values outside their range, or not numbers, are kept with a warning.
void checkRange(T_DeviceModel *, const T_ModelParameter &inEntry, const T_ParamValue *inValue) {
    const T_Range *range = &kImaxjuncRange;
    if (inEntry.mSlot != SLOT(mImaxjunc)) {
        ptrdiff_t index = (inEntry.mSlot - SLOT(mCard)) / static_cast<ptrdiff_t>(sizeof(double));
        if (index < 0 || index >= ST_COUNT)
            return;
        range = &kRanges[index];
    }
    double value = inValue->mValue;
    if (!(value >= range->mMinimum && value <= range->mMaximum))
        KORVA_TypedWarning(WARNING_MODLIM,
                           "ST model (BJT): invalid value for parameter '%s' (min = %g, max = "
                           "%g)\n",
                           inValue->mName, range->mMinimum, range->mMaximum);
}

#undef SLOT

// Values the equations divide by but the card may leave at 0; each one's default stands in.
struct T_Guard {
    T_BjtstParam mParam;
    T_BjtstParam mUnlessGiven; // the guard holds only while this one is absent; ST_COUNT: always
};

const T_Guard kGuards[] = {{ST_BF, ST_ISF},    {ST_BR, ST_ISR},    {ST_VJE, ST_COUNT},
                           {ST_VJC, ST_COUNT}, {ST_VJS, ST_COUNT}, {ST_VRP, ST_COUNT},
                           {ST_RP, ST_COUNT}};

const char *const kNames[ST_COUNT] = {
#define BJTST_NAME(name, value, minimum, maximum) #name,
    BJTST_PARAMETERS(BJTST_NAME)
#undef BJTST_NAME
};

bool guarded(const double *inCard, const T_Guard &inGuard) {
    return inCard[inGuard.mParam] == 0.0 &&
           (inGuard.mUnlessGiven == ST_COUNT || absent(inCard[inGuard.mUnlessGiven]));
}

// 1 + a dT + b dT^2.
double quadratic(const double *inCard, T_BjtstParam inFirst, T_BjtstParam inSecond,
                 double inDeltaT) {
    return 1.0 + (inCard[inFirst] + inCard[inSecond] * inDeltaT) * inDeltaT;
}

double bandGap(double inKelvin) {
    return 1.1774 + 3.042e-4 * inKelvin - 8.459e-5 * inKelvin * std::log(inKelvin);
}

struct T_Scaling {
    double mRatio;
    double mVt;
    double mVtMeasured;
    double mEa;
    double mEb;
};

// ratio^c exp(Ea / (N vt(Tm)) - Eb / (N vt(T))).
double saturationFactor(const T_Scaling &inScaling, double inN, double inExponent) {
    return std::pow(inScaling.mRatio, inExponent) *
           std::exp(inScaling.mEa / (inN * inScaling.mVtMeasured) -
                    inScaling.mEb / (inN * inScaling.mVt));
}

void scaleSaturationCurrents(T_BjtstModel *ioModel, const T_Scaling &inScaling) {
    const double *card = ioModel->mCard;
    double *eff = ioModel->mEff;
    double xti = eff[ST_XTI];
    double xtb = eff[ST_XTB];
    auto scale = [&](double inN, double inExtra) {
        return saturationFactor(inScaling, inN, xti / inN - inExtra);
    };
    eff[ST_IS] *= scale(eff[ST_NF], 0.0);
    eff[ST_ISE] = card[ST_ISE] * scale(eff[ST_NE], xtb);
    eff[ST_ISF] *= scale(eff[ST_NBF], xtb);
    eff[ST_ISN] *= scale(eff[ST_NR], 0.0);
    eff[ST_ISC] = card[ST_ISC] * scale(eff[ST_NC], xtb);
    eff[ST_ISR] *= scale(eff[ST_NBR], xtb);
}

// Junction potentials and capacitances, and SPICE's forward-bias coefficients of the emitter
// and collector junctions.
void scaleJunctions(T_BjtstModel *ioModel, double inRatio, double inDeltaT, double inPbFactor) {
    double *eff = ioModel->mEff;
    double fc = std::fmin(eff[ST_FC], kMaximumFc);
    const struct {
        T_BjtstParam mVj, mMj, mCj;
    } junctions[] = {{ST_VJE, ST_MJE, ST_CJE}, {ST_VJC, ST_MJC, ST_CJC}, {ST_VJS, ST_MJS, ST_CJS}};
    for (int j = 0; j < 3; j++) { // emitter, collector, substrate
        double vj = eff[junctions[j].mVj];
        double mj = eff[junctions[j].mMj];
        double vjT = vj * inRatio + inPbFactor;
        eff[junctions[j].mVj] = vjT;
        eff[junctions[j].mCj] *= 1.0 + mj * (4e-4 * inDeltaT - (vjT / vj - 1.0));
        if (j >= ST_JUNCTION_COUNT)
            break; // the substrate keeps only its potential and capacitance
        ioModel->mFcVj[j] = fc * vjT;
        // (1 - (1 - fc)^(1 - MJ)) / (1 - MJ), -ln(1 - fc) in the limit MJ = 1
        ioModel->mF1[j] = mj == 1.0 ? -vjT * std::log(1.0 - fc)
                                    : vjT * (1.0 - std::pow(1.0 - fc, 1.0 - mj)) / (1.0 - mj);
        ioModel->mF2[j] = std::pow(1.0 - fc, 1.0 + mj);
        ioModel->mF3[j] = 1.0 - fc * (1.0 + mj);
    }
}

// Once the card is read: the nominal temperature in kelvin, what is in effect until the first
// temperature update, and a warning for each value the equations cannot divide by.
void settleCard(T_DeviceModel *ioModel) {
    auto *model = reinterpret_cast<T_BjtstModel *>(ioModel);
    model->mTnom += kKelvin;
    std::memcpy(model->mEff, model->mCard, sizeof model->mEff);
    for (const T_Guard &guard : kGuards)
        if (guarded(model->mCard, guard))
            KORVA_TypedWarning(WARNING_MODLIM,
                               "%s parameter in .MODEL %s statement is 0. %s set to the default "
                               "value of %g\n",
                               kNames[guard.mParam], ioModel->mName, kNames[guard.mParam],
                               kRanges[guard.mParam].mDefault);
}

} // namespace

const T_PluginDescription gPlugin = {
    "Q", "BJTST", DEVICE_Q, sizeof(T_BjtstModel), sizeof(T_BjtstInstance), sParameters, settleCard};

KORVA_PLUGIN_FRAME(Q)

KORVA_PLUGIN_EXPORT T_DeviceModel *Q_LoadModel(const char *inName, int16_t inPolarity,
                                               const char *inLevel, T_ParamValueArray *inParams) {
    return skeleton_LoadModelWith(inName, inPolarity, inLevel, inParams,
                                  T_CardReading{true, checkRange});
}

KORVA_PLUGIN_EXPORT void Q_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    auto *model = reinterpret_cast<T_BjtstModel *>(ioModel);
    const double *card = model->mCard;
    double *eff = model->mEff;
    std::memcpy(eff, card, sizeof model->mEff);
    for (const T_Guard &guard : kGuards)
        if (guarded(card, guard))
            eff[guard.mParam] = kRanges[guard.mParam].mDefault;
    if (absent(eff[ST_TMEAS]))
        eff[ST_TMEAS] = 27.0;
    double measured = eff[ST_TMEAS] + kKelvin;

    bool shaped = !absent(card[ST_VRP]) || !absent(card[ST_RP]) || !absent(card[ST_RW]) ||
                  !absent(card[ST_ENP]) || !absent(card[ST_VJJ]);
    eff[ST_NOSOFT] = !absent(card[ST_IKF]) && card[ST_IKF] != 0.0 && shaped ? -1.0 : 1.0;

    eff[ST_ISF] = absent(card[ST_ISF]) ? eff[ST_IS] / eff[ST_BF] : card[ST_ISF];
    eff[ST_ISN] = absent(card[ST_ISN]) ? eff[ST_IS] : card[ST_ISN];
    eff[ST_ISR] = absent(card[ST_ISR]) ? eff[ST_ISN] / eff[ST_BR] : card[ST_ISR];
    eff[ST_NBF] = absent(card[ST_NBF]) ? eff[ST_NF] : card[ST_NBF];
    eff[ST_NBR] = absent(card[ST_NBR]) ? eff[ST_NR] : card[ST_NBR];
    for (T_BjtstParam inverse : {ST_BVC, ST_BVE, ST_VAF, ST_VAR, ST_IKF, ST_IKR})
        if (card[inverse] != 0.0)
            eff[inverse] = 1.0 / card[inverse];

    double dT = inTemperature - measured;
    eff[ST_RE] = card[ST_RE] * quadratic(card, ST_TRE1, ST_TRE2, dT);
    eff[ST_RC] = card[ST_RC] * quadratic(card, ST_TRC1, ST_TRC2, dT);
    eff[ST_RCS] = card[ST_RCS] * quadratic(card, ST_TRCS1, ST_TRCS2, dT);
    double rbm = absent(card[ST_RBM]) ? card[ST_RB] : card[ST_RBM];
    eff[ST_RBM] = std::fmin(rbm, card[ST_RB]) * quadratic(card, ST_TRBM1, ST_TRBM2, dT);
    eff[ST_RB] = card[ST_RB] * quadratic(card, ST_TRB1, ST_TRB2, dT);
    if (card[ST_VTF] != 0.0)
        eff[ST_VTF] = 1.0 / (card[ST_VTF] * 1.44);
    eff[ST_PTF] = eff[ST_TF] * card[ST_PTF] * kDegree;

    T_Scaling scaling{};
    scaling.mRatio = inTemperature / measured;
    scaling.mVt = kBoltzmann * inTemperature * kInverseCharge;
    scaling.mVtMeasured = kBoltzmann * measured * kInverseCharge;
    bool gapGiven = card[ST_EG] > 0.0;
    scaling.mEa = gapGiven ? card[ST_EG] : bandGap(measured);
    scaling.mEb = gapGiven ? card[ST_EG] : bandGap(inTemperature);
    model->mVt = scaling.mVt;
    double arg = bandGap(measured) / (2.0 * scaling.mVtMeasured) -
                 bandGap(inTemperature) / (2.0 * scaling.mVt);
    double pbFactor = -2.0 * scaling.mVt * (1.5 * std::log(scaling.mRatio) + arg);
    scaleSaturationCurrents(model, scaling);
    scaleJunctions(model, scaling.mRatio, dT, pbFactor);
}

KORVA_PLUGIN_EXPORT int32_t Q_DumpModels(T_DeviceModel *inModel) {
    const auto *model = reinterpret_cast<const T_BjtstModel *>(inModel);
    KORVA_Message("\nModel name: %s, ST model, Type: %s\n\n", inModel->mName,
                  inModel->mPolarity == 1 ? "NPN" : "PNP");
    for (int i = 0; i < ST_COUNT; i++)
        KORVA_Message(" %10s %13.3e W%10s %13.3e\n", kNames[i], model->mCard[i], kNames[i],
                      model->mEff[i]);
    return 1;
}
