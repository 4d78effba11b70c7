// The CPU time a transient or power-up run spends per activity of the solver and the logic
// engine, accounted when the kernel preference asks for it and reported at the run's end.
#pragma once

#include <cstdint>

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
