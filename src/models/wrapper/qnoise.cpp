// The bipolar transistor's noise and mismatch wrapper (letter Q): AREA, a base offset and a
// collector current proportional to IC in randomized runs; flicker and shot noise of the base,
// shot noise of the collector and the thermal noise of the three series resistances in
// transient-noise runs.
#include <algorithm>
#include <cmath>

#include "korva/messages.h"
#include "korva/transient_noise.h"
#include "models/common/physics.h"
#include "models/wrapper/junction_wrap.h"

namespace {

// Positions in kQnoiseParameters; both must change together, since values are stored and read by
// number.
enum { Q_SIGMAV, Q_SIGMAI, Q_SIGMAA, Q_FLICKER, Q_SHORT, Q_ACCESS, Q_GNOISE, Q_AF, Q_KF };

// The flag marks switches, which wrapper_ReadCard rounds to a whole number: FLICKER=0.7 is stored
// as 1. The null name ends the table.
const T_WrapperParameter kQnoiseParameters[] = {
    {"SIGMAV", 0.0, false}, {"SIGMAI", 0.0, false}, {"SIGMAA", 0.0, false}, {"FLICKER", 0.0, true},
    {"SHORT", 0.0, true},   {"ACCESS", 0.0, true},  {"GNOISE", 0.0, false}, {"AF", 1.0, false},
    {"KF", 0.0, false},     {nullptr, 0.0, false},
};

// Positions in kQnoiseWrapped. wrapper_LoadModel looks the names up once in the plug-in, and
// wrapper_WrappedValue then reads by these positions.
enum { QW_GM, QW_GMU, QW_GPI, QW_GZERO, QW_RC, QW_RB, QW_RE };
// A plug-in that lacks one of these names fails to load. NEXT_INDEX is looked up as well and gives
// the number from which the wrapper's own variables count.
const char *const kQnoiseWrapped[] = {"GM", "GMU", "GPI", "GZERO", "RC", "RB", "RE", "NEXT_INDEX"};

// Same order as kQnoiseVariables. QV_SIGV to QV_SIGA are handed to junctionWrap_Variable unchanged
// and so depend on its numbering; QV_INRC to QV_INRE must stay consecutive because they are turned
// into an array index.
enum {
    QV_MCHA,
    QV_MCHV,
    QV_MCHI,
    QV_SIGV,
    QV_SIGI,
    QV_SIGA,
    QV_ICEM,
    QV_MATCH,
    QV_SENSA,
    QV_IQNOISE,
    QV_ICNOISE,
    QV_INRC,
    QV_INRB,
    QV_INRE
};
const char *const kQnoiseVariables[] = {"MCHA",    "MCHV", "MCHI",  "SIGV",  "SIGI",
                                        "SIGA",    "ICEM", "MATCH", "SENSA", "IQNOISE",
                                        "ICNOISE", "INRC", "INRB",  "INRE",  "NEXT_INDEX"};

// Terminal order of the nodes, the currents and the rows and columns of the matrix cells.
enum { Q_COLLECTOR, Q_BASE, Q_EMITTER };
// The two shot sources must stay ahead of the three resistances: qnoise_Allocate tells the groups
// apart by comparing the slot with Q_WHITE_COLLECTOR.
enum { Q_WHITE_BASE, Q_WHITE_COLLECTOR, Q_WHITE_RC, Q_WHITE_RB, Q_WHITE_RE };
// Least current used for the noise; a transistor without current gets a square-root factor of
// 1e-10 instead of 0.
constexpr double kQnoiseFloor = 1e-20;

// Valid because the wrapped instance is taken to begin with the common bipolar head; a plug-in
// with another layout could not be used here.
T_BipolarInstanceHead *qnoise_Bjt(const T_NoiseWrapperInstance *inWrapper) {
    return reinterpret_cast<T_BipolarInstanceHead *>(inWrapper->mWrapped);
}

double *qnoise_Area(const T_NoiseWrapperInstance *inWrapper) {
    return &qnoise_Bjt(inWrapper)->mArea;
}

double qnoise_Multiplicity(const T_NoiseWrapperInstance *inWrapper) {
    return qnoise_Bjt(inWrapper)->mM;
}

int32_t qnoise_Node(const T_NoiseWrapperInstance *inWrapper, int inTerminal) {
    return qnoise_Bjt(inWrapper)->mHead.mNodes[inTerminal];
}

// The part of the amplitude that does not depend on the bias. Shot noise gets its factor sqrt(I)
// in qnoise_Noise at each load, so the temperature matters just to the series resistances.
double qnoise_WhiteAmplitude(int inSlot, double inTemperature) {
    return inSlot == Q_WHITE_BASE || inSlot == Q_WHITE_COLLECTOR
               ? std::sqrt(kTwoCharge)
               : std::sqrt(kFourBoltzmann * inTemperature);
}

// Creates the generators whose switch on the card is not 0. The null tests let it run again
// without losing a generator; wrapper_FreeInstance releases them.
void qnoise_Allocate(T_NoiseWrapperInstance *ioWrapper) {
    if (wrapper_InstanceParameter(ioWrapper, Q_FLICKER) != 0.0 && ioWrapper->mSpectrum == nullptr)
        ioWrapper->mSpectrum = KORVA_AllocSpectrumNoise();
    for (int slot = Q_WHITE_BASE; slot <= Q_WHITE_RE; slot++) {
        // Slots 0 and 1 belong to SHORT, slots 2 to 4 to ACCESS.
        int on = slot <= Q_WHITE_COLLECTOR ? Q_SHORT : Q_ACCESS;
        if (wrapper_InstanceParameter(ioWrapper, on) != 0.0 && ioWrapper->mWhite[slot] == nullptr)
            ioWrapper->mWhite[slot] = KORVA_AllocWhiteNoise();
    }
}

// m times the collector current's derivatives (all M devices): into the collector, out of the
// emitter. Cells (C,C) (C,B) (C,E) ... (E,E) lead the plug-in's cells.
void qnoise_Stamp(T_NoiseWrapperInstance *ioWrapper) {
    double gm = wrapper_WrappedValue(ioWrapper, QW_GM);
    double gmu = wrapper_WrappedValue(ioWrapper, QW_GMU);
    double gzero = wrapper_WrappedValue(ioWrapper, QW_GZERO);
    double m = ioWrapper->mDeviations[JUNCTION_MCHI];
    double *const *cells = qnoise_Bjt(ioWrapper)->mCells;
    // Derivatives by collector, base and emitter voltage; they add up to 0, so a common shift of
    // the three voltages changes nothing. With gm = 10, gmu = 1, gzero = 2 and m = 0.1 the row is
    // 0.3, 0.9, -1.2.
    const double collectorRow[3] = {(gzero + gmu) * m, (gm - gmu) * m, -(gm + gzero) * m};
    for (int column = 0; column < 3; column++) {
        *cells[3 * Q_COLLECTOR + column] += collectorRow[column];
        *cells[3 * Q_EMITTER + column] -= collectorRow[column];
    }
}

// Adds the collector current's relative deviation as an extra current from collector to emitter;
// the base current stays as it is. The terminal currents and the residuals get the same amount, so
// that reported currents agree with the solved equations.
void qnoise_Mismatch(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    T_BipolarInstanceHead *bjt = qnoise_Bjt(ioWrapper);
    // Kept for one device: with mIc = 1 mA, a deviation of 0.02 and M = 3 this is 20 uA, and d
    // becomes 60 uA.
    ioWrapper->mMismatchCurrent = bjt->mIc * ioWrapper->mDeviations[JUNCTION_MCHI];
    double d = ioWrapper->mMismatchCurrent * bjt->mM;
    bjt->mCurrents[Q_COLLECTOR][0] += d;
    bjt->mCurrents[Q_EMITTER][0] -= d;
    ioBim->ires[bjt->mHead.mNodes[Q_COLLECTOR]] += d;
    ioBim->ires[bjt->mHead.mNodes[Q_EMITTER]] -= d;
    // The added current depends on the voltages, so its derivatives belong in the matrix whenever
    // the matrix is being loaded.
    if (ioBim->mLoadMatrix)
        qnoise_Stamp(ioWrapper);
}

// Draws the base and collector noise of one device, keeps both in mNoise for qnoise_Variable and
// injects them scaled to M devices.
void qnoise_Noise(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    T_BipolarInstanceHead *bjt = qnoise_Bjt(ioWrapper);
    double gain = junctionWrap_Gain(ioWrapper);
    // The magnitude is taken because a PNP or a reversed junction can carry negative current,
    // which has no real square root.
    double base = std::max(std::fabs(bjt->mIb), kQnoiseFloor);
    double collector = std::max(std::fabs(bjt->mIc), kQnoiseFloor);
    // An exact comparison works because wrapper_ReadCard has rounded the switch.
    bool shot = wrapper_InstanceParameter(ioWrapper, Q_SHORT) == 1.0;
    double nB = 0.0;
    double nC = 0.0;
    if (ioWrapper->mSpectrum != nullptr && wrapper_InstanceParameter(ioWrapper, Q_FLICKER) == 1.0)
        nB += KORVA_GetSpectrumNoise(ioWrapper->mSpectrum) * gain *
              junctionWrap_FlickerScale(base, wrapper_InstanceParameter(ioWrapper, Q_AF));
    if (shot && ioWrapper->mWhite[Q_WHITE_BASE] != nullptr)
        nB += KORVA_GetWhiteNoise(ioWrapper->mWhite[Q_WHITE_BASE]) * std::sqrt(base) * gain;
    if (shot && ioWrapper->mWhite[Q_WHITE_COLLECTOR] != nullptr)
        nC +=
            KORVA_GetWhiteNoise(ioWrapper->mWhite[Q_WHITE_COLLECTOR]) * std::sqrt(collector) * gain;
    ioWrapper->mNoise[0] = nB;
    ioWrapper->mNoise[1] = nC;
    // Independent sources add in power, so M devices give sqrt(M) times the noise of one, not M
    // times.
    double s = std::sqrt(bjt->mM);
    const int32_t *nodes = bjt->mHead.mNodes;
    // The emitter takes the sum with the opposite sign, so no net current enters the circuit. With
    // M = 4, nC = 1 and nB = 0.1 the three values are -2, -0.2 and 2.2.
    const double injected[3] = {-s * nC, -s * nB, s * (nC + nB)};
    for (int terminal = Q_COLLECTOR; terminal <= Q_EMITTER; terminal++) {
        bjt->mCurrents[terminal][0] += injected[terminal];
        ioBim->ires[nodes[terminal]] += injected[terminal];
    }
}

// Runs after the plug-in has loaded its own small-signal cells and adds the mismatch part to them.
// Without a deviation the stamp would add zeros, so it is skipped.
void qnoise_LoadForAC(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *) {
    if (ioWrapper->mDeviations[JUNCTION_MCHI] != 0.0)
        qnoise_Stamp(ioWrapper);
}

double qnoise_Variable(const T_NoiseWrapperInstance *inWrapper, int inPosition) {
    const T_BipolarInstanceHead *bjt = qnoise_Bjt(inWrapper);
    double m = bjt->mM;
    switch (inPosition) {
    case QV_MCHA:
        return junctionWrap_Variable(inWrapper, JV_MCHA);
    case QV_MCHV:
        return junctionWrap_Variable(inWrapper, JV_MCHV);
    case QV_MCHI:
        return junctionWrap_Variable(inWrapper, JV_MCHI);
    case QV_SIGV:
    case QV_SIGI:
    case QV_SIGA:
        return junctionWrap_Variable(inWrapper, inPosition);
    case QV_ICEM:
        return inWrapper->mMismatchCurrent * m;
    case QV_MATCH:
        return std::sqrt((bjt->mNoiseIB + bjt->mNoiseIC) * m);
    case QV_IQNOISE:
        return m * inWrapper->mNoise[0];
    case QV_ICNOISE:
        return m * inWrapper->mNoise[1];
    case QV_INRC:
    case QV_INRB:
    case QV_INRE:
        // The distance from QV_INRC is the access slot: collector 0, base 1, emitter 2.
        return inWrapper->mAccessCurrent[inPosition - QV_INRC];
    default:
        return 0.0;
    }
}

const char *qnoise_Type(const T_NoiseWrapperModel *inModel) {
    // Any polarity other than -1 prints as NPN.
    return inModel->mWrapped->mPolarity == -1 ? "PNP" : "NPN";
}

void qnoise_OutputOpInfo(T_NoiseWrapperInstance *ioWrapper, double *inVt, int16_t inLevel) {
    wrapper_PrintHeader(ioWrapper, qnoise_Type(ioWrapper->mModel));
    junctionWrap_PrintLines(ioWrapper, inLevel, "IceM");
    junctionWrap_ForwardOpInfo(ioWrapper, inVt, inLevel);
}

void qnoise_Dump(const T_NoiseWrapperModel *inModel) {
    KORVA_Message("Model: %s, %s, Type: %s\n\n", inModel->mWrapped->mName, gWrapper.mKindName,
                  qnoise_Type(inModel));
    junctionWrap_DumpCommon(inModel, wrapper_Parameter(inModel, Q_AF),
                            wrapper_Parameter(inModel, Q_KF));
    KORVA_Message("   Flicker= %13g,    Short= %13g,   Access= %13g,   GNoise= %13.5e\n",
                  wrapper_Parameter(inModel, Q_FLICKER), wrapper_Parameter(inModel, Q_SHORT),
                  wrapper_Parameter(inModel, Q_ACCESS), wrapper_Parameter(inModel, Q_GNOISE));
}

} // namespace

