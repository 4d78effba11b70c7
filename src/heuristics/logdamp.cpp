// Logarithmic damping: every step d of the plain Newton iterate is taken as
// sign(d) 0.1 ln(1 + 10 |d|), so large steps shrink to a few tenths of a volt while steps of
// 1e-12 or less are taken whole.
#include <cmath>

#include "heuristics/heuristics.h"

namespace {

constexpr double kWholeStep = 1e-12;

} // namespace

KORVA_HEURISTICS_VERSION("Log damping heuristics")

KORVA_HEURISTICS_EXPORT const char *HEUR_LogDampGetDescription() {
    return "logarithmic damping";
}

KORVA_HEURISTICS_EXPORT void HEUR_LogDampInit(T_HeuristicsIteration *) {}

KORVA_HEURISTICS_EXPORT int16_t HEUR_LogDamp(T_HeuristicsIteration *ioIteration) {
    const double *p = ioIteration->vt_base;
    const double *c = ioIteration->ires;
    double *s = ioIteration->vt;
    s[0] = 0.0;
    for (int32_t i = 1; i < ioIteration->mUnknownCount; i++) {
        double d = -c[i];
        if (d > kWholeStep)
            d = 0.1 * std::log(1.0 + 10.0 * d);
        else if (d < -kWholeStep)
            d = -0.1 * std::log(1.0 - 10.0 * d);
        s[i] = p[i] + d;
    }
    heuristics_Clamp(ioIteration);
    return heuristics_Status(ioIteration);
}
