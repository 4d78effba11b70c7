/* Device matching: plug-ins register the instances whose mismatch they draw and scale it by
   the coefficient of the running Monte Carlo or imbalance-location run. */
#ifndef KORVA_MATCHING_H
#define KORVA_MATCHING_H

#include <stdint.h>

#include "korva_export.h"

/* The registration index of the device, -1 when no slot could be made. */
KORVA_EXPORT int32_t KORVA_MatchingGetNextIndex(int16_t inDeviceKind, int32_t inInstanceIndex);
KORVA_EXPORT int32_t KORVA_MatchingGetCount(void);
KORVA_EXPORT int16_t KORVA_MatchingGetDevice(int32_t inIndex, int16_t *outDeviceKind,
                                             int32_t *outInstanceIndex);
KORVA_EXPORT const char *KORVA_MatchingGetDeviceName(int32_t inIndex);
/* 1 when the registration's mismatch applies in the running run, else 0. */
KORVA_EXPORT double KORVA_MatchingGetCoefficient(int32_t inIndex);
KORVA_EXPORT int32_t KORVA_RandomizedGetRunType(void);
KORVA_EXPORT int32_t KORVA_RandomizedGetRunCount(void);
KORVA_EXPORT int32_t KORVA_RandomizedGetRunIndex(void);

#endif
