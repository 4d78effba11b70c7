/*
 * Checks that noise_BandArea integrates a straight-line density between two frequency points, cut
 * to the band from fmin to fmax, and that the report rows read from diode and MOS heads are scaled
 * by the multiplicity. The first test walks a table of intervals with one expected area each; the
 * second fills zeroed plug-in heads by hand and reads them back through their embedded generic
 * head.
 */
#include <gtest/gtest.h>

#include "kernel/solver/noise.h"
#include "kernel/solver/noisefields.h"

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
    // Where a band edge falls inside the interval, the density there is interpolated. In the
    // second row the density rises from 1 at 5 to 4 at 20, so at fmin 10 it is 1 + 5/15 * 3 = 2
    // and the area is (2 + 4) * 10 / 2 = 30.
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

// The plug-ins keep one device's generators; the report rows are the whole instance's.
TEST(NoiseFields, DiodeAndMosRowsCarryTheMultiplicity) {
    // The resistor brings its own multiplicity: its row becomes 1e-18 * 3 = 3e-18 and is not
    // scaled by the diode's 2.
    T_ResistorInstanceHead series = {};
    series.mNoise = 1e-18;
    series.mMultiplicity = 3.0;
    T_DiodeInstanceHead diode = {};
    diode.mMultiplicity = 2.0;
    diode.mShotNoise = 5e-18;
    diode.mFlickerNoise = 7e-18;
    double diodeRows[3];
    noise_ReadDiode(&diode.mHead.mHead, diodeRows);
    EXPECT_EQ(diodeRows[0], 0.0) << "no series resistor";
    EXPECT_DOUBLE_EQ(diodeRows[1], 10e-18);
    EXPECT_DOUBLE_EQ(diodeRows[2], 14e-18);
    diode.mSeriesResistor = &series;
    noise_ReadDiode(&diode.mHead.mHead, diodeRows);
    EXPECT_DOUBLE_EQ(diodeRows[0], 3e-18);

    T_MosInstanceHead mos = {};
    mos.mM = 4.0;
    mos.mThermalNoise = 2e-18;
    mos.mFlickerNoise = 3e-18;
    double mosRows[2];
    noise_ReadMos(&mos.mHead, mosRows);
    EXPECT_DOUBLE_EQ(mosRows[0], 8e-18);
    EXPECT_DOUBLE_EQ(mosRows[1], 12e-18);
}

} // namespace
