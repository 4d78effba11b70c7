// What the five heuristics share: the clamp of node voltages to the search domain, the two
// forms of the final status, and the version exports of a heuristics library.
//
// Notation of the heuristics, on T_HeuristicsIteration: p = vt_base (the loaded iterate),
// c = ires (the solved correction), s = vt (the next iterate), p2 = mPrevious,
// p3 = mPrevious2; the Newton iterate is p - c.
#pragma once

#include <cstdint>

#include "korva/plugin.h"
#include "models/common/release.h"

#define KORVA_HEURISTICS_EXPORT extern "C" __attribute__((visibility("default")))

// s = p - factor c over every unknown, ground 0.
void heuristics_NewtonStep(T_HeuristicsIteration *ioIteration, double inFactor);
// With mBounded, node voltages outside mVmin..mVmax are moved to the bound.
void heuristics_Clamp(T_HeuristicsIteration *ioIteration);
// Go on below the iteration limit, else give up.
int16_t heuristics_Status(const T_HeuristicsIteration *inIteration);
// The same, telling apart a norm that no longer changes at the limit (solution outside the
// search domain).
int16_t heuristics_StallStatus(const T_HeuristicsIteration *inIteration);

// The version exports, with the library's own name in the version text.
#define KORVA_HEURISTICS_VERSION(name)                                                             \
    KORVA_HEURISTICS_EXPORT double HEUR_GetVersion() {                                             \
        return KORVA_PLUGIN_VERSION;                                                               \
    }                                                                                              \
    KORVA_HEURISTICS_EXPORT int16_t HEUR_GetRevision() {                                           \
        return KORVA_PLUGIN_REVISION;                                                              \
    }                                                                                              \
    KORVA_HEURISTICS_EXPORT const char *HEUR_GetVersionString() {                                  \
        static char sVersion[256];                                                                 \
        return release_FormatVersion(sVersion, sizeof sVersion, name);                             \
    }
