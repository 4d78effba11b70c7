// The operating-point loops on circuits made of the kernel's own forced values (.IC, .NODESET
// and the forced DC paths), with heuristics given by the test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/shell/session.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/frontend.h"
#include "kernel/solver/heuristics.h"
#include "kernel/solver/ic.h"
#include "kernel/solver/link.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/op.h"
#include "kernel/solver/opfile.h"
#include "kernel/solver/settings.h"
#include "kernel/solver/solver.h"
#include "korva/plugin.h"
#include "korva/vhdlgen.h"

namespace {

// Which rows ran, and the residual vector each iteration saw.
std::vector<int> sRowsTried;
std::vector<std::vector<double>> sResiduals;

// The row functions get no row number, so each table row needs its own instantiation to record
// which one was started.
template <int Row> void init(T_HeuristicsIteration *) {
    sRowsTried.push_back(Row);
}

// The plain Newton step, giving up at the iteration limit.
template <int Row> int16_t newton(T_HeuristicsIteration *ioIteration) {
    sResiduals.emplace_back(ioIteration->mResidualVector,
                            ioIteration->mResidualVector + ioIteration->mUnknownCount);
    // Unknown 0 is skipped. ires is subtracted as a voltage step, not as a raw residual: for a
    // node at 0 forced to 1.5 through 500 the residual is 500 * (0 - 1.5) = -750, while the step
    // has to be -1.5 for the node to land on 1.5.
    for (int32_t i = 1; i < ioIteration->mUnknownCount; i++)
        ioIteration->vt[i] = ioIteration->vt_base[i] - ioIteration->ires[i];
    // The limit is reported in the iteration that reaches mMaxIteration, whether or not the values
    // have settled, so with a limit of 2 the second iteration already counts as a failure.
    return ioIteration->mIteration < ioIteration->mMaxIteration ? HEURISTICS_CONTINUE
                                                                : HEURISTICS_LIMIT;
}

template <int Row> const char *describe() {
    static const char *const kNames[] = {"row 0", "row 1", "row 2", "row 3", "row 4"};
    return kNames[Row];
}

constexpr T_HeuristicsRow kRows[kHeuristicsCount] = {
    {describe<0>, init<0>, newton<0>}, {describe<1>, init<1>, newton<1>},
    {describe<2>, init<2>, newton<2>}, {describe<3>, init<3>, newton<3>},
    {describe<4>, init<4>, newton<4>},
};

// Fixture for circuits without devices: a test creates nodes, adds forced values, calls link and
// then solve. The state behind it is global, so SetUp builds it and TearDown takes it back before
// the next test.
class OperatingPoint : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(circuit_CreateTables(), 1);
        settings_Reset(1);
        *gCircuit.mTransient.mCurrentAccuracy = 1e-12;
        heuristics_Replace(kRows);
        sRowsTried.clear();
        sResiduals.clear();
        gBatchMode = 1;
        gRunState.mAnalysisKind = ANALYSIS_OP;
        gRunState.mRunning = 1;
        // A load gives the circuit its VHDL side, empty here.
        ASSERT_EQ(VHDL_InitializeCompiler("circuit", testing::TempDir().c_str()), 1);
    }

    void TearDown() override {
        VHDL_Finalize(0);
        gBatchMode = 0;
        gRunState.mAnalysisKind = 0;
        gRunState.mRunning = 0;
        gRunMode = RUNMODE_PLAIN;
        circuit_FreeTables();
    }

    static int32_t node(const char *inName) {
        return node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", inName);
    }

    // Ties a node to a value through a conductance, which adds conductance * (v - value) to its
    // residual; several entries on one node add up. The default of 500 swamps a weak path such as
    // 1e-3. The function returns void because ASSERT_NE can only be used in a void function.
    static void force(int32_t inNode, double inValue, uint32_t inFlags = 0,
                      double inConductance = 500.0) {
        T_ForcedValue *entry = ic_NewEntry();
        ASSERT_NE(entry, nullptr);
        *entry = {inNode, inFlags, inValue, inConductance, nullptr};
    }

    // Must follow the creation of the last node: the vectors are sized from the node count at this
    // moment, so a node made later would have no slot.
    static void link() {
        ASSERT_EQ(solver_AllocateVectors(gCircuit.mNodeCount + 1), 1);
        ASSERT_EQ(solver_LinkMatrix(), 1);
    }

    // The heuristics attempts as the analysis runs them, with the console output.
    static int16_t solve(int16_t inRequesting, std::string *outConsole = nullptr) {
        int16_t stepping = 0;
        int32_t iterations = 0;
        // Both streams have to be collected before the next capture, since GoogleTest allows one
        // capturer per stream. The standard error text is appended after standard output, so the
        // order between the two is lost.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int16_t result = op_TryHeuristics(nullptr, inRequesting, &stepping, &iterations);
        std::string out = testing::internal::GetCapturedStdout();
        out += testing::internal::GetCapturedStderr();
        if (outConsole != nullptr)
            *outConsole = out;
        return result;
    }
};

