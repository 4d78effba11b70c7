// The DC transfer analysis, which steps a device value or the temperature and computes an
// operating point at each value, and the power-up analysis, which reaches the operating point
// by a transient from zero while the sources ramp up.
#include "kernel/solver/analyses.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/devicekind.h"
#include "kernel/core/formula.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/devices/families.h"
#include "kernel/logic/delta.h"
#include "kernel/results/erc.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/output.h"
#include "kernel/results/toggle.h"
#include "kernel/solver/dcsweep.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/op.h"
#include "kernel/solver/opfile.h"
#include "kernel/solver/solver.h"
#include "kernel/solver/transient.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/messages.h"
#include "korva/shell.h"

namespace {

constexpr int32_t kDcErrorBox = 0x10;
constexpr int kDcNameSize = 1024;

// What the sweep sets: the temperature, or a field of a device.
struct T_SweptValue {
    bool mTemperature;
    int32_t mKind;
    int32_t mIndex;
    char mDevice[kDcNameSize];
    const char *mField;
};

// Splits "device.field" at its last '.'; false after the error box.
bool findSweptValue(const char *inName, T_SweptValue *outSwept) {
    const char *dot = strrchr(inName, '.');
    if (dot == nullptr) {
        KORVA_MessageBox(kDcErrorBox, "Cannot start DC analysis (cannot find . in '%s')", inName);
        return false;
    }
    outSwept->mField = dot + 1;
    if (strcasecmp(outSwept->mField, "VALUE") != 0 && strcasecmp(outSwept->mField, "WIDTH") != 0 &&
        strcasecmp(outSwept->mField, "LENGTH") != 0) {
        KORVA_MessageBox(kDcErrorBox,
                         "Cannot start DC analysis (cannot find field (.Value, .Width or .Length) "
                         "in '%s')",
                         inName);
        return false;
    }
    snprintf(outSwept->mDevice, sizeof outSwept->mDevice, "%.*s", static_cast<int>(dot - inName),
             inName);
    outSwept->mTemperature = strcasecmp(inName, "TEMPERATURE.VALUE") == 0;
    if (!outSwept->mTemperature &&
        !device_KindFromName(outSwept->mDevice, &outSwept->mKind, &outSwept->mIndex)) {
        KORVA_MessageBox(kDcErrorBox, "Cannot start DC analysis (cannot find device '%s')",
                         outSwept->mDevice);
        return false;
    }
    return true;
}

// False when the user stopped the run.
bool keepRunning() {
    const T_Options &options = gCircuit.mOptions;
    if (!gBatchMode && !options.mExclusive && !options.mFullExclusive)
        ui_PumpOneMessage();
    return runstate_KeepRunning() != 0;
}

// Writes (and draws) one point of every trace of the DC kind.
void recordPoint(ViewerWindowContext *inContext, double inValue, int16_t) {
    double x = gCircuit.mLogAxis[ANALYSIS_DC] ? log(inValue) : inValue;
    viewer_RecordAnalogSamples(inContext, kAnalysisDc, x, 1);
}

} // namespace

