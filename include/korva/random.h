/* The kernel's one random generator: every draw is a whole number from 0 to 32767, from one
   process-wide state seeded at each circuit load. */
#ifndef KORVA_RANDOM_H
#define KORVA_RANDOM_H

#include <stdint.h>

#include "korva_export.h"

KORVA_EXPORT uint32_t KORVA_GetRandomSeed(void);
KORVA_EXPORT int32_t KORVA_GetRandomMax(void);
KORVA_EXPORT int32_t KORVA_Random(void);
/* A draw mapped onto [-1, 1]. */
KORVA_EXPORT double KORVA_Uniform(void);
/* A normal draw of standard deviation sigma (two draws, Box-Muller). */
KORVA_EXPORT double KORVA_Gaussian(double inSigma);
/* The nominal value plus the deviation times the largest of n uniform draws (at least one). */
KORVA_EXPORT double KORVA_UniformAbs(double inNominal, double inDeviation, int16_t inCount);
KORVA_EXPORT double KORVA_UniformRel(double inNominal, double inRelativeDeviation, int16_t inCount);
/* The nominal value plus the largest of n accepted normal draws of deviation / divisor; draws
   beyond the deviation are rejected and do not count. */
KORVA_EXPORT double KORVA_GaussianAbs(double inNominal, double inDeviation, double inDivisor,
                                      int16_t inCount);
KORVA_EXPORT double KORVA_GaussianRel(double inNominal, double inRelativeDeviation,
                                      double inDivisor, int16_t inCount);

#endif
