// What the junction-device and MOS wrappers share: the voltage offset on the controlling
// terminal around every forwarded evaluation, the thermal noise of the access resistances as
// voltages in series with their terminals, the flicker spectrum and the white sources.
#pragma once

#include "models/wrapper/wrapper.h"

// Deviation slots.
enum { JUNCTION_MCHV, JUNCTION_MCHI, JUNCTION_MCHA, JUNCTION_MCHW };
// The MOS length deviation shares the slot of the area deviation.
constexpr int kJunctionMchL = JUNCTION_MCHA;

// One access resistance: its terminal, the place of its value among the wrapped variables (-1:
// the wrapper's mResistance gives it) and its white source.
struct T_JunctionAccess {
    int mTerminal;
    int mVariable;
    int mWhite;
};

struct T_JunctionDescription {
    const char *mNoiseName; // "diode" in "Computing noise for diode %s ..."
    int mControl;           // terminal offset by mchV
    int mAccessCount;
    T_JunctionAccess mAccess[kWrapperAccess];
    int mGain;      // GNOISE in the parameter table
    int mSigmas[3]; // SIGMAV, SIGMAI, SIGMAA in the parameter table, by deviation slot
    bool mClearSwift;
    // The wrapped instance's AREA (null for MOS) and multiplicity.
    double *(*mArea)(const T_NoiseWrapperInstance *inWrapper);
    double (*mMultiplicity)(const T_NoiseWrapperInstance *inWrapper);
    // The node of a terminal.
    int32_t (*mNode)(const T_NoiseWrapperInstance *inWrapper, int inTerminal);
    // Elements 1..n of the flicker spectrum, element k at f = k df.
    void (*mSpectrum)(const T_NoiseWrapperInstance *inWrapper, double *outSpectrum, double inStep,
                      int32_t inCount);
    // The resistance of access k when it is no wrapped variable, else null.
    double (*mResistance)(const T_NoiseWrapperInstance *inWrapper, int inAccess);
    // The white sources' amplitudes at temperature T, slot by slot (0 for none).
    double (*mWhiteAmplitude)(int inSlot, double inTemperature);
    // Allocates the sources the card's switches ask for.
    void (*mAllocate)(T_NoiseWrapperInstance *ioWrapper);
    // After the forwarded load: the mismatch current and, when noise is active, the device
    // noise.
    void (*mMismatch)(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim);
    void (*mNoise)(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim);
    // FLICKER and KF in the parameter table, for junctionWrap_FlickerSpectrum (-1: a spectrum
    // of the wrapper's own).
    int mFlicker;
    int mKf;
};

// Defined by each junction wrapper.
extern const T_JunctionDescription gJunction;

double junctionWrap_Gain(const T_NoiseWrapperInstance *inWrapper);

// The gWrapper operations of the junction wrappers.
void junctionWrap_InitInstance(T_NoiseWrapperInstance *ioWrapper, double inTemperature);
void junctionWrap_Bim(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim);
void junctionWrap_AssignTemporal(T_NoiseWrapperInstance *ioWrapper, int32_t inZero, double *inVt);
void junctionWrap_Current(T_NoiseWrapperInstance *ioWrapper, double *inVt);
void junctionWrap_Shift(T_NoiseWrapperInstance *ioWrapper);
// The forwarded print-out with the voltage offset.
void junctionWrap_ForwardOpInfo(T_NoiseWrapperInstance *ioWrapper, double *inVt, int16_t inLevel);

// After the forwarded CreateInstance: the AREA deviation and then the offset and current
// deviations, sized by M·AREA.
int16_t junctionWrap_PostCreate(T_NoiseWrapperInstance *ioWrapper);

// The 1/f spectrum sqrt(KF / f) of the junction wrappers' FLICKER=1, as mSpectrum.
void junctionWrap_FlickerSpectrum(const T_NoiseWrapperInstance *inWrapper, double *outSpectrum,
                                  double inStep, int32_t inCount);

// The flicker amplitude sqrt(c^AF) of a current.
double junctionWrap_FlickerScale(double inCurrent, double inAf);

// The card's sigmas, by deviation slot.
void junctionWrap_Sigmas(const T_NoiseWrapperModel *inModel, double outSigmas[3]);

// The variables the junction wrappers share, by kind: MCHV, MCHI, MCHA, SIGV, SIGI, SIGA.
enum { JV_MCHV, JV_MCHI, JV_MCHA, JV_SIGV, JV_SIGI, JV_SIGA, JV_COUNT };
// The sigmas are those of one device: SIGMAV and SIGMAI / sqrt(AREA·M) and
// SIGMAA / sqrt(AREA/(1+mchA)·M).
double junctionWrap_Variable(const T_NoiseWrapperInstance *inWrapper, int inKind);

// The lines of the junction wrappers' print-out before the device's own: at level 3 the
// deviations and the mismatch current ("  IdM  =" ...), at levels 1 and 3 the sigmas.
void junctionWrap_PrintLines(const T_NoiseWrapperInstance *inWrapper, int16_t inLevel,
                             const char *inCurrentLabel);

// The dump lines after "Control Parameters" the three junction wrappers share.
void junctionWrap_DumpCommon(const T_NoiseWrapperModel *inModel, double inAf, double inKf);
