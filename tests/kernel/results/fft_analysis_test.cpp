// Spectra of traces: the magnitude and phase traces the analysis adds to the FFT kind, the
// windows' coherent gains, the distortion measures in the title, and the spectrum of a
// transient that the launcher ran.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernel/core/loaded_circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/results/fft.h"
#include "kernel/results/traces.h"
#include "launcher/launch.h"
#include "launcher/result_file.h"

namespace {

constexpr double kFftTestPi = 3.141592653589793;

// V(OUT) of the square-law load: 1.005 + 0.2 sin(wt) - 0.005 cos(2wt) at 1 kHz.
double squareLaw(double inTime) {
    double w = 2.0 * kFftTestPi * 1e3;
    return 1.005 + 0.2 * sin(w * inTime) - 0.005 * cos(2.0 * w * inTime);
}

struct T_Spectrum {
    std::string mName;
    std::vector<double> mFrequencies;
    std::vector<double> mValues;
};

class FftAnalysis : public LoadedCircuit {
protected:
    void TearDown() override {
        stream_Destroy(&mSource.mSamples);
        viewer_FreeAllGraphs();
        LoadedCircuit::TearDown();
    }

    // The source trace: an analog trace of the pairs, or another kind written by the caller.
    void analogSource(const std::vector<std::pair<double, double>> &inPairs) {
        source(TRACE_ANALOG, [&](T_KernelStream *ioStream) {
            for (const auto &pair : inPairs) {
                double record[2] = {pair.first, pair.second};
                stream_Write(record, sizeof record[0], 2, ioStream);
            }
        });
    }

    void source(int32_t inKind, const std::function<void(T_KernelStream *)> &inWrite) {
        mSource = {};
        mSource.mName = const_cast<char *>("V(OUT)");
        mSource.mForm = inKind;
        stream_Init(&mSource.mSamples);
        ASSERT_EQ(stream_Open(&mSource.mSamples, "wb+", 1), 1);
        inWrite(&mSource.mSamples);
        stream_Close(&mSource.mSamples);
    }

    T_FftParameters parameters(double inStep, int32_t inCount, int32_t inWindow) {
        T_FftParameters p = {};
        p.mTrace = &mSource;
        p.mStep = inStep;
        p.mCount = inCount;
        p.mWindow = inWindow;
        p.mRemoveMean = 1;
        p.mPowerOfTwo = (inCount & (inCount - 1)) == 0;
        p.mBandStop = 1.0 / (2.0 * inStep);
        return p;
    }

    // The traces of the FFT kind, in the order they were added.
    static std::vector<T_Spectrum> spectra() {
        std::vector<T_Spectrum> result;
        for (ViewerTrace *trace = gResultLists.mTraces[kAnalysisFft]; trace != nullptr;
             trace = trace->mNext) {
            double *values = nullptr;
            double *frequencies = nullptr;
            int32_t count = 0;
            int32_t abscissas = 0;
            EXPECT_NE(fft_ReadTraceSamples(trace, &values, &count, nullptr, nullptr), nullptr);
            EXPECT_NE(fft_ReadTraceAbscissas(trace, &frequencies, &abscissas), nullptr);
            result.push_back({trace->mName, std::vector<double>(frequencies, frequencies + count),
                              std::vector<double>(values, values + count)});
            free(values);
            free(frequencies);
        }
        return result;
    }

