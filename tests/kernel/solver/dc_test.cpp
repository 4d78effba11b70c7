// The DC transfer sweep: the values it steps through, one master-file row per converged point,
// the names it refuses, and the value it puts back at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/core/loaded_circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/mastertrace.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/settings.h"
#include "support/scratch.h"
#include "support/session.h"
#include "waves/master_format.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Gives each test a one-node circuit whose source file sits in a scratch directory, so the DC
// master file is found beside it as dc.dmf. Tests go through sweep(), which fills the settings,
// runs the analysis and reads that file back.
class DcSweep : public LoadedCircuit {
protected:
    void SetUp() override {
        LoadedCircuit::SetUp();
        settings_Reset(1);
        gBatchMode = 1;
        writeFile(mDir / "dc.cir", "* sweep\n");
        setLoadedCircuit((mDir / "dc.cir").c_str());
        gCircuit.mNodeCount = 1;
        addNode("OUT");
        gRunState.mSolution = mSolution;
        // Must agree with the length of mSolution, because the run state only holds a pointer to
        // that array.
        gRunState.mUnknownCount = 2;
        gRunState.mRunning = 1;
        gCircuit.mOptions.mNominalTemperature.mValue = 27.0;
        gCircuit.mOptions.mTemperature.mValue = 27.0;
    }

    // The settings are globals that outlive the fixture. Clearing gRunState also drops its pointer
    // to mSolution, which would dangle once this object is gone.
    void TearDown() override {
        gBatchMode = 0;
        gRunState = {};
        gCircuit.mDc = {};
        gCircuit.mLogAxis[ANALYSIS_DC] = 0;
        setLoadedCircuit(nullptr);
        LoadedCircuit::TearDown();
    }

    // Runs the sweep of a name with its master file open: the x of every row written, and the
    // text the sweep printed.
    std::vector<double> sweep(const char *inName, double inStart, double inStop, double inIncrement,
                              int32_t inCount, int32_t inLog, std::string *outText = nullptr) {
        T_DcSettings &dc = gCircuit.mDc;
        snprintf(dc.mName, sizeof dc.mName, "%s", inName);
        dc.mStart = inStart;
        dc.mStop = inStop;
        dc.mIncrement = inIncrement;
        dc.mCount = inCount;
        dc.mLog = inLog;
        // The logarithmic flag lives in two places, the sweep settings and the axis table, and
        // both are set from the same argument so that they agree.
        gCircuit.mLogAxis[ANALYSIS_DC] = static_cast<int16_t>(inLog);
        // The file is opened before capturing starts, so the returned text holds only what dc_Run
        // printed.
        EXPECT_EQ(output_OpenMasterFile(kAnalysisDc, 0), 1);
        CaptureStdout();
        dc_Run(nullptr, nullptr);
        std::string text = GetCapturedStdout();
        if (outText != nullptr)
            *outText = text;
        // Closing comes before the file is opened for reading, so that the rows still buffered
        // reach it.
        output_CloseMasterFile(kAnalysisDc);
        // Checked after every sweep, refused ones included: the point index must be back at 0 for
        // the next run.
        EXPECT_EQ(dc.mPointIndex, 0);

        std::vector<double> xs;
        FILE *stream = fopen((mDir / "dc.dmf").c_str(), "rb");
        int32_t count = 0;
        int32_t column = -1;
        // Even a refused sweep must leave a readable header. An empty result alone would not tell
        // "no rows" from "no file", so the second case is reported as a failure.
        if (stream == nullptr || !master_ReadHeader(stream, "V(OUT)", &count, &column, 0)) {
            ADD_FAILURE() << "no DC master file";
        } else {
            // A row is the swept x followed by one value for each of the count columns, hence
            // count + 1. The loop ends at the first incomplete row.
            std::vector<double> row(static_cast<size_t>(count) + 1);
            while (master_ReadDoubles(stream, count + 1, 0, row.data()) == count + 1)
                xs.push_back(row[0]);
        }
        if (stream != nullptr)
            fclose(stream);
        return xs;
    }

    ScratchDir mDir;
    double mSolution[2] = {0.0, 1.5};
};

