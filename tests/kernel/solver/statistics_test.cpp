// End-of-run statistics and CPU accounting stay silent while the kernel preference is off.
#include <gtest/gtest.h>

#include "kernel/core/cputime.h"
#include "kernel/solver/statistics.h"
#include "solver_circuit.h"

namespace {

// Adds nothing to SolverCircuit; it only gives the suite its own name.
class Statistics : public SolverCircuit {};

TEST_F(Statistics, WithThePreferenceOffNothingIsAccountedOrPrinted) {
    addSpiceNode("A");
    // A nonzero count gives the reset at the end something to clear.
    gRunStatistics.mPointsComputed = 10.0;
    auto [out, err] = captured([] {
        EXPECT_EQ(cputime_Init(), 0);
        cputime_Begin();
        cputime_Start(kActivityDevices);
        // The solve activity starts while the devices activity is still running, so nested
        // accounting must stay silent too.
        cputime_Start(kActivitySolve);
        cputime_Stop(kActivitySolve);
        cputime_End();
        EXPECT_EQ(cputime_Print(), 0);
        transient_PrintStatistics();
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    statistics_Reset();
    EXPECT_EQ(gRunStatistics.mPointsComputed, 0.0);
}

} // namespace