int16_t dc_Run(void *, ViewerWindowContext *inContext) {
    T_Circuit &c = gCircuit;
    T_DcSettings &dc = c.mDc;
    T_OperatingPointSettings &op = c.mOperatingPoint;
    double vmin = op.mVmin;
    double vmax = op.mVmax;
    if (dc.mName[0] == 'V') {
        op.mVmin = std::min({op.mVmin, dc.mStart, dc.mStop});
        op.mVmax = std::max({op.mVmax, dc.mStop, dc.mStart});
    }
    erc_ResetViolations(kAnalysisDc);
    op.mConverged = 1;

    double step = fabs(dc.mIncrement);
    bool down = dc.mStop <= dc.mStart;
    double factor = 1.0;
    if (dc.mLog == 1) {
        factor = pow(10.0, 1.0 / step);
        if (down)
            factor = 1.0 / factor;
    } else if (down) {
        step = -step;
    }

    // The first point writes the operating-point file; a failed write fails the sweep.
    int16_t written = 1;
    T_SweptValue swept = {};
    if (!findSweptValue(dc.mName, &swept)) {
        op.mConverged = 0;
    } else {
        double value = dc.mStart;
        int16_t first = 1;
        int32_t previousIterations = -1;
        for (dc.mPointIndex = 0; op.mConverged && dc.mPointIndex <= dc.mCount; dc.mPointIndex++) {
            if (!keepRunning())
                break;
            if (swept.mTemperature) {
                c.mOptions.mTemperature.mValue = value;
            } else if (!dcsweep_SetDeviceValue(swept.mKind, swept.mIndex, swept.mField, value)) {
                op.mConverged = 0;
                KORVA_MessageBox(kDcErrorBox, "DC analysis failed (cannot assign value to '%s')",
                                 dc.mName);
                break;
            }
            int32_t iterations = 0;
            if (dc.mPointIndex == 0) {
                op_Run(nullptr, ANALYSIS_DC, &written);
            } else {
                int16_t stepping = 0;
                op_TryHeuristics(nullptr, ANALYSIS_DC, &stepping, &iterations);
            }
            // A rule that asks to abort ends the sweep before the point is recorded.
            if (op.mConverged) {
                int16_t pause = 0;
                int16_t abort = 0;
                erc_CheckPoint(kAnalysisDc, 0.0, 0.0, &pause, &abort);
                if (abort)
                    break;
                if (pause)
                    KORVA_SimulationPause();
            }
            if (iterations != previousIterations && dc.mPointIndex > 0)
                KORVA_SetMessageInPromptBar("Number of iterations: %3d", iterations);
            previousIterations = iterations;
            if (inContext != nullptr)
                viewer_DrawProgressMarker(inContext, value, static_cast<int16_t>(dc.mLog == 1));
            if (op.mConverged) {
                recordPoint(inContext, value, first);
                trace_AppendRealPoint(kAnalysisDc, value);
                first = 0;
            } else {
                KORVA_MessageBox(kDcErrorBox, "DC analysis failed when %s was set to %13.5e",
                                 dc.mName, value);
            }
            trace_ShiftFormulaTraces(kAnalysisDc);
            value = dc.mLog == 1 ? value * factor : value + step;
        }
        if (swept.mTemperature) {
            c.mOptions.mTemperature.mValue = c.mOptions.mNominalTemperature.mValue;
            circuit_SetTemperature(c.mOptions.mNominalTemperature.mValue + 273.15);
        } else {
            dcsweep_RestoreDeviceValue(swept.mKind, swept.mIndex, swept.mField);
        }
        erc_ReportSummary(kAnalysisDc);
    }
    op.mVmin = vmin;
    op.mVmax = vmax;
    dc.mPointIndex = 0;
    return op.mConverged && written ? 1 : 0;
}

int16_t powerup_Run(void *inWindow, ViewerWindowContext *inContext) {
    T_Solver &s = gSolver;
    runstate_SetAnalogTime(0.0);
    logic_SetLogicTime(0.0);
    vord_InitializeModules(gCircuit.mOptions.mTemperature.mValue + 273.15);
    for (double *vector : {s.vtm3, s.vtm2, s.vtm1, s.vt})
        if (vector != nullptr)
            std::fill(vector, vector + s.mUnknownCount, 0.0);
    // The first row is written from this zero state before any device is loaded at it: the
    // currents the previous analysis left in the records must not pass for its currents.
    device_ClearCurrents();
    double duration = gCircuit.mPowerup.mDuration;
    if (transient_Start(inWindow, inContext, duration))
        transient_MainLoop(inWindow, inContext, duration);
    transient_End(inWindow, inContext, 0);
    int16_t toggled = toggle_Close();
    int16_t reached = transient_ReachedEnd();
    // The end state is the operating point even when the run stopped early; the user is told.
    if (!reached)
        KORVA_Warning("power-up analysis stopped at %g s before its duration %g s: its end "
                      "state is kept as the operating point\n",
                      gCircuit.mTransient.mTime, duration);
    // The rotation after the last accepted point left it in vtm1.
    if (s.vt != nullptr && s.vtm1 != nullptr)
        std::copy(s.vtm1, s.vtm1 + s.mUnknownCount, s.vt);
    op_StoreSolution();
    gCircuit.mOperatingPoint.mConverged = 1;
    vord_FinalizeModules();
    return op_WriteResultFiles(OP_CONVERGED, 0, 1, 0) && toggled ? reached : 0;
}
