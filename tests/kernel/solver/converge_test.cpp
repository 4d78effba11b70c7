/*
 * Checks how the solver decides that an iterate is a solution. The tests write residuals straight
 * into gSolver.ires and read back the verdict, the flags of failing unknowns and the worst node.
 * The two checks answer in opposite senses: solver_CheckConvergenceOp returns 1 for failure,
 * solver_CheckConvergence returns 1 for success. Two global switches, KORVA_NeedReduction and
 * KORVA_IterateLimited, can fail an iterate whose residuals are small.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel/solver/converge.h"
#include "kernel/solver/solver_circuit.h"
#include "korva/devices.h"

namespace {

// Two SPICE nodes and one branch unknown.
class Convergence : public SolverCircuit {
protected:
    void SetUp() override {
        SolverCircuit::SetUp();
        mA = addSpiceNode("A");
        mB = addSpiceNode("B");
        allocateVectors(1);
        // Branch unknowns follow the nodes, and index 0 belongs to neither: with nodes 1 and 2 the
        // branch is 3.
        mBranch = gCircuit.mNodeCount + 1;
    }

    int32_t mA = -1;
    int32_t mB = -1;
    int32_t mBranch = -1;
};

TEST_F(Convergence, TheOperatingPointTestNamesTheWorstNodeAndFlagsEveryFailingOne) {
    struct Case {
        double mResidualA;
        double mResidualB;
        int16_t mNotConverged;
        int mWorst; // 0: none, 1: A, 2: B
    };
    // The limit is 1e-12 and reaching it already fails, as the third row shows. The worst node is
    // named even when all pass, and is 0 only when no residual stands out.
    const Case cases[] = {
        {0.0, 0.0, 0, 0},
        {5e-13, -9e-13, 0, 2},
        {-1e-12, 1e-13, 1, 1},
        {2e-9, -3e-9, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mResidualA);
        gSolver.ires[mA] = c.mResidualA;
        gSolver.ires[mB] = c.mResidualB;
        gSolver.ires[mBranch] = 1.0; // branch residuals are not the operating point's concern
        // Values the check would not produce, so an output it left unwritten is noticed.
        int32_t worst = -5;
        double residual = -1.0;
        EXPECT_EQ(solver_CheckConvergenceOp(gSolver.mNotConverged, &worst, &residual),
                  c.mNotConverged);
        EXPECT_EQ(worst, c.mWorst == 0 ? 0 : c.mWorst == 1 ? mA : mB);
        EXPECT_DOUBLE_EQ(residual, std::max(std::fabs(c.mResidualA), std::fabs(c.mResidualB)));
        EXPECT_EQ(gSolver.mNotConverged[mA], std::fabs(c.mResidualA) >= 1e-12);
        EXPECT_EQ(gSolver.mNotConverged[mB], std::fabs(c.mResidualB) >= 1e-12);
    }
}

TEST_F(Convergence, TheTransientTestAlsoHoldsBranchesToTheVoltageAccuracy) {
    int32_t worst = -1;
    double residual = 0.0;
    gSolver.ires[mA] = 1e-13;
    gSolver.ires[mBranch] = 1e-6;
    EXPECT_EQ(solver_CheckConvergence(gSolver.mNotConverged, &worst, &residual), 0);
    EXPECT_EQ(gSolver.mNotConverged[mBranch], 1);
    // The branch residual is far larger, but only nodes compete for the worst place.
    EXPECT_EQ(worst, mA);
    gSolver.ires[mBranch] = 0.9e-6;
    EXPECT_EQ(solver_CheckConvergence(gSolver.mNotConverged, &worst, &residual), 1);
}

TEST_F(Convergence, AReductionRequestFailsOneTestAndIsCleared) {
    int32_t worst = 0;
    double residual = 0.0;
    KORVA_NeedReduction = 1;
    EXPECT_EQ(solver_CheckConvergence(gSolver.mNotConverged, &worst, &residual), 0);
    EXPECT_EQ(KORVA_NeedReduction, 0);
    // The same residuals pass now, because the failed test used up the request.
    EXPECT_EQ(solver_CheckConvergence(gSolver.mNotConverged, &worst, &residual), 1);
    KORVA_NeedReduction = 1;
    EXPECT_EQ(solver_CheckConvergenceOp(gSolver.mNotConverged, &worst, &residual), 1);
    EXPECT_EQ(KORVA_NeedReduction, 0);
}

// An iterate at which a device limited a junction is no solution, however small its residuals,
// which are still measured (the next iterate's divergence test compares with them).
TEST_F(Convergence, AnIterateWithALimitedJunctionIsNotConverged) {
    int32_t worst = 0;
    double residual = 0.0;
    gSolver.ires[mA] = 1e-13;
    gSolver.ires[mB] = -2e-13;
    KORVA_IterateLimited = 1;
    EXPECT_EQ(solver_CheckConvergence(gSolver.mNotConverged, &worst, &residual), 0);
    EXPECT_DOUBLE_EQ(residual, 2e-13);
    EXPECT_EQ(worst, mB);
    // Unlike a reduction request, this switch is not cleared by a check: the second one still
    // fails, and the test resets it itself.
    EXPECT_EQ(solver_CheckConvergenceOp(gSolver.mNotConverged, &worst, &residual), 1);
    KORVA_IterateLimited = 0;
    EXPECT_EQ(solver_CheckConvergence(gSolver.mNotConverged, &worst, &residual), 1);
}

TEST_F(Convergence, IteratesAgreeWithinRelativeAndAbsoluteAccuracies) {
    double a[4] = {0.0, 1.0, 2.0, 1e-3};
    struct Case {
        int32_t mUnknown;
        double mShift;
        int16_t mAgree;
    };
    // At node value 1.0 the allowed difference lies between 0.9e-3 and 1.1e-3. For the branch it
    // is about 1e-6, so 5e-7 agrees and 1.2e-6 does not.
    const Case cases[] = {
        {1, 0.0, 1},  {1, 0.9e-3, 1}, {1, 1.1e-3, 0},
        {3, 5e-7, 1}, {3, 1.2e-6, 0}, // branch: 0.5 * 1e-3 * 2e-3 + 1e-12
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mUnknown * 10 + c.mShift);
        // Built afresh for each case, so that shifts do not add up.
        double b[4] = {0.0, 1.0, 2.0, 1e-3};
        b[c.mUnknown] += c.mShift;
        EXPECT_EQ(solver_IteratesAgree(a, b), c.mAgree);
    }
}

} // namespace
