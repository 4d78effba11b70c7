// Linking cells into the matrix, the load record every device sees, the minimum node
// capacitance companion and output names resolved into node pairs.
#include <gtest/gtest.h>

#include "kernel/core/runstate.h"
#include "kernel/netlist/lookups.h"
#include "kernel/solver/link.h"
#include "korva/devices.h"
#include "korva/z3av.h"
#include "solver_circuit.h"

namespace {

// Tests build their nodes first and link afterwards. The matrix is released in TearDown before the
// base fixture takes the solver apart.
class Linking : public SolverCircuit {
protected:
    void TearDown() override {
        solver_FreeMatrix();
        gRunState.mAnalysisKind = 0;
        gCircuit.mTransient.mTime = 0.0;
        gCircuit.mPowerup = {};
        SolverCircuit::TearDown();
    }

    // Two nodes, linked.
    void linkTwoNodes() {
        // The order matters: nodes define the unknowns, the vectors are allocated for them, and
        // the matrix is linked last.
        mFirst = addSpiceNode("A");
        mSecond = addSpiceNode("B");
        allocateVectors();
        ASSERT_EQ(solver_LinkMatrix(), 1);
        ASSERT_NE(gSolver.mMatrix, nullptr);
    }

    int32_t mFirst = 0;
    int32_t mSecond = 0;
};

TEST_F(Linking, CellsInsideTheUnknownsOnly) {
    linkTwoNodes();
    double *cell = reinterpret_cast<double *>(1);
    EXPECT_EQ(KORVA_MakeLinkEntry(&cell, 0, mFirst), 1);
    EXPECT_NE(cell, nullptr); // the ground element takes what is written to it
    double *diagonal = nullptr;
    EXPECT_EQ(KORVA_MakeLinkEntry(&diagonal, mSecond, mSecond), 1);
    // Both entry points must hand out the same cell for the same row and column, because
    // contributions from different devices have to add up there.
    double *again = nullptr;
    EXPECT_EQ(Z3AV_MakeLinkEntry(&again, mSecond, mSecond), 1);
    EXPECT_EQ(again, diagonal);
    // With two nodes the unknowns run from 0 to 2, so 3 is the first index outside. The cell is
    // preset to a valid pointer to show that a refused request clears it.
    for (auto [row, column] : {std::pair{3, 1}, std::pair{1, 3}, std::pair{-1, 1}}) {
        cell = diagonal;
        EXPECT_EQ(KORVA_MakeLinkEntry(&cell, row, column), 0);
        EXPECT_EQ(cell, nullptr);
    }
}

// A circuit without analog nodes still links successfully, but it has no matrix, so even the
// ground cell is refused.
TEST_F(Linking, NoAnalogNodeNoMatrix) {
    allocateVectors();
    EXPECT_EQ(solver_LinkMatrix(), 1);
    EXPECT_EQ(gSolver.mMatrix, nullptr);
    double *cell = nullptr;
    EXPECT_EQ(KORVA_MakeLinkEntry(&cell, 0, 0), 0);
}

// Loads once as a transient and then three times as a power-up, checking what the shared record
// tells the devices in each case.
TEST_F(Linking, TheRecordFollowsTheAnalysis) {
    linkTwoNodes();
    gCircuit.mOptions.mGmin.mValue = 1e-12;
    gCircuit.mOptions.mGmindc.mValue = 1e-9;
    gCircuit.mOptions.mGbdsmos.mValue = 5e-3;
    gCircuit.mOptions.mGbdsmosGiven = 1;
    gCircuit.mTransient.mEulerSteps = 2;
    gCircuit.mPowerup = {2e-3, 1e-3};

    gRunState.mAnalysisKind = ANALYSIS_TRAN;
    solver_LoadDevices(METHOD_GEAR, 1, 1, 1, 0, 0);
    // Gear was requested, but Euler steps are still pending, so devices are told to use backward
    // Euler.
    EXPECT_EQ(gLoadRecord.method, METHOD_BACKWARD_EULER);
    EXPECT_EQ(gLoadRecord.mGdsmos, 1e-12);
    EXPECT_EQ(gLoadRecord.mGbdsmos, 5e-3);
    EXPECT_EQ(gLoadRecord.mPowerupRamp, 1.0);
    int16_t toggle = gLoadRecord.mToggle;

    gRunState.mAnalysisKind = ANALYSIS_POWERUP;
    struct Case {
        double mTime;
        double mRamp;
        int16_t mDone;
    };
    // The ramp stands at 0.25 at 0.5 ms and is full at 1 ms, yet the done flag is raised only at 2
    // ms. A full ramp therefore does not mean that the power-up is over.
    for (Case c : {Case{0.5e-3, 0.25, 0}, Case{1e-3, 1.0, 0}, Case{2e-3, 1.0, 1}}) {
        gCircuit.mTransient.mTime = c.mTime;
        solver_LoadDevices(METHOD_NONE, 0, 1, 1, 0, 0);
        EXPECT_NEAR(gLoadRecord.mPowerupRamp, c.mRamp, 1e-15) << c.mTime;
        EXPECT_EQ(gLoadRecord.mPowerupDone, c.mDone) << c.mTime;
        EXPECT_EQ(gLoadRecord.mGminjunc, 1e-9);
        // The toggle must change with every load, so each pass compares it with the value left by
        // the previous one.
        EXPECT_NE(gLoadRecord.mToggle, toggle);
        toggle = gLoadRecord.mToggle;
    }
}

TEST_F(Linking, MinimumNodeCapacitance) {
    linkTwoNodes();
    gRunState.mAnalysisKind = ANALYSIS_TRAN;
    gCircuit.mTransient.mHprime = 1e-3; // a derivative is (x - vt_react) / h_prime
    gSolver.vt[mFirst] = 2.0;
    gSolver.vt_react[mFirst] = 1.0;

    // Nothing without the setting, even in the time domain.
    solver_LoadDevices(METHOD_BACKWARD_EULER, 1, 1, 1, 0, 0);
    EXPECT_EQ(gSolver.ires[mFirst], 0.0);

    gCircuit.mOptions.mCapamin.mValue = 1e-6; // g = 1e-3
    solver_LoadDevices(METHOD_BACKWARD_EULER, 1, 1, 1, 0, 0);
    // The derivative is (2 - 1) / 1e-3 = 1000, and 1e-6 times that gives 1e-3. The second node has
    // no voltage change and gets no current.
    EXPECT_DOUBLE_EQ(gSolver.ires[mFirst], 1e-3);
    EXPECT_EQ(gSolver.ires[mSecond], 0.0);
    double *diagonal = nullptr;
    ASSERT_EQ(KORVA_MakeLinkEntry(&diagonal, mFirst, mFirst), 1);
    EXPECT_DOUBLE_EQ(*diagonal, 1e-3);

    // The trapezoidal rule subtracts the accepted point's companion current.
    solver_AcceptNodeCapacitances();
    solver_LoadDevices(METHOD_TRAP, 1, 1, 1, 0, 0);
    // The accepted current was 1e-3 and the new load computes the same amount, so the difference
    // vanishes.
    EXPECT_NEAR(gSolver.ires[mFirst], 0.0, 1e-18);

    // Operating-point loads never add it.
    solver_LoadDevices(METHOD_NONE, 0, 1, 1, 0, 0);
    EXPECT_EQ(gSolver.ires[mFirst], 0.0);
}

TEST_F(Linking, OutputNamesResolveIntoNodePairs) {
    int32_t in = addSpiceNode("IN");
    int32_t out = addSpiceNode("OUT");
    struct Case {
        const char *mText;
        int16_t mResult;
        int32_t mFirst;
        int32_t mSecond;
    };
    // A part that cannot be resolved gives -1, while an omitted second node gives 0, which is
    // ground. V(IN,NONE) thus fails but still reports its first node.
    const Case cases[] = {
        {"OUT", 1, out, 0},        {"V(IN)", 1, in, 0}, {"v(IN, \tOUT)", 1, in, out},
        {"V(IN,NONE)", 0, in, -1}, {"V(IN", 0, -1, -1}, {"V(NONE)", 0, -1, 0},
        {"I(IN)", 0, -1, -1},
    };
    for (const Case &c : cases) {
        // Neither output is ever expected to be 7, so the preset shows that both are written even
        // on failure.
        int32_t first = 7;
        int32_t second = 7;
        EXPECT_EQ(output_FindNodeOrVoltage(c.mText, &first, &second), c.mResult) << c.mText;
        EXPECT_EQ(first, c.mFirst) << c.mText;
        EXPECT_EQ(second, c.mSecond) << c.mText;
    }
}

} // namespace