TEST_F(OperatingPoint, ForcedValuesAreReachedAndStored) {
    int32_t a = node("A");
    int32_t b = node("B");
    force(a, 1.5);
    force(b, -2.0);
    link();
    std::string console;
    EXPECT_EQ(solve(ANALYSIS_OP, &console), OP_CONVERGED);
    EXPECT_EQ(gCircuit.mOperatingPoint.mConverged, 1);
    EXPECT_NEAR(gSolver.vt[a], 1.5, 1e-12);
    EXPECT_NEAR(gSolver.vtdc[b], -2.0, 1e-12);
    EXPECT_EQ(sRowsTried, std::vector<int>{0});
    // Starting from 0, the residual of A is 500 * 1.5 = 750 in magnitude and that of B is 500 * 2
    // = 1000, so the first iteration names B as the largest.
    EXPECT_NE(console.find("Iteration    1, residual  1.000e+03 on B\n"), std::string::npos)
        << console;
}

TEST_F(OperatingPoint, NodesetsActOnlyInTheFirstIterationOfTheAnalysisItself) {
    int32_t a = node("A");
    force(a, 0.0, 0, 1e-3);         // a weak path to ground
    force(a, 2.0, IC_INITIAL_ONLY); // .NODESET V(A)=2
    link();
    ASSERT_EQ(solve(ANALYSIS_OP), OP_CONVERGED);
    ASSERT_GE(sResiduals.size(), 2u);
    // At 0 V the .NODESET alone contributes, 500 * (0 - 2) = -1000, while the weak path gives 1e-3
    // * 0.
    EXPECT_DOUBLE_EQ(sResiduals[0][a], -1000.0);
    // Through the weak path of 1e-3 a current error of 1e-12 is a voltage error of 1e-9, hence a
    // wider tolerance than the 1e-12 used for nodes held by 500.
    EXPECT_NEAR(gSolver.vt[a], 0.0, 1e-9);
    // With the .NODESET dropped, the node sits near 2 V and the weak path gives about 1e-3 * 2 =
    // 0.002; a repeat of -1000 would mean that the .NODESET was applied again.
    for (size_t i = 1; i < sResiduals.size(); i++)
        EXPECT_NE(sResiduals[i][a], sResiduals[0][a]);

    // The operating point of another analysis never applies them.
    sResiduals.clear();
    ASSERT_EQ(solve(ANALYSIS_TRAN), OP_CONVERGED);
    EXPECT_DOUBLE_EQ(sResiduals[0][a], 0.0);
}

TEST_F(OperatingPoint, AFloatingNodeNamesItselfInTheFactorizationFailure) {
    int32_t a = node("A");
    int32_t b = node("FLOAT");
    force(a, 1.0);
    link();
    gCircuit.mOperatingPoint.mTryAll = 0;
    std::string console;
    EXPECT_EQ(solve(ANALYSIS_OP, &console), OP_NOT_CONVERGED);
    EXPECT_NE(console.find("Unable to solve the network, FLOAT seems to be totally high impedance"),
              std::string::npos)
        << console;
    EXPECT_EQ(gSolver.vt[b], 0.0);
}

