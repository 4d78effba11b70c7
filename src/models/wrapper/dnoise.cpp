// The diode's noise and mismatch wrapper (letter D): AREA, an anode offset and a proportional
// current in randomized runs; flicker and shot noise of the junction current and the thermal
// noise of the series resistance in transient-noise runs.
#include <algorithm>
#include <cmath>

#include "korva/messages.h"
#include "korva/transient_noise.h"
#include "models/common/physics.h"
#include "models/wrapper/junction_wrap.h"

namespace {

// Supplies the diode's part of the shared junctionWrap code, which reaches it through gJunction
// and gWrapper. dnoise_Mismatch and dnoise_Noise derive their currents from the diode's mIdc and
// add them to mCurrent[0] and, with opposite signs, to the residuals of its two nodes. Each leaves
// its per-device current in the wrapper, where dnoise_Variable finds it for output. dnoise_Stamp
// adds the conductance that goes with the mismatch current, both during a load and for AC
// analysis.
enum { D_SIGMAA, D_SIGMAV, D_SIGMAI, D_FLICKER, D_SHORT, D_ACCESS, D_GNOISE, D_AF, D_KF };

const T_WrapperParameter kDnoiseParameters[] = {
    {"SIGMAA", 0.0, false}, {"SIGMAV", 0.0, false}, {"SIGMAI", 0.0, false}, {"FLICKER", 0.0, true},
    {"SHORT", 0.0, true},   {"ACCESS", 0.0, true},  {"GNOISE", 0.0, false}, {"AF", 1.0, false},
    {"KF", 0.0, false},     {nullptr, 0.0, false},
};

// Positions in kDnoiseWrapped, used to fetch the wrapped diode's outputs, so both lists must keep
// the same order.
enum { DW_RD, DW_RS };
const char *const kDnoiseWrapped[] = {"RD", "RS", "NEXT_INDEX"};

// The order fixes the bare numbers in dnoise_Variable: IDM is 6, MATCH 7, SENSA 8 and ITNOISE 9.
const char *const kDnoiseVariables[] = {"MCHV", "MCHI",  "MCHA",  "SIGV",    "SIGI",      "SIGA",
                                        "IDM",  "MATCH", "SENSA", "ITNOISE", "NEXT_INDEX"};

enum { D_ANODE, D_CATHODE };
enum { D_WHITE_SHOT, D_WHITE_ACCESS };
// Lower bound on the current magnitude used for noise, which keeps the scaling argument above zero
// when the diode carries no current.
constexpr double kDnoiseFloor = 1e-20;

T_DiodeInstanceHead *dnoise_Diode(const T_NoiseWrapperInstance *inWrapper) {
    return reinterpret_cast<T_DiodeInstanceHead *>(inWrapper->mWrapped);
}

double *dnoise_Area(const T_NoiseWrapperInstance *inWrapper) {
    return &dnoise_Diode(inWrapper)->mArea;
}

double dnoise_Multiplicity(const T_NoiseWrapperInstance *inWrapper) {
    return dnoise_Diode(inWrapper)->mMultiplicity;
}

int32_t dnoise_Node(const T_NoiseWrapperInstance *inWrapper, int inTerminal) {
    const T_DiodeInstanceHead *diode = dnoise_Diode(inWrapper);
    return inTerminal == D_ANODE ? diode->mHead.mNode1 : diode->mHead.mNode2;
}

// Holds only the part of the amplitude that does not depend on bias. For shot noise dnoise_Noise
// multiplies by the root of the current, so the product follows sqrt(2qI); the temperature matters
// only for the access slot.
double dnoise_WhiteAmplitude(int inSlot, double inTemperature) {
    return inSlot == D_WHITE_SHOT ? std::sqrt(kTwoCharge)
                                  : std::sqrt(kFourBoltzmann * inTemperature);
}

void dnoise_Allocate(T_NoiseWrapperInstance *ioWrapper) {
    // The null tests let this run again without replacing a generator. The shot generator is
    // created whatever SHORT says; dnoise_Noise checks the switch before using it.
    if (ioWrapper->mWhite[D_WHITE_SHOT] == nullptr)
        ioWrapper->mWhite[D_WHITE_SHOT] = KORVA_AllocWhiteNoise();
    if (wrapper_InstanceParameter(ioWrapper, D_FLICKER) != 0.0 && ioWrapper->mSpectrum == nullptr)
        ioWrapper->mSpectrum = KORVA_AllocSpectrumNoise();
    if (wrapper_InstanceParameter(ioWrapper, D_ACCESS) != 0.0 &&
        ioWrapper->mWhite[D_WHITE_ACCESS] == nullptr)
        ioWrapper->mWhite[D_WHITE_ACCESS] = KORVA_AllocWhiteNoise();
}

// The proportional current's conductance: 1/RD is the junction's of all M devices.
void dnoise_Stamp(T_NoiseWrapperInstance *ioWrapper) {
    double rd = wrapper_WrappedValue(ioWrapper, DW_RD);
    // A zero RD counts as no conductance instead of dividing by zero. With RD = 50 ohms and a
    // deviation of 0.02, g is 0.02 * 0.02 = 0.0004 S, added on the diagonal cells and subtracted
    // on the other two.
    double g = (rd != 0.0 ? 1.0 / rd : 0.0) * ioWrapper->mDeviations[JUNCTION_MCHI];
    double *const *cells = dnoise_Diode(ioWrapper)->mCells;
    *cells[0] += g;
    *cells[1] -= g;
    *cells[2] -= g;
    *cells[3] += g;
}

void dnoise_Mismatch(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    T_DiodeInstanceHead *diode = dnoise_Diode(ioWrapper);
    // The stored current is that of one device, and the multiplicity enters only in d. For mIdc =
    // 1 mA, a deviation of 0.02 and a multiplicity of 4, 20 uA is stored and 80 uA is loaded.
    ioWrapper->mMismatchCurrent = diode->mIdc * ioWrapper->mDeviations[JUNCTION_MCHI];
    double d = ioWrapper->mMismatchCurrent * diode->mMultiplicity;
    diode->mCurrent[0] += d;
    ioBim->ires[diode->mHead.mNode1] += d;
    ioBim->ires[diode->mHead.mNode2] -= d;
    if (ioBim->mLoadMatrix)
        dnoise_Stamp(ioWrapper);
}

void dnoise_Noise(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    T_DiodeInstanceHead *diode = dnoise_Diode(ioWrapper);
    double gain = junctionWrap_Gain(ioWrapper);
    // The magnitude is taken so that a reverse current makes noise too.
    double current = std::max(std::fabs(diode->mIdc), kDnoiseFloor);
    double n = 0.0;
    // Flicker needs both a generator and a switch of exactly 1, while dnoise_Allocate creates the
    // generator for any nonzero value.
    if (ioWrapper->mSpectrum != nullptr && wrapper_InstanceParameter(ioWrapper, D_FLICKER) == 1.0)
        n += KORVA_GetSpectrumNoise(ioWrapper->mSpectrum) * gain *
             junctionWrap_FlickerScale(current, wrapper_InstanceParameter(ioWrapper, D_AF));
    if (wrapper_InstanceParameter(ioWrapper, D_SHORT) == 1.0 &&
        ioWrapper->mWhite[D_WHITE_SHOT] != nullptr)
        n += KORVA_GetWhiteNoise(ioWrapper->mWhite[D_WHITE_SHOT]) * std::sqrt(current) * gain;
    ioWrapper->mNoise[0] = n;
    // Independent devices add in noise power, so the current grows with the root of the
    // multiplicity: four devices inject 2n, not 4n. mNoise[0] keeps the value for one device.
    double injected = std::sqrt(diode->mMultiplicity) * n;
    diode->mCurrent[0] -= injected;
    ioBim->ires[diode->mHead.mNode1] -= injected;
    ioBim->ires[diode->mHead.mNode2] += injected;
}

void dnoise_LoadForAC(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *) {
    // With a zero deviation the stamp would add nothing but zeros, so it is skipped.
    if (ioWrapper->mDeviations[JUNCTION_MCHI] != 0.0)
        dnoise_Stamp(ioWrapper);
}

double dnoise_Variable(const T_NoiseWrapperInstance *inWrapper, int inPosition) {
    const T_DiodeInstanceHead *diode = dnoise_Diode(inWrapper);
    double m = diode->mMultiplicity;
    if (inPosition < JV_COUNT)
        return junctionWrap_Variable(inWrapper, inPosition);
    // Positions below JV_COUNT were answered above. SENSA, at 8, has no case and reads as 0.
    switch (inPosition) {
    case 6:
        return inWrapper->mMismatchCurrent * m;
    case 7:
        return std::sqrt(diode->mShotNoise * m);
    case 9:
        return std::sqrt(m) * inWrapper->mNoise[0];
    default:
        return 0.0;
    }
}

void dnoise_OutputOpInfo(T_NoiseWrapperInstance *ioWrapper, double *inVt, int16_t inLevel) {
    wrapper_PrintHeader(ioWrapper, nullptr);
    junctionWrap_PrintLines(ioWrapper, inLevel, "IdM ");
    junctionWrap_ForwardOpInfo(ioWrapper, inVt, inLevel);
}

void dnoise_Dump(const T_NoiseWrapperModel *inModel) {
    KORVA_Message("Model: %s, %s, Sublevel= %s\n", inModel->mWrapped->mName, gWrapper.mKindName,
                  inModel->mSublevel);
    junctionWrap_DumpCommon(inModel, wrapper_Parameter(inModel, D_AF),
                            wrapper_Parameter(inModel, D_KF));
    KORVA_Message("   Flicker= %13g,    Short= %13g,   Access= %13g,   GNoise= %13.5e\n",
                  wrapper_Parameter(inModel, D_FLICKER), wrapper_Parameter(inModel, D_SHORT),
                  wrapper_Parameter(inModel, D_ACCESS), wrapper_Parameter(inModel, D_GNOISE));
}

} // namespace

