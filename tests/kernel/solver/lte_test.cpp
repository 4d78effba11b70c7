// Truncation-error control: the step rule, which unknowns each test examines, the minimum-step
// events and the BDF order.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "kernel/solver/lte.h"
#include "kernel/solver/newton.h"
#include "solver_vectors.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr double kH = 1e-9;

using T_LteTest = int16_t (*)(T_TransientSettings *, double *);

class Lte : public SolverVectors {
protected:
    void SetUp() override {
        SolverVectors::SetUp();
        build(2, 1);
        setSteps(kH, {kH, kH, kH, kH, kH, kH});
        gCircuit.mTransient.mMethodVoltages = 1;
    }

    static int16_t run(T_LteTest inTest, double *outProposal) {
        *outProposal = 0.0;
        return inTest(&gCircuit.mTransient, outProposal);
    }

    // Node 1 follows the slopes d (oldest), e, f over equal steps and ends at vt = 0, where its
    // tolerance is the voltage accuracy; node 2 stays at 0.
    void slopes(double inD, double inE, double inF) {
        mVt[1] = 0.0;
        mVtm1[1] = -inF * kH;
        mVtm2[1] = mVtm1[1] - inE * kH;
        mVtm3[1] = mVtm2[1] - inD * kH;
    }
};

TEST_F(Lte, StepFromTheLargestRatio) {
    struct Case {
        double ratio;
        double step;
    } cases[] = {{0.03, 2.0}, {0.1, 1.5}, {0.125, 1.0}, {0.99, 1.0}, {1.0, 0.75},
                 {9.99, 0.75}, {10.0, 0.25}, {10.5, 0.25}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(lte_StepFromRatio(c.ratio), c.step * kH) << c.ratio;
}

// The trapezoidal error of node 1 for slopes that keep their sense, set to a chosen ratio.
TEST_F(Lte, TrapezoidalRatiosAcceptAtTenAndRejectAbove) {
    struct Case {
        double ratio;
        int16_t accepted;
        double step;
    } cases[] = {{0.03, 1, 2.0}, {0.5, 1, 1.0}, {9.9, 1, 0.75}, {10.1, 0, 0.25}};
    for (const Case &c : cases) {
        // Equal steps: e_u = |f - 2e + d| / (2h) / 3h * h^3 / 2 / factor = |f - 2e + d| h / 120.
        double curvature = c.ratio * mVoltageAccuracy * 120.0 / kH;
        // Slopes 1, 1 + c/2, 1 + 2c: f - 2e + d = c, all positive, so the unknown is examined.
        slopes(1.0, 1.0 + curvature / 2.0, 1.0 + 2.0 * curvature);
        double proposal = 0.0;
        EXPECT_EQ(run(lte_Trapezoidal, &proposal), c.accepted) << c.ratio;
        EXPECT_DOUBLE_EQ(proposal, c.step * kH) << c.ratio;
    }
}

TEST_F(Lte, TrapezoidalSkipsAnUnknownWhoseSlopeTurnedOnce) {
    struct Case {
        double d, e, f;
        bool examined;
    } cases[] = {
        {1.0, 5e6, 1e8, true},   // steady rise
        {1.0, -5e6, 1e8, true},  // alternating sign: both products negative
        {1.0, 5e6, -1e8, false}, // turned once
        {-1.0, 5e6, 1e8, false}, // turned once, earlier
    };
    for (const Case &c : cases) {
        slopes(c.d, c.e, c.f);
        double proposal = 0.0;
        EXPECT_EQ(run(lte_Trapezoidal, &proposal), c.examined ? 0 : 1) << c.d << c.e << c.f;
        EXPECT_DOUBLE_EQ(proposal, (c.examined ? 0.25 : 2.0) * kH);
    }
}

TEST_F(Lte, NothingExaminedAcceptsAndGrows) {
    slopes(1.0, 1e6, -1e6);
    mVt[1] = 1e9;
    gBdfHistory.vt_corr_err[1] = 1e9;
    gCircuit.mTransient.mMethodVoltages = 0;
    gCircuit.mTransient.mHmax = 3.5 * kH;
    struct Case {
        T_LteTest test;
        double step;
    } cases[] = {{lte_Trapezoidal, 2.0}, {lte_Gear, 2.0}, {lte_Bdf, 3.5}};
    for (const Case &c : cases) {
        double proposal = 0.0;
        EXPECT_EQ(run(c.test, &proposal), 1);
        EXPECT_DOUBLE_EQ(proposal, c.step * kH);
    }
    gCircuit.mTransient.mHmax = 10.0 * kH;
    double proposal = 0.0;
    EXPECT_EQ(run(lte_Bdf, &proposal), 1);
    EXPECT_DOUBLE_EQ(proposal, 4.0 * kH);
}

TEST_F(Lte, GroundedSourceNodesAreNotExamined) {
    slopes(1.0, 1e6, 1e12);
    double proposal = 0.0;
    EXPECT_EQ(run(lte_Gear, &proposal), 0);
    nametable_GetRecord(&gCircuit.mAnalogNodes, 1)->mNameFlags |= NODE_TIED_TO_GROUND;
    EXPECT_EQ(run(lte_Gear, &proposal), 1);
    EXPECT_EQ(proposal, 2 * kH);
}

TEST_F(Lte, EulerStepsAcceptTheStepAtOrderOne) {
    slopes(1.0, 1e6, -1e9);
    gBdfHistory.vt_corr_err[1] = 1e9;
    gCircuit.mTransient.mEulerSteps = 2;
    gCircuit.mTransient.mBdfOrder = 4;
    gCircuit.mTransient.mBdfOrderSteps = 7;
    for (T_LteTest test : {lte_Trapezoidal, lte_Gear, lte_Bdf}) {
        double proposal = 0.0;
        EXPECT_EQ(run(test, &proposal), 1);
        EXPECT_EQ(proposal, kH);
    }
    EXPECT_EQ(gCircuit.mTransient.mBdfOrder, 1);
    EXPECT_EQ(gCircuit.mTransient.mBdfOrderSteps, 0);
}

TEST_F(Lte, ElevenMinimumStepEventsAreAcceptedThenTheyAreRejected) {
    gCircuit.mTransient.mHmin = 3 * kH; // every proposal lies below it
    gCircuit.mTransient.mBdfOrder = 3;
    for (int event = 1; event <= 12; event++) {
        double proposal = 0.0;
        CaptureStdout();
        int16_t accepted = run(lte_Trapezoidal, &proposal);
        std::string text = GetCapturedStdout();
        if (event <= 11) {
            EXPECT_EQ(accepted, 1) << event;
            EXPECT_EQ(proposal, 3 * kH) << event;
            EXPECT_NE(text.find("Local truncation error minimum timestep (LTE not verified at "
                                "time"),
                      std::string::npos)
                << event;
        } else {
            EXPECT_EQ(accepted, 0) << event;
            EXPECT_EQ(text, "");
        }
    }
    EXPECT_EQ(gCircuit.mTransient.mBdfOrder, 1);
    EXPECT_EQ(gCircuit.mTransient.mLteMinQuiet, 1);
}

// A smooth solution solved exactly point after point, at a fixed step: the predictions of the
// higher orders come closer, so the order rises to 5 and never beyond.
TEST_F(Lte, BdfOrderRisesOnASmoothSolutionAndStaysWithinFive) {
    T_TransientSettings &t = gCircuit.mTransient;
    t.mMethod = METHOD_BDF;
    t.mHmax = 1.0;
    auto solution = [](double inTime) { return sin(0.05 * inTime / kH); };
    double time = 0.0;
    for (int k = 0; k < kBdfMaxOrder; k++)
        gBdfHistory.vt_diffs[k][1] = solution(-k * kH) - solution(-(k + 1) * kH);
    mVtm1[1] = solution(0.0);
    int16_t highest = 0;
    for (int point = 0; point < 60; point++) {
        transient_PredictSolution(kH, kH, kH);
        // The Newton step corrects the prediction to the exact solution.
        gBdfHistory.vt_corr_err[1] = solution(time + kH) - mVt[1];
        mVt[1] = solution(time + kH);
        double proposal = 0.0;
        ASSERT_EQ(run(lte_Bdf, &proposal), 1) << point;
        highest = std::max(highest, t.mBdfOrder);
        ASSERT_GE(t.mBdfOrder, 1);
        ASSERT_LE(t.mBdfOrder, kBdfMaxOrder);
        time += kH;
        mVtm1[1] = mVt[1];
        bdf_RotateHistory();
    }
    EXPECT_EQ(highest, kBdfMaxOrder);
    // A large correction fails the error test: the point is rejected with a quarter step.
    transient_PredictSolution(kH, kH, kH);
    gBdfHistory.vt_corr_err[1] = 1.0;
    double proposal = 0.0;
    EXPECT_EQ(run(lte_Bdf, &proposal), 0);
    EXPECT_DOUBLE_EQ(proposal, 0.25 * kH);
}

TEST_F(Lte, GlobalRangeOfANegativeUnknown) {
    T_TransientSettings &t = gCircuit.mTransient;
    std::vector<double> minimums(static_cast<size_t>(mCount), DBL_MAX);
    std::vector<double> maximums(static_cast<size_t>(mCount), -DBL_MAX);
    t.mMinValues = minimums.data();
    t.mMaxValues = maximums.data();
    t.mMethodGlobal = 1;
    double alone = mVoltageAccuracy + 1e-3 * 2.0;
    // Before any point the range is 0.
    EXPECT_DOUBLE_EQ(lte_Tolerance(-2.0, 1), alone);
    // An unknown that stayed between -5 and -2 has the range 3.
    minimums[1] = -5.0;
    maximums[1] = -2.0;
    EXPECT_DOUBLE_EQ(lte_Tolerance(-2.0, 1), alone + 1e-3 * 3.0);
    // The fixed scale of a branch unknown is the current scale, with the current accuracy.
    t.mMethodGlobal = 0;
    t.mMethodScale = 1;
    EXPECT_DOUBLE_EQ(lte_Tolerance(1.0, 3), mCurrentAccuracy + 1e-3 * (1.0 + 0.1));
    EXPECT_DOUBLE_EQ(lte_Tolerance(1.0, 2), mVoltageAccuracy + 1e-3 * (1.0 + 1.0));
    t.mMinValues = nullptr;
    t.mMaxValues = nullptr;
}

} // namespace
