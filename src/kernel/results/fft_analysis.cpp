// The spectrum of a trace: sampled at a uniform step, windowed, transformed (or averaged over
// overlapping blocks) and written as two traces of the FFT kind, magnitude in dB and phase in
// degrees; the title carries the distortion measures of the band asked for.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/core/number.h"
#include "kernel/core/report.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/value.h"
#include "kernel/results/fft.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "korva/messages.h"

namespace {

constexpr const char *kFftFailure = "Unable to compute this FFT. Please check parameters...";
// Keeps the logarithms below finite: a bin of magnitude zero shows as 20 log10(1e-20) = -400 dB,
// and a power ratio cannot fall under 10 log10(1e-20) = -200 dB.
constexpr double kFftFloor = 1e-20;
constexpr double kFftDegreesPerRadian = 57.29577951308232;
// With both parts below this a bin is rounding residue, and its arctangent would be an arbitrary
// angle; fftPhase reports 0 instead.
constexpr double kFftPhaseZero = 1e-15;
// The terminator takes one place, so at most 1023 bits fit; the same bound keeps 2^width in
// fftBusLevel finite in a double.
constexpr int32_t kFftBitsSize = 1024;

// Weights w(i) = sum of a_j cos(j theta), theta = 2 pi i / N (periodic windows).
struct T_FftWindow {
    int32_t mCode;
    const char *mTitle; // the result is named TITLE(source trace)
    // The measures sum the bins within mHalfWidth - 1 of a peak: 3 for Hann takes the peak and two
    // bins on either side.
    int32_t mHalfWidth; // of the main lobe, in bins
    int32_t mTermCount;
    double mTerms[7];
};

// The terms carry their signs, so fft_ApplyWindow just adds: Hann gives 0.5 - 0.5 = 0 at i = 0 and
// 0.5 + 0.5 = 1 at i = N/2. Titles must keep three letters, because fft_WindowOfName compares
// three characters and expects the parenthesis at index 3.
const T_FftWindow kFftWindows[] = {
    {FFT_WINDOW_RECTANGULAR, "REC", 1, 0, {}},
    {FFT_WINDOW_BLACKMAN_HARRIS_4, "BH4", 5, 4, {0.35875, -0.48829, 0.14128, -0.01168}},
    {FFT_WINDOW_KAISER_BESSEL_4, "KB4", 5, 4, {0.40243, -0.49804, 0.09831, -0.00122}},
    {FFT_WINDOW_HANN, "HAN", 3, 2, {0.5, -0.5}},
    {FFT_WINDOW_HAMMING, "HAM", 2, 2, {0.54, -0.46}},
    {FFT_WINDOW_BLACKMAN_HARRIS_3, "BH3", 4, 3, {0.42323, -0.49755, 0.07922}},
    {FFT_WINDOW_BLACKMAN_HARRIS_7,
     "BH7",
     10,
     7,
     {0.27105140069342415, -0.43329793923448606, 0.21812299954311062, -0.0659254463880309,
      0.010811742098372268, -0.0007658482522509342, 0.000013887217350903198}}};

// Used for an unlisted code: without terms the samples pass unweighted, as with the rectangular
// entry, but the result is titled FFT(...).
const T_FftWindow kFftOtherWindow = {0, "FFT", 1, 0, {}};

const T_FftWindow &fftWindow(int32_t inCode) {
    for (const T_FftWindow &window : kFftWindows)
        if (window.mCode == inCode)
            return window;
    return kFftOtherWindow;
}

// ---- Sampling ----

// Fills the samples t_k = t0 + k dt not later than each record from the previous record:
// interpolated for analog traces, held for logic and bus levels.
struct T_FftSampler {
    double *mSamples;
    int32_t mCount;
    double mStep;
    double mStart;
    // Index of the next sample to compute. It only grows, so a sample once written is final and
    // the records have to come in rising time order.
    int32_t mFilled;

    // Computed from the index rather than by adding steps, so rounding errors do not pile up over
    // a long sequence.
    double time(int32_t inK) const { return mStart + inK * mStep; }