    ViewerTrace mSource{};
};

// The value of a spectrum trace at a frequency (its points are bins 1 .. N-1, then bin 0).
double at(const T_Spectrum &inSpectrum, double inFrequency) {
    for (size_t i = 0; i < inSpectrum.mFrequencies.size(); i++)
        if (std::fabs(inSpectrum.mFrequencies[i] - inFrequency) < 1e-6 * inFrequency)
            return inSpectrum.mValues[i];
    ADD_FAILURE() << "no point at " << inFrequency << " Hz in " << inSpectrum.mName;
    return 0.0;
}

// The two numbers of the title's " (snthdr=%.1lfdB, thd=%.1lfdB)".
void readMeasures(const std::string &inTitle, double *outSnthd, double *outThd) {
    size_t at = inTitle.rfind(" (snthdr=");
    ASSERT_NE(at, std::string::npos) << inTitle;
    ASSERT_EQ(sscanf(inTitle.c_str() + at, " (snthdr=%lfdB, thd=%lfdB)", outSnthd, outThd), 2)
        << inTitle;
    EXPECT_EQ(inTitle.back(), ')');
}

struct T_SquareLawCase {
    int32_t mWindow;
    int32_t mCount;
    const char *mPrefix;
    double mCoherentGain;
};

// Harmonics 0.2 and 0.005 of 1 kHz over ten periods: bins of 0.1 and 0.0025 at 1 and 2 kHz
// times the window's coherent gain; both measures 20 log10(0.1 / 0.0025) = 32.04 dB.
const T_SquareLawCase kSquareLawCases[] = {{FFT_WINDOW_RECTANGULAR, 1000, "REC(V(OUT))", 1.0},
                                           {FFT_WINDOW_HANN, 1000, "HAN(V(OUT))", 0.5},
                                           {FFT_WINDOW_HANN, 1024, "HAN(V(OUT))", 0.5},
                                           {FFT_WINDOW_RECTANGULAR, 1024, "REC(V(OUT))", 1.0}};

void expectSquareLawSpectrum(const std::vector<T_Spectrum> &inSpectra,
                             const T_SquareLawCase &inCase, double inTolerance) {
    ASSERT_EQ(inSpectra.size(), 2u);
    const T_Spectrum &magnitude = inSpectra[0];
    EXPECT_EQ(magnitude.mName.rfind(inCase.mPrefix, 0), 0u) << magnitude.mName;
    EXPECT_EQ(inSpectra[1].mName, magnitude.mName + "_p");
    ASSERT_EQ(magnitude.mValues.size(), static_cast<size_t>(inCase.mCount));
    double gain = 20.0 * log10(inCase.mCoherentGain);
    EXPECT_NEAR(at(magnitude, 1e3), -20.0 + gain, inTolerance) << magnitude.mName;
    EXPECT_NEAR(at(magnitude, 2e3), -52.0412 + gain, inTolerance) << magnitude.mName;
    double snthd = 0.0;
    double thd = 0.0;
    readMeasures(magnitude.mName, &snthd, &thd);
    EXPECT_NEAR(snthd, 32.04, 0.1) << magnitude.mName;
    EXPECT_NEAR(thd, 32.04, 0.1) << magnitude.mName;
}

TEST_F(FftAnalysis, SquareLawHarmonicsAndDistortion) {
    std::vector<std::pair<double, double>> pairs;
    for (int32_t i = 0; i <= 10000; i++)
        pairs.push_back({i * 1e-6, squareLaw(i * 1e-6)});
    analogSource(pairs);
    for (const T_SquareLawCase &c : kSquareLawCases) {
        SCOPED_TRACE(c.mPrefix + std::to_string(c.mCount));
        viewer_FreeAllGraphs();
        ASSERT_EQ(fft_Analyse(parameters(10e-3 / c.mCount, c.mCount, c.mWindow)), 1);
        expectSquareLawSpectrum(spectra(), c, 0.01);
    }
}

// The last point carries the zero-frequency bin at 1/dt.
TEST_F(FftAnalysis, PointsRunFromTheFirstBinToTheSampleRate) {
    analogSource({{0.0, 1.0}, {2e-3, 1.0}});
    T_FftParameters p = parameters(1e-6, 1024, FFT_WINDOW_RECTANGULAR);
    p.mRemoveMean = 0;
    ASSERT_EQ(fft_Analyse(p), 1);
    std::vector<T_Spectrum> result = spectra();
    ASSERT_EQ(result.size(), 2u);
    const T_Spectrum &magnitude = result[0];
    ASSERT_EQ(magnitude.mFrequencies.size(), 1024u);
    EXPECT_DOUBLE_EQ(magnitude.mFrequencies.front(), 976.5625);
    EXPECT_DOUBLE_EQ(magnitude.mFrequencies.back(), 1e6);
    EXPECT_NEAR(magnitude.mValues.back(), 0.0, 1e-12); // a constant 1: bin 0 is 1
    EXPECT_LT(magnitude.mValues.front(), -250.0);
}

struct T_WindowCase {
    int32_t mWindow;
    const char *mPrefix;
    double mCoherentGain; // the window's mean weight
};

const T_WindowCase kWindowCases[] = {{FFT_WINDOW_RECTANGULAR, "REC(", 1.0},
                                     {FFT_WINDOW_BLACKMAN_HARRIS_4, "BH4(", 0.35875},
                                     {FFT_WINDOW_KAISER_BESSEL_4, "KB4(", 0.40243},
                                     {FFT_WINDOW_HANN, "HAN(", 0.5},
                                     {FFT_WINDOW_HAMMING, "HAM(", 0.54},
                                     {FFT_WINDOW_BLACKMAN_HARRIS_3, "BH3(", 0.42323},
                                     {FFT_WINDOW_BLACKMAN_HARRIS_7, "BH7(", 0.27105140069342415},
                                     {4711, "FFT(", 1.0}};

// A sine of amplitude 1 at bin 100 of 1000 shows 0.5 times the coherent gain at bins 100 and
// N - 100, and the name tells the window back.
TEST_F(FftAnalysis, EachWindowHasItsCoherentGain) {
    std::vector<std::pair<double, double>> pairs;
    for (int32_t i = 0; i <= 1000; i++)
        pairs.push_back({i * 1e-6, sin(2.0 * kFftTestPi * 100 * i / 1000.0)});
    analogSource(pairs);
    for (const T_WindowCase &c : kWindowCases) {
        SCOPED_TRACE(c.mPrefix);
        viewer_FreeAllGraphs();
        ASSERT_EQ(fft_Analyse(parameters(1e-6, 1000, c.mWindow)), 1);
        std::vector<T_Spectrum> result = spectra();
        ASSERT_EQ(result.size(), 2u);
        EXPECT_EQ(result[0].mName.rfind(c.mPrefix, 0), 0u) << result[0].mName;
        double expected = 20.0 * log10(0.5 * c.mCoherentGain);
        EXPECT_NEAR(at(result[0], 1e5), expected, 1e-9);
        EXPECT_NEAR(at(result[0], 9e5), expected, 1e-9);
        EXPECT_EQ(fft_WindowOfName(result[0].mName.c_str()),
                  c.mWindow == 4711 ? FFT_WINDOW_RECTANGULAR : c.mWindow);
    }
}

// Logic and bus levels are held: '1' is +1, the 4-bit strings 1000 and 0111 are -1 and 0.875.
TEST_F(FftAnalysis, LogicAndBusLevelsAreHeld) {
    struct Case {
        int32_t mKind;
        const char *mBits;
        int32_t mCode;
        double mLevel;
    };
    const Case cases[] = {{TRACE_VHDL_LOGIC, nullptr, 3, 1.0},
                          {TRACE_VHDL_LOGIC, nullptr, 6, -1.0},
                          {TRACE_BUS, "1000", 0, -1.0},
                          {TRACE_BUS, "0111", 0, 0.875},
                          {TRACE_VHDL_STRING, "0111", 0, 0.875}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mBits != nullptr ? c.mBits : "logic");
        viewer_FreeAllGraphs();
        stream_Destroy(&mSource.mSamples);
        source(c.mKind, [&](T_KernelStream *ioStream) {
            for (double x : {0.0, 1e-3}) {
                stream_Write(&x, sizeof x, 1, ioStream);
                if (c.mBits == nullptr) {
                    stream_Write(&c.mCode, sizeof c.mCode, 1, ioStream);
                    continue;
                }
                int32_t width = 4;
                if (c.mKind != TRACE_BUS)
                    stream_Write(&width, sizeof width, 1, ioStream);
                stream_Write(c.mBits, 1, 4, ioStream);
            }
        });
        mSource.mBusWidth = 4;
        T_FftParameters p = parameters(1e-6, 100, FFT_WINDOW_RECTANGULAR);
        p.mRemoveMean = 0;
        ASSERT_EQ(fft_Analyse(p), 1);
        std::vector<T_Spectrum> result = spectra();
        ASSERT_EQ(result.size(), 2u);
        EXPECT_NEAR(result[0].mValues.back(), 20.0 * log10(std::fabs(c.mLevel)), 1e-9);
        EXPECT_NEAR(result[1].mValues.back(), c.mLevel < 0 ? 180.0 : 0.0, 1e-9);
    }
}

