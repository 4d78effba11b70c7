// Nu-norm reducing: the Newton step w, kept within the search domain, is scaled by the factor
// among five (a0 = TK1 / (VMAX - VMIN) growing geometrically to 1) whose trial point leaves the
// smallest correction. The full step is taken at once when it reduces the squared correction
// by RED, and always during the first four iterations.
#include <cmath>

#include "heuristics/heuristics.h"
#include "korva/devices.h"

namespace {

constexpr int kFactors = 5; // a0 .. a4, a4 the full step
constexpr int32_t kFirstChoosingIteration = 5;

// .SETVALUE NORM_NU_TK1 and NORM_NU_RED_FACT, read at the start of every run.
double sTk1 = 0.1;
double sReduction = 10.0;

double setValue(const char *inName, double inDefault) {
    int32_t index = KORVA_GetDotSetValueIndex(inName);
    return index >= 0 ? KORVA_GetDotSetValue(index) : inDefault;
}

// Sum of the squared correction over the unknowns.
double squaredNorm(const T_HeuristicsIteration *inIteration) {
    double sum = 0.0;
    for (int32_t i = 1; i < inIteration->mUnknownCount; i++)
        sum += inIteration->ires[i] * inIteration->ires[i];
    return sum;
}

void moveTo(T_HeuristicsIteration *ioIteration, const double *inStep, double inFactor) {
    ioIteration->vt[0] = 0.0;
    for (int32_t i = 1; i < ioIteration->mUnknownCount; i++)
        ioIteration->vt[i] = ioIteration->vt_base[i] + inFactor * inStep[i];
}

// The squared correction left at the trial point p + a w.
double tryFactor(T_HeuristicsIteration *ioIteration, const double *inStep, double inFactor) {
    moveTo(ioIteration, inStep, inFactor);
    KORVA_BuildIresAndSolve();
    return squaredNorm(ioIteration);
}

// The step w (in mPrevious2, the work space), its squared length, and the worst unknown.
double buildStep(T_HeuristicsIteration *ioIteration) {
    double *w = ioIteration->mPrevious2;
    const double *p = ioIteration->vt_base;
    double sum = 0.0;
    double worst = -1.0;
    ioIteration->mWorstUnknown = 0;
    for (int32_t i = 1; i < ioIteration->mUnknownCount; i++) {
        w[i] = -ioIteration->ires[i];
        double square = w[i] * w[i];
        sum += square;
        if (square > worst) {
            worst = square;
            ioIteration->mWorstUnknown = i;
        }
    }
    for (int32_t i = 1; i <= ioIteration->mNodeCount; i++) {
        w[i] = std::fmin(w[i], ioIteration->mVmax - p[i]);
        w[i] = std::fmax(w[i], ioIteration->mVmin - p[i]);
    }
    return sum;
}

// The factor whose trial point left the smallest correction, the first one on ties. A factor
// that did worse than the one before ends the trials: its correction stands for every larger
// factor, the full step included.
double chooseFactor(T_HeuristicsIteration *ioIteration, const double *inStep,
                    const double inFactors[kFactors], double inFullNorm) {
    double norms[kFactors];
    norms[kFactors - 1] = inFullNorm;
    int tried = 0;
    for (int k = 0; k < kFactors - 1; k++) {
        norms[k] = tryFactor(ioIteration, inStep, inFactors[k]);
        tried = k + 1;
        if (k >= 1 && norms[k] > norms[k - 1]) {
            for (int later = k + 1; later < kFactors; later++)
                norms[later] = norms[k];
            break;
        }
    }
    if (ioIteration->mIteration < kFirstChoosingIteration)
        return inFactors[kFactors - 1];
    int best = 0;
    for (int k = 1; k < kFactors; k++)
        if ((k < tried || k == kFactors - 1) && norms[k] < norms[best])
            best = k;
    return inFactors[best];
}

} // namespace

KORVA_HEURISTICS_VERSION("Nu norm reducing heuristics")

KORVA_HEURISTICS_EXPORT const char *HEUR_NuReduceGetDescription() {
    return "nu norm reducing";
}

KORVA_HEURISTICS_EXPORT void HEUR_NuReduceInit(T_HeuristicsIteration *) {
    sTk1 = setValue("NORM_NU_TK1", 0.1);
    sReduction = setValue("NORM_NU_RED_FACT", 10.0);
}

KORVA_HEURISTICS_EXPORT int16_t HEUR_NuReduce(T_HeuristicsIteration *ioIteration) {
    const double *w = ioIteration->mPrevious2;
    double stepNorm = buildStep(ioIteration);
    double fullNorm = tryFactor(ioIteration, w, 1.0);
    double factor = 1.0;
    double range = ioIteration->mVmax - ioIteration->mVmin;
    // Without a search range (or a first factor) there are no smaller factors to try: the
    // full step stands.
    if (fullNorm >= stepNorm / sReduction && range > 0.0 && sTk1 > 0.0) {
        double factors[kFactors];
        double a0 = sTk1 / range;
        double q = std::pow(a0, -0.25);
        for (int k = 0; k < kFactors; k++)
            factors[k] = a0 * std::pow(q, k);
        factors[kFactors - 1] = 1.0;
        factor = chooseFactor(ioIteration, w, factors, fullNorm);
    }
    moveTo(ioIteration, w, factor);
    heuristics_Clamp(ioIteration);
    return heuristics_StallStatus(ioIteration);
}
