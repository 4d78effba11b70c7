/* Transient noise for device-model plug-ins. A spectrum source turns an amplitude spectrum into
   a fixed random sample sequence at the start of a transient run; a white source draws Gaussian
   samples as time goes on. Both give, at the present analog time, a smooth curve through their
   samples, which are one noise step apart. The records live until the circuit is released. */
#ifndef KORVA_TRANSIENT_NOISE_H
#define KORVA_TRANSIENT_NOISE_H

#include <stdint.h>

#include "korva_export.h"

/* The window of four samples s0..s3 that starts at t0, with the control points of the curve
   segments s0 -> s1 (c1, c3) and s1 -> s2 (c2, c4). */
typedef struct T_NoiseWindow {
    double mT0;
    double mSamples[4];
    double mControls[4]; /* c1, c2, c3, c4 */
} T_NoiseWindow;

typedef struct T_SpectrumNoise {
    int32_t mNumber;  /* creation order: the place of its sequence in the noise file */
    int32_t mCounter; /* index of the newest sample of the window */
    T_NoiseWindow mWindow;
} T_SpectrumNoise;

typedef struct T_WhiteNoise {
    double mSigma; /* amplitude density, per square root of hertz */
    T_NoiseWindow mWindow;
} T_WhiteNoise;

/* A counter of transient-noise indices: the next one (0, 1, 2 ...) and how many were handed out. */
KORVA_EXPORT int32_t KORVA_TransientNoiseGetNextIndex(void);
KORVA_EXPORT int32_t KORVA_TransientNoiseGetCount(void);

/* Zeroed records; null after an error message. Freeing does nothing: the records go with the
   circuit. */
KORVA_EXPORT T_SpectrumNoise *KORVA_AllocSpectrumNoise(void);
KORVA_EXPORT T_WhiteNoise *KORVA_AllocWhiteNoise(void);
KORVA_EXPORT void KORVA_FreeSpectrumNoise(T_SpectrumNoise *inSource);
KORVA_EXPORT void KORVA_FreeWhiteNoise(T_WhiteNoise *inSource);
KORVA_EXPORT int32_t KORVA_GetSpectrumNoiseCount(void);
KORVA_EXPORT int32_t KORVA_GetWhiteNoiseCount(void);

/* At the start of a transient run: the zeroed spectrum array of the run (N doubles) with the
   frequency step df = 1/(N noise step) and N/2, also the result. The caller fills entries
   0 .. N/2 with amplitude densities at k df, then builds the sequence from them; 1 when done,
   0 after an error message (or for a null record). */
KORVA_EXPORT int32_t KORVA_GetSpectrumStruct(double **outSpectrum, double *outStep,
                                             int32_t *outHalfSize);
KORVA_EXPORT int16_t KORVA_InitSpectrumNoise(T_SpectrumNoise *ioSource);
KORVA_EXPORT int16_t KORVA_InitWhiteNoise(T_WhiteNoise *ioSource, double inSigma);
/* 1/(N noise step). */
KORVA_EXPORT double KORVA_GetTransientNoiseDeltaF(void);

/* The value at the present analog time; 0 for a null record. */
KORVA_EXPORT double KORVA_GetSpectrumNoise(T_SpectrumNoise *ioSource);
KORVA_EXPORT double KORVA_GetWhiteNoise(T_WhiteNoise *ioSource);

#endif
