// Run statistics of a transient or power-up run, reported at its end; the CPU time spent per
// activity is core/cputime.h.
#pragma once

#include <cstdint>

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

// Zeroes the counters at the start of a run.
void statistics_Reset();
// The end-of-run statistics, through the message functions.
void transient_PrintStatistics();
