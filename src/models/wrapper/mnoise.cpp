// The MOS noise and mismatch wrapper (letter M): the entered width and length, a gate offset
// and a proportional drain current in randomized runs; flicker, channel thermal and access
// resistance noise in transient-noise runs.
#include <cmath>
#include <initializer_list>

#include "korva/circuit.h"
#include "korva/messages.h"
#include "korva/transient_noise.h"
#include "models/common/physics.h"
#include "models/wrapper/junction_wrap.h"

#include <strings.h>

namespace {

// Positions in kMnoiseParameters. Both lists must keep the same order, since parameters are
// fetched by these numbers.
enum {
    M_SIGMAV,
    M_SIGMAI,
    M_SIGMAW,
    M_SIGMAL,
    M_FLICKER,
    M_THERMAL,
    M_ACCESS,
    M_GNOISE,
    M_AF,
    M_KF,
    M_EF
};

// One row for each enumerator above, in its order, closed by a row with a null name.
const T_WrapperParameter kMnoiseParameters[] = {
    {"SIGMAV", 0.0, false}, {"SIGMAI", 0.0, false}, {"SIGMAW", 0.0, false}, {"SIGMAL", 0.0, false},
    {"FLICKER", 0.0, true}, {"THERMAL", 0.0, true}, {"ACCESS", 0.0, true},  {"GNOISE", 0.0, false},
    {"AF", 1.0, false},     {"KF", 0.0, false},     {"EF", 1.0, false},     {nullptr, 0.0, false},
};

// Positions in kMnoiseWrapped, used with wrapper_WrappedValue. The closing NEXT_INDEX entry has no
// enumerator.
enum { MW_COX, MW_LEFF, MW_WEFF };
const char *const kMnoiseWrapped[] = {"COX", "LEFF", "WEFF", "NEXT_INDEX"};

// Positions in kMnoiseVariables and the cases of mnoise_Variable. A new variable needs its place
// in all three, before NEXT_INDEX.
enum {
    MV_MCHV,
    MV_MCHI,
    MV_MCHL,
    MV_MCHW,
    MV_SIGV,
    MV_SIGL,
    MV_SIGW,
    MV_SIGI,
    MV_IDSM,
    MV_MATCH,
    MV_SENSW,
    MV_SENSL,
    MV_ITNOISE,
    MV_INRD,
    MV_INRS
};
const char *const kMnoiseVariables[] = {"MCHV",    "MCHI", "MCHL", "MCHW",      "SIGV",  "SIGL",
                                        "SIGW",    "SIGI", "IDSM", "MATCH",     "SENSW", "SENSL",
                                        "ITNOISE", "INRD", "INRS", "NEXT_INDEX"};

// This order is shared by the node list in mnoise_Node, the rows and columns of mSlot and the
// first index of mTerminalCurrents.
enum { M_DRAIN, M_GATE, M_SOURCE, M_BULK };
enum { M_WHITE_CHANNEL, M_WHITE_RD, M_WHITE_RS };
// Rows of gJunction.mAccess, and so also the index into mAccessCurrent.
enum { M_ACCESS_RD, M_ACCESS_RS };

// The cast holds only while the wrapped instance begins with a T_MosLoadHead.
T_MosLoadHead *mnoise_Mos(const T_NoiseWrapperInstance *inWrapper) {
    return reinterpret_cast<T_MosLoadHead *>(inWrapper->mWrapped);
}

// The deviation is a length added to the base, not a fraction of it as for the junction area: 1e-6
// with -1.5e-6 gives -5e-7 and fails.
bool mnoise_Positive(double inDeviation, double inBase) {
    return inBase + inDeviation > 0.0;
}

// The entered width and length dispersed again whenever they changed since last seen (a sweep
// of W or L): the MOS layer derives its working geometry from them at every InitInstance.
void mnoise_Geometry(T_NoiseWrapperInstance *ioWrapper) {
    T_MosInstanceHead &mos = mnoise_Mos(ioWrapper)->mHead;
    ioWrapper->mMismatchCurrent = 0.0;
    double *deviation = ioWrapper->mDeviations;
    if (!wrapper_Randomized()) {
        deviation[JUNCTION_MCHW] = deviation[kJunctionMchL] = 0.0;
        return;
    }
    // Width, then length, each with its sigma for unit multiplicity.
    double *given[2] = {&mos.mWGiven, &mos.mLGiven};
    const int sigma[2] = {M_SIGMAW, M_SIGMAL};
    const int slot[2] = {JUNCTION_MCHW, kJunctionMchL};
    for (int k = 0; k < 2; k++) {
        // mLastSeen holds the value after dispersion, so an untouched instance is not dispersed
        // twice. A width of 1e-6 with deviation 2e-8 is stored as 1.02e-6 in both places and
        // skipped next time; a sweep that sets 2e-6 differs and is drawn anew.
        if (*given[k] == ioWrapper->mLastSeen[k])
            continue;
        deviation[slot[k]] = wrapper_Draw(ioWrapper, wrapper_InstanceParameter(ioWrapper, sigma[k]),
                                          mos.mM, mnoise_Positive, *given[k]);
        *given[k] += deviation[slot[k]];
        ioWrapper->mLastSeen[k] = *given[k];
        // Tells mnoise_InitInstance that the gate offset and current deviation have to be drawn
        // again for the new geometry.
        ioWrapper->mRedraw = 1;
    }
}

// Only width and length are drawn at creation. The other two deviations need the effective area,
// which mnoise_InitInstance reads after the wrapped initialisation.
int16_t mnoise_PostCreate(T_NoiseWrapperInstance *ioWrapper) {
    mnoise_Geometry(ioWrapper);
    return 1;
}

// Effective width times effective length, without the multiplicity.
double mnoise_Area(const T_NoiseWrapperInstance *inWrapper) {
    return wrapper_WrappedValue(inWrapper, MW_WEFF) * wrapper_WrappedValue(inWrapper, MW_LEFF);
}

void mnoise_InitInstance(T_NoiseWrapperInstance *ioWrapper, double inTemperature) {
    // The order matters: width and length are dispersed before the forwarded initialisation, which
    // derives the working geometry from them, and the area is read only after it.
    mnoise_Geometry(ioWrapper);
    junctionWrap_InitInstance(ioWrapper, inTemperature);
    double *deviation = ioWrapper->mDeviations;
    if (!wrapper_Randomized()) {
        deviation[JUNCTION_MCHV] = deviation[JUNCTION_MCHI] = 0.0;
    } else if (ioWrapper->mRedraw) {
        double area = mnoise_Area(ioWrapper);
        deviation[JUNCTION_MCHV] = wrapper_Draw(
            ioWrapper, wrapper_InstanceParameter(ioWrapper, M_SIGMAV), area, nullptr, 0.0);
        deviation[JUNCTION_MCHI] = wrapper_Draw(
            ioWrapper, wrapper_InstanceParameter(ioWrapper, M_SIGMAI), area, nullptr, 0.0);
    }
    // Cleared so that a later initialisation with unchanged width and length keeps its deviations.
    ioWrapper->mRedraw = 0;
}

int32_t mnoise_Node(const T_NoiseWrapperInstance *inWrapper, int inTerminal) {
    const T_MosInstanceHead &mos = mnoise_Mos(inWrapper)->mHead;
    const int32_t nodes[] = {mos.mDrain, mos.mGate, mos.mSource, mos.mBulk};
    return nodes[inTerminal];
}

// Called by junctionWrap_Bim because both accesses have mVariable -1. An index other than
// M_ACCESS_RD gives the source resistance.
double mnoise_Resistance(const T_NoiseWrapperInstance *inWrapper, int inAccess) {
    const T_MosInstanceHead &mos = mnoise_Mos(inWrapper)->mHead;
    return inAccess == M_ACCESS_RD ? mos.mRdValue : mos.mRsValue;
}

void mnoise_Spectrum(const T_NoiseWrapperInstance *inWrapper, double *outSpectrum, double inStep,
                     int32_t inCount) {
    double cox = wrapper_WrappedValue(inWrapper, MW_COX);
    double leff = wrapper_WrappedValue(inWrapper, MW_LEFF);
    double weff = wrapper_WrappedValue(inWrapper, MW_WEFF);
    int flicker = static_cast<int>(wrapper_InstanceParameter(inWrapper, M_FLICKER));
    // FLICKER picks the law in two halves. Here it sets the geometry divisor and the frequency
    // exponent; mnoise_Noise later multiplies the sample by a factor of the current (1, 4, 5) or
    // of gm (2, 3). The two places must agree on the mode numbers.
    double divisor = 0.0;
    if (flicker == 1 || flicker == 5)
        divisor = cox * leff * leff;
    else if (flicker == 2 || flicker == 4)
        divisor = cox * weff * leff;
    else if (flicker == 3)
        divisor = cox * cox * weff * leff;
    // A zero divisor, from an unlisted mode or a zero geometry value, gives level 0 and not a
    // division by zero. In mode 2, KF 1e-24, COX 1e-2, width 1e-6 and length 1e-7 give 1e-24 /
    // 1e-15 = 1e-9.
    double level = divisor != 0.0 ? wrapper_InstanceParameter(inWrapper, M_KF) / divisor : 0.0;
    // AF serves as frequency exponent in modes 2 and 3 but as current exponent in modes 1, 4 and
    // 5. With level 1e-9 and exponent 1, the element at f = 1e3 is sqrt(1e-12) = 1e-6.
    double exponent = flicker == 5                   ? wrapper_InstanceParameter(inWrapper, M_EF)
                      : flicker == 2 || flicker == 3 ? wrapper_InstanceParameter(inWrapper, M_AF)
                                                     : 1.0;
    for (int32_t k = 1; k <= inCount; k++)
        outSpectrum[k] =
            flicker >= 1 && flicker <= 5 ? std::sqrt(level / std::pow(k * inStep, exponent)) : 0.0;
}

double mnoise_WhiteAmplitude(int inSlot, double inTemperature) {
    // Only the temperature part of the noise density: the conductance follows at each sample, from
    // mnoise_ThermalAmplitude for the channel and as 1 / sqrt(R) in junctionWrap_Bim for the
    // accesses. At 300 K an access source gets sqrt(4kT), about 1.29e-10.
    return std::sqrt((inSlot == M_WHITE_CHANNEL ? kEightThirdsBoltzmann : kFourBoltzmann) *
                     inTemperature);
}

void mnoise_Allocate(T_NoiseWrapperInstance *ioWrapper) {
    // The null tests keep existing sources when an instance is initialised again, otherwise the
    // old ones would be lost. From here on the pointers act as the switches: the load, the noise
    // hook and junctionWrap_AssignTemporal test them for null.
    if (wrapper_InstanceParameter(ioWrapper, M_FLICKER) != 0.0 && ioWrapper->mSpectrum == nullptr)
        ioWrapper->mSpectrum = KORVA_AllocSpectrumNoise();
    if (wrapper_InstanceParameter(ioWrapper, M_THERMAL) != 0.0 &&
        ioWrapper->mWhite[M_WHITE_CHANNEL] == nullptr)
        ioWrapper->mWhite[M_WHITE_CHANNEL] = KORVA_AllocWhiteNoise();
    for (int slot : {M_WHITE_RD, M_WHITE_RS})
        if (wrapper_InstanceParameter(ioWrapper, M_ACCESS) != 0.0 &&
            ioWrapper->mWhite[slot] == nullptr)
            ioWrapper->mWhite[slot] = KORVA_AllocWhiteNoise();
}

// Conductances of all M devices, negative ones taken as 0.
struct T_MnoiseConductances {
    double mGm;
    double mGds;
    // Keeps its sign; the floor at 0 applies to the other two.
    double mGmbs;
};

// The floor keeps a negative gm or gds from reaching the square roots in mnoise_ThermalAmplitude.
T_MnoiseConductances mnoise_Conductances(const T_MosLoadHead *inMos) {
    double m = inMos->mHead.mM;
    return {inMos->mGm > 0.0 ? inMos->mGm * m : 0.0, inMos->mGds > 0.0 ? inMos->mGds * m : 0.0,
            inMos->mGmbs * m};
}

// m times the channel current's derivatives, in the drain and source rows.
void mnoise_Stamp(T_NoiseWrapperInstance *ioWrapper) {
    T_MosLoadHead *mos = mnoise_Mos(ioWrapper);
    T_MnoiseConductances g = mnoise_Conductances(mos);
    double m = ioWrapper->mDeviations[JUNCTION_MCHI];
    double sum = g.mGds + g.mGm + g.mGmbs;
    bool reversed = ioWrapper->mReversed != 0;
    // When reversed, the source node acts as the drain and the current changes sign. With gds 1,
    // gm 10 and gmbs 2 the row is 1, 10, -13, 2 forward and 13, -10, -1, -2 reversed. Each version
    // sums to 0, so a voltage common to all terminals changes nothing, and the source row takes
    // the opposite so that no current is lost.
    const double drainRow[4] = {reversed ? sum : g.mGds, reversed ? -g.mGm : g.mGm,
                                reversed ? -g.mGds : -sum, reversed ? -g.mGmbs : g.mGmbs};
    for (int column = 0; column < 4; column++) {
        *mos->mSlot[M_DRAIN][column] += drainRow[column] * m;
        *mos->mSlot[M_SOURCE][column] -= drainRow[column] * m;
    }
}

void mnoise_Mismatch(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    T_MosLoadHead *mos = mnoise_Mos(ioWrapper);
    int32_t drain = mos->mHead.mDrain;
    int32_t source = mos->mHead.mSource;
    int16_t polarity = wrapper_Polarity(ioWrapper);
    // An n-channel device is reversed when its source is above its drain, a p-channel one when the
    // drain is above the source. The result is kept in mReversed because mnoise_LoadForAC stamps
    // later without working it out again.
    bool reversed =
        polarity == 1 ? ioBim->vt[source] > ioBim->vt[drain] : ioBim->vt[drain] > ioBim->vt[source];
    ioWrapper->mReversed = reversed ? 1 : 0;
    // The current of one device with the sign of the polarity. An NMOS with 1e-4, deviation 0.02
    // and M = 4 gives 2e-6 here and 8e-6 in d, or -8e-6 when reversed.
    ioWrapper->mMismatchCurrent =
        polarity * std::fabs(mos->mDrainChannelCurrent) * ioWrapper->mDeviations[JUNCTION_MCHI];
    double d = ioWrapper->mMismatchCurrent * mos->mHead.mM * (reversed ? -1.0 : 1.0);
    mos->mHead.mTerminalCurrents[M_DRAIN][0] += d;
    mos->mHead.mTerminalCurrents[M_SOURCE][0] -= d;
    ioBim->ires[drain] += d;
    ioBim->ires[source] -= d;
    // The currents change at every load, the derivatives are added only when the matrix is being
    // built.
    if (ioBim->mLoadMatrix)
        mnoise_Stamp(ioWrapper);
}

// Gives the square root of the effective noise conductance that scales the channel's white sample.
// inVds must be a magnitude, as mnoise_Noise passes it.
double mnoise_ThermalAmplitude(const T_NoiseWrapperInstance *inWrapper, double inVds) {
    const T_MosLoadHead *mos = mnoise_Mos(inWrapper);
    T_MnoiseConductances g = mnoise_Conductances(mos);
    switch (static_cast<int>(wrapper_InstanceParameter(inWrapper, M_THERMAL))) {
    case 1:
        return std::sqrt(g.mGm + g.mGds);
    case 2: {
        // eta falls from 1 at zero drain voltage to 0 at saturation, so the gds factor falls from
        // 3 / 2 to 1. With the 8/3 kT of the source, 3 / 2 gives 4kT gds, the noise of a plain
        // resistor. Testing for saturation first also avoids a division by a zero mVdsat.
        double eta = inVds >= mos->mVdsat ? 0.0 : 1.0 - inVds / mos->mVdsat;
        return std::sqrt(g.mGm + g.mGds * (1.0 + eta + eta * eta) / (1.0 + eta));
    }
    case 3: {
        // No branch at saturation: w passes smoothly from near 0 well below mVdsat to about (vds -
        // mVdsat) / vt well above it. log1p keeps the small values accurate.
        double vt = kBoltzmannOverCharge * KORVA_GetFTemperature();
        double v = std::log1p(std::exp(-mos->mVdsat / vt));
        double w = std::log1p(std::exp(-(mos->mVdsat - inVds) / vt));
        return std::sqrt(((std::sqrt(2.0 * w) + 1.0) / (w + 1.0) + 0.75 * (w + 1.0)) / (v + 1.0) *
                             g.mGds +
                         g.mGm);
    }
    // A THERMAL value outside 1 to 3 gives no channel noise, even though any nonzero value
    // allocates the source.
    default:
        return 0.0;
    }
}

void mnoise_Noise(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    T_MosLoadHead *mos = mnoise_Mos(ioWrapper);
    int32_t drain = mos->mHead.mDrain;
    int32_t source = mos->mHead.mSource;
    double gain = junctionWrap_Gain(ioWrapper);
    double vds = std::fabs(ioBim->vt[drain] - ioBim->vt[source]);
    double current = std::fabs(mos->mDrainChannelCurrent);
    double n = 0.0;
    if (ioWrapper->mSpectrum != nullptr) {
        int flicker = static_cast<int>(wrapper_InstanceParameter(ioWrapper, M_FLICKER));
        // The factor left out of the spectrum by mnoise_Spectrum. It stays 0 without current in
        // modes 1, 4 and 5.
        double f = 0.0;
        if ((flicker == 1 || flicker == 4 || flicker == 5) && current > 0.0)
            f = junctionWrap_FlickerScale(current, wrapper_InstanceParameter(ioWrapper, M_AF));
        else if (flicker == 2 || flicker == 3)
            f = mnoise_Conductances(mos).mGm;
        double u = KORVA_GetSpectrumNoise(ioWrapper->mSpectrum) * gain * f;
        // A sample beyond half the drain current is cut to it.
        if (std::fabs(u) > 0.5 * current)
            u = std::copysign(0.5 * current, u);
        n += u;
    }
    if (ioWrapper->mWhite[M_WHITE_CHANNEL] != nullptr)
        n += KORVA_GetWhiteNoise(ioWrapper->mWhite[M_WHITE_CHANNEL]) * gain *
             mnoise_ThermalAmplitude(ioWrapper, vds);
    // Stored without the sqrt(M) factor, which mnoise_Variable applies itself for ITNOISE.
    ioWrapper->mNoise[0] = n;
    double injected = std::sqrt(mos->mHead.mM) * n;
    // What enters the drain leaves the source, in the instance's own currents and in the residual
    // alike. No derivative is stamped for noise.
    mos->mHead.mTerminalCurrents[M_DRAIN][0] += injected;
    mos->mHead.mTerminalCurrents[M_SOURCE][0] -= injected;
    ioBim->ires[drain] += injected;
    ioBim->ires[source] -= injected;
}

// Adds derivatives only, no currents. The condition is the same as for the mismatch hook in
// junctionWrap_Bim, so mReversed has been set by a load with that deviation.
void mnoise_LoadForAC(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *) {
    if (ioWrapper->mDeviations[JUNCTION_MCHI] != 0.0)
        mnoise_Stamp(ioWrapper);
}

double mnoise_Variable(const T_NoiseWrapperInstance *inWrapper, int inPosition) {
    const T_MosLoadHead *mos = mnoise_Mos(inWrapper);
    double m = mos->mHead.mM;
    const double *deviation = inWrapper->mDeviations;
    switch (inPosition) {
    case MV_MCHV:
        return deviation[JUNCTION_MCHV];
    case MV_MCHI:
        return deviation[JUNCTION_MCHI];
    case MV_MCHL:
        return deviation[kJunctionMchL];
    case MV_MCHW:
        return deviation[JUNCTION_MCHW];
    case MV_SIGV:
        return wrapper_InstanceParameter(inWrapper, M_SIGMAV) /
               std::sqrt(m * mnoise_Area(inWrapper));
    case MV_SIGL:
        return wrapper_InstanceParameter(inWrapper, M_SIGMAL) / std::sqrt(m);
    case MV_SIGW:
        return wrapper_InstanceParameter(inWrapper, M_SIGMAW) / std::sqrt(m);
    case MV_SIGI:
        return wrapper_InstanceParameter(inWrapper, M_SIGMAI) /
               std::sqrt(m * mnoise_Area(inWrapper));
    case MV_IDSM:
        return inWrapper->mMismatchCurrent * m;
    // MATCH, SENSW and SENSL read the two noise fields of the wrapped head: with thermal 3,
    // flicker 1 and M = 4, SENSW is 12, SENSL is 4 and MATCH is sqrt(16) = 4.
    case MV_MATCH:
        return std::sqrt((mos->mHead.mThermalNoise + mos->mHead.mFlickerNoise) * m);
    case MV_SENSW:
        return mos->mHead.mThermalNoise * m;
    case MV_SENSL:
        return mos->mHead.mFlickerNoise * m;
    case MV_ITNOISE:
        return std::sqrt(m) * inWrapper->mNoise[0];
    // The last sampled access currents; they are 0 when noise is inactive, the source is not
    // allocated or the resistance is not positive.
    case MV_INRD:
        return inWrapper->mAccessCurrent[M_ACCESS_RD];
    case MV_INRS:
        return inWrapper->mAccessCurrent[M_ACCESS_RS];
    default:
        return 0.0;
    }
}

// Only polarity -1 counts as PMOS; other values are shown as NMOS.
const char *mnoise_Type(const T_NoiseWrapperModel *inModel) {
    return inModel->mWrapped->mPolarity == -1 ? "PMOS" : "NMOS";
}

void mnoise_OutputOpInfo(T_NoiseWrapperInstance *ioWrapper, double *inVt, int16_t inLevel) {
    const T_MosLoadHead *mos = mnoise_Mos(ioWrapper);
    double m = mos->mHead.mM;
    double area = mnoise_Area(ioWrapper);
    const double *deviation = ioWrapper->mDeviations;
    wrapper_PrintHeader(ioWrapper, mnoise_Type(ioWrapper->mModel));
    if (inLevel == 3) {
        KORVA_Message("  SigV =%13.5e,  SigI =%13.5e,  SigL =%13.5e,  SigW =%13.5e\n",
                      wrapper_InstanceParameter(ioWrapper, M_SIGMAV) / std::sqrt(area),
                      wrapper_InstanceParameter(ioWrapper, M_SIGMAI) / std::sqrt(area),
                      wrapper_InstanceParameter(ioWrapper, M_SIGMAL) / std::sqrt(m),
                      wrapper_InstanceParameter(ioWrapper, M_SIGMAW) / std::sqrt(m));
        KORVA_Message("  IdsM =%13.5e\n", ioWrapper->mMismatchCurrent * m);
    }
    if (inLevel == 1 || inLevel == 3)
        KORVA_Message("  mchV =%13.5e,  mchI =%13.5e,  mchW =%13.5e,  mchL =%13.5e\n",
                      deviation[JUNCTION_MCHV], deviation[JUNCTION_MCHI], deviation[JUNCTION_MCHW],
                      deviation[kJunctionMchL]);
    // Forwarded with the gate offset, so the wrapped device prints the operating point at which it
    // was loaded.
    junctionWrap_ForwardOpInfo(ioWrapper, inVt, inLevel);
}

void mnoise_Dump(const T_NoiseWrapperModel *inModel) {
    KORVA_Message("Model: %s, %s, Sublevel= %s, Type: %s\n", inModel->mWrapped->mName,
                  gWrapper.mKindName, inModel->mSublevel, mnoise_Type(inModel));
    KORVA_Message("Control Parameters\n");
    KORVA_Message("       AF= %13.5e,       KF= %13.5e,       EF= %13.5e\n",
                  wrapper_Parameter(inModel, M_AF), wrapper_Parameter(inModel, M_KF),
                  wrapper_Parameter(inModel, M_EF));
    KORVA_Message("   sigmaV= %13.5e,   sigmaI= %13.5e,   sigmaW= %13.5e,   sigmaL= %13.5e\n",
                  wrapper_Parameter(inModel, M_SIGMAV), wrapper_Parameter(inModel, M_SIGMAI),
                  wrapper_Parameter(inModel, M_SIGMAW), wrapper_Parameter(inModel, M_SIGMAL));
    KORVA_Message("   Flicker= %13g,  Thermal= %13g,   GNoise= %13.5e\n",
                  wrapper_Parameter(inModel, M_FLICKER), wrapper_Parameter(inModel, M_THERMAL),
                  wrapper_Parameter(inModel, M_GNOISE));
}

// DVLIN reaches the wrapped plug-in as 0: the wrapper's proportional current replaces it.
void mnoise_PrepareCard(T_ParamValueArray *ioCard) {
    // The whole card is scanned, so a repeated DVLIN is zeroed each time. The kind is set along
    // with the value, so an entry given in another form also reads as the real number 0. A card
    // without DVLIN stays as it is.
    for (int32_t i = 0; i < ioCard->mCount; i++) {
        T_ParamValue *value = ioCard->mItems[i];
        if (value->mName != nullptr && strcasecmp(value->mName, "DVLIN") == 0) {
            value->mKind = PARAM_REAL;
            value->mValue = 0.0;
        }
    }
}

} // namespace

