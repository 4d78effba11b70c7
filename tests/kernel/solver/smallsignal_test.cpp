/*
 * Checks the arithmetic around a small-signal analysis: branch currents derived from a complex
 * node solution, the frequency grid of an AC sweep, the progress text of that sweep, and complex
 * phase and division. The current functions get no solution argument; they read it through the
 * pointers and the omega that the fixture places in globals. The grid tests go through
 * gCircuit.mAc, from which ac_MakeGrid builds a grid that ac_NextFrequency then steps through.
 * Expected currents are computed independently with std::complex.
 */
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/solver/ac.h"
#include "kernel/solver/sensitivity.h"
#include "kernel/solver/smallsignal.h"
#include "korva/smallsignal.h"
#include "support/recording_canvas.h"

namespace {

using Complex = std::complex<double>;

// A complex solution V(1) = 2 + 3j, V(2) = -1 + 0.5j at omega = 5, ground 0.
class SmallSignalSolution : public testing::Test {
protected:
    void SetUp() override {
        // Index 0 is ground and must stay zero in both parts, so a current to unknown 0 depends on
        // the other node alone.
        mReal = {0.0, 2.0, -1.0};
        mImag = {0.0, 3.0, 0.5};
        gRunState.mSmallSignalReal = mReal.data();
        gRunState.mSmallSignalImag = mImag.data();
        gRunState.mUnknownCount = 3;
        gSmallSignalOmega = 5.0;
    }
    void TearDown() override {
        // The run state is global and outlives the fixture, so its pointers into mReal and mImag
        // are cleared before those vectors are destroyed.
        gRunState.mSmallSignalReal = nullptr;
        gRunState.mSmallSignalImag = nullptr;
        gRunState.mUnknownCount = 0;
    }

    Complex v(int32_t inUnknown) const { return {mReal[inUnknown], mImag[inUnknown]}; }

