/*
 * Fills the next iterate from the loaded one, bounds it and picks the return status; all state
 * lives in the iteration record the caller passes through these steps.
 */
#include "heuristics/heuristics.h"

#include <cmath>

namespace {

constexpr double kStallTolerance = 1e-5;

} // namespace

void heuristics_NewtonStep(T_HeuristicsIteration *ioIteration, double inFactor) {
    ioIteration->vt[0] = 0.0;
    // Reads vt_base and ires without changing them, so callers can still compare vt with the old
    // iterate.
    for (int32_t i = 1; i < ioIteration->mUnknownCount; i++)
        ioIteration->vt[i] = ioIteration->vt_base[i] - inFactor * ioIteration->ires[i];
}

void heuristics_Clamp(T_HeuristicsIteration *ioIteration) {
    if (!ioIteration->mBounded)
        return;
    double *s = ioIteration->vt;
    // Node voltages fill 1 to mNodeCount inclusive; branch currents after them stay unbounded.
    for (int32_t i = 1; i <= ioIteration->mNodeCount; i++) {
        if (s[i] < ioIteration->mVmin)
            s[i] = ioIteration->mVmin;
        else if (s[i] > ioIteration->mVmax)
            s[i] = ioIteration->mVmax;
    }
}

int16_t heuristics_Status(const T_HeuristicsIteration *inIteration) {
    return inIteration->mIteration < inIteration->mMaxIteration ? HEURISTICS_CONTINUE
                                                                : HEURISTICS_LIMIT;
}

int16_t heuristics_StallStatus(const T_HeuristicsIteration *inIteration) {
    if (inIteration->mIteration < inIteration->mMaxIteration)
        return HEURISTICS_CONTINUE;
    double norm = inIteration->mResidual;
    // A zero norm skips the division and yields HEURISTICS_LIMIT. Norm 2.0 after 2.00001 gives
    // 5e-6, so HEURISTICS_OUTSIDE.
    if (norm != 0.0 && std::fabs((norm - inIteration->mPreviousResidual) / norm) < kStallTolerance)
        return HEURISTICS_OUTSIDE;
    return HEURISTICS_LIMIT;
}
