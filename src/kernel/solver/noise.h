// The small-signal noise analysis over the .AC frequency grid: at each frequency the gain from
// the input source to the output (forward solve) and the transfer from every node pair to the
// output (adjoint solve), through which every device adds its noise generators. Output noise,
// its input-referred equivalent, their flicker, thermal and shot parts, a per-device report
// and the integrals over a band.
#pragma once

#include <cstdint>
#include <cstdio>

// Output noise densities (V^2/Hz) of one frequency.
struct T_NoiseSums {
    double mTotal;
    double mFlicker;
    double mThermal;
    double mShot;
};

// The noise of every device at the present frequency, after the adjoint solve.
T_NoiseSums noise_ComputeContributions();

// The trapezoid area of a density over the grid interval [fp, f] clipped to the band
// [fmin, fmax], the density at a clipped end interpolated between the previous point's value
// and this one's; 0 unless both band edges are positive and f lies above fmin.
double noise_BandArea(double inPrevious, double inFrequency, double inPreviousDensity,
                      double inDensity, double inFmin, double inFmax);

// The samples of the noise traces at f: the noise names by their values (k = 1/G^2 refers
// them to the input), any other trace by its output's value.
void noise_UpdateTraces(void *inWindow, bool inFirstPoint, double inFrequency, double inK,
                        const T_NoiseSums &inSums);

// One block of the ".nze" report at f: every family's contributions, then the totals.
void noise_WriteReport(FILE *ioFile, double inFrequency, double inInputDensity,
                       double inOutputDensity, double inGain);
