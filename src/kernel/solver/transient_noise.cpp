// Transient noise sources. A spectrum source's sequence is the inverse transform of its
// amplitude spectrum with random phases, kept in a temporary file (N doubles per source) so
// that any number of sources costs no memory; white sources draw as time goes on. Values
// between samples follow a Catmull-Rom curve written as cubic Bezier segments.
#include "kernel/solver/transient_noise.h"

#include <sys/types.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/number.h"
#include "kernel/results/fft.h"
#include "korva/messages.h"
#include "korva/pools.h"
#include "korva/random.h"
#include "korva/transient_noise.h"
#include "korva/z3av.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr size_t kFileBufferSize = 1024;

// What one transient run with noise holds: the noise file and the spectrum being built.
struct T_NoiseRun {
    FILE *mFile;
    double *mReal;
    double *mImag;
    int32_t mSize; // N
    double mStep;  // the noise step
};

T_NoiseRun sRun = {};
char sFileBuffer[kFileBufferSize];

void fail(const char *inReason) {
    KORVA_Error("unable to run transient noise simulation (%s)\n", inReason);
}

// (1-t)^3 p0 + 3 t (1-t)^2 p1 + 3 t^2 (1-t) p2 + t^3 p3
double bezier(double inT, double inP0, double inP1, double inP2, double inP3) {
    double u = 1.0 - inT;
    return u * u * u * inP0 + 3.0 * inT * u * u * inP1 + 3.0 * inT * inT * u * inP2 +
           inT * inT * inT * inP3;
}

// The control points of the segments s0 -> s1 and s1 -> s2 of a fresh window.
void startWindow(T_NoiseWindow &ioWindow, double inS1, double inS2, double inS3) {
    double *s = ioWindow.mSamples;
    double *c = ioWindow.mControls;
    ioWindow.mT0 = 0.0;
    s[0] = 0.0;
    s[1] = inS1;
    s[2] = inS2;
    s[3] = inS3;
    c[0] = s[0] + (s[1] - s[0]) / 3.0;
    c[2] = s[1] - (s[2] - s[0]) / 6.0;
    c[1] = s[1] + (s[2] - s[0]) / 6.0;
    c[3] = s[2] - (s[3] - s[1]) / 6.0;
}

// The value at the present analog time; a window that the time has passed by more than two
// steps moves on by one sample, taken from inNext.
template <typename NextSample> double windowValue(T_NoiseWindow &ioWindow, NextSample inNext) {
    double time = KORVA_SimulationAnalogTime;
    double e = (time - ioWindow.mT0) / sRun.mStep;
    if (!(e >= 0.0 && e <= 4.0)) {
        if (time > 0.0)
            KORVA_Error("a time step error occured during the simulation, reduce the maximum time "
                        "step or increase the resolution\n");
        return 0.0;
    }
    double *s = ioWindow.mSamples;
    double *c = ioWindow.mControls;
    if (e <= 1.0)
        return bezier(e, s[0], c[0], c[2], s[1]);
    if (e <= 2.0)
        return bezier(e - 1.0, s[1], c[1], c[3], s[2]);
    ioWindow.mT0 += sRun.mStep;
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = inNext();
    c[0] = c[1];
    c[2] = c[3];
    c[1] = s[1] + (s[2] - s[0]) / 6.0;
    c[3] = s[2] - (s[3] - s[1]) / 6.0;
    return bezier(e - 2.0, s[1], c[1], c[3], s[2]);
}

off_t sampleOffset(int32_t inSource, int64_t inIndex) {
    return static_cast<off_t>((static_cast<int64_t>(inSource) * sRun.mSize + inIndex) *
                              static_cast<int64_t>(sizeof(double)));
}

// Sample i of a source's sequence; false for an index outside it (silently) or a failed read.
bool readSample(int32_t inSource, int64_t inIndex, double &outValue) {
    outValue = 0.0;
    if (sRun.mFile == nullptr || inSource < 0 || inSource >= gCircuit.mSpectrumNoiseCount ||
        inIndex < 0 || inIndex >= sRun.mSize)
        return false;
    if (fseeko(sRun.mFile, sampleOffset(inSource, inIndex), SEEK_SET) != 0 ||
        fread(&outValue, sizeof outValue, 1, sRun.mFile) != 1) {
        outValue = 0.0;
        fail("error reading temporary noise file");
        return false;
    }
    return true;
}