TEST_F(FftAnalysis, RefusedInputsAddNothing) {
    analogSource({{0.0, 1.0}, {1e-4, 1.0}});
    // A step that is not positive; a trace shorter than the samples; a length of prime 1019.
    T_FftParameters shortTrace = parameters(1e-6, 1000, FFT_WINDOW_RECTANGULAR);
    T_FftParameters held = shortTrace;
    held.mHoldLast = 1;
    T_FftParameters prime = parameters(1e-8, 1019, FFT_WINDOW_RECTANGULAR);
    EXPECT_EQ(fft_Analyse(parameters(0.0, 1000, FFT_WINDOW_RECTANGULAR)), 0);
    EXPECT_EQ(fft_Analyse(shortTrace), 0);
    EXPECT_EQ(fft_Analyse(prime), 0);
    EXPECT_EQ(gResultLists.mTraces[kAnalysisFft], nullptr);
    EXPECT_EQ(viewer_GetGraphCount(kAnalysisFft), 0);
    EXPECT_EQ(fft_Analyse(held), 1);
}

// Averaging B blocks D samples apart reads B D + N samples and averages their power spectra.
TEST_F(FftAnalysis, AveragingKeepsACoherentLine) {
    std::vector<std::pair<double, double>> pairs;
    for (int32_t i = 0; i <= 3000; i++)
        pairs.push_back({i * 1e-6, sin(2.0 * kFftTestPi * 1e4 * i * 1e-6)});
    analogSource(pairs);
    T_FftParameters p = parameters(1e-6, 1000, FFT_WINDOW_HANN);
    p.mAverage = 1;
    p.mBlocks = 4;
    p.mOffset = 500;
    ASSERT_EQ(fft_Analyse(p), 1);
    std::vector<T_Spectrum> result = spectra();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_NEAR(at(result[0], 1e4), 20.0 * log10(0.25), 1e-6);
}

