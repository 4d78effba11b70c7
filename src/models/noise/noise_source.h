// What the noise voltage and current sources share: the noise settings of a card and a line,
// the density of the small-signal noise analysis, the amplitude spectrum of a transient run and
// the noise term of a transient load. The density is
//   S(f) = (FLN^2 / f^ALPHA + THN^2 + F(f)) (1 + f^2 / FC^2)^-N,
// F the part read from a spectrum file, all scaled by GNOISE^2.
#pragma once

#include <cstdint>

#include "korva/plugin.h"
#include "korva/transient_noise.h"

constexpr int32_t kNoiseTextSize = 1024;

struct T_NoiseSettings {
    double mXScale; // 0 linear, 1 logarithmic
    double mYScale;
    char mFile[kNoiseTextSize];
    char mSignal[kNoiseTextSize];
    double mGain;     // GNOISE
    double mThermal;  // THN
    double mFlicker;  // FLN
    double mAlpha;    // ALPHA
    double mCorner;   // FC
    double mExponent; // -N/2
};

struct T_NoiseModel {
    T_DeviceModel mHead;
    T_NoiseSettings mSettings;
};

// What each noise source carries after its source record.
struct T_NoiseState {
    double mTerm; // GNOISE times the generator's sample at the last load
    T_SpectrumNoise *mGenerator;
    T_NoiseSettings mSettings;
    double mDensity; // S(f) at the last noise frequency, without GNOISE and the transfer
};

// How the two plug-ins name themselves in their messages.
struct T_NoiseSourceKind {
    const char *mCardPrefix;  // "VNOISE"
    const char *mWhat;        // "voltage"
    const char *mFailureVerb; // "Computing": how a failed sequence is reported
};

T_DeviceModel *noisesource_LoadModel(const T_NoiseSourceKind &inKind, const char *inName,
                                     int16_t inPolarity, const char *inLevel,
                                     T_ParamValueArray *inParams);
// The line after the model's settings are copied: DC, AC, the noise settings and (current
// sources, where outMultiplicity is not null) M.
void noisesource_ReadLine(T_DeviceInstance *ioInstance, T_SourceValues &ioValues,
                          T_NoiseState &ioNoise, double *outMultiplicity, const char *inScope,
                          const T_ParamValueArray *inParams);
void noisesource_Init(T_NoiseState &ioNoise);
// The density at the frequency of the noise analysis times GNOISE^2 and the transfer, added to
// the output noise.
void noisesource_ComputeNoise(const T_DeviceInstance *inInstance, T_NoiseState &ioNoise,
                              TRANS_PARAM_BIM *ioBim, double inTransfer);
// The noise term of a load: GNOISE times the generator's value in a transient run with noise,
// else 0.
double noisesource_Term(T_NoiseState &ioNoise, const TRANS_PARAM_BIM *inBim);
// At the start of a transient run with noise: the amplitude spectrum handed to the kernel and
// the sequence built from it; a failure abandons the run.
void noisesource_BuildSequence(const T_NoiseSourceKind &inKind, const T_DeviceInstance *inInstance,
                               T_NoiseState &ioNoise, int32_t inZero);
int16_t noisesource_VariableIndex(const char *inName);
// PSD, SQRT_PSD and NOISE of a source of multiplicity M (1 for voltage sources).
double noisesource_VariableValue(const T_NoiseState &inNoise, int16_t inIndex,
                                 double inMultiplicity);
