// Linear damping: nodes whose residual current is already small move by the fraction
// iteration / limit of their Newton step (the whole step once the norm is within a thousand
// tolerances); other nodes and branch currents take the whole step.
#include <algorithm>
#include <cmath>

#include "heuristics/heuristics.h"

namespace {

constexpr double kNearNorm = 1000.0;

} // namespace

KORVA_HEURISTICS_VERSION("Linear damping heuristics")

KORVA_HEURISTICS_EXPORT const char *HEUR_LinDampGetDescription() {
    return "linear damping";
}

KORVA_HEURISTICS_EXPORT void HEUR_LinDampInit(T_HeuristicsIteration *) {}

KORVA_HEURISTICS_EXPORT int16_t HEUR_LinDamp(T_HeuristicsIteration *ioIteration) {
    heuristics_NewtonStep(ioIteration, 1.0);
    const double *p = ioIteration->vt_base;
    const double *residual = ioIteration->mResidualVector;
    double *s = ioIteration->vt;
    double factor = 1.0;
    if (ioIteration->mMaxIteration > 0)
        factor = std::min(static_cast<double>(ioIteration->mIteration) / ioIteration->mMaxIteration,
                          1.0);
    if (std::fabs(ioIteration->mResidual) < kNearNorm * ioIteration->mCurrentAccuracy)
        factor = 1.0;
    for (int32_t i = 1; i <= ioIteration->mNodeCount; i++)
        if (std::fabs(residual[i]) < ioIteration->mImaxjunc)
            s[i] = (1.0 - factor) * p[i] + factor * s[i];
    heuristics_Clamp(ioIteration);
    return heuristics_Status(ioIteration);
}