// A band narrower than a bin leaves the measures out; a fundamental at the band's upper edge
// makes both 0.
TEST_F(FftAnalysis, MeasuresNeedABand) {
    std::vector<std::pair<double, double>> pairs;
    for (int32_t i = 0; i <= 10000; i++)
        pairs.push_back({i * 1e-6, squareLaw(i * 1e-6)});
    analogSource(pairs);
    T_FftParameters narrow = parameters(10e-6, 1000, FFT_WINDOW_RECTANGULAR);
    narrow.mBandStop = 50.0;
    ASSERT_EQ(fft_Analyse(narrow), 1);
    EXPECT_EQ(spectra()[0].mName, "REC(V(OUT))");
    std::vector<double> db(1000, -200.0);
    db[9] = -20.0; // 1 kHz in the stored order
    EXPECT_EQ(fft_SignalToNoise(db.data(), 1000, 100.0, 0.0, 1000.0, FFT_WINDOW_RECTANGULAR), 0.0);
    EXPECT_EQ(fft_HarmonicDistortion(db.data(), 1000, 100.0, 0.0, 1000.0, FFT_WINDOW_RECTANGULAR),
              0.0);
    db[19] = -60.0; // its second harmonic
    EXPECT_NEAR(fft_HarmonicDistortion(db.data(), 1000, 100.0, 0.0, 5e4, FFT_WINDOW_RECTANGULAR),
                40.0, 1e-9);
}

// The square-law load run by the launcher: its transient's V(OUT) gives the same spectrum.
class FftOfTransient : public FftAnalysis {
protected:
    ScratchDir mDirectory;
    // The launcher's user lives in the scratch directory; later cases get their own back.
    ScopedEnv mHome{"HOME", mDirectory.path()};
};

TEST_F(FftOfTransient, LauncherRunGivesTheHarmonics) {
    std::string netlist = mDirectory / "squarelaw.cir";
    writeFile(netlist,
              readFile(std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/squarelaw.cir"));
    T_Run run = runLauncher(mDirectory.path(), {"-b", "-t", netlist});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<T_Row> rows = readColumn(mDirectory / "squarelaw.tmf", "V(OUT)");
    ASSERT_GT(rows.size(), 1000u);
    std::vector<std::pair<double, double>> pairs;
    for (const T_Row &row : rows)
        pairs.push_back({row.time, row.value});
    analogSource(pairs);
    for (const T_SquareLawCase &c : kSquareLawCases) {
        SCOPED_TRACE(c.mPrefix + std::to_string(c.mCount));
        viewer_FreeAllGraphs();
        ASSERT_EQ(fft_Analyse(parameters(10e-3 / c.mCount, c.mCount, c.mWindow)), 1);
        expectSquareLawSpectrum(spectra(), c, 0.05);
    }
}

} // namespace
