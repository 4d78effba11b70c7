// A host that runs the transient analysis point by point, each time to the point the kernel
// says comes next, against one uninterrupted run of the same circuit; and the logic signals'
// drivers and times that such a host feeds and reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "korva/circuit.h"
#include "korva/shell.h"
#include "korva/transient.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

// The points the run computed, from the last progress line a batch context prints.
double hostStepping_PointsComputed(const std::string &inOutput) {
    size_t at = inOutput.rfind("Tp:");
    return at == std::string::npos ? -1.0 : std::stod(inOutput.substr(at + 3));
}

class HostStepping : public ::testing::Test {
protected:
    void SetUp() override { mContext = KORVA_InitPraxo(0); }
    void TearDown() override { KORVA_FinalizePraxo(mContext); }
    void *mContext = nullptr;
};

// A pulse through an RC low-pass: the step grows after each edge as far as each method lets it.
// Stepping to the announced points must compute the same points (a host that never let the
// step grow needed millions of calls here) and reach the same voltage.
TEST_F(HostStepping, RunningToTheAnnouncedPointComputesTheUninterruptedRunsPoints) {
    for (const char *method : {"", ".METHOD GEAR\n", ".METHOD BDF\n"}) {
        SCOPED_TRACE(method);
        std::string netlist = tempPath(".cir");
        writeFile(netlist, std::string("* rc pulse\nV1 IN 0 PWL(0 0 1n 1 2u 1 2.5u 0)\n"
                                       "R1 IN OUT 1k\nC1 OUT 0 1n\n.TRAN 10n 5u\n") +
                               method + ".END\n");
        struct Run {
            int16_t started = 0;
            int16_t more = 1;
            double time = 0.0;
            int32_t calls = 0;
            bool synchronised = true;
            double out = -7.0;
            double points = -1.0;
        } whole, stepped;
        for (Run *run : {&whole, &stepped}) {
            ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
            std::string output =
                captured([run, &whole] {
                    run->started = KORVA_SimulationTransientInit();
                    if (run == &whole) {
                        run->more = KORVA_SimulationTransientRun(5e-6);
                        run->time = 5e-6;
                    }
                    while (run->started && run->more && run->synchronised && run->calls < 20000) {
                        double next = KORVA_FindNextTimePoint();
                        run->synchronised = next > run->time;
                        run->time = next;
                        run->more = KORVA_SimulationTransientRun(next);
                        run->calls++;
                    }
                    KORVA_GetNodeVoltage(KORVA_GetAnalogNodeIndex("OUT"), &run->out);
                    KORVA_SimulationTransientEnd();
                }).first;
            run->points = hostStepping_PointsComputed(output);
            EXPECT_EQ(run->started, 1);
            EXPECT_EQ(run->more, 0);
            EXPECT_TRUE(run->synchronised);
            EXPECT_NEAR(run->time, 5e-6, 1e-15);
        }
        ASSERT_GT(whole.points, 0.0);
        EXPECT_EQ(stepped.points, whole.points);
        EXPECT_LE(stepped.calls, whole.points + 5);
        EXPECT_NEAR(stepped.out, whole.out, 1e-6);
    }
}

// A run-until time short of the announced point lands there; the next call takes the step it
// interrupted again instead of starting from the shortened one.
TEST_F(HostStepping, AnEarlierStopKeepsTheStepForTheNextPoint) {
    std::string netlist = tempPath(".cir");
    writeFile(netlist, "* rc\nV1 IN 0 PWL(0 0 1n 1)\nR1 IN OUT 1k\nC1 OUT 0 1n\n.TRAN 10n 5u\n"
                       ".END\n");
    ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
    double step = 0.0;
    double next = 0.0;
    captured([&] {
        if (KORVA_SimulationTransientInit() && KORVA_SimulationTransientRun(1e-6)) {
            step = KORVA_FindNextTimePoint() - 1e-6;
            if (KORVA_SimulationTransientRun(1e-6 + step / 4.0))
                next = KORVA_FindNextTimePoint();
        }
        KORVA_SimulationTransientEnd();
    });
    ASSERT_GT(step, 1e-9);
    EXPECT_DOUBLE_EQ(next, 1e-6 + step / 4.0 + step);
}

// A stimulus drives its signals: the driver a host is handed takes its transactions; a module
// input that nothing drives has none.
TEST_F(HostStepping, ALogicSignalHandsItsDriverToTheHost) {
    std::string netlist = tempPath(".cir");
    writeFile(netlist, "* multiplier\n.LIB \"$KORVA_ROOT/lib/cmodules\"\n"
                       ".WAVEFORM\n100 A[7:0] = DEC 0 ; B[7:0] = DEC 1\nFINISH\n"
                       "Z1 IN( A[7:0] B[7:0] C[15:0] ) OUT( P[16:0] ) PAR( 1N ) "
                       "DMOD_MULTIPLIER88\nR1 N 0 1K\nV1 N 0 1\n.TRAN 10N 300N\n.END\n");
    T_Z3AVHandle driver = nullptr;
    T_Z3AVHandle undriven = &driver;
    int16_t scheduled = -1;
    int32_t a0Value = -7;
    double times[2] = {-7.0, -7.0};
    captured([&] {
        if (!KORVA_LoadCircuit(netlist.c_str()) || !KORVA_SimulationTransientInit())
            return;
        driver = KORVA_GetLogicDriverIndex(KORVA_GetLogicSignalIndex("A[0]"));
        undriven = KORVA_GetLogicDriverIndex(KORVA_GetLogicSignalIndex("C[0]"));
        scheduled = KORVA_ScheduleLogicDriverIntegerAbs(driver, Z3AV_LOGIC_1, 150e-9, 0);
        if (KORVA_SimulationTransientRun(160e-9)) {
            a0Value = KORVA_GetLogicSignalInteger(KORVA_GetLogicSignalIndex("A[0]"));
            times[0] = KORVA_GetSimulationAnalogTime();
            times[1] = KORVA_GetSimulationLogicTime();
        }
        KORVA_SimulationTransientEnd();
    });
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver, KORVA_GetDriverOfLogicSignalIndex(KORVA_GetLogicSignalIndex("A[0]")));
    EXPECT_EQ(undriven, nullptr);
    EXPECT_EQ(KORVA_GetLogicDriverIndex(-1), nullptr);
    EXPECT_EQ(scheduled, 1);
    EXPECT_EQ(a0Value, Z3AV_LOGIC_1);
    EXPECT_EQ(times[0], 160e-9);
    EXPECT_EQ(times[1], 160e-9);
}

} // namespace