    std::vector<double> mReal;
    std::vector<double> mImag;
};

TEST_F(SmallSignalSolution, EachFunctionAddsItsBranchCurrent) {
    const Complex j(0.0, 1.0);
    struct T_Case {
        const char *mName;
        void (*mAdd)(double *, double *);
        Complex mExpected;
    };
    // Only the capacitance rows multiply by omega; the inductance and transcapacitance
    // coefficients are used as given. Capacitance: v(1) - v(2) = 3 + 2.5j, times 0.5j gives -1.25
    // + 1.5j, so the accumulators end at 8.75 and -18.5.
    const T_Case cases[] = {
        {"capacitance", [](double *re, double *im) { KORVA_AddCapaCurrent(re, im, 1, 2, 0.1); },
         j * 5.0 * 0.1 * (v(1) - v(2))},
        {"capacitance to ground",
         [](double *re, double *im) { KORVA_AddCapaCurrent(re, im, 1, 0, 0.1); },
         j * 5.0 * 0.1 * v(1)},
        {"inductance", [](double *re, double *im) { KORVA_AddIndCurrent(re, im, 2, 1, 0.25); },
         -j * 0.25 * (v(2) - v(1))},
        {"resistance", [](double *re, double *im) { KORVA_AddResiCurrent(re, im, 1, 2, 3.0); },
         3.0 * (v(1) - v(2))},
        {"transconductance", [](double *re, double *im) { KORVA_AddDxDyCurrent(re, im, 2, 4.0); },
         4.0 * v(2)},
        {"transcapacitance", [](double *re, double *im) { KORVA_AddJDxDyCurrent(re, im, 1, 0.5); },
         j * 0.5 * v(1)},
    };
    for (const T_Case &c : cases) {
        // The accumulator is added to, never cleared.
        double re = 10.0;
        double im = -20.0;
        c.mAdd(&re, &im);
        EXPECT_DOUBLE_EQ(re, 10.0 + c.mExpected.real()) << c.mName;
        EXPECT_DOUBLE_EQ(im, -20.0 + c.mExpected.imag()) << c.mName;
    }
}

TEST_F(SmallSignalSolution, WithoutASolutionNothingIsAdded) {
    gRunState.mSmallSignalReal = nullptr;
    gRunState.mSmallSignalImag = nullptr;
    double re = 1.0;
    double im = 2.0;
    KORVA_AddResiCurrent(&re, &im, 1, 2, 3.0);
    KORVA_AddJDxDyCurrent(&re, &im, 1, 3.0);
    EXPECT_EQ(re, 1.0);
    EXPECT_EQ(im, 2.0);
}

// Overwrites gCircuit.mAc and returns the frequencies that the grid visits. inPoints counts per
// decade when inLog is 1, and is the number of intervals when it is 0.
std::vector<double> sweep(int16_t inLog, double inPoints, double inStart, double inStop) {
    gCircuit.mAc = {inPoints, inStart, inStop, 1, 0};
    T_FrequencyGrid grid = ac_MakeGrid(inLog);
    std::vector<double> frequencies;
    double f = grid.mStart;
    // The start is stored before the first advance, so even a grid that cannot move yields one
    // point. The cap of 1000 keeps a grid that fails to end from hanging the test.
    do
        frequencies.push_back(f);
    while (ac_NextFrequency(grid, &f) && frequencies.size() < 1000);
    return frequencies;
}

TEST(FrequencyGrid, DecadesReachTheStopFrequencyWhateverTheRounding) {
    // Three decades at 10 points each are 30 intervals, hence 31 points, and index 10 is one
    // decade up. The end point carries accumulated rounding, so it is compared with a tolerance.
    std::vector<double> decade = sweep(1, 10, 1.0, 1e3);
    ASSERT_EQ(decade.size(), 31u);
    EXPECT_NEAR(decade.back(), 1e3, 1e-9);
    EXPECT_NEAR(decade[10], 10.0, 1e-12);
    std::vector<double> wide = sweep(1, 10, 1.0, 1e9);
    ASSERT_EQ(wide.size(), 91u);
    EXPECT_NEAR(wide[30], 1e3, 1e-9);
    EXPECT_NEAR(wide.back() / 1e9, 1.0, 1e-12);
}

TEST(FrequencyGrid, LinearGridsHaveOneMorePointThanIntervals) {
    // (50 - 10) / 4 gives steps of 10. In the next grid the step near 0.1 is not exact in binary,
    // so only the number of points is checked.
    EXPECT_EQ(sweep(0, 4, 10.0, 50.0), (std::vector<double>{10.0, 20.0, 30.0, 40.0, 50.0}));
    EXPECT_EQ(sweep(0, 3, 0.0, 0.3).size(), 4u);
}

TEST(FrequencyGrid, AStepThatCannotGrowEndsAfterOnePoint) {
    // The step is zero here; below, a start of 0 stays 0 under any factor, and 1e300 points per
    // decade make a factor that rounds to 1.
    EXPECT_EQ(sweep(0, 5, 100.0, 100.0), (std::vector<double>{100.0}));
    EXPECT_EQ(sweep(1, 10, 0.0, 1e3), (std::vector<double>{0.0}));
    EXPECT_EQ(sweep(1, 1e300, 1.0, 10.0), (std::vector<double>{1.0}));
}

// The status bar shows the part of the grid done (in decades on a DEC grid, whose limit lies
// half a step past the stop), as one run among those of a multi-run; batch mode shows none.
TEST(FrequencyGrid, SweepProgressInTheStatusBar) {
    RecordingWindowLayer layer;
    int16_t batch = gBatchMode;
    // The whole run state is copied because the loop overwrites the run index and count, which
    // later tests share.
    T_AnalysisRunState run = gRunState;
    gBatchMode = 0;
    struct {
        int16_t mLog;
        double mPoints;
        double mStop; // from 10 Hz
        double mFrequency;
        // Counted from zero: index 1 of 3 adds 100 for the finished run, so 40 becomes 140 of 300.
        // A count of 0 or 1 shows the plain scale of 100.
        int32_t mRunIndex;
        int32_t mRunCount;
        const char *mShown;
    } cases[] = {
        {1, 20, 1e6, 10.0, 0, 0, "0/100"},
        {1, 20, 1e6, 1e3, 0, 0, "40/100"}, // 2 of 5.025 decades
        {1, 20, 1e6, 1e3, 1, 3, "140/300"},
        {0, 4, 50.0, 30.0, 0, 1, "44/100"}, // 20 of 45 Hz
        {0, 4, 50.0, 10.0, 2, 3, "200/300"},
    };
    for (const auto &progressCase : cases) {
        gCircuit.mAc = {progressCase.mPoints, 10.0, progressCase.mStop, 1, 0};
        gRunState.mRunIndex = progressCase.mRunIndex;
        gRunState.mRunCount = progressCase.mRunCount;
        ac_ShowSweepProgress(ac_MakeGrid(progressCase.mLog), progressCase.mFrequency);
        EXPECT_EQ(layer.mProgress, progressCase.mShown) << progressCase.mFrequency;
    }
    // Without this the text of the last case would remain and hide whether batch mode wrote
    // anything.
    layer.mProgress.clear();
    gBatchMode = 1;
    ac_ShowSweepProgress(ac_MakeGrid(1), 1e3);
    EXPECT_EQ(layer.mProgress, "");
    gBatchMode = batch;
    gRunState = run;
}

TEST(ComplexHelpers, PhaseInEveryQuadrantAndOnTheAxes) {
    struct T_Case {
        double mRe;
        double mIm;
        double mDegrees;
    };
    // The negative real axis gives +180, not -180. The last case expects 0 instead of 45 because
    // parts as small as 1e-16 count as zero.
    const T_Case cases[] = {{1.0, 1.0, 45.0},     {-1.0, 1.0, 135.0}, {-1.0, 0.0, 180.0},
                            {-1.0, -1.0, -135.0}, {1.0, -1.0, -45.0}, {0.0, 2.0, 90.0},
                            {0.0, -2.0, -90.0},   {1e-16, 1e-16, 0.0}};
    for (const T_Case &c : cases)
        EXPECT_NEAR(complex_PhaseDegrees(c.mRe, c.mIm), c.mDegrees, 1e-12) << c.mRe << " " << c.mIm;
}

TEST(ComplexHelpers, DivisionByZeroLeavesTheProductWithTheConjugate) {
    T_Complex q = complex_Divide({1.0, 2.0}, {3.0, -4.0});
    Complex expected = Complex(1.0, 2.0) / Complex(3.0, -4.0);
    EXPECT_DOUBLE_EQ(q.mRe, expected.real());
    EXPECT_DOUBLE_EQ(q.mIm, expected.imag());
    // The conjugate of zero is zero, so the product is zero as well and the result is 0 rather
    // than NaN or infinity.
    T_Complex zero = complex_Divide({1.0, 2.0}, {0.0, 0.0});
    EXPECT_EQ(zero.mRe, 0.0);
    EXPECT_EQ(zero.mIm, 0.0);
}

} // namespace