    // From (0, 0) to (1, 10) with a step of 0.25 this fills 0, 2.5, 5, 7.5 and 10. A record that
    // comes before the next sample's time fills nothing and merely becomes the start of the
    // following segment.
    void interpolate(double inX0, double inY0, double inX, double inY) {
        while (mFilled < mCount && time(mFilled) <= inX) {
            double t = time(mFilled);
            mSamples[mFilled++] = inY0 + (t - inX0) * (inY - inY0) / (inX - inX0);
        }
    }

    // A sample falling exactly on a change still gets the old level: with level 0 at time 0, level
    // 1 at time 2 and a step of 1, the samples at 0, 1 and 2 are all 0.
    void hold(double inLevel, double inX) {
        while (mFilled < mCount && time(mFilled) <= inX)
            mSamples[mFilled++] = inLevel;
    }
};

double fftLogicLevel(int32_t inCode) {
    switch (inCode) {
    case 2:
    case 6:
        return -1.0;
    case 3:
    case 7:
        return 1.0;
    default:
        return 0.0;
    }
}

// A bit string, most significant first, as a two's-complement fraction in [-1, 1); false
// when it holds anything but '0' and '1'.
bool fftBusLevel(const char *inBits, int32_t inWidth, double *outLevel) {
    // A refused string leaves outLevel untouched; fftSampleStream relies on this to keep its 0.
    double value = 0.0;
    for (int32_t i = 0; i < inWidth; i++) {
        if (inBits[i] != '0' && inBits[i] != '1')
            return false;
        value = 2.0 * value + (inBits[i] == '1' ? 1.0 : 0.0);
    }
    // With three bits, "011" is 3 and gives 3/4 = 0.75; "100" is 4, above 8/2 - 1, so it becomes 4
    // - 8 = -4 and gives -1; "111" gives -0.25.
    double full = std::ldexp(1.0, inWidth);
    if (value > full / 2.0 - 1.0)
        value -= full;
    *outLevel = value * std::ldexp(1.0, 1 - inWidth);
    return true;
}

bool fftReadBits(T_KernelStream *ioStream, int32_t inWidth, char *outBits) {
    if (inWidth < 1 || inWidth >= kFftBitsSize)
        return false;
    if (stream_Read(outBits, 1, static_cast<size_t>(inWidth), ioStream) !=
        static_cast<size_t>(inWidth))
        return false;
    outBits[inWidth] = '\0';
    return true;
}

void fftSampleStream(ViewerTrace *ioTrace, T_FftSampler &ioSampler) {
    T_KernelStream *stream = &ioTrace->mSamples;
    int32_t kind = ioTrace->mForm;
    // The first record just seeds the previous point, so a trace of one record fills no sample.
    // Each record is a double time followed by data that depends on the trace's form; a record cut
    // short ends the sampling with what the complete ones gave.
    bool first = true;
    double previousX = 0.0;
    double previousY = 0.0;
    char bits[kFftBitsSize];
    for (;;) {
        double x = 0.0;
        if (stream_Read(&x, sizeof x, 1, stream) != 1)
            return;
        double y = 0.0;
        if (kind == TRACE_ANALOG || kind == TRACE_VHDL_REAL) {
            if (stream_Read(&y, sizeof y, 1, stream) != 1)
                return;
            if (!first)
                ioSampler.interpolate(previousX, previousY, x, y);
        } else if (kind == TRACE_LOGIC || kind == TRACE_VHDL_LOGIC || kind == TRACE_VHDL_INTEGER) {
            int32_t code = 0;
            // This form stores a strength pair, which takes two conversions to become a logic
            // code; the other two forms store the code itself as 32 bits.
            if (kind == TRACE_LOGIC) {
                T_StrengthPair pair = {0, 0};
                if (stream_Read(&pair, sizeof pair, 1, stream) != 1)
                    return;
                s_Z3AVValue strength = {};
                s_Z3AVValue logic = {};
                logic_ValueFromStrengthPair(&strength, pair);
                Z3AV_ConvertStrength2Log(&strength, &logic);
                code = logic._Z3AV_LOG;
            } else if (stream_Read(&code, sizeof code, 1, stream) != 1) {
                return;
            }
            y = fftLogicLevel(code);
            if (!first)
                ioSampler.hold(previousY, x);
        } else if (kind == TRACE_BUS || kind == TRACE_VHDL_ENUM || kind == TRACE_VHDL_STRING) {
            // A bus has one width for the whole trace, while the other two forms put a width
            // before the bits of each record. It must be read even if the value is not needed, or
            // the next time would be read from the wrong place.
            int32_t width = ioTrace->mBusWidth;
            if (kind != TRACE_BUS && stream_Read(&width, sizeof width, 1, stream) != 1)
                return;
            if (!fftReadBits(stream, width, bits))
                return;
            bool known = fftBusLevel(bits, width, &y);
            // Unknown bits are accepted, with level 0, while the record lies before the next
            // sample to fill, as at the start of a run. Once a sample is due, reading stops and
            // the caller decides about the missing rest.
            if (!known && !(x < ioSampler.time(ioSampler.mFilled)))
                return;
            if (!first)
                ioSampler.hold(previousY, x);
        } else {
            return;
        }
        first = false;
        previousX = x;
        previousY = y;
    }
}

// Fills the samples from the trace's stream; the number filled.
int32_t fftSample(const T_FftParameters &inParameters, double *outSamples, int32_t inCount) {
    T_KernelStream *stream = &inParameters.mTrace->mSamples;
    // An open stream is used in place and left at its end (whence 2), so that later writes append
    // instead of overwriting samples. A closed one is opened here and closed again.
    if (inParameters.mStreamOpen)
        stream_Rewind(stream);
    else if (!stream_Open(stream, "rb", stream->mInMemory))
        return 0;
    T_FftSampler sampler = {outSamples, inCount, inParameters.mStep, inParameters.mStart, 0};
    fftSampleStream(inParameters.mTrace, sampler);
    if (inParameters.mStreamOpen)
        stream_Seek(stream, 0, 2);
    else
        stream_Close(stream);
    return sampler.mFilled;
}

// ---- Transform ----

// The unscaled spectrum of N samples, divided by N; false when the length is refused.
bool fftBlock(const T_FftParameters &inParameters, const double *inSamples, double *ioWork,
              double *outReal, double *outImag) {
    int32_t n = inParameters.mCount;
    // The work is done on a copy because averaged blocks can overlap: the next block needs these
    // samples without the mean and window applied.
    memcpy(ioWork, inSamples, sizeof(double) * static_cast<size_t>(n));
    // The mean has to go before the window is applied; afterwards the constant would already be
    // spread over the bins of the main lobe.
    if (inParameters.mRemoveMean)
        fft_RemoveMean(ioWork, n);
    fft_ApplyWindow(ioWork, n, inParameters.mWindow);
    if (inParameters.mPowerOfTwo) {
        fft_Radix2(ioWork, outReal, outImag, n);
    } else {
        memcpy(outReal, ioWork, sizeof(double) * static_cast<size_t>(n));
        memset(outImag, 0, sizeof(double) * static_cast<size_t>(n));
        if (fft_Forward(outReal, outImag, n) != FFT_DONE)
            return false;
    }
    // After this division a constant 1 under the rectangular window gives 1 in bin 0, and a sine
    // of amplitude A on a bin gives A/2 at k and at N - k. The window's own gain stays in: under
    // Hann the constant gives 0.5.
    for (int32_t k = 0; k < n; k++) {
        outReal[k] /= n;
        outImag[k] /= n;
    }
    return true;
}

double fftPhase(double inReal, double inImag) {
    if (std::fabs(inReal) < kFftPhaseZero && std::fabs(inImag) < kFftPhaseZero)
        return 0.0;
    if (inReal == 0.0)
        return inImag > 0.0 ? 90.0 : -90.0;
    // The arctangent covers -90 to 90 degrees, so the left half plane is shifted by the sign of
    // the imaginary part: (-1, 1) gives -45 + 180 = 135 and (-1, -1) gives 45 - 180 = -135.
    double phase = std::atan(inImag / inReal) * kFftDegreesPerRadian;
    if (inReal < 0.0)
        phase += inImag < 0.0 ? -180.0 : 180.0;
    return phase;
}

// Writes the pairs (frequency, value) in the stored order: bins 1 .. N-1, then bin 0 at 1/dt.
// The new trace in a new graph of the FFT kind, or null.
ViewerTrace *fftWriteTrace(const char *inName, const double *inValues, int32_t inCount,
                           double inStep, int16_t inBars) {
    int16_t graph = viewer_NewGraph(kAnalysisFft, 1);
    if (graph < 0)
        return nullptr;
    ViewerTrace *trace = trace_Allocate(kAnalysisFft, graph, inName, TRACE_ANALOG);
    if (trace == nullptr) {
        viewer_DeleteGraph(kAnalysisFft, graph);
        return nullptr;
    }
    if (inBars)
        trace->mFlags |= TRACE_STEMS;
    // The item makes the spectrum an analog trace that fits, readouts and dumps take.
    trace->mOutput = output_CreateNamedItem(&gResultLists, kAnalysisFft, inName, 0);
    bool written = trace->mOutput != nullptr && stream_Open(&trace->mSamples, "wb+", 1) != 0;
    // For four points at a step of 1 the frequencies are 0.25, 0.5, 0.75 and 1, holding bins 1, 2,
    // 3 and 0. The spectrum repeats every N bins, so bin 0 may stand at 1/dt, and no point lies at
    // frequency zero.
    for (int32_t i = 1; written && i <= inCount; i++) {
        int32_t k = i % inCount;
        double pair[2] = {(i / inStep) / inCount, inValues[k]};
        written = stream_Write(pair, sizeof pair[0], 2, &trace->mSamples) == 2;
    }
    stream_Close(&trace->mSamples);
    // A trace that was not appended still belongs to this function, so it is freed here before its
    // graph is deleted.
    if (!written || !viewer_AppendTrace(kAnalysisFft, trace)) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        viewer_FreeTrace(kAnalysisFft, trace);
        viewer_DeleteGraph(kAnalysisFft, graph);
        return nullptr;
    }
    return trace;
}

