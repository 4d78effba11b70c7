/*
 * Checks the random source against its own raw draws: a test reseeds, records draws or computes
 * the expected value from them, reseeds with the same number and then calls the function under
 * test. The functions share one generator, so the number and order of calls between a reseed and a
 * check matter. Seeding at a load and the worst-of-n tolerance functions are covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/random.h"
#include "korva/random.h"

namespace {

std::vector<int32_t> draws(uint32_t inSeed, int inCount) {
    random_SetSeed(inSeed);
    std::vector<int32_t> result;
    for (int i = 0; i < inCount; i++)
        result.push_back(KORVA_Random());
    return result;
}

TEST(Random, DrawsRunFromZeroTo32767) {
    EXPECT_EQ(KORVA_GetRandomMax(), 32767);
    random_SetSeed(1);
    int32_t lowest = 32767;
    int32_t highest = 0;
    for (int i = 0; i < 200000; i++) {
        int32_t draw = KORVA_Random();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
        lowest = std::min(lowest, draw);
        highest = std::max(highest, draw);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    EXPECT_EQ(draws(5, 100), draws(5, 100));
    EXPECT_NE(draws(5, 100), draws(6, 100));
    random_SetSeed(77);
    EXPECT_EQ(KORVA_GetRandomSeed(), 77u);
}

TEST(Random, SeedingAtALoadFollowsTheRunKind) {
    struct Case {
        RunMode mRun;
        int32_t mOption;
        bool mSeedIsOption;
    };
    // The option becomes the seed for a plain run if it is not 0, for a sweep, and for imbalance
    // runs even when it is 0. Monte Carlo ignores it, and a plain run with 0 takes a time-based
    // seed.
    const Case cases[] = {{RUNMODE_PLAIN, 5, true},
                          {RUNMODE_SWEEP, 5, true},
                          {RUNMODE_IMBALANCE_ALL, 0, true},
                          {RUNMODE_IMBALANCE_ONLY, 0, true},
                          {RUNMODE_IMBALANCE_EXCEPT, 9, true},
                          {RUNMODE_MONTECARLO, 5, false},
                          {RUNMODE_PLAIN, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mRun);
        random_SeedForLoad(c.mRun, c.mOption);
        uint32_t seed = KORVA_GetRandomSeed();
        std::vector<int32_t> first = {KORVA_Random(), KORVA_Random(), KORVA_Random()};
        if (c.mSeedIsOption) {
            EXPECT_EQ(seed, static_cast<uint32_t>(c.mOption));
            random_SeedForLoad(c.mRun, c.mOption);
            EXPECT_EQ(first,
                      (std::vector<int32_t>{KORVA_Random(), KORVA_Random(), KORVA_Random()}));
        } else {
            // The time in seconds plus a draw.
            EXPECT_GT(seed, 1000000000u);
            // The seed cannot be predicted here, but reseeding with the reported one has to repeat
            // the draws.
            EXPECT_EQ(draws(seed, 3), first);
        }
    }
    random_SetSeed(123);
    // A run kind of 9 is none of the cases above and leaves the seed as it was.
    random_SeedForLoad(9, 5);
    EXPECT_EQ(KORVA_GetRandomSeed(), 123u);
}

TEST(Random, UniformAndGaussianFromTheirDraws) {
    std::vector<int32_t> d = draws(3, 2);
    random_SetSeed(3);
    EXPECT_DOUBLE_EQ(KORVA_Uniform(), d[0] * 2.0 / 32767 - 1);
    random_SetSeed(3);
    // The logarithm divides by 32768, not 32767, so its argument stays at 1/32768 or more: the
    // largest draw gives sqrt(2 * ln 32768), about 4.56 deviations, instead of infinity.
    double expected =
        2.5 * std::sqrt(-2 * std::log(1 - d[0] / 32768.0)) * std::cos(d[1] * 2 * M_PI / 32767);
    EXPECT_NEAR(KORVA_Gaussian(2.5), expected, 1e-12);
}

TEST(Random, DistributionsHaveTheirMoments) {
    random_SetSeed(11);
    const int count = 100000;
    double uniformSum = 0;
    double gaussianSum = 0;
    double gaussianSquares = 0;
    for (int i = 0; i < count; i++) {
        double u = KORVA_Uniform();
        ASSERT_GE(u, -1);
        ASSERT_LE(u, 1);
        uniformSum += u;
        double g = KORVA_Gaussian(2);
        gaussianSum += g;
        gaussianSquares += g * g;
    }
    EXPECT_NEAR(uniformSum / count, 0, 0.01);
    EXPECT_NEAR(gaussianSum / count, 0, 0.03);
    EXPECT_NEAR(std::sqrt(gaussianSquares / count), 2, 0.03);
}

// The worst of n uniform draws, taking at least one.
TEST(Random, UniformAbsKeepsTheWorstDraw) {
    for (int16_t n : {-3, 0, 1, 4}) {
        SCOPED_TRACE(n);
        std::vector<int32_t> d = draws(21, 5);
        double worst = 0;
        for (int i = 0; i < std::max<int>(n, 1); i++) {
            double u = d[i] * 2.0 / 32767 - 1;
            if (std::fabs(u) > std::fabs(worst))
                worst = u;
        }
        random_SetSeed(21);
        EXPECT_DOUBLE_EQ(KORVA_UniformAbs(10, 2, n), 10 + 2 * worst);
        // The next draw shows how many were consumed: for n = 4 it must be d[4], which is why five
        // are recorded, and for -3 and 0 it is d[1], as one draw is taken anyway.
        EXPECT_EQ(KORVA_Random(), d[std::max<int>(n, 1)]);
        random_SetSeed(21);
        EXPECT_DOUBLE_EQ(KORVA_UniformRel(10, 0.2, n), 10 + 2 * worst);
    }
}

// Draws beyond the deviation are rejected and do not count.
TEST(Random, GaussianAbsCountsOnlyAcceptedDraws) {
    const double deviation = 0.5;
    random_SetSeed(8);
    std::vector<double> gaussians;
    // The deviation divided by the third argument is the sigma, here 0.5 / 0.5 = 1, so draws
    // beyond half a sigma are rejected. The loop below repeats that selection by hand.
    for (int i = 0; i < 40; i++)
        gaussians.push_back(KORVA_Gaussian(deviation / 0.5));
    double worst = 0;
    int accepted = 0;
    size_t used = 0;
    while (accepted < 3) {
        double g = gaussians.at(used++);
        if (std::fabs(g) <= deviation) {
            accepted++;
            if (std::fabs(g) > std::fabs(worst))
                worst = g;
        }
    }
    ASSERT_GT(used, 3u) << "the seed should give a rejected draw";
    random_SetSeed(8);
    EXPECT_DOUBLE_EQ(KORVA_GaussianAbs(1, deviation, 0.5, 3), 1 + worst);
    random_SetSeed(8);
    EXPECT_DOUBLE_EQ(KORVA_GaussianRel(2, deviation / 2, 0.5, 3), 2 + worst);
}

TEST(Random, GaussianAbsEdges) {
    random_SetSeed(4);
    EXPECT_EQ(KORVA_GaussianAbs(3, 0, 3, 2), 3);
    // No draw could ever be accepted.
    EXPECT_EQ(KORVA_GaussianAbs(3, 0.1, 0, 1), 3);
    EXPECT_EQ(KORVA_GaussianAbs(3, NAN, 2, 1), 3);
    // With no draw asked for, one rejected draw gives the nominal value.
    random_SetSeed(8);
    double first = KORVA_Gaussian(1);
    random_SetSeed(8);
    // Half the size of the first draw puts that draw at twice the limit. Passing deviation as the
    // third argument too gives a sigma of deviation / deviation = 1, the one the draw was made
    // with.
    double deviation = std::fabs(first) / 2;
    EXPECT_EQ(KORVA_GaussianAbs(3, deviation, deviation, 0), 3);
}

} // namespace
