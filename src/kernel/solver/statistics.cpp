/*
 * Prints the end-of-run report of a transient analysis from counters that other code fills in
 * while it runs. The entry point checks a preference, prints the time reached, then the logic part
 * and, when the circuit has nodes, the analog part. Small helpers pad each label to 60 columns so
 * that the values line up, and guard the averages against empty counts. The reset clears the run
 * statistics and must therefore come before a run, not between the run and its report.
 */
#include "kernel/solver/statistics.h"

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/signal.h"
#include "kernel/solver/converge.h"
#include "korva/messages.h"
#include "korva/plugin.h"
#include "korva/preferences.h"

namespace {

// Four significant digits, so large counts passed through here are rounded: 1234567 prints as
// 1.235e+06.
void line(const char *inLabel, double inValue) {
    KORVA_Message("%-60s: %.4lg\n", inLabel, inValue);
}

// For integer counts, which print in full instead of being rounded.
void count(const char *inLabel, int32_t inValue) {
    KORVA_Message("%-60s: %d\n", inLabel, inValue);
}

const char *methodName(int16_t inMethod) {
    switch (inMethod) {
    case METHOD_TRAP:
        return "TRAPEZOIDAL";
    case METHOD_GEAR:
        return "GEAR";
    case METHOD_BDF:
        return "BDF";
    // Any code other than the three above is reported as backward Euler.
    default:
        return "BACKWARD EULER";
    }
}

// Gives 0 for an empty count, so a run that computed no point prints 0 instead of dividing by
// zero.
double ratio(double inValue, double inCount) {
    return inCount > 0.0 ? inValue / inCount : 0.0;
}

// Two independent parts: the time point figures depend on the circuit having logic signals, the
// event figures on Verilog or VHDL signals or processes being present.
void printLogicStatistics() {
    const T_LogicCounters &logic = gLogicCounters;
    const T_LogicEventCounters &events = logic.mEvents;
    if (gCircuit.mLogicSignals.mCount > 0) {
        KORVA_Message("%-60s\n", "Logic statistics:");
        KORVA_Message(nullptr);
        line("Number of logic time points computed", gRunStatistics.mLogicPoints);
        line("Average logic time step",
             ratio(gRunStatistics.mLogicTimeSum, gRunStatistics.mLogicPoints));
        KORVA_Message("\n");
    }
    bool verilog = logic.mVerilogSignals > 0;
    bool vhdl = logic.mVhdlSignals > 0;
    if (!verilog && !vhdl && logic.mProcesses == 0 && logic.mVhdlProcesses == 0)
        return;
    // Printed even when there are processes but no signals of either language; the two blocks
    // below then stay out. A circuit with both languages gets both blocks.
    count("Number of logic propagated processes", events.mPropagatedProcesses);
    KORVA_Message("\n");
    if (verilog) {
        count("Number of Verilog nodes in circuit", logic.mVerilogSignals);
        count("Number of Verilog scheduled node event", events.mVerilogDriverEvents);
        count("Number of Verilog propagated node event", events.mVerilogPropagatedDriverEvents);
        count("Number of Verilog scheduled abstract event", events.mAbstractEvents);
        count("Number of Verilog scheduled variable event", events.mVerilogVariableEvents);
        count("Number of Verilog propagated variable event",
              events.mVerilogPropagatedVariableEvents);
        KORVA_Message("\n");
    }
    if (vhdl) {
        count("Number of VHDL signals in circuit", logic.mVhdlSignals);
        count("Number of VHDL scheduled driver events", events.mVhdlDriverEvents);
        count("Number of VHDL propagated driver events", events.mVhdlPropagatedDriverEvents);
        count("Number of VHDL useless driver events", events.mVhdlUselessDriverEvents);
        KORVA_Message("\n");
    }
}

void printAnalogStatistics() {
    const T_TransientSettings &transient = gCircuit.mTransient;
    const T_RunStatistics &run = gRunStatistics;
    KORVA_Message("%-60s\n", "Analog statistics:");
    KORVA_Message(nullptr);
    count("Number of analog nodes in circuit", gCircuit.mNodeCount);
    KORVA_Message("\n");
    KORVA_Message("%-60s: %s\n", "Integration algorithm", methodName(transient.mMethod));
    line("Minimum internal timestep", transient.mHmin);
    line("Maximum internal timestep", transient.mHmax);
    // Zero, the value the settings reset leaves, reads as BACKTRACK.
    KORVA_Message("%-60s: %s\n", "Synchronisation", transient.mSync ? "LOCKSTEP" : "BACKTRACK");
    KORVA_Message("%-60s: %d\n", "LTE control", transient.mLteControl);
    // The settings hold the voltage and current accuracies as tolerance objects, so the numbers
    // come from functions; the relative accuracy is a plain number and is read directly.
    line("Voltage accuracy", solver_VoltageAccuracy());
    line("Current accuracy", solver_CurrentAccuracy());
    line("Relative accuracy", transient.mRelativeAccuracy);
    KORVA_Message("\n");
    // The time reached divided by the points computed: 1e-6 s over 2000 points gives 5e-10.
    // Backtracked points are counted on a line of their own.
    line("Average analog time step", ratio(gCircuit.mTransient.mTime, run.mPointsComputed));
    line("Number of analog time points computed", run.mPointsComputed);
    line("Number of analog time points backtracked", run.mPointsBacktracked);
    line("Number of iterations", run.mIterations);
    // Only one significant digit is kept, so an average of 2.6 prints as 3.
    KORVA_Message("%-60s: %.1lg\n", "Average number of iterations per time point",
                  ratio(run.mIterations, run.mPointsComputed));
    line("Number of time step reductions due to non convergence", run.mReductionsConvergence);
    line("Number of time step reductions due to interface nodes", run.mReductionsInterface);
}

} // namespace

// Touches the run statistics alone; the logic signal and event counters in gLogicCounters keep
// their values.
void statistics_Reset() {
    gRunStatistics = {};
}

// Prints nothing unless the CPU times preference is on. The end time shown is the time actually
// reached, not the requested duration, so a run stopped early reports where it stopped.
void transient_PrintStatistics() {
    if (!KORVA_GetKernelCpuTimes(0))
        return;
    KORVA_Message(nullptr);
    KORVA_Message("Simulation run from time 0.0 to time %lg\n", gCircuit.mTransient.mTime);
    KORVA_Message("\n");
    printLogicStatistics();
    if (gCircuit.mNodeCount > 0)
        printAnalogStatistics();
}
