// The prediction and the integration coefficients of each method, checked on polynomials that
// the method must reproduce exactly over uneven steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/solver/newton.h"
#include "solver_vectors.h"

namespace {

// Times are divided by this unit before they enter a polynomial, so coefficients near 1 stay
// meaningful at nanosecond steps.
constexpr double kT = 1e-9;

// A polynomial of time in units of kT, one per unknown.
struct Polynomial {
    // Lowest power first: entry j multiplies x to the power j.
    std::vector<double> mCoefficients;
    double value(double inTime) const {
        double x = inTime / kT;
        double sum = 0.0;
        // Horner's scheme from the highest power down. The index is unsigned, so it is tested
        // before it is decremented; the loop ends after entry 0, and an empty list gives 0.
        for (size_t j = mCoefficients.size(); j-- > 0;)
            sum = sum * x + mCoefficients[j];
        return sum;
    }
    double slope(double inTime) const {
        double x = inTime / kT;
        double sum = 0.0;
        // Horner's scheme on the derivative, stopping at j = 1 because the constant term has no
        // slope. For {1, 2, 3} at x = 1 the sum is 6, then 6 + 2 = 8.
        for (size_t j = mCoefficients.size(); j-- > 1;)
            sum = sum * x + static_cast<double>(j) * mCoefficients[j];
        // The sum is a slope per unit of x; dividing by kT turns it into a slope per second.
        return sum / kT;
    }
};

Polynomial ofDegree(int inDegree, int inSeed) {
    Polynomial p;
    for (int j = 0; j <= inDegree; j++)
        p.mCoefficients.push_back(0.3 + 0.7 * ((inSeed * 7 + j * 3) % 5) - 0.9 * (j % 2));
    return p;
}

class Integration : public SolverVectors {
protected:
    void SetUp() override {
        SolverVectors::SetUp();
        build(2, 1);
    }

    // Accepted points at t(n) = 0, t(n-1) = -h1, ...; the point being solved lies at h.
    void sample(const std::vector<Polynomial> &inUnknowns, double inStep,
                const std::vector<double> &inSteps) {
        setSteps(inStep, inSteps);
        // Walks backwards from the newest accepted point. With mSteps the times are 0, -1, -4,
        // -5.5 and so on, in units of kT. There must be at least kBdfMaxOrder steps, because the
        // history loop reads times[j + 1].
        std::vector<double> times = {0.0};
        for (double step : inSteps)
            times.push_back(times.back() - step);
        // Unknown 0 is ground and is left out, so unknown u takes polynomial u - 1 and the caller
        // must supply mCount - 1 of them.
        for (int32_t u = 1; u < mCount; u++) {
            const Polynomial &p = inUnknowns[static_cast<size_t>(u - 1)];
            mVtm1[u] = p.value(times[0]);
            mVtm2[u] = p.value(times[1]);
            mVtm3[u] = p.value(times[2]);
            // The history holds differences between neighbouring points, newest first, and not the
            // values themselves.
            for (int j = 0; j < kBdfMaxOrder; j++)
                gBdfHistory.vt_diffs[j][u] = p.value(times[j]) - p.value(times[j + 1]);
        }
    }

    static std::vector<Polynomial> polynomials(int inDegree) {
        return {ofDegree(inDegree, 1), ofDegree(inDegree, 2), ofDegree(inDegree, 3)};
    }

