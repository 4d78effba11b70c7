#include <gtest/gtest.h>

#include "kernel/solver/noise.h"

namespace {

TEST(NoiseBand, TrapezoidsClippedToTheBand) {
    struct T_Case {
        const char *mName;
        double mPrevious;
        double mFrequency;
        double mPreviousDensity;
        double mDensity;
        double mFmin;
        double mFmax;
        double mArea;
    };
    const T_Case cases[] = {
        {"inside", 10.0, 20.0, 1.0, 3.0, 10.0, 100.0, 20.0},
        {"lower edge inside the interval", 5.0, 20.0, 1.0, 4.0, 10.0, 100.0,
         (2.0 + 4.0) * 10.0 / 2.0},
        {"upper edge inside the interval", 90.0, 120.0, 1.0, 4.0, 10.0, 100.0,
         (1.0 + 2.0) * 10.0 / 2.0},
        {"band inside the interval", 0.0, 100.0, 0.0, 100.0, 20.0, 30.0, (20.0 + 30.0) * 5.0},
        {"at fmin: the first point", 5.0, 10.0, 1.0, 1.0, 10.0, 100.0, 0.0},
        {"below the band", 2.0, 5.0, 1.0, 1.0, 10.0, 100.0, 0.0},
        {"interval starting at fmax", 100.0, 200.0, 1.0, 1.0, 10.0, 100.0, 0.0},
        {"no lower band edge", 10.0, 20.0, 1.0, 1.0, 0.0, 100.0, 0.0},
        {"no upper band edge", 10.0, 20.0, 1.0, 1.0, 10.0, -1.0, 0.0},
    };
    for (const T_Case &c : cases)
        EXPECT_DOUBLE_EQ(noise_BandArea(c.mPrevious, c.mFrequency, c.mPreviousDensity, c.mDensity,
                                        c.mFmin, c.mFmax),
                         c.mArea)
            << c.mName;
}

} // namespace
