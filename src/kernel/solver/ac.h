// The AC small-signal analysis: the sweep over the .AC frequency grid, the small-signal load of
// the matrix that the noise analysis shares, and the devices' small-signal currents.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// The frequencies of the .AC grid. DEC multiplies by w = 10^(1/n) from fstart, LIN adds
// s = (fstop - fstart)/n; the sweep ends past a limit half a step above fstop, so that rounding
// cannot lose the last point.
struct T_FrequencyGrid {
    int16_t mLog;
    double mStart;
    double mStep; // w or s
    double mLimit;
};

// The grid of the circuit's .AC settings, logarithmic or linear.
T_FrequencyGrid ac_MakeGrid(int16_t inLog);
// Moves to the frequency after *ioFrequency; false past the end of the grid, also when the step
// no longer increases the frequency (a grid of one frequency, a DEC grid from 0).
bool ac_NextFrequency(const T_FrequencyGrid &inGrid, double *ioFrequency);

// The status bar's progress of a sweep at the frequency: the percentage of the grid done
// (in decades on a DEC grid), placed among the runs of a multi-run. Nothing in batch mode.
void ac_ShowSweepProgress(const T_FrequencyGrid &inGrid, double inFrequency);

// The fields the small-signal forms of the load record share (minimum conductances, angular
// frequency, time, power-up values, the two right-hand sides and the operating point), on a
// zeroed record.
void ac_FillRecord(TRANS_PARAM_BIM *outBim, double *inReal, double *inImag);

// One small-signal point up to a factored matrix: fill-ins stripped when re-ordering, matrix
// cleared and made complex, both right-hand sides zeroed, loaded, optionally the tolerance
// check, factored. A factorization that fails with the existing order is redone once with a
// new one (the flag stays raised). 0 when the tolerance check refuses, or after the error box
// of a factorization that failed with a new order (the running flag is then cleared).
int16_t ac_FactorPoint(int16_t *ioReorder, bool inCheckTolerances);

// The complex matrix and the right-hand sides at the present angular frequency.
void ac_LoadMatrix();
// CurrentAC of every device, after a solve.
void ac_ComputeCurrents();