// Removes a trace appended to the FFT kind, with its graph.
void fftRemoveTrace(ViewerTrace *ioTrace) {
    // fftWriteTrace gives each trace a graph of its own, so no other trace goes with it.
    viewer_DeleteGraph(kAnalysisFft, ioTrace->mGraph);
}

// ---- Distortion measures ----

// The band [start, end) of the array and its strongest bin; false when the band is empty or
// passes the array's end.
struct T_FftBand {
    int32_t mStart;
    int32_t mEnd;
    int32_t mFundamental;
};

bool fftBand(const double *inDb, int32_t inCount, double inBinWidth, double inStart, double inStop,
             T_FftBand *outBand) {
    if (inStart < 0.0)
        inStart = 0.0;
    // Fractions of a bin are dropped: with bins of 100 Hz, a band from 0 to 1050 Hz covers ten
    // bins, 0 to 9.
    auto width = static_cast<int32_t>((inStop - inStart) / inBinWidth);
    auto start = static_cast<int32_t>(inStart / inBinWidth);
    int32_t end = start + width;
    if (width <= 0 || end > inCount)
        return false;
    int32_t strongest = start;
    // The strict comparison lets the lowest bin win among equals.
    for (int32_t i = start + 1; i < end; i++)
        if (inDb[i] > inDb[strongest])
            strongest = i;
    *outBand = {start, end, strongest};
    return true;
}

