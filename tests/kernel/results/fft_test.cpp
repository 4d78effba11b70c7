/*
 * Compares the FFT routines with a term-by-term sum and with results known in closed form, and
 * checks the functions that turn a trace's sample stream into arrays. Random data goes one way
 * through the direct sum and the other way through split into separate real and imaginary arrays,
 * which the forward and inverse transforms overwrite in place. The trace tests append (x, y) pairs
 * to an open stream and close it before they call a reader; the arrays they get back are freed by
 * the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <random>
#include <vector>

#include "kernel/results/fft.h"
#include "kernel/results/traces.h"

namespace {

using Complex = std::complex<double>;

// X[k] = sum x[n] exp(-2 pi i k n / N), term by term.
std::vector<Complex> directDft(const std::vector<Complex> &inX) {
    size_t n = inX.size();
    std::vector<Complex> result(n);
    // Reducing k * j modulo n leaves the factor unchanged, since it has period n, but keeps the
    // angle within one turn, where it loses no precision. With n = 1000 and k = j = 999, 998001
    // becomes 1.
    for (size_t k = 0; k < n; k++)
        for (size_t j = 0; j < n; j++)
            result[k] += inX[j] * std::polar(1.0, -2.0 * M_PI * static_cast<double>(k * j % n) /
                                                      static_cast<double>(n));
    return result;
}

// Both parts lie in [-1, 1), so no magnitude exceeds the square root of 2. A fixed seed repeats
// the same data on each run.
std::vector<Complex> randomData(size_t inCount, unsigned inSeed) {
    std::mt19937 generator(inSeed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<Complex> data(inCount);
    for (Complex &c : data)
        c = {value(generator), value(generator)};
    return data;
}

struct T_Split {
    std::vector<double> re;
    std::vector<double> im;
};

T_Split split(const std::vector<Complex> &inData) {
    T_Split parts;
    for (const Complex &c : inData) {
        parts.re.push_back(c.real());
        parts.im.push_back(c.imag());
    }
    return parts;
}

// Gives 0 for empty data. The tests scale their tolerance with it.
double largest(const std::vector<Complex> &inData) {
    double most = 0.0;
    for (const Complex &c : inData)
        most = std::max(most, std::abs(c));
    return most;
}

TEST(Fft, ForwardEqualsTheDirectTransformAndInverseGivesNTimesTheData) {
    // The sizes cover the trivial 1, the prime 97, its double 194, a pure power of two, and mixed
    // products such as 1001 = 7 * 11 * 13 and 1015 = 5 * 7 * 29.
    for (int32_t n : {1, 2, 97, 194, 1000, 1001, 1015, 1020, 1024}) {
        SCOPED_TRACE(n);
        std::vector<Complex> x = randomData(static_cast<size_t>(n), static_cast<unsigned>(n));
        std::vector<Complex> expected = directDft(x);
        T_Split data = split(x);
        ASSERT_EQ(fft_Forward(data.re.data(), data.im.data(), n), FFT_DONE);
        // A bin sums n terms, so it can reach n times the largest input; the permitted error grows
        // in the same way.
        double tolerance = 1e-9 * n * largest(x);
        for (int32_t k = 0; k < n; k++)
            ASSERT_LE(std::abs(Complex(data.re[k], data.im[k]) - expected[k]), tolerance) << k;
        // Runs on the forward result still in the arrays. Neither direction divides by n, hence
        // the comparison with n * x.
        ASSERT_EQ(fft_Inverse(data.re.data(), data.im.data(), n), FFT_DONE);
        for (int32_t k = 0; k < n; k++)
            ASSERT_LE(std::abs(Complex(data.re[k], data.im[k]) - static_cast<double>(n) * x[k]),
                      tolerance)
                << k;
    }
}

TEST(Fft, Radix2EqualsTheMixedRadixTransform) {
    const int32_t n = 1024;
    std::vector<Complex> x = randomData(n, 7);
    std::vector<double> input;
    // Clears the imaginary parts in x itself, so that both transforms start from the same real
    // signal.
    for (Complex &c : x) {
        c.imag(0.0);
        input.push_back(c.real());
    }
    std::vector<double> re(n), im(n);
    fft_Radix2(input.data(), re.data(), im.data(), n);
    T_Split data = split(x);
    ASSERT_EQ(fft_Forward(data.re.data(), data.im.data(), n), FFT_DONE);
    for (int32_t k = 0; k < n; k++)
        ASSERT_LE(std::abs(Complex(re[k], im[k]) - Complex(data.re[k], data.im[k])),
                  1e-9 * n * largest(x))
            << k;

    // Only the term for sample 0 is nonzero and its factor is 1, so each bin is exactly 1 + 0i and
    // needs no tolerance.
    std::vector<double> impulse = {1, 0, 0, 0, 0, 0, 0, 0};
    std::vector<double> r(8), i(8);
    fft_Radix2(impulse.data(), r.data(), i.data(), 8);
    EXPECT_EQ(r, std::vector<double>(8, 1.0));
    EXPECT_EQ(i, std::vector<double>(8, 0.0));
}

TEST(Fft, ConstantGivesOnlyTheUnscaledDcBin) {
    const int32_t n = 30;
    std::vector<double> re(n, 2.5), im(n, 0.0);
    ASSERT_EQ(fft_Forward(re.data(), im.data(), n), FFT_DONE);
    // Bin 0 is the plain sum, 30 * 2.5 = 75; in the other bins the factors cancel over whole
    // turns.
    EXPECT_NEAR(re[0], n * 2.5, 1e-12);
    for (int32_t k = 1; k < n; k++)
        EXPECT_NEAR(std::hypot(re[k], im[k]), 0.0, 1e-12) << k;
}

TEST(Fft, SizesWithALargePrimeFactorAreRefused) {
    std::vector<double> re(1018, 1.0), im(1018, 0.0);
    EXPECT_EQ(fft_Forward(re.data(), im.data(), 1018), FFT_BAD_SIZE);
    EXPECT_EQ(fft_Inverse(re.data(), im.data(), 1018), FFT_BAD_SIZE);
    // A refused size must leave the data as it was. 1018 is 2 * 509.
    EXPECT_EQ(re, std::vector<double>(1018, 1.0));

    struct Case {
        int32_t n;
        int16_t acceptable;
    };
    // The largest prime factor decides: 97 passes and 101 does not, while 99 * 7 = 693 has no
    // factor above 11. Zero and negative sizes are refused too.
    for (const Case &c : {Case{1000, 1}, Case{1018, 0}, Case{1, 1}, Case{97, 1}, Case{101, 0},
                          Case{99 * 7, 1}, Case{0, 0}, Case{-4, 0}})
        EXPECT_EQ(fft_IsAcceptableSize(c.n), c.acceptable) << c.n;
}

TEST(Fft, NearestAcceptableSizesAroundAnUnacceptableOne) {
    int32_t below = 0;
    int32_t above = 0;
    // The sizes between are refused as well: 1016 = 8 * 127, 1017 = 9 * 113, and 1019 is prime.
    EXPECT_EQ(fft_NearestAcceptableSizes(1018, &below, &above), 0);
    EXPECT_EQ(below, 1015);
    EXPECT_EQ(above, 1020);
    // For an acceptable size the result is 1, yet the outputs are still its neighbours, not the
    // size itself.
    EXPECT_EQ(fft_NearestAcceptableSizes(2, &below, &above), 1);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 3);
}

TEST(Fft, RemoveMeanReturnsIt) {
    std::vector<double> values = {1.0, 2.0, 6.0};
    EXPECT_DOUBLE_EQ(fft_RemoveMean(values.data(), 3), 3.0);
    EXPECT_EQ(values, (std::vector<double>{-2.0, -1.0, 3.0}));
}

// A trace whose stream holds (x, y) pairs, the step taken from the last two.
class TraceSamples : public testing::Test {
protected:
    void SetUp() override {
        stream_Init(&mTrace.mSamples);
        ASSERT_TRUE(stream_Open(&mTrace.mSamples, "wb+", 1));
    }
    void TearDown() override { stream_Destroy(&mTrace.mSamples); }

    void append(double inX, double inY) {
        double pair[2] = {inX, inY};
        stream_Write(pair, sizeof pair[0], 2, &mTrace.mSamples);
    }

    ViewerTrace mTrace{};
};

TEST_F(TraceSamples, ValuesStepAndWindowOfATrace) {
    for (int32_t i = 0; i < 3000; i++)
        append(i * 0.5, i * 2.0);
    // The regular points end at x = 1499.5, so this one makes the last step 0.75 instead of 0.5.
    append(1500.25, -1.0);
    stream_Close(&mTrace.mSamples);
    mTrace.mName = const_cast<char *>("HAN(V(OUT))");
    double *values = nullptr;
    int32_t count = 0;
    double step = 0.0;
    int32_t window = 0;
    // The array is returned both as the result and through values; it is one block, to be freed
    // once.
    double *result = fft_ReadTraceSamples(&mTrace, &values, &count, &step, &window);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result, values);
    ASSERT_EQ(count, 3001);
    EXPECT_EQ(values[2999], 5998.0);
    EXPECT_EQ(values[3000], -1.0);
    EXPECT_DOUBLE_EQ(step, 0.75);
    EXPECT_EQ(window, 1337);
    free(values);

    EXPECT_NE(fft_ReadTraceAbscissas(&mTrace, &values, &count), nullptr);
    ASSERT_EQ(count, 3001);
    EXPECT_EQ(values[1], 0.5);
    free(values);

    // The samples are the same, so the different window comes from the name alone. The step output
    // may be null.
    mTrace.mName = const_cast<char *>("V(OUT)");
    EXPECT_NE(fft_ReadTraceSamples(&mTrace, &values, &count, nullptr, &window), nullptr);
    EXPECT_EQ(window, 1334);
    free(values);
}

TEST_F(TraceSamples, AStepThatIsNotPositiveFails) {
    append(1.0, 1.0);
    append(1.0, 2.0);
    stream_Close(&mTrace.mSamples);
    double *values = nullptr;
    int32_t count = 0;
    // Equal abscissas give a step of 0, which fails even when the caller does not ask for the
    // step.
    EXPECT_EQ(fft_ReadTraceSamples(&mTrace, &values, &count, nullptr, nullptr), nullptr);
    EXPECT_EQ(values, nullptr);
}

} // namespace