double whiteDeviation(const T_WhiteNoise &inSource) {
    return inSource.mSigma / sqrt(2.0 * sRun.mStep);
}

template <typename T> T *allocRecord(T_BlockPool *ioPool, int32_t &ioCount, const char *inWhat) {
    auto *record =
        static_cast<T *>(ioPool != nullptr ? KORVA_BlockAllocateElement(ioPool) : nullptr);
    if (record == nullptr) {
        KORVA_Error("unable to run transient noise simulation (out of memory allocating %s)\n",
                    inWhat);
        return nullptr;
    }
    memset(record, 0, sizeof(T));
    ioCount++;
    return record;
}

} // namespace

int16_t trannoise_Start() {
    trannoise_Free();
    const T_TransientSettings &transient = gCircuit.mTransient;
    if (!transient.mNoiseSpecified || gCircuit.mSpectrumNoiseCount + gCircuit.mWhiteNoiseCount == 0)
        return 1;
    sRun.mStep = transient.mNoiseStep;
    // A noise step longer than the run still gives one sample.
    double count = std::max(round(transient.mDuration / transient.mNoiseStep), 1.0);
    int64_t size = count <= INT32_MAX ? static_cast<int64_t>(count) : INT64_MAX;
    while (size <= INT32_MAX && !fft_IsAcceptableSize(static_cast<int32_t>(size)))
        size++;
    if (size > INT32_MAX) {
        fail("out of memory allocating inverse fft");
        return 0;
    }
    sRun.mFile = tmpfile();
    if (sRun.mFile == nullptr) {
        fail("error opening temporary noise file");
        return 0;
    }
    if (setvbuf(sRun.mFile, sFileBuffer, _IOFBF, sizeof sFileBuffer) != 0) {
        fail("error buffering temporary noise file");
        trannoise_Free();
        return 0;
    }
    sRun.mReal = static_cast<double *>(calloc(static_cast<size_t>(size), sizeof(double)));
    sRun.mImag = static_cast<double *>(calloc(static_cast<size_t>(size), sizeof(double)));
    if (sRun.mReal == nullptr || sRun.mImag == nullptr) {
        fail("out of memory allocating inverse fft");
        trannoise_Free();
        return 0;
    }
    sRun.mSize = static_cast<int32_t>(size);
    return 1;
}

void trannoise_Free() {
    if (sRun.mFile != nullptr)
        fclose(sRun.mFile);
    free(sRun.mReal);
    free(sRun.mImag);
    sRun = {};
}

int32_t trannoise_GetSize() {
    return sRun.mSize;
}

int32_t KORVA_TransientNoiseGetNextIndex(void) {
    return gCircuit.mTransientNoiseIndexCount++;
}

int32_t KORVA_TransientNoiseGetCount(void) {
    return gCircuit.mTransientNoiseIndexCount;
}

T_SpectrumNoise *KORVA_AllocSpectrumNoise(void) {
    int32_t number = gCircuit.mSpectrumNoiseCount;
    auto *record = allocRecord<T_SpectrumNoise>(gCircuit.mSpectrumNoisePool,
                                                gCircuit.mSpectrumNoiseCount, "spectrum noise");
    if (record != nullptr)
        record->mNumber = number;
    return record;
}

T_WhiteNoise *KORVA_AllocWhiteNoise(void) {
    return allocRecord<T_WhiteNoise>(gCircuit.mWhiteNoisePool, gCircuit.mWhiteNoiseCount,
                                     "white noise");
}

void KORVA_FreeSpectrumNoise(T_SpectrumNoise *) {}

void KORVA_FreeWhiteNoise(T_WhiteNoise *) {}

int32_t KORVA_GetSpectrumNoiseCount(void) {
    return gCircuit.mSpectrumNoiseCount;
}

int32_t KORVA_GetWhiteNoiseCount(void) {
    return gCircuit.mWhiteNoiseCount;
}

