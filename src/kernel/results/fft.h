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

// ---- FFT analysis of traces ----

// Window codes (the FFT set-up dialog's command numbers); any other code is rectangular.
constexpr int32_t FFT_WINDOW_RECTANGULAR = 1334;
constexpr int32_t FFT_WINDOW_BLACKMAN_HARRIS_4 = 1335;
constexpr int32_t FFT_WINDOW_KAISER_BESSEL_4 = 1336;
constexpr int32_t FFT_WINDOW_HANN = 1337;
constexpr int32_t FFT_WINDOW_HAMMING = 1338;
constexpr int32_t FFT_WINDOW_BLACKMAN_HARRIS_3 = 1339;
constexpr int32_t FFT_WINDOW_BLACKMAN_HARRIS_7 = 29;

// The window of a spectrum trace's name prefix ("HAN(", "BH4(", ...), rectangular when none.
int32_t fft_WindowOfName(const char *inName);

struct T_FftParameters {
    ViewerTrace *mTrace;
    int16_t mStreamOpen; // rewound before and moved to its end after reading
    double mStep;        // sampling step, seconds
    double mStart;       // time of the first sample
    int32_t mCount;      // N, the points of one transform
    int32_t mWindow;
    int16_t mBars;     // copied into the new traces' flags
    int16_t mHoldLast; // a trace that ends early repeats its last sample
    int16_t mRemoveMean;
    int16_t mPowerOfTwo; // radix-2 transform
    int16_t mAverage;    // power spectra of mBlocks blocks, mOffset samples apart
    int32_t mBlocks;
    int32_t mOffset;
    double mBandStart; // band of the distortion measures, hertz
    double mBandStop;
};

// Adds the magnitude (dB) and phase (degrees) traces to the FFT kind, each in a new graph,
// named after the window and the source trace ("HAN(V(OUT))", "HAN(V(OUT))_p"); the magnitude
// trace's name ends with " (snthdr=...dB, thd=...dB)" when the band is wider than one bin.
// 1 when both were added; 0 after the error box (nothing for a step that is not positive).
int16_t fft_Analyse(const T_FftParameters &inParameters);
// Multiplies the samples by the window's periodic weights.
void fft_ApplyWindow(double *ioSamples, int32_t inCount, int32_t inWindow);
// Over the band [f1, f2] of a spectrum in dB whose index i carries the frequency (i + 1) df, as
// spectrum traces store it: the signal-to-noise-and-distortion ratio and the ratio of the
// fundamental's power to its harmonics' power, in dB; 0 when not measurable.
double fft_SignalToNoise(const double *inDb, int32_t inCount, double inBinWidth, double inStart,
                         double inStop, int32_t inWindow);
double fft_HarmonicDistortion(const double *inDb, int32_t inCount, double inBinWidth,
                              double inStart, double inStop, int32_t inWindow);