double fftPower(double inDb) {
    return std::pow(10.0, 0.1 * inDb);
}

double fftRatio(double inSignal, double inRest) {
    // The inner floor prevents a division by zero and the outer one a logarithm of zero: a signal
    // of 1 over a rest of 0 reads 200 dB.
    return 10.0 * std::log10(std::fmax(inSignal / std::fmax(inRest, kFftFloor), kFftFloor));
}

} // namespace

int32_t fft_WindowOfName(const char *inName) {
    // "HAN(V(OUT))" is Hann, but a signal called "HANDLE" is not, as its fourth character is no
    // parenthesis. That character is read after three have matched, so the read stays within the
    // string.
    for (const T_FftWindow &window : kFftWindows)
        if (inName != nullptr && strncmp(inName, window.mTitle, 3) == 0 && inName[3] == '(')
            return window.mCode;
    return FFT_WINDOW_RECTANGULAR;
}

void fft_ApplyWindow(double *ioSamples, int32_t inCount, int32_t inWindow) {
    const T_FftWindow &window = fftWindow(inWindow);
    if (window.mTermCount == 0)
        return;
    for (int32_t i = 0; i < inCount; i++) {
        // Dividing by N and not N - 1 makes the window periodic: Hann over four points weighs 0,
        // 0.5, 1, 0.5.
        double theta = kTwoPi * i / inCount;
        double weight = 0.0;
        for (int32_t j = 0; j < window.mTermCount; j++)
            weight += window.mTerms[j] * std::cos(j * theta);
        ioSamples[i] *= weight;
    }
}