    // Deliberately uneven, so that coefficients which hold only for equal steps would not pass.
    const std::vector<double> mSteps = {1.0 * kT, 3.0 * kT, 1.5 * kT, 2.5 * kT, 0.7 * kT, 1.2 * kT};
    const double mStep = 2.0 * kT;
};

// The degree is the highest one the method must differentiate without error: 1 for backward Euler,
// 2 for Gear, and the order itself for BDF.
TEST_F(Integration, EachMethodDifferentiatesItsPolynomialsExactly) {
    struct Case {
        int16_t method;
        int16_t order; // BDF
        int degree;
    } cases[] = {
        {METHOD_BACKWARD_EULER, 1, 1}, {METHOD_GEAR, 1, 2}, {METHOD_BDF, 1, 1},
        {METHOD_BDF, 2, 2},            {METHOD_BDF, 3, 3},  {METHOD_BDF, 4, 4},
        {METHOD_BDF, 5, 5},
    };
    for (const Case &c : cases) {
        std::vector<Polynomial> unknowns = polynomials(c.degree);
        sample(unknowns, mStep, mSteps);
        gCircuit.mTransient.mMethod = c.method;
        gCircuit.mTransient.mBdfOrder = c.order;
        transient_SetIntegrationCoefficients();
        double hPrime = gCircuit.mTransient.mHprime;
        for (int32_t u = 1; u < mCount; u++) {
            const Polynomial &p = unknowns[static_cast<size_t>(u - 1)];
            // The solver expresses every method as (x - react) / h_prime. For backward Euler react
            // is the last value and h_prime the full step, which leaves the slope of the line
            // between the two points.
            double derivative = (p.value(mStep) - mReact[u]) / hPrime;
            // Slopes here are of the order of 1 / kT, about 1e9, so the absolute term matters only
            // when a slope is close to zero.
            EXPECT_NEAR(derivative, p.slope(mStep), 1e-7 * fabs(p.slope(mStep)) + 1e-3)
                << "method " << c.method << " order " << c.order << " unknown " << u;
        }
    }
}

// While Euler steps remain, trapezoid and Gear use the full step. Without them the trapezoid uses
// half of it: 0.5 * 2 kT = 1 kT. The reference value is the last accepted one in all of these
// cases.
TEST_F(Integration, EulerStepsMakeTrapezoidAndGearBackwardEuler) {
    struct Case {
        int16_t method;
        int16_t eulerSteps;
        double hPrime; // in steps
    } cases[] = {
        {METHOD_TRAP, 0, 0.5},        {METHOD_TRAP, 2, 1.0},
        {METHOD_GEAR, 3, 1.0},        {METHOD_BACKWARD_EULER, 0, 1.0},
        {METHOD_BDF, 1, 1.0},
    };
    for (const Case &c : cases) {
        sample(polynomials(2), mStep, mSteps);
        gCircuit.mTransient.mMethod = c.method;
        gCircuit.mTransient.mEulerSteps = c.eulerSteps;
        gCircuit.mTransient.mBdfOrder = 1;
        transient_SetIntegrationCoefficients();
        EXPECT_DOUBLE_EQ(gCircuit.mTransient.mHprime, c.hPrime * mStep) << c.method;
        for (int32_t u = 1; u < mCount; u++)
            EXPECT_DOUBLE_EQ(mReact[u], mVtm1[u]) << c.method;
    }
}

TEST_F(Integration, PredictionsExtrapolateTheirPolynomialsExactly) {
    struct Case {
        int16_t method;
        int16_t order;
        int degree;
    } cases[] = {
        {METHOD_TRAP, 1, 1}, {METHOD_BACKWARD_EULER, 1, 1}, {METHOD_GEAR, 1, 2},
        {METHOD_BDF, 1, 1},  {METHOD_BDF, 3, 3},            {METHOD_BDF, 5, 5},
    };
    for (const Case &c : cases) {
        // Rising polynomials, so that the straight-line rule does not see a turn.
        std::vector<Polynomial> unknowns = {{{1.0, 2.0, 0.1, 0.05, 0.01, 0.001}},
                                            {{-1.0, 0.5, 0.2, 0.01, 0.002, 0.0001}},
                                            {{0.0, 1.0, 0.3, 0.02, 0.004, 0.0003}}};
        // Cuts each polynomial down to the degree the method can extrapolate: degree 1 keeps {1.0,
        // 2.0} of the first one.
        for (Polynomial &p : unknowns)
            p.mCoefficients.resize(static_cast<size_t>(c.degree) + 1);
        sample(unknowns, mStep, mSteps);
        gCircuit.mTransient.mMethod = c.method;
        gCircuit.mTransient.mBdfOrder = c.order;
        // The steps are passed oldest first: 3 kT, then 1 kT, then the new step of 2 kT.
        transient_PredictSolution(mSteps[1], mSteps[0], mStep);
        for (int32_t u = 1; u < mCount; u++) {
            const Polynomial &p = unknowns[static_cast<size_t>(u - 1)];
            EXPECT_NEAR(mVt[u], p.value(mStep), 1e-9 * (1.0 + fabs(p.value(mStep))))
                << "method " << c.method << " order " << c.order << " unknown " << u;
            // BDF also records its prediction as a change from the last accepted value, and starts
            // the correction at zero for the Newton iterations to fill.
            if (c.method == METHOD_BDF) {
                EXPECT_DOUBLE_EQ(gBdfHistory.vt_pred_corr[u], mVt[u] - mVtm1[u]);
                EXPECT_EQ(gBdfHistory.vt_corr_err[u], 0.0);
            }
        }
        EXPECT_EQ(mVt[0], 0.0);
    }
}

TEST_F(Integration, AnUnknownThatTurnsKeepsItsLastValue) {
    setSteps(mStep, mSteps);
    gCircuit.mTransient.mMethod = METHOD_TRAP;
    // Unknown 1 rose then fell; unknown 2 kept rising.
    mVtm3[1] = 0.0, mVtm2[1] = 1.0, mVtm1[1] = 0.5;
    mVtm3[2] = 0.0, mVtm2[2] = 1.0, mVtm1[2] = 2.0;
    transient_PredictSolution(mSteps[1], mSteps[0], mStep);
    // Extending the line would give 0.5 - 0.5 * 2 = -0.5. Since the two latest changes differ in
    // sign, the last value is kept instead.
    EXPECT_EQ(mVt[1], 0.5);
    // The line through the last two points: 2 + 1 * (h1 + h) / h1 from vtm2 = 1.
    EXPECT_DOUBLE_EQ(mVt[2], 1.0 + 1.0 * (mSteps[0] + mStep) / mSteps[0]);
}

TEST(BdfPredictor, FirstOrderIsTheSecantSlope) {
    double sums[6] = {3e-9, 5e-9, 6e-9, 7e-9, 8e-9, 9e-9};
    double c[kBdfMaxOrder + 1];
    bdf_PredictorCoefficients(1, 2e-9, sums, c);
    // The new step over the first sum, 2e-9 / 3e-9: the predictor adds two thirds of the last
    // difference. The later sums do not matter at order 1.
    EXPECT_DOUBLE_EQ(c[0], 2.0 / 3.0);
}

} // namespace
