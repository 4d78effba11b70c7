// Gauss damping: the Newton step times exp(-x^2), x running from -2 at the first iteration to
// +2 at the limit, so steps are short at both ends of the allowed range and whole in its
// middle.
#include <cmath>

#include "heuristics/heuristics.h"

KORVA_HEURISTICS_VERSION("Gauss damping heuristics")

KORVA_HEURISTICS_EXPORT const char *HEUR_GaussDampGetDescription() {
    return "gauss damping";
}

KORVA_HEURISTICS_EXPORT void HEUR_GaussDampInit(T_HeuristicsIteration *) {}

KORVA_HEURISTICS_EXPORT int16_t HEUR_GaussDamp(T_HeuristicsIteration *ioIteration) {
    double half = ioIteration->mMaxIteration / 2.0;
    // Without an iteration range (MAXITER of 0) the step is taken whole.
    double x = half > 0.0 ? 2.0 * (ioIteration->mIteration - half) / half : 0.0;
    heuristics_NewtonStep(ioIteration, std::exp(-x * x));
    heuristics_Clamp(ioIteration);
    return heuristics_Status(ioIteration);
}