double fft_SignalToNoise(const double *inDb, int32_t inCount, double inBinWidth, double inStart,
                         double inStop, int32_t inWindow) {
    T_FftBand band;
    if (!fftBand(inDb, inCount, inBinWidth, inStart, inStop, &band))
        return 0.0;
    int32_t h = fftWindow(inWindow).mHalfWidth;
    // The main lobe has to end inside the band. Its lower side may be cut off by the band's start,
    // since the sum below begins there.
    if (band.mFundamental + h >= band.mEnd)
        return 0.0;
    double signal = 0.0;
    double noise = 0.0;
    for (int32_t i = band.mStart; i < band.mEnd; i++) {
        // For Hann (h = 3) and a peak at 10, bins 8 to 12 are signal; the remaining bins of the
        // band, harmonics included, count as noise.
        bool isSignal = i == band.mFundamental ||
                        (i >= band.mFundamental - h + 1 && i <= band.mFundamental + h - 1);
        (isSignal ? signal : noise) += fftPower(inDb[i]);
    }
    return fftRatio(signal, noise);
}

double fft_HarmonicDistortion(const double *inDb, int32_t inCount, double inBinWidth,
                              double inStart, double inStop, int32_t inWindow) {
    T_FftBand band;
    if (!fftBand(inDb, inCount, inBinWidth, inStart, inStop, &band))
        return 0.0;
    int32_t h = fftWindow(inWindow).mHalfWidth;
    int32_t l = band.mFundamental;
    if (l - h < band.mStart || l + h >= band.mEnd)
        return 0.0;
    double fundamental = 0.0;
    for (int32_t i = std::max(l - h + 1, 0); i <= l + h - 1 && i < inCount; i++)
        fundamental += fftPower(inDb[i]);
    // Harmonic k of a stored spectrum (index i at (i + 1) df) lies at index k l + k - 1.
    double harmonics = 0.0;
    // e lies h bins past the centre of a harmonic. For l = 9 and h = 3 it starts at 22, which sums
    // bins 17 to 21 around 19, the second harmonic; a step of l + 1 leads to 32, centred on 29. A
    // harmonic whose lobe reaches the band's end is left out.
    for (int32_t e = 2 * l + h + 1; e < band.mEnd; e += l + 1)
        for (int32_t i = std::max(e - 2 * h + 1, 0); i <= e - 1 && i < inCount; i++)
            harmonics += fftPower(inDb[i]);
    return fftRatio(fundamental, harmonics);
}

