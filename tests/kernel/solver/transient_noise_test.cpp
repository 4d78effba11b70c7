/*
 * Checks the noise sources of a transient run: how many samples a sequence gets, how spectrum and
 * white sources are numbered, and the values they return over time. A source is allocated first,
 * then trannoise_Start sizes the sequence from duration and step, then the source is initialised,
 * and only then is it read. Reads take no time argument: they follow the global
 * KORVA_SimulationAnalogTime, which the tests move by hand. The results are judged by their power,
 * so they do not depend on particular random values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/core/loaded_circuit.h"
#include "kernel/solver/random.h"
#include "kernel/solver/transient_noise.h"
#include "korva/transient_noise.h"
#include "korva/z3av.h"
#include "support/captured.h"

namespace {

constexpr double kNoiseStep = 1e-3;
// Compared literally with the captured output, spelling included.
const char *const kTimeStepError = "a time step error occured during the simulation, reduce the "
                                   "maximum time step or increase the resolution\n";

class TransientNoise : public LoadedCircuit {
protected:
    void SetUp() override {
        LoadedCircuit::SetUp();
        // A fixed seed makes the random sequences, and so the statistical checks, the same in each
        // run.
        random_SetSeed(3);
        gCircuit.mTransient.mNoiseSpecified = 1;
        gCircuit.mTransient.mNoiseStep = kNoiseStep;
    }

    void TearDown() override {
        trannoise_Free();
        // The time is global; left at its last value it would make the first read of the next test
        // start far ahead.
        KORVA_SimulationAnalogTime = 0.0;
        gCircuit.mTransient.mNoiseSpecified = 0;
        LoadedCircuit::TearDown();
    }

    // A run of the duration with one spectrum source.
    T_SpectrumNoise *start(double inDuration) {
        // The duration and the source must both exist before trannoise_Start: the first sets the
        // sample count, and without a source nothing is sized.
        gCircuit.mTransient.mDuration = inDuration;
        T_SpectrumNoise *source = KORVA_AllocSpectrumNoise();
        EXPECT_NE(source, nullptr);
        EXPECT_EQ(trannoise_Start(), 1);
        return source;
    }

    // The value at each multiple of the step from 1 to the count.
    template <typename Source, typename Value>
    std::vector<double> valuesAtSteps(Source *ioSource, Value inValue, int32_t inCount) {
        std::vector<double> values;
        // Advancing by exactly one step per read keeps the time within the few steps a source can
        // follow.
        for (int32_t k = 1; k <= inCount; k++) {
            KORVA_SimulationAnalogTime = k * kNoiseStep;
            values.push_back(inValue(ioSource));
        }
        return values;
    }
};

TEST_F(TransientNoise, SampleCountIsRaisedToAnAcceptableSizeAndIsAtLeastOne) {
    struct Case {
        double mSteps;
        int32_t mSize;
    };
    // 1018 is 2 * 509 with a large prime factor, so it is raised to 1020 = 4 * 3 * 5 * 17;
    // likewise 101 goes to 102. 1000.4 rounds to 1000, and 0.3 would round to 0 but is held at 1.
    for (const Case &c : {Case{1018, 1020}, Case{1000.4, 1000}, Case{0.3, 1}, Case{101, 102}}) {
        gCircuit.mTransient.mDuration = c.mSteps * kNoiseStep;
        // One source serves all cases; without any, the size would stay 0.
        if (KORVA_GetSpectrumNoiseCount() == 0)
            KORVA_AllocSpectrumNoise();
        ASSERT_EQ(trannoise_Start(), 1) << c.mSteps;
        EXPECT_EQ(trannoise_GetSize(), c.mSize) << c.mSteps;
        EXPECT_DOUBLE_EQ(KORVA_GetTransientNoiseDeltaF(), 1.0 / (c.mSize * kNoiseStep));
    }
    // Beyond 32 bits.
    gCircuit.mTransient.mDuration = 1e12 * kNoiseStep;
    // 1e12 samples do not fit a 32-bit count, so the start returns 0 and reports it as a failed
    // allocation.
    auto [out, err] = captured([] { EXPECT_EQ(trannoise_Start(), 0); });
    EXPECT_EQ(err, "ERROR: unable to run transient noise simulation (out of memory allocating "
                   "inverse fft)\n");
}

TEST_F(TransientNoise, RecordsAreNumberedInCreationOrder) {
    T_SpectrumNoise *first = KORVA_AllocSpectrumNoise();
    T_SpectrumNoise *second = KORVA_AllocSpectrumNoise();
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(first->mNumber, 0);
    EXPECT_EQ(second->mNumber, 1);
    EXPECT_EQ(KORVA_GetSpectrumNoiseCount(), 2);
    EXPECT_NE(KORVA_AllocWhiteNoise(), nullptr);
    EXPECT_EQ(KORVA_GetWhiteNoiseCount(), 1);
    // The index starts at 0 although three sources exist by now, so it advances with its own calls
    // and not with the allocations.
    EXPECT_EQ(KORVA_TransientNoiseGetNextIndex(), 0);
    EXPECT_EQ(KORVA_TransientNoiseGetNextIndex(), 1);
    EXPECT_EQ(KORVA_TransientNoiseGetCount(), 2);
    // A null source is tolerated: reads give 0 and initialisation reports failure.
    EXPECT_EQ(KORVA_GetSpectrumNoise(nullptr), 0.0);
    EXPECT_EQ(KORVA_GetWhiteNoise(nullptr), 0.0);
    EXPECT_EQ(KORVA_InitSpectrumNoise(nullptr), 0);
    EXPECT_EQ(KORVA_InitWhiteNoise(nullptr, 1.0), 0);
}

// One bin of unit amplitude: x[n] = 2 a cos(2 pi n / N + phase), a = sqrt(0.5 / (N step)), so
// the mean square over a period is 1 / (N step). The curve passes through the samples, one step
// late, and starts again after the last one.
TEST_F(TransientNoise, SpectrumSequenceRepeatsWithThePowerOfItsSpectrum) {
    T_SpectrumNoise *source = start(8 * kNoiseStep);
    double *spectrum = nullptr;
    double df = 0.0;
    int32_t half = 0;
    EXPECT_EQ(KORVA_GetSpectrumStruct(&spectrum, &df, &half), 4);
    ASSERT_EQ(half, 4);
    // The array belongs to the noise module and is filled in place; KORVA_InitSpectrumNoise turns
    // its present content into the sequence, so it has to be written before that call.
    spectrum[1] = 1.0;
    ASSERT_EQ(KORVA_InitSpectrumNoise(source), 1);
    KORVA_SimulationAnalogTime = 0.0;
    EXPECT_EQ(KORVA_GetSpectrumNoise(source), 0.0);
    std::vector<double> values = valuesAtSteps(source, KORVA_GetSpectrumNoise, 24);
    double sum = 0.0;
    // Eight reads cover one full period, so the random phase drops out of the mean. With N step =
    // 0.008 the amplitude 2a is about 15.8, and half its square is 125 = 1 / 0.008.
    for (int32_t k = 0; k < 8; k++)
        sum += values[k] * values[k];
    EXPECT_NEAR(sum / 8, 1.0 / (8 * kNoiseStep), 1e-9 / kNoiseStep);
    for (int32_t k = 0; k + 8 < 24; k++)
        EXPECT_NEAR(values[k], values[k + 8], 1e-12) << k;
}

TEST_F(TransientNoise, ATimeMoreThanFourStepsAheadIsAnError) {
    T_SpectrumNoise *source = start(10 * kNoiseStep);
    double *spectrum = nullptr;
    double df = 0.0;
    int32_t half = 0;
    KORVA_GetSpectrumStruct(&spectrum, &df, &half);
    spectrum[0] = 1.0;
    ASSERT_EQ(KORVA_InitSpectrumNoise(source), 1);
    // The source was never read before, so this jumps 4.5 steps from the start: the read reports
    // the error and returns 0.
    KORVA_SimulationAnalogTime = 4.5 * kNoiseStep;
    auto [out, err] = captured([&] { EXPECT_EQ(KORVA_GetSpectrumNoise(source), 0.0); });
    EXPECT_EQ(err, std::string("ERROR: ") + kTimeStepError);
    // Between three and four steps the window moves on by one sample.
    KORVA_SimulationAnalogTime = 3.5 * kNoiseStep;
    // The failed read has not spoilt the source; an earlier time within reach is accepted
    // afterwards.
    auto [out2, err2] = captured([&] { KORVA_GetSpectrumNoise(source); });
    EXPECT_EQ(err2, "");
    EXPECT_EQ(source->mCounter, 3);
}

TEST_F(TransientNoise, WhiteSamplesHaveTheDeviationOfTheirDensity) {
    gCircuit.mTransient.mDuration = 10 * kNoiseStep;
    T_WhiteNoise *source = KORVA_AllocWhiteNoise();
    ASSERT_EQ(trannoise_Start(), 1);
    const double sigma = 2e-3;
    ASSERT_EQ(KORVA_InitWhiteNoise(source, sigma), 1);
    // Far more reads than the 10 steps of the duration, since the white source is not bound to a
    // sequence length. For normal samples the mean square of 20000 scatters by about 1 percent,
    // which the 3 percent tolerance covers.
    std::vector<double> values = valuesAtSteps(source, KORVA_GetWhiteNoise, 20000);
    double sum = 0.0;
    for (double v : values)
        sum += v * v;
    // With sigma = 2e-3 and a step of 1e-3 this is 4e-6 / 2e-3 = 2e-3.
    double expected = sigma * sigma / (2.0 * kNoiseStep);
    EXPECT_NEAR(sum / values.size(), expected, 0.03 * expected);
}

TEST_F(TransientNoise, NothingIsSetUpWithoutNoiseOrSources) {
    gCircuit.mTransient.mDuration = 10 * kNoiseStep;
    // Having nothing to do counts as success: the start returns 1 and the size stays 0, first for
    // want of a source, then because noise is not specified.
    EXPECT_EQ(trannoise_Start(), 1);
    EXPECT_EQ(trannoise_GetSize(), 0);
    KORVA_AllocSpectrumNoise();
    gCircuit.mTransient.mNoiseSpecified = 0;
    EXPECT_EQ(trannoise_Start(), 1);
    EXPECT_EQ(trannoise_GetSize(), 0);
}

} // namespace
