// Run state of the analyses as the logic side, the shell and the viewer read and change it.
#pragma once

#include <csignal>
#include <cstdint>

// Analysis kinds, which are also the result kinds of their waveforms.
constexpr int16_t kAnalysisOperatingPoint = 1;
constexpr int16_t kAnalysisPowerup = 2;
constexpr int16_t kAnalysisDc = 3;
constexpr int16_t kAnalysisAc = 4;
constexpr int16_t kAnalysisTransient = 5;
constexpr int16_t kAnalysisNoise = 6;
constexpr int16_t kAnalysisMath = 7;
// Result kinds of the viewer beyond the analyses: spectra and generic curves.
constexpr int16_t kAnalysisFft = 8;
constexpr int16_t kAnalysisGeneric = 10;

// What the analysis drivers share with the logic kernel, the shell, the viewer and the result
// writers; the run statistics, the multi-run state and the batch flag have their own records.
struct T_AnalysisRunState {
    int16_t mAnalysisKind;     // of the running analysis, 0 when none
    int16_t mLastAnalysisKind; // of the analysis run last
    double mStartTime;         // start and stop time of the running analysis
    double mStopTime;
    double *mSolution;        // the analog solution vector, null before the first solve
    int32_t mUnknownCount;    // entries of the solution vectors, ground (0) included
    double *mSmallSignalReal; // the small-signal solution of the present frequency
    double *mSmallSignalImag;
    int16_t mRunning;    // cleared to stop the running analysis
    int16_t mAnalogPart; // the circuit has analog nodes or voltage sources
    int32_t mRunIndex;   // of the current Monte Carlo, imbalance or sweep run, from 0
    int32_t mRunCount;
    const char *mDcSweptName; // the source or parameter a DC transfer sweeps
    // Set by the driver before the analysis's end when a point, a result file or a stop failed
    // it, so that its end never says it completed.
    int16_t mFailed;
};

extern T_AnalysisRunState gRunState;

// The signal (SIGINT, SIGTERM) that asked a batch run to end, 0 when none: the running
// analysis stops at its next point, keeping its rows, and the run fails.
extern volatile sig_atomic_t gStopSignal;

// Polled by every analysis and series loop at each point: after a stop signal the running
// analysis is stopped (mRunning cleared). 1 while it may go on.
int16_t runstate_KeepRunning();

// Entry of a solution vector; 0 for ground, a null vector or an unknown beyond the count.
double runstate_ReadUnknown(const double *inVector, int32_t inUnknown);

// Sets the analog time (mTransient.mTime) and its exported copy.
void runstate_SetAnalogTime(double inTime);

// Counters of a transient or power-up run, which the solver reports at its end and the progress
// display reads.
struct T_RunStatistics {
    double mPointsComputed; // analog time points
    double mPointsCounted;  // the same count, kept alongside for the progress display
    double mPointsBacktracked;
    double mIterations;
    double mReductionsConvergence; // step reductions for non-convergence
    double mReductionsInterface;   // step reductions for interface nodes
    double mLogicPoints;
    double mLogicTimeSum; // of the logic time advances
    // Since the last progress text, which reads and clears them.
    double mLocalIterations;
    double mLocalPoints;
};

extern T_RunStatistics gRunStatistics;