// What the shared junction code needs to know of a bipolar transistor. The entries are positional,
// so a field added to the type must be added here in the same place. Each inner triple ties a
// terminal to the wrapped resistance variable and the white-noise slot of its series resistance.
const T_JunctionDescription gJunction = {
    "bjt",
    Q_BASE,
    3,
    {{Q_COLLECTOR, QW_RC, Q_WHITE_RC}, {Q_BASE, QW_RB, Q_WHITE_RB}, {Q_EMITTER, QW_RE, Q_WHITE_RE}},
    Q_GNOISE,
    {Q_SIGMAV, Q_SIGMAI, Q_SIGMAA},
    false,
    qnoise_Area,
    qnoise_Multiplicity,
    qnoise_Node,
    junctionWrap_FlickerSpectrum,
    nullptr,
    qnoise_WhiteAmplitude,
    qnoise_Allocate,
    qnoise_Mismatch,
    qnoise_Noise,
    Q_FLICKER,
    Q_KF,
};

// The table through which wrapper.cpp reaches this device family. The null hooks are ones it tests
// before calling; hooks such as mPostCreate, mBim, mCurrent and mVariable are called without a
// test and must be filled in.
const T_WrapperDescription gWrapper = {
    "Q",
    "QNOISE",
    DEVICE_Q,
    kQnoiseParameters,
    kQnoiseWrapped,
    kQnoiseVariables,
    false,
    true,
    nullptr,
    nullptr,
    junctionWrap_PostCreate,
    junctionWrap_InitInstance,
    junctionWrap_Bim,
    junctionWrap_AssignTemporal,
    junctionWrap_Current,
    qnoise_LoadForAC,
    junctionWrap_Shift,
    qnoise_Variable,
    qnoise_OutputOpInfo,
    qnoise_Dump,
    nullptr,
};

KORVA_WRAPPER_EXPORTS(Q)