int32_t KORVA_GetSpectrumStruct(double **outSpectrum, double *outStep, int32_t *outHalfSize) {
    *outSpectrum = sRun.mReal;
    *outStep = KORVA_GetTransientNoiseDeltaF();
    *outHalfSize = sRun.mSize / 2;
    if (sRun.mReal != nullptr)
        memset(sRun.mReal, 0, sizeof(double) * static_cast<size_t>(sRun.mSize));
    return *outHalfSize;
}

double KORVA_GetTransientNoiseDeltaF(void) {
    return sRun.mSize > 0 ? 1.0 / (sRun.mSize * sRun.mStep) : 0.0;
}

int16_t KORVA_InitSpectrumNoise(T_SpectrumNoise *ioSource) {
    if (ioSource == nullptr)
        return 0;
    int32_t n = sRun.mSize;
    double *real = sRun.mReal;
    double *imag = sRun.mImag;
    if (real == nullptr || sRun.mFile == nullptr) {
        fail("invalid FFT number");
        return 0;
    }
    double scale = sqrt(0.5 / (n * sRun.mStep));
    for (int32_t k = 0; k <= n / 2; k++) {
        double amplitude = real[k] * scale;
        // Every bin takes a draw, so the phases depend on N alone.
        int32_t draw = KORVA_Random();
        if (k == 0 || (n % 2 == 0 && k == n / 2)) {
            real[k] = amplitude * kSqrt2;
            imag[k] = 0.0;
            continue;
        }
        double phase = draw * kTwoPi / KORVA_GetRandomMax();
        real[k] = amplitude * cos(phase);
        imag[k] = amplitude * sin(phase);
        real[n - k] = real[k];
        imag[n - k] = -imag[k];
    }
    switch (fft_Inverse(real, imag, n)) {
    case FFT_DONE:
        break;
    case FFT_NO_MEMORY:
        fail("out of memory computing FFT");
        return 0;
    case FFT_BAD_SIZE:
        fail("invalid FFT number");
        return 0;
    default:
        fail("unknown FFT window");
        return 0;
    }
    if (fseeko(sRun.mFile, sampleOffset(ioSource->mNumber, 0), SEEK_SET) != 0 ||
        fwrite(real, sizeof(double), static_cast<size_t>(n), sRun.mFile) !=
            static_cast<size_t>(n) ||
        fflush(sRun.mFile) != 0) {
        fail("error writing temporary noise file");
        return 0;
    }
    double first[3] = {};
    for (int32_t i = 0; i < 3 && i < n; i++)
        if (!readSample(ioSource->mNumber, i, first[i]))
            return 0;
    ioSource->mCounter = 2;
    startWindow(ioSource->mWindow, first[0], first[1], first[2]);
    return 1;
}

int16_t KORVA_InitWhiteNoise(T_WhiteNoise *ioSource, double inSigma) {
    if (ioSource == nullptr)
        return 0;
    ioSource->mSigma = inSigma;
    double samples[3] = {};
    // Outside a run with noise there is no step to draw for.
    for (double &sample : samples)
        if (sRun.mStep > 0.0)
            sample = KORVA_Gaussian(whiteDeviation(*ioSource));
    startWindow(ioSource->mWindow, samples[0], samples[1], samples[2]);
    return 1;
}

// After its last sample a sequence starts again from its first.
double KORVA_GetSpectrumNoise(T_SpectrumNoise *ioSource) {
    if (ioSource == nullptr || sRun.mSize == 0)
        return 0.0;
    return windowValue(ioSource->mWindow, [ioSource] {
        if (++ioSource->mCounter >= sRun.mSize)
            ioSource->mCounter = 0;
        double value = 0.0;
        if (!readSample(ioSource->mNumber, ioSource->mCounter, value))
            readSample(ioSource->mNumber, 0, value);
        return value;
    });
}

double KORVA_GetWhiteNoise(T_WhiteNoise *ioSource) {
    if (ioSource == nullptr || !(sRun.mStep > 0.0))
        return 0.0;
    return windowValue(ioSource->mWindow,
                       [ioSource] { return KORVA_Gaussian(whiteDeviation(*ioSource)); });
}
