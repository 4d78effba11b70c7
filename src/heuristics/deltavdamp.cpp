// Delta-v damping: no node moves by more than delta-v in one iteration, and a node that
// alternates between two values is put half-way between them.
#include <cmath>

#include "heuristics/heuristics.h"

namespace {

constexpr double kSameValue = 1e-7;

} // namespace

KORVA_HEURISTICS_VERSION("Delta-v damping heuristics")

KORVA_HEURISTICS_EXPORT const char *HEUR_DeltavDampGetDescription() {
    return "delta-v damping";
}

KORVA_HEURISTICS_EXPORT void HEUR_DeltavDampInit(T_HeuristicsIteration *) {}

KORVA_HEURISTICS_EXPORT int16_t HEUR_DeltavDamp(T_HeuristicsIteration *ioIteration) {
    heuristics_NewtonStep(ioIteration, 1.0);
    const double *p = ioIteration->vt_base;
    const double *p2 = ioIteration->mPrevious;
    const double *p3 = ioIteration->mPrevious2;
    double *s = ioIteration->vt;
    double dv = ioIteration->mDeltaV;
    for (int32_t i = 1; i <= ioIteration->mNodeCount; i++) {
        if (s[i] - p[i] > dv) {
            s[i] = p[i] + dv;
            continue;
        }
        if (s[i] - p[i] < -dv)
            s[i] = p[i] - dv;
        if (std::fabs(s[i] - p2[i]) < kSameValue && std::fabs(p3[i] - p[i]) < kSameValue)
            s[i] = (p[i] + s[i]) / 2.0;
    }
    heuristics_Clamp(ioIteration);
    return heuristics_StallStatus(ioIteration);
}
