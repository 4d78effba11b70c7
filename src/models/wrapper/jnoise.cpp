// The JFET's noise and mismatch wrapper (letter J): AREA, a gate offset and a proportional
// drain current in randomized runs; flicker and channel thermal noise and the thermal noise of
// the drain and source resistances in transient-noise runs.
#include <cmath>
#include <initializer_list>

#include "korva/messages.h"
#include "korva/transient_noise.h"
#include "models/common/physics.h"
#include "models/wrapper/junction_wrap.h"

namespace {

// Supplies the JFET's part of the shared junctionWrap code through gJunction and gWrapper, and
// adds mismatch and noise currents between drain and source. jnoise_Mismatch finds out which way
// the channel conducts and records it in mReversed; jnoise_Stamp reads that flag, so it depends on
// an earlier mismatch pass, also when called for AC analysis. jnoise_Allocate creates the
// generators that jnoise_Noise draws from. The last mismatch and noise currents stay in the
// wrapper for jnoise_Variable.
enum { J_SIGMAV, J_SIGMAI, J_SIGMAA, J_FLICKER, J_THERMAL, J_ACCESS, J_GNOISE, J_AF, J_KF };

const T_WrapperParameter kJnoiseParameters[] = {
    {"SIGMAV", 0.0, false}, {"SIGMAI", 0.0, false}, {"SIGMAA", 0.0, false}, {"FLICKER", 0.0, true},
    {"THERMAL", 0.0, true}, {"ACCESS", 0.0, true},  {"GNOISE", 0.0, false}, {"AF", 1.0, false},
    {"KF", 0.0, false},     {nullptr, 0.0, false},
};

enum { JW_GDS, JW_RD, JW_RS };
const char *const kJnoiseWrapped[] = {"GDS", "RD", "RS", "NEXT_INDEX"};

// Numbering continues from JV_COUNT, the positions that junctionWrap_Variable answers. IDSM is
// entry 6 of the names below, so the two agree only while JV_COUNT is 6.
enum { JNV_IDSM = JV_COUNT, JNV_MATCH, JNV_SENSA, JNV_TINOISE, JNV_INRD, JNV_INRS };
const char *const kJnoiseVariables[] = {"MCHV", "MCHI", "MCHA",      "SIGV",  "SIGI",
                                        "SIGA", "IDSM", "MATCH",     "SENSA", "TINOISE",
                                        "INRD", "INRS", "NEXT_INDEX"};

// These values index mNodes and mCurrents and also number the matrix rows: the cell of a row and
// column is 3 * row + column, so the drain row is cells 0 to 2 and the source row 6 to 8.
enum { J_DRAIN, J_GATE, J_SOURCE };
enum { J_WHITE_CHANNEL, J_WHITE_RD, J_WHITE_RS };

T_JfetInstanceHead *jnoise_Jfet(const T_NoiseWrapperInstance *inWrapper) {
    return reinterpret_cast<T_JfetInstanceHead *>(inWrapper->mWrapped);
}

double *jnoise_Area(const T_NoiseWrapperInstance *inWrapper) {
    return &jnoise_Jfet(inWrapper)->mArea;
}

double jnoise_Multiplicity(const T_NoiseWrapperInstance *inWrapper) {
    return jnoise_Jfet(inWrapper)->mM;
}

int32_t jnoise_Node(const T_NoiseWrapperInstance *inWrapper, int inTerminal) {
    return jnoise_Jfet(inWrapper)->mHead.mNodes[inTerminal];
}

// The channel slot leaves out the transconductance, which jnoise_Noise brings in as sqrt(|gm|), so
// the product follows sqrt(8/3 kT gm). The two resistance slots use 4kT.
double jnoise_WhiteAmplitude(int inSlot, double inTemperature) {
    return std::sqrt((inSlot == J_WHITE_CHANNEL ? kEightThirdsBoltzmann : kFourBoltzmann) *
                     inTemperature);
}

void jnoise_Allocate(T_NoiseWrapperInstance *ioWrapper) {
    // Any nonzero switch creates its generator, and the null tests keep an existing one when this
    // runs again.
    if (wrapper_InstanceParameter(ioWrapper, J_FLICKER) != 0.0 && ioWrapper->mSpectrum == nullptr)
        ioWrapper->mSpectrum = KORVA_AllocSpectrumNoise();
    if (wrapper_InstanceParameter(ioWrapper, J_THERMAL) != 0.0 &&
        ioWrapper->mWhite[J_WHITE_CHANNEL] == nullptr)
        ioWrapper->mWhite[J_WHITE_CHANNEL] = KORVA_AllocWhiteNoise();
    for (int slot : {J_WHITE_RD, J_WHITE_RS})
        if (wrapper_InstanceParameter(ioWrapper, J_ACCESS) != 0.0 &&
            ioWrapper->mWhite[slot] == nullptr)
            ioWrapper->mWhite[slot] = KORVA_AllocWhiteNoise();
}

// m times the channel current's derivatives (all M devices) in the drain and source rows.
void jnoise_Stamp(T_NoiseWrapperInstance *ioWrapper) {
    T_JfetInstanceHead *jfet = jnoise_Jfet(ioWrapper);
    double gds = wrapper_WrappedValue(ioWrapper, JW_GDS);
    // mGm is for one device and is multiplied by mM here, to match gds, which already covers them
    // all.
    double gm = jfet->mGm * jfet->mM;
    double m = ioWrapper->mDeviations[JUNCTION_MCHI];
    bool reversed = ioWrapper->mReversed != 0;
    // Columns are drain, gate, source. With gds = 1 mS and gm = 4 mS the row is 1, 4, -5 mS in the
    // normal direction. When reversed, the gate acts against the drain node and the row is 5, -4,
    // -1 mS. Either row sums to zero, so shifting the three voltages together changes no current.
    // The source row takes the same values with the opposite sign.
    const double drainRow[3] = {reversed ? gds + gm : gds, reversed ? -gm : gm,
                                reversed ? -gds : -(gds + gm)};
    for (int column = 0; column < 3; column++) {
        *jfet->mCells[3 * J_DRAIN + column] += drainRow[column] * m;
        *jfet->mCells[3 * J_SOURCE + column] -= drainRow[column] * m;
    }
}

void jnoise_Mismatch(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    T_JfetInstanceHead *jfet = jnoise_Jfet(ioWrapper);
    int32_t drain = jfet->mHead.mNodes[J_DRAIN];
    int32_t source = jfet->mHead.mNodes[J_SOURCE];
    int16_t polarity = wrapper_Polarity(ioWrapper);
    // Reversed means the source lies above the drain for polarity 1, and the drain above the
    // source otherwise. Equal voltages count as not reversed.
    bool reversed =
        polarity == 1 ? ioBim->vt[source] > ioBim->vt[drain] : ioBim->vt[drain] > ioBim->vt[source];
    ioWrapper->mReversed = reversed ? 1 : 0;
    // Built from the magnitude of mIds with the polarity as its sign; the multiplier and the
    // direction enter only in d. With polarity -1, |mIds| = 1 mA and a deviation of 0.02, -20 uA
    // is stored. For mM = 2, d is then -40 uA, or +40 uA when reversed.
    ioWrapper->mMismatchCurrent =
        polarity * std::fabs(jfet->mIds) * ioWrapper->mDeviations[JUNCTION_MCHI];
    double d = ioWrapper->mMismatchCurrent * jfet->mM * (reversed ? -1.0 : 1.0);
    jfet->mCurrents[J_DRAIN][0] += d;
    jfet->mCurrents[J_SOURCE][0] -= d;
    ioBim->ires[drain] += d;
    ioBim->ires[source] -= d;
    // The stamp comes after mReversed has been set above, as it picks its row by that flag.
    if (ioBim->mLoadMatrix)
        jnoise_Stamp(ioWrapper);
}

void jnoise_Noise(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    T_JfetInstanceHead *jfet = jnoise_Jfet(ioWrapper);
    double gain = junctionWrap_Gain(ioWrapper);
    double n = 0.0;
    // Multiplying by the polarity makes the usual current positive for both types. Flicker is
    // added only above zero, so the scaling never gets a zero or negative argument.
    double current = wrapper_Polarity(ioWrapper) * jfet->mIds;
    if (ioWrapper->mSpectrum != nullptr && wrapper_InstanceParameter(ioWrapper, J_FLICKER) == 1.0 &&
        current > 0.0)
        n += KORVA_GetSpectrumNoise(ioWrapper->mSpectrum) * gain *
             junctionWrap_FlickerScale(current, wrapper_InstanceParameter(ioWrapper, J_AF));
    // Thermal noise depends on the transconductance, not on the current, so it has no test on the
    // current's sign; the absolute value keeps the root defined.
    if (ioWrapper->mWhite[J_WHITE_CHANNEL] != nullptr &&
        wrapper_InstanceParameter(ioWrapper, J_THERMAL) == 1.0)
        n += KORVA_GetWhiteNoise(ioWrapper->mWhite[J_WHITE_CHANNEL]) *
             std::sqrt(std::fabs(jfet->mGm)) * gain;
    ioWrapper->mNoise[0] = n;
    // Noise of independent devices adds in power: for mM = 9 the injected current is 3n. Drain and
    // source get opposite signs, so the pair adds no net current.
    double injected = std::sqrt(jfet->mM) * n;
    int32_t drain = jfet->mHead.mNodes[J_DRAIN];
    int32_t source = jfet->mHead.mNodes[J_SOURCE];
    jfet->mCurrents[J_DRAIN][0] += injected;
    jfet->mCurrents[J_SOURCE][0] -= injected;
    ioBim->ires[drain] += injected;
    ioBim->ires[source] -= injected;
}

void jnoise_LoadForAC(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *) {
    // No voltages are compared here; the stamp uses the direction that the last jnoise_Mismatch
    // call left in mReversed.
    if (ioWrapper->mDeviations[JUNCTION_MCHI] != 0.0)
        jnoise_Stamp(ioWrapper);
}

double jnoise_Variable(const T_NoiseWrapperInstance *inWrapper, int inPosition) {
    const T_JfetInstanceHead *jfet = jnoise_Jfet(inWrapper);
    if (inPosition < JV_COUNT)
        return junctionWrap_Variable(inWrapper, inPosition);
    switch (inPosition) {
    case JNV_IDSM:
        return inWrapper->mMismatchCurrent;
    case JNV_MATCH:
        // The two noise powers are added and multiplied by mM before the root is taken, since
        // powers add and amplitudes do not.
        return std::sqrt((jfet->mNoiseID + jfet->mNoiseFN) * jfet->mM);
    case JNV_TINOISE:
        return jfet->mM * inWrapper->mNoise[0];
    case JNV_INRD:
        // Index 0 is the drain resistance and 1 the source resistance, the order of the access
        // entries in gJunction.
        return inWrapper->mAccessCurrent[0];
    case JNV_INRS:
        return inWrapper->mAccessCurrent[1];
    default:
        return 0.0;
    }
}

const char *jnoise_Type(const T_NoiseWrapperModel *inModel) {
    // Only a polarity of -1 is reported as PJF; any other value reads as NJF.
    return inModel->mWrapped->mPolarity == -1 ? "PJF" : "NJF";
}

void jnoise_OutputOpInfo(T_NoiseWrapperInstance *ioWrapper, double *inVt, int16_t inLevel) {
    wrapper_PrintHeader(ioWrapper, jnoise_Type(ioWrapper->mModel));
    junctionWrap_PrintLines(ioWrapper, inLevel, "IdsM");
    junctionWrap_ForwardOpInfo(ioWrapper, inVt, inLevel);
}

void jnoise_Dump(const T_NoiseWrapperModel *inModel) {
    KORVA_Message("Model: %s, %s, Type: %s\n", inModel->mWrapped->mName, gWrapper.mKindName,
                  jnoise_Type(inModel));
    junctionWrap_DumpCommon(inModel, wrapper_Parameter(inModel, J_AF),
                            wrapper_Parameter(inModel, J_KF));
    KORVA_Message("   Flicker= %13g,  Thermal= %13g,   GNoise= %13.5e\n",
                  wrapper_Parameter(inModel, J_FLICKER), wrapper_Parameter(inModel, J_THERMAL),
                  wrapper_Parameter(inModel, J_GNOISE));
}

} // namespace

