// The transient analysis: analog time point by point and logic time event by event from the
// start to the end time, each analog point chosen from the step limits, the sources' break
// times and the pending logic events, solved by the Newton step and checked by the
// truncation-error control; logic events run in delta cycles up to each accepted time. The
// power-up analysis runs the same loop.
#pragma once

#include <cstdint>

struct ViewerWindowContext;

// The front end. Init: 1 when the run is started. Continue: 1 when the run stopped at the
// run-until time with more of it left, 0 when the end time is reached or the run stopped or
// failed. Finish: 0 when the user extended the run (continue it), 1 when it is finished.
int16_t transient_Init(int16_t inSuperpose);
int16_t transient_Continue(double inUntil);
int16_t transient_Finish(int16_t inAsk);
// A whole run; 1 when it reached its end time.
int16_t transient_Run(int16_t inSuperpose);

// The viewer's preferences of a run: the interval of the automatic vertical fit.
void transient_ReadViewerSettings();
// The run itself, shared with the power-up analysis.
int16_t transient_Start(void *inWindow, ViewerWindowContext *inContext, double inEndTime);
int16_t transient_MainLoop(void *inWindow, ViewerWindowContext *inContext, double inUntil);
// 0 when the user extended the run, 1 otherwise.
int16_t transient_End(void *inWindow, ViewerWindowContext *inContext, int16_t inAsk);
// 1 when the last run's time loop reached its end time (not stopped, not failed).
int16_t transient_ReachedEnd();
// Frees what a run keeps per unknown for its error control (with the circuit).
void transient_FreeRunData();

// The next analog time from the present one and the step (which it may shorten to land on a
// break); the step to take again after a landing, or -1; the .BREAK entry aimed at, or -1.
double transient_NextTimePoint(double inUntil, double *ioStep, double *outSavedStep,
                               int32_t *outBreakIndex);
// The time of the point the run computes next, as its step control will choose it; running
// to exactly that time takes the step as an uninterrupted run would.
double transient_PreviewNextTimePoint();
// The next time that must be hit exactly, the run-until time when nothing comes first; the
// flag asks for backward-Euler steps after it.
double transient_NextSourceBreak(double inUntil, int16_t *outBreakFlag, int32_t *outBreakIndex);
// The devices and modules take the accepted point as their history.
void transient_AcceptTimePoint();
// Messages repeated at every point: counted afresh for each run, the ones not written
// reported at its end.
void transient_ResetRepeatedMessages();
void transient_ReportRepeatedMessages();
