// The .MONTECARLO parameters and their draws.
#include "kernel/solver/montecarlo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "korva/random.h"

namespace {

// A Gaussian draw beyond 4 either way is drawn again, so a tolerance of 0.05 keeps the value
// between 0.8 and 1.2 times nominal.
constexpr double kGaussianLimit = 4.0;

// The copy a multi-run draws into: the reloads rebuild the circuit's own table.
T_McParameter *sRunParams = nullptr;
int32_t sRunCount = 0;

} // namespace

// With no working copy sRunCount is 0, so the search finds nothing and the circuit's own table
// answers.
double mc_ParameterValue(int32_t inIndex) {
    for (int32_t i = 0; i < sRunCount; i++)
        if (sRunParams[i].mParamIndex == inIndex)
            return sRunParams[i].mCurrent;
    double value = 0.0;
    param_GetValue(&gCircuit.mParams, inIndex, &value);
    return value;
}

void mc_FreeParameters() {
    T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    free(mc.mParams);
    mc.mParams = nullptr;
    mc.mParamCount = 0;
    mc.mParamCapacity = 0;
}

void mc_ResetSettings() {
    mc_FreeParameters();
    T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    mc.mRuns = 10;
    mc.mBins = 11;
    mc.mStats = 0;
    mc.mSave = 0;
    mc.mImbalanceType = 0;
    mc.mImbalanceSave = 0;
    mc.mGroupCount = 0;
}

int16_t mc_BeginRuns() {
    // Frees the copy of an earlier multi-run, which would leak once the pointer is overwritten.
    mc_EndRuns();
    const T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    // Without parameters this succeeds and leaves the copy empty.
    if (mc.mParamCount == 0)
        return 1;
    sRunParams = static_cast<T_McParameter *>(malloc(mc.mParamCount * sizeof(T_McParameter)));
    if (sRunParams == nullptr)
        return 0;
    memcpy(sRunParams, mc.mParams, mc.mParamCount * sizeof(T_McParameter));
    sRunCount = mc.mParamCount;
    return 1;
}

void mc_EndRuns() {
    free(sRunParams);
    sRunParams = nullptr;
    sRunCount = 0;
}

const T_McParameter *mc_GetRunParameters(int32_t *outCount) {
    *outCount = sRunCount;
    // The copy stays owned here: mc_EndRuns and mc_BeginRuns both free it, so the pointer must not
    // be kept across them.
    return sRunParams;
}

void mc_RandomizeParameters() {
    double draw = 0.0;
    for (int32_t i = 0; i < sRunCount; i++) {
        T_McParameter &p = sRunParams[i];
        // Compares neighbours, so the entries of a group must stand together to share one draw.
        if (i == 0 || p.mGroup != sRunParams[i - 1].mGroup) {
            if (p.mDistribution == 0) {
                draw = KORVA_Uniform();
            } else {
                do
                    draw = KORVA_Gaussian(1.0);
                while (fabs(draw) > kGaussianLimit);
            }
        }
        // A draw of 0.5 with tolerance 0.1 turns a nominal 1000 into 1050.
        p.mCurrent = (draw * p.mTolerance + 1.0) * p.mNominal;
    }
}
