/* Small-signal services for device-model plug-ins: the frequency of the point being solved and
   the terms of a branch current after an AC solve. Each Add function adds one term to a complex
   accumulator given as the addresses of its real and imaginary parts; V(n) is the complex
   solution at unknown n (0 at ground) and omega the angular frequency of the point. */
#ifndef KORVA_SMALLSIGNAL_H
#define KORVA_SMALLSIGNAL_H

#include <stdint.h>

#include "korva_export.h"

/* The frequency in hertz of the AC point being solved. */
KORVA_EXPORT double KORVA_SimulationFrequency;

/* I = j omega C (V(a) - V(b)). */
KORVA_EXPORT void KORVA_AddCapaCurrent(double *ioReal, double *ioImag, int32_t inA, int32_t inB,
                                       double inCapacitance);
/* I = -j x (V(a) - V(b)), x the reciprocal reactance 1/(omega L). */
KORVA_EXPORT void KORVA_AddIndCurrent(double *ioReal, double *ioImag, int32_t inA, int32_t inB,
                                      double inReciprocalReactance);
/* I = G (V(a) - V(b)). */
KORVA_EXPORT void KORVA_AddResiCurrent(double *ioReal, double *ioImag, int32_t inA, int32_t inB,
                                       double inConductance);
/* I = g V(u). */
KORVA_EXPORT void KORVA_AddDxDyCurrent(double *ioReal, double *ioImag, int32_t inUnknown,
                                       double inConductance);
/* I = j b V(u). */
KORVA_EXPORT void KORVA_AddJDxDyCurrent(double *ioReal, double *ioImag, int32_t inUnknown,
                                        double inSusceptance);

#endif