// The 2 is the number of access entries that follow. Each joins a terminal with its wrapped
// resistance and its white-noise slot, so the three have to be changed together.
const T_JunctionDescription gJunction = {
    "jfet",
    J_GATE,
    2,
    {{J_DRAIN, JW_RD, J_WHITE_RD}, {J_SOURCE, JW_RS, J_WHITE_RS}},
    J_GNOISE,
    {J_SIGMAV, J_SIGMAI, J_SIGMAA},
    false,
    jnoise_Area,
    jnoise_Multiplicity,
    jnoise_Node,
    junctionWrap_FlickerSpectrum,
    nullptr,
    jnoise_WhiteAmplitude,
    jnoise_Allocate,
    jnoise_Mismatch,
    jnoise_Noise,
    J_FLICKER,
    J_KF,
};

// The null in the pre-creation place means that no JFET function scans the line, unlike CNOISE,
// and the last null that there is no release function of its own.
const T_WrapperDescription gWrapper = {
    "J",
    "JNOISE",
    DEVICE_J,
    kJnoiseParameters,
    kJnoiseWrapped,
    kJnoiseVariables,
    false,
    true,
    nullptr,
    nullptr,
    junctionWrap_PostCreate,
    junctionWrap_InitInstance,
    junctionWrap_Bim,
    junctionWrap_AssignTemporal,
    junctionWrap_Current,
    jnoise_LoadForAC,
    junctionWrap_Shift,
    jnoise_Variable,
    jnoise_OutputOpInfo,
    jnoise_Dump,
    nullptr,
};

KORVA_WRAPPER_EXPORTS(J)
