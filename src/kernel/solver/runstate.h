// The run state of the analyses, as the shell and the viewer read it.
#pragma once

#include <cstdint>

// STANDIN: the analyses fill this state and own the rest of it once they exist.
struct T_AnalysisRunState {
    int16_t mMultiRunKind; // 0 single run, 1 Monte Carlo, 2 to 4 imbalance location, 5 sweep
    int32_t mRunIndex;     // from 0
    int32_t mRunCount;
    uint32_t mSeed;
    const char *mSweptParameter; // name of the swept parameter, null when none
    double mSweptValue;
    const char *mDcSweptName; // the source or parameter a DC transfer sweeps
    int16_t mOpConverged;     // the last operating point converged
    // Transient statistics; the local counts are those since the last progress text.
    double mTimePoints;
    double mIterations;
    double mStepReductions;
    double mLocalIterations;
    double mLocalPoints;
};

extern T_AnalysisRunState gRunState;
