#include "kernel/solver/statistics.h"

#include <ctime>
#include <new>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/signal.h"
#include "kernel/shell/preferences.h"
#include "kernel/solver/converge.h"
#include "korva/messages.h"
#include "korva/plugin.h"

T_RunStatistics gRunStatistics = {};

namespace {

constexpr int kActivities = 7;

struct T_CpuTimes {
    int32_t mCurrent; // activity, kActivityNone when none runs
    double mRunStart; // milliseconds of processor time
    double mTotal;
    double mStart[kActivities];
    double mSum[kActivities];
};

constexpr const char *kActivityNames[kActivities] = {
    "device evaluations",  "factorizations",   "resolutions",     "convergence checks",
    "digital evaluations", "waveform display", "relaxation loops"};

T_CpuTimes *sCpuTimes = nullptr;

double milliseconds() {
    return static_cast<double>(clock()) * 1000.0 / CLOCKS_PER_SEC;
}

void line(const char *inLabel, double inValue) {
    KORVA_Message("%-60s: %.4lg\n", inLabel, inValue);
}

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
    default:
        return "BACKWARD EULER";
    }
}

double ratio(double inValue, double inCount) {
    return inCount > 0.0 ? inValue / inCount : 0.0;
}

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
    KORVA_Message("%-60s: %s\n", "Synchronisation", transient.mSync ? "LOCKSTEP" : "BACKTRACK");
    KORVA_Message("%-60s: %d\n", "LTE control", transient.mLteControl);
    line("Voltage accuracy", solver_VoltageAccuracy());
    line("Current accuracy", solver_CurrentAccuracy());
    line("Relative accuracy", transient.mRelativeAccuracy);
    KORVA_Message("\n");
    line("Average analog time step", ratio(gCircuit.mTransient.mTime, run.mPointsComputed));
    line("Number of analog time points computed", run.mPointsComputed);
    line("Number of analog time points backtracked", run.mPointsBacktracked);
    line("Number of iterations", run.mIterations);
    KORVA_Message("%-60s: %.1lg\n", "Average number of iterations per time point",
                  ratio(run.mIterations, run.mPointsComputed));
    line("Number of time step reductions due to non convergence", run.mReductionsConvergence);
    line("Number of time step reductions due to interface nodes", run.mReductionsInterface);
}

} // namespace

void statistics_Reset() {
    gRunStatistics = {};
}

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

int16_t cputime_Init() {
    if (!KORVA_GetKernelCpuTimes(0))
        return 0;
    cputime_Free();
    sCpuTimes = new (std::nothrow) T_CpuTimes{};
    if (sCpuTimes == nullptr) {
        KORVA_Error("unable to initialize CPU time logging (out of memory)\n");
        return 0;
    }
    sCpuTimes->mCurrent = kActivityNone;
    return 1;
}

void cputime_Free() {
    delete sCpuTimes;
    sCpuTimes = nullptr;
}

void cputime_Begin() {
    if (sCpuTimes != nullptr)
        sCpuTimes->mRunStart = milliseconds();
}

void cputime_End() {
    if (sCpuTimes != nullptr)
        sCpuTimes->mTotal = milliseconds() - sCpuTimes->mRunStart;
}

void cputime_Start(int16_t inActivity) {
    if (sCpuTimes == nullptr || inActivity < 0 || inActivity >= kActivities)
        return;
    if (sCpuTimes->mCurrent != kActivityNone)
        cputime_Stop(static_cast<int16_t>(sCpuTimes->mCurrent));
    sCpuTimes->mStart[inActivity] = milliseconds();
    sCpuTimes->mCurrent = inActivity;
}

void cputime_Stop(int16_t inActivity) {
    if (sCpuTimes == nullptr || inActivity < 0 || inActivity >= kActivities)
        return;
    sCpuTimes->mSum[inActivity] += milliseconds() - sCpuTimes->mStart[inActivity];
    sCpuTimes->mCurrent = kActivityNone;
}

int16_t cputime_Print() {
    if (sCpuTimes == nullptr)
        return 0;
    KORVA_Message(nullptr);
    KORVA_Message("CPU time spent in:\n");
    double accounted = 0.0;
    for (int i = 0; i < kActivities; i++) {
        KORVA_Message("     - %-20s: %.3lg seconds\n", kActivityNames[i],
                      sCpuTimes->mSum[i] * 0.001);
        accounted += sCpuTimes->mSum[i];
    }
    KORVA_Message("     - %-20s: %.3lg seconds\n", "other routines",
                  (sCpuTimes->mTotal - accounted) * 0.001);
    KORVA_Message("\n");
    KORVA_Message("     - %-20s: %.3lg seconds\n", "total", sCpuTimes->mTotal * 0.001);
    KORVA_Message(nullptr);
    return 1;
}