// The access entry ties together the terminal, the wrapped resistance and the white-noise slot,
// and the 1 before it is the number of such entries. The sigmas are listed as offset, current,
// area, which is not the order of the enumerators.
const T_JunctionDescription gJunction = {
    "diode",
    D_ANODE,
    1,
    {{D_ANODE, DW_RS, D_WHITE_ACCESS}},
    D_GNOISE,
    {D_SIGMAV, D_SIGMAI, D_SIGMAA},
    false,
    dnoise_Area,
    dnoise_Multiplicity,
    dnoise_Node,
    junctionWrap_FlickerSpectrum,
    nullptr,
    dnoise_WhiteAmplitude,
    dnoise_Allocate,
    dnoise_Mismatch,
    dnoise_Noise,
    D_FLICKER,
    D_KF,
};

const T_WrapperDescription gWrapper = {
    "D",
    "DNOISE",
    DEVICE_D,
    kDnoiseParameters,
    kDnoiseWrapped,
    kDnoiseVariables,
    false,
    true,
    nullptr,
    nullptr,
    junctionWrap_PostCreate,
    junctionWrap_InitInstance,
    junctionWrap_Bim,
    junctionWrap_AssignTemporal,
    junctionWrap_Current,
    dnoise_LoadForAC,
    junctionWrap_Shift,
    dnoise_Variable,
    dnoise_OutputOpInfo,
    dnoise_Dump,
    nullptr,
};

KORVA_WRAPPER_EXPORTS(D)
