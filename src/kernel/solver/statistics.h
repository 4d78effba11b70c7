// Run statistics of a transient or power-up run and the CPU time spent per solver activity,
// reported at its end when the kernel preference asks for them.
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

// Solver activities whose CPU time is accounted.
enum : int16_t {
    kActivityDevices = 0,
    kActivityFactor = 1,
    kActivitySolve = 2,
    kActivityConvergence = 3,
    kActivityLogic = 4,
    kActivityDisplay = 5,
    kActivityRelax = 6,
    kActivityNone = 7
};

// 1 when accounting runs for this run (the preference is on and the record exists).
int16_t cputime_Init();
void cputime_Free();
// The run's start and end.
void cputime_Begin();
void cputime_End();
// Starting an activity stops the one running.
void cputime_Start(int16_t inActivity);
void cputime_Stop(int16_t inActivity);
// Writes the times per activity; 1 when written.
int16_t cputime_Print();
