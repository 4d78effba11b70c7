// Discrete Fourier transforms of the kernel: X[k] = sum x[n] exp(-2 pi i k n / N) forward,
// x[n] = sum X[k] exp(+2 pi i k n / N) inverse, neither scaled by 1/N. Complex sequences are
// two arrays of N doubles, real parts and imaginary parts.
#pragma once

#include <cstdint>

struct ViewerTrace;

// Results of the mixed-radix transforms.
constexpr int16_t FFT_DONE = 0;
constexpr int16_t FFT_NO_MEMORY = 1;
constexpr int16_t FFT_BAD_SIZE = 2; // a prime factor of 100 or more

// Forward transform of a real sequence whose length is a power of two.
void fft_Radix2(const double *inReal, double *outReal, double *outImag, int32_t inCount);
// In place, for every length whose prime factors are all below 100.
int16_t fft_Forward(double *ioReal, double *ioImag, int32_t inCount);
int16_t fft_Inverse(double *ioReal, double *ioImag, int32_t inCount);
// Subtracts the mean from every element; returns the mean.
double fft_RemoveMean(double *ioValues, int32_t inCount);
// 1 when the number is a product of 2, 3, 5 and odd numbers from 7 to 99; 0 below 1.
int16_t fft_IsAcceptableSize(int32_t inCount);
// The largest acceptable size below n (1 when there is none above 1) and the smallest above it;
// returns the acceptability of n.
int16_t fft_NearestAcceptableSizes(int32_t inCount, int32_t *outBelow, int32_t *outAbove);

// The values (or the abscissas) of an analog trace's samples in a new array (free), also handed
// out through outValues, with their count; null on failure. The step is the distance of the
// last two abscissas (1.0 below two samples; a step that is not positive fails); the window
// code comes from the prefix of the trace's name. The optional outputs may be null.
double *fft_ReadTraceSamples(ViewerTrace *ioTrace, double **outValues, int32_t *outCount,
                             double *outStep, int32_t *outWindow);
double *fft_ReadTraceAbscissas(ViewerTrace *ioTrace, double **outValues, int32_t *outCount);