TEST_F(OperatingPoint, AForcedDcPathHoldsAFloatingNodeUnlessDisabled) {
    int32_t a = node("A");
    int32_t b = node("FLOAT");
    force(a, 1.0); // an .IC entry, which is no DC path
    T_ForcedValue *path = dcpath_Append();
    ASSERT_NE(path, nullptr);
    path->mUnknown = b;
    path->mConductance = 1e-12;
    link();
    ASSERT_EQ(dcpath_GetCount(), 1);
    EXPECT_EQ(dcpath_GetEntry(0)->mUnknown, b);
    EXPECT_EQ(dcpath_GetEntry(1), nullptr);
    gCircuit.mOperatingPoint.mTryAll = 0;
    // A conductance of 1e-12 is enough to make the row solvable, and since the path pulls towards
    // the 0 V the node starts from, the result is exactly 0.
    EXPECT_EQ(solve(ANALYSIS_OP), OP_CONVERGED);
    EXPECT_EQ(gSolver.vt[b], 0.0);
    EXPECT_NEAR(gSolver.vt[a], 1.0, 1e-12);

    // The flag is set on the live entry without linking again, so it has to take effect at the
    // next solve.
    dcpath_GetEntry(0)->mFlags |= IC_DISABLED;
    std::string console;
    EXPECT_EQ(solve(ANALYSIS_OP, &console), OP_NOT_CONVERGED);
    EXPECT_NE(console.find("FLOAT seems to be totally high impedance"), std::string::npos)
        << console;
}

TEST_F(OperatingPoint, EveryHeuristicIsTriedInTableOrderWhenAllFail) {
    int32_t a = node("A");
    force(a, 1.0);
    link();
    // The selected row goes first and the others follow in table order without repeating it, hence
    // 2, 0, 1, 3, 4.
    gCircuit.mOperatingPoint.mHeuristics = 2;
    gCircuit.mOperatingPoint.mHelpGiven = 1; // 1e-4 down to 1e-12 by halves
    // Every row fails: each heuristic reports the limit at once.
    gCircuit.mOperatingPoint.mMaxIter = 0;
    EXPECT_EQ(solve(ANALYSIS_OP), OP_NOT_CONVERGED);
    // Each row plain then stepped (the stepping stops at its first failing solve).
    EXPECT_EQ(sRowsTried, (std::vector<int>{2, 2, 0, 0, 1, 1, 3, 3, 4, 4}));
    EXPECT_EQ(gCircuit.mOperatingPoint.mHeuristics, 4);
    EXPECT_EQ(gCircuit.mOperatingPoint.mConverged, 0);
}

TEST_F(OperatingPoint, ConvergenceAtTheLimitIterationIsAFailure) {
    int32_t a = node("A");
    force(a, 1.0);
    link();
    gCircuit.mOperatingPoint.mTryAll = 0;
    gCircuit.mOperatingPoint.mMaxIter = 2; // the plain Newton step settles in its second iteration
    EXPECT_EQ(solve(ANALYSIS_OP), OP_NOT_CONVERGED);
    gCircuit.mOperatingPoint.mMaxIter = 3;
    EXPECT_EQ(solve(ANALYSIS_OP), OP_CONVERGED);
}

TEST_F(OperatingPoint, ASchedulePassingItsStopIsKeptAndOneThatNeverDoesIsRefused) {
    struct Case {
        double mStart;
        double mStop;
        double mFactor;
        int16_t mValid;
    };
    // A schedule is valid if repeated multiplication by the factor gets from the start to the stop
    // or past it. Zero times 2 stays 0 and halving 1e-4 stays above -1, so both are refused. With
    // a factor of 1 the start must already be at or above the stop: 2e-4 passes for a stop of 1e-4
    // and 1e-6 does not. The last row grows away from its stop but is valid, because 1e-4 is
    // beyond 1e-12 from the beginning.
    const Case cases[] = {
        {1e-4, 1e-12, 0.5, 1}, {1e-12, 1e-4, 10.0, 1}, {1e-4, 1e-4, 1.0, 1}, {2e-4, 1e-4, 1.0, 1},
        {0.0, 1e-4, 2.0, 0},   {1e-4, -1.0, 0.5, 0},   {1e-6, 1e-4, 1.0, 0}, {1e-4, 1e-12, 2.0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mStart * 1000 + c.mFactor);
        gCircuit.mOperatingPoint.mHelpValues[0] = c.mStart;
        gCircuit.mOperatingPoint.mHelpValues[1] = c.mStop;
        gCircuit.mOperatingPoint.mHelpValues[2] = c.mFactor;
        testing::internal::CaptureStdout();
        EXPECT_EQ(op_CheckSteppingSchedule(), c.mValid);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("never reaches its end") != std::string::npos, !c.mValid) << out;
    }
}

