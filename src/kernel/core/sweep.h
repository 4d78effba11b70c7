// The swept parameter: which .PARAM a parameter sweep drives and the value of each step.
#pragma once

#include <cstdint>

// The kind of run in progress.
enum RunMode : int32_t {
    RUNMODE_PLAIN = 0,
    RUNMODE_MONTECARLO = 1,
    RUNMODE_IMBALANCE_ALL = 2,    // dispersion on all devices, a single run
    RUNMODE_IMBALANCE_ONLY = 3,   // one device dispersed per run
    RUNMODE_IMBALANCE_EXCEPT = 4, // all devices but one dispersed per run
    RUNMODE_SWEEP = 5
};

extern RunMode gRunMode;

enum T_SweepKind : int32_t { SWEEP_LIST = 0, SWEEP_LINEAR = 1, SWEEP_LOGARITHMIC = 2 };

struct T_SweepState {
    int32_t mParamIndex; // -1 when no parameter is swept
    double mValue;       // value of the current step
    int16_t mDefined;
    T_SweepKind mKind;
    double mStart;
    double mStop;
    double mStep; // increment, or ratio of a logarithmic sweep
    int32_t mPointsPerDecade;
    double *mListValues; // values of a list sweep, from malloc
    int32_t mListCount;
    int32_t mStepCount; // steps after the first: the sweep makes mStepCount + 1 runs
    int16_t mSave;      // per-step copies of the report files
    int16_t mStats;     // measurements presented against the swept value
};

// 1 when the step lies inside the sweep; the value is written even outside (not for a list).
int16_t sweep_GetStepValue(int32_t inStep, double *outValue);
double sweep_GetCurrentValue();
// Steps after the first of a linear (ratio 0) or a span of decades (points per decade): the
// ceiling with a few ulps of slack, so that 1.1/0.1 makes 11 and not 12. -1 beyond 32 bits.
int64_t sweep_CountSteps(double inSpan, double inIncrement);
void sweep_Reset();