// The count is a number of steps, so a sweep writes count + 1 rows: 0 to 5 in 5 steps gives six
// values, and a count of 0 gives the start value alone.
TEST_F(DcSweep, StepsThroughItsValues) {
    std::vector<double> decade;
    // Ten points per decade over the three decades from 1 to 1000: i from 0 to 30 gives 31 values,
    // which matches a count of 30.
    for (int i = 0; i <= 30; i++)
        decade.push_back(pow(10.0, i / 10.0));
    struct Case {
        double start, stop, increment;
        int32_t count, log;
        std::vector<double> expected;
    } cases[] = {
        {0, 5, 1, 5, 0, {0, 1, 2, 3, 4, 5}},
        // The step follows the direction of the sweep.
        {5, 0, 1, 5, 0, {5, 4, 3, 2, 1, 0}},
        {5, 0, -1, 5, 0, {5, 4, 3, 2, 1, 0}},
        {1, 1000, 10, 30, 1, decade},
        {2, 2, 1, 0, 0, {2}},
    };
    for (const Case &c : cases) {
        std::vector<double> xs =
            sweep("TEMPERATURE.VALUE", c.start, c.stop, c.increment, c.count, c.log);
        // Must stop the test on a mismatch, since the loop below indexes the expected values by
        // the number of rows read.
        ASSERT_EQ(xs.size(), c.expected.size()) << c.start << " " << c.stop;
        // The tolerance is relative, so an expected 0 has to be met exactly.
        for (size_t i = 0; i < xs.size(); i++)
            EXPECT_NEAR(xs[i], c.expected[i], 1e-9 * fabs(c.expected[i])) << i;
        EXPECT_EQ(gCircuit.mOperatingPoint.mConverged, 1);
        // The nominal temperature comes back at the end.
        EXPECT_EQ(gCircuit.mOptions.mTemperature.mValue, 27.0);
    }
}

// Each name fails at a different point: V1 has no dot, R1.TC1 has a device but no accepted field,
// R9.VALUE has an accepted field but no device, and R1.value passes both checks and fails on
// assignment.
TEST_F(DcSweep, RefusedNamesRecordNothing) {
    addDevice("R1", 0);
    struct Case {
        const char *name;
        const char *text;
    } cases[] = {
        {"V1", "Cannot start DC analysis (cannot find . in 'V1')"},
        {"R1.TC1", "Cannot start DC analysis (cannot find field (.Value, .Width or .Length) in "
                   "'R1.TC1')"},
        {"R9.VALUE", "Cannot start DC analysis (cannot find device 'R9')"},
        // The device exists, but its value cannot be set.
        {"R1.value", "DC analysis failed (cannot assign value to 'R1.value')"},
    };
    for (const Case &c : cases) {
        std::string text;
        EXPECT_TRUE(sweep(c.name, 0, 5, 1, 5, 0, &text).empty()) << c.name;
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        // A refused sweep must not leave an operating point marked as converged.
        EXPECT_EQ(gCircuit.mOperatingPoint.mConverged, 0) << c.name;
    }
}

// A power-up keeps its end state as the operating point whether or not it reached its duration;
// one that stopped early says so.
class Powerup : public LoadedCircuit {};

// Runs the power-up once with the running flag set and once with it cleared. The return value must
// follow the flag, while the operating point counts as converged in both cases.
TEST_F(Powerup, WarnsWhenItStopsEarly) {
    gBatchMode = 1;
    gCircuit.mPowerup.mDuration = 1e-7;
    gCircuit.mTransient.mDisplayStep = 1e-8;
    gRunState.mAnalysisKind = kAnalysisPowerup;
    for (int16_t running : {1, 0}) {
        gRunState.mRunning = running;
        // Cleared on each pass, so that the 1 checked below comes from this run and not from the
        // one before.
        gCircuit.mOperatingPoint.mConverged = 0;
        CaptureStdout();
        int16_t reached = powerup_Run(nullptr, nullptr);
        std::string text = GetCapturedStdout();
        EXPECT_EQ(reached, running);
        EXPECT_EQ(gCircuit.mOperatingPoint.mConverged, 1);
        EXPECT_EQ(text.find("power-up analysis stopped") != std::string::npos, running == 0)
            << text;
    }
    gRunState = {};
    gCircuit.mPowerup = {};
    gBatchMode = 0;
}

} // namespace
