/*
 * Turns the sweep description in gCircuit.mSweep into the value of each step and clears it between
 * uses. A step index counts from 0, and sweep_GetStepValue tells by its result whether that step
 * still belongs to the sweep. sweep_CountSteps works on its arguments alone.
 */
#include "kernel/core/sweep.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kernel/core/circuit.h"

RunMode gRunMode = RUNMODE_PLAIN;

int16_t sweep_GetStepValue(int32_t inStep, double *outValue) {
    const T_SweepState &sweep = gCircuit.mSweep;
    if (!sweep.mDefined)
        return 0;
    // The sign of a linear increment is ignored; the order of start and stop gives the direction.
    double step = fabs(sweep.mStep);
    switch (sweep.mKind) {
    case SWEEP_LIST:
        if (inStep < 0 || inStep >= sweep.mListCount)
            return 0;
        *outValue = sweep.mListValues[inStep];
        return 1;
    case SWEEP_LINEAR:
        // A tenth of a step of slack keeps the stop value despite rounding.
        if (sweep.mStart < sweep.mStop) {
            *outValue = sweep.mStart + inStep * step;
            // From 0 to 1 by 0.1, step 10 passes against the limit 1.01 and step 11, at 1.1, does
            // not.
            return *outValue <= sweep.mStop + 0.1 * step;
        }
        *outValue = sweep.mStart - inStep * step;
        return *outValue >= sweep.mStop - 0.1 * step;
    case SWEEP_LOGARITHMIC:
        *outValue = sweep.mStart * pow(sweep.mStep, inStep);
        // The slack is half a point on the logarithmic scale: with 10 points per decade the limit
        // is about 1.12 times the stop value.
        return *outValue <= sweep.mStop * pow(10.0, 0.5 / sweep.mPointsPerDecade);
    }
    return 0;
}

double sweep_GetCurrentValue() {
    return gCircuit.mSweep.mValue;
}

int64_t sweep_CountSteps(double inSpan, double inIncrement) {
    double ratio = fabs(inSpan) / inIncrement;
    // A zero increment gives infinity or NaN and ends here.
    if (!std::isfinite(ratio) || ratio > static_cast<double>(INT32_MAX))
        return -1;
    double whole = nearbyint(ratio);
    // A quotient a few ulps above a whole number is that number, not one more step.
    if (fabs(ratio - whole) <= 8 * DBL_EPSILON * fmax(whole, 1.0))
        return static_cast<int64_t>(whole);
    // A span of 1.05 by 0.1 gives 10.5 and so 11 steps.
    return static_cast<int64_t>(ceil(ratio));
}

void sweep_Reset() {
    T_SweepState &sweep = gCircuit.mSweep;
    // While a sweep is running the choice of parameter survives the reset.
    if (gRunMode != RUNMODE_SWEEP)
        sweep.mParamIndex = -1;
    free(sweep.mListValues);
    sweep.mListValues = nullptr;
    sweep.mListCount = 0;
    sweep.mDefined = 0;
    sweep.mStepCount = 0;
    sweep.mSave = 0;
    sweep.mStats = 0;
}