std::string readFile(const std::string &inPath) {
    std::ifstream stream(inPath);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

bool exists(const std::string &inPath) {
    return std::ifstream(inPath).good();
}

// The analysis itself through its front end, with the circuit's files in a directory of the test.
class OperatingPointAnalysis : public OperatingPoint {
protected:
    void SetUp() override {
        OperatingPoint::SetUp();
        std::string base = testing::TempDir() + "korva_op_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name();
        mOpFile = base + ".op";
        mBackup = base + ".bop";
        mReport = base + ".rpt";
        for (const std::string &path : {mOpFile, mBackup, mReport})
            remove(path.c_str());
        snprintf(gSession.mOperatingPoint, sizeof gSession.mOperatingPoint, "%s", mOpFile.c_str());
        snprintf(gSession.mReport, sizeof gSession.mReport, "%s", mReport.c_str());
        // The base class marks an operating point analysis as running; run goes through the front
        // end from the idle state and the kind is expected to be 0 again afterwards.
        gRunState.mAnalysisKind = 0;
        gRunState.mRunning = 0;
    }

    void TearDown() override {
        gSession.mOperatingPoint[0] = '\0';
        gSession.mReport[0] = '\0';
        OperatingPoint::TearDown();
    }

    static int16_t run() {
        testing::internal::CaptureStdout();
        int16_t result = analysis_RunOp(ANALYSIS_OP, 1);
        testing::internal::GetCapturedStdout();
        return result;
    }

    std::string mOpFile;
    std::string mBackup;
    std::string mReport;
};

TEST_F(OperatingPointAnalysis, WritesItsFileAndAStoredStateIsReadBack) {
    int32_t a = node("A");
    force(a, 1.5);
    link();
    gCircuit.mOperatingPoint.mTryAll = 0;
    // The plain Newton step from zero settles in its second iteration, too late for a limit of 2;
    // from the stored state the first iteration has converged.
    gCircuit.mOperatingPoint.mMaxIter = 3;
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(gRunState.mAnalysisKind, 0);
    EXPECT_EQ(gCircuit.mOperatingPoint.mStale, 0);
    std::string written = readFile(mOpFile);
    EXPECT_NE(written.find("* Convergence obtained with row 0 heuristics\n"), std::string::npos)
        << written;
    EXPECT_NE(written.find("    A  =  1.5000000e+00 V.\n"), std::string::npos) << written;
    EXPECT_FALSE(exists(mReport)); // nothing was reported, so the empty report is gone

    // mUseLastOp is not set yet, so this run starts over from zero although vt holds 1.5, and the
    // limit of 2 fails it. Writing its file moves the converged one to the backup.
    gCircuit.mOperatingPoint.mMaxIter = 2;
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(exists(mBackup));
    EXPECT_NE(readFile(mOpFile).find("* ERROR: row 0 heuristics could not achieve convergence."),
              std::string::npos);

    // The failed run left its last iterate in the file; the stored state comes from the backup.
    ASSERT_EQ(rename(mBackup.c_str(), mOpFile.c_str()), 0);
    // Clears the solved value, so that converging within the limit of 2 depends on the state read
    // from the file.
    gSolver.vt[a] = 0.0;
    gCircuit.mOperatingPoint.mUseLastOp = 1;
    EXPECT_EQ(run(), 1);
    EXPECT_NE(readFile(mOpFile).find("* Initial state loaded from previous operating point file"),
              std::string::npos);
    EXPECT_NEAR(gSolver.vtdc[a], 1.5, 1e-12);
}

} // namespace