// Initialised by position. With a null area and multiplicity and -1 for the third sigma,
// junctionWrap_PostCreate, junctionWrap_Variable, junctionWrap_PrintLines and
// junctionWrap_DumpCommon must not be used for MOS; the mnoise functions take their place. The
// closing -1 pair likewise rules out junctionWrap_FlickerSpectrum.
const T_JunctionDescription gJunction = {
    "mos",
    M_GATE,
    2,
    {{M_DRAIN, -1, M_WHITE_RD}, {M_SOURCE, -1, M_WHITE_RS}},
    M_GNOISE,
    {M_SIGMAV, M_SIGMAI, -1},
    true,
    nullptr,
    nullptr,
    mnoise_Node,
    mnoise_Spectrum,
    mnoise_Resistance,
    mnoise_WhiteAmplitude,
    mnoise_Allocate,
    mnoise_Mismatch,
    mnoise_Noise,
    -1,
    -1,
};

// Also by position. The load, temporal, current and shift operations go straight to the shared
// code, which comes back through gJunction; initialisation enters mnoise_InitInstance first, which
// calls the shared one itself.
const T_WrapperDescription gWrapper = {
    "M",
    "MNOISE",
    DEVICE_M,
    kMnoiseParameters,
    kMnoiseWrapped,
    kMnoiseVariables,
    true,
    true,
    mnoise_PrepareCard,
    nullptr,
    mnoise_PostCreate,
    mnoise_InitInstance,
    junctionWrap_Bim,
    junctionWrap_AssignTemporal,
    junctionWrap_Current,
    mnoise_LoadForAC,
    junctionWrap_Shift,
    mnoise_Variable,
    mnoise_OutputOpInfo,
    mnoise_Dump,
    nullptr,
};

KORVA_WRAPPER_EXPORTS(M)

KORVA_WRAPPER_EXPORT void M_CreateLookupTable(T_DeviceModel *ioModel) {
    // The operation is optional: without a wrapper model or a wrapped function for it, the call
    // does nothing.
    T_NoiseWrapperModel *model = wrapper_Model(ioModel);
    if (model != nullptr && model->mOps.mCreateLookupTable != nullptr)
        model->mOps.mCreateLookupTable(ioModel);
}