int16_t fft_Analyse(const T_FftParameters &inParameters) {
    // Written as a negation so that a NaN step is turned away too.
    if (!(inParameters.mStep > 0.0))
        return 0;
    int32_t n = inParameters.mCount;
    bool averaging = inParameters.mAverage && inParameters.mBlocks > 0 && inParameters.mOffset > 0;
    // Computed in 64 bits, since the product can exceed 32 bits before it is compared with
    // INT32_MAX. Four blocks 512 apart with N = 1024 ask for 3072 samples; the last block starts
    // at 1536 and ends at 2560.
    int64_t total =
        averaging ? static_cast<int64_t>(inParameters.mBlocks) * inParameters.mOffset + n : n;
    double *samples = nullptr;
    double *arrays = nullptr;
    if (n >= 1 && total <= INT32_MAX) {
        samples = static_cast<double *>(malloc(sizeof(double) * static_cast<size_t>(total)));
        // One allocation holds five arrays of N doubles, carved up below, so a single free
        // releases them.
        arrays = static_cast<double *>(malloc(sizeof(double) * 5 * static_cast<size_t>(n)));
    }
    // Error exits from here on go through this, which releases both buffers; either may still be
    // null.
    auto fail = [&]() {
        free(samples);
        free(arrays);
        KORVA_MessageBox(KORVA_BOX_ERROR, "%s", kFftFailure);
        return static_cast<int16_t>(0);
    };
    if (samples == nullptr || arrays == nullptr)
        return fail();
    double *magnitude = arrays;
    double *real = arrays + n;
    double *imag = arrays + 2 * static_cast<size_t>(n);
    double *work = arrays + 3 * static_cast<size_t>(n);
    double *stored = arrays + 4 * static_cast<size_t>(n);
    const T_FftWindow &window = fftWindow(inParameters.mWindow);
    std::string name = inParameters.mTrace->mName != nullptr ? inParameters.mTrace->mName : "";
    char title[1024];
    snprintf(title, sizeof title, "%s(%s)", window.mTitle, name.c_str());

    auto count = static_cast<int32_t>(total);
    int32_t filled = fftSample(inParameters, samples, count);
    // Repeating the last sample needs at least one, so an empty reading fails even when mHoldLast
    // is set.
    if (filled == 0 || (filled < count && !inParameters.mHoldLast))
        return fail();
    for (int32_t k = filled; k < count; k++)
        samples[k] = samples[filled - 1];

    if (!averaging) {
        if (!fftBlock(inParameters, samples, work, real, imag))
            return fail();
        for (int32_t k = 0; k < n; k++)
            magnitude[k] = 20.0 * std::log10(std::hypot(real[k], imag[k]) + kFftFloor);
    } else {
        // Averaging is done on squared magnitudes and the root is taken at the end; averaging
        // decibels would give a different, lower figure.
        memset(magnitude, 0, sizeof(double) * static_cast<size_t>(n));
        for (int32_t b = 0; b < inParameters.mBlocks; b++) {
            if (!fftBlock(inParameters, samples + static_cast<size_t>(b) * inParameters.mOffset,
                          work, real, imag))
                return fail();
            for (int32_t k = 0; k < n; k++)
                magnitude[k] += real[k] * real[k] + imag[k] * imag[k];
        }
        for (int32_t k = 0; k < n; k++)
            magnitude[k] =
                20.0 * std::log10(std::sqrt(magnitude[k] / inParameters.mBlocks) + kFftFloor);
    }

    // The measures count harmonics in the stored order, index i at (i + 1) df.
    double binWidth = 1.0 / (n * inParameters.mStep);
    // Equal band limits, such as 0 and 0, skip the measures and leave the title plain.
    if (binWidth < inParameters.mBandStop - inParameters.mBandStart) {
        for (int32_t i = 0; i < n; i++)
            stored[i] = magnitude[(i + 1) % n];
        double s = fft_SignalToNoise(stored, n, binWidth, inParameters.mBandStart,
                                     inParameters.mBandStop, inParameters.mWindow);
        double h = fft_HarmonicDistortion(stored, n, binWidth, inParameters.mBandStart,
                                          inParameters.mBandStop, inParameters.mWindow);
        size_t used = strlen(title);
        snprintf(title + used, sizeof title - used, " (snthdr=%.1lfdB, thd=%.1lfdB)", s, h);
    }

    ViewerTrace *spectrum =
        fftWriteTrace(title, magnitude, n, inParameters.mStep, inParameters.mBars);
    if (spectrum == nullptr)
        return fail();
    // work is free again by now. In averaging mode real and imag hold the last block, so the phase
    // shown is that block's and not an average.
    for (int32_t k = 0; k < n; k++)
        work[k] = fftPhase(real[k], imag[k]);
    std::string phaseName = std::string(title) + "_p";
    if (fftWriteTrace(phaseName.c_str(), work, n, inParameters.mStep, inParameters.mBars) ==
        nullptr) {
        // The magnitude trace is already in the viewer; it is taken out again so that a failure
        // leaves neither trace behind.
        fftRemoveTrace(spectrum);
        return fail();
    }
    free(samples);
    free(arrays);
    return 1;
}
