// The math analysis evaluates formulas without solving the circuit. The value of the stepped
// parameter is computed from its step number rather than summed, so that a long linear sweep
// does not drift, and the stop value is reached within a small fraction of a step.
#include "kernel/solver/math.h"

#include <cmath>
#include <cstring>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

constexpr int32_t kMathReasonSize = 1024;
constexpr int32_t kOkBox = 0x0;
// A value within this part of a step (of the stop, in decades) past the stop still counts as
// the stop.
constexpr double kStopTolerance = 1e-9;

// The scope a parameter's text is evaluated in: its instance path for a local one.
std::string scopeOf(const T_Param &inParam) {
    if ((inParam.mFlags & PARAM_LOCAL) == 0)
        return "";
    const char *separator = strrchr(inParam.mKey, gCircuit.mOptions.mHierChar);
    return separator != nullptr ? std::string(inParam.mKey, separator) : "";
}

// Re-evaluates every parameter but the stepped one and the skipped one from its text.
bool reevaluate(int32_t inStepped, int32_t inSkip) {
    T_ParamTable &params = gCircuit.mParams;
    for (int32_t i = 0; i < param_GetCount(&params, 0); i++) {
        T_Param *param = param_GetEntry(&params, i);
        if (i == inStepped || i == inSkip || param == nullptr || param->mText == nullptr)
            continue;
        std::string scope = scopeOf(*param);
        char reason[kMathReasonSize] = "";
        double value = 0.0;
        if (!KORVA_ExtractValue(scope.empty() ? nullptr : scope.c_str(), param->mText, &value,
                                reason, kMathReasonSize)) {
            KORVA_MessageBox(kOkBox, "%s", reason);
            return false;
        }
        param->mValue = value;
    }
    return true;
}

// The value of step k (from 0), false past the end of the sweep.
bool stepValue(const T_MathSettings &inMath, int32_t inStep, double &outValue) {
    switch (inMath.mMode) {
    case MATH_LIST:
        if (inStep >= inMath.mCount)
            return false;
        outValue = inMath.mValues[inStep];
        return true;
    case MATH_LINEAR: {
        const bool descending = inMath.mStart >= inMath.mStop;
        const double step = descending ? -inMath.mStep : inMath.mStep;
        outValue = inMath.mStart + inStep * step;
        const double margin = kStopTolerance * inMath.mStep;
        return descending ? outValue >= inMath.mStop - margin : outValue <= inMath.mStop + margin;
    }
    default:
        outValue = inMath.mStart * std::pow(inMath.mStep, inStep);
        return outValue <= inMath.mStop + kStopTolerance * std::fabs(inMath.mStop);
    }
}

// The samples of the math traces and their drawing, in a window.
void recordTraces(double inValue) {
    for (ViewerTrace *trace = gResultLists.mTraces[kAnalysisMath]; trace != nullptr;
         trace = trace->mNext) {
        double value = 0.0;
        int32_t index = param_GetIndex(&gCircuit.mParams, nullptr, trace->mName, 0);
        if (trace->mName == nullptr || !param_GetValue(&gCircuit.mParams, index, &value))
            continue;
        const double sample[] = {inValue, value};
        stream_Write(sample, sizeof sample[0], 2, &trace->mSamples);
        viewer_DrawRunPoint(trace, inValue, value);
    }
}

} // namespace

int16_t math_Run(void *inWindow, ViewerWindowContext *inContext, int16_t inFirstCall) {
    gResultLists.mXStart[kAnalysisMath] = gCircuit.mMath.mStart;
    gResultLists.mXEnd[kAnalysisMath] = gCircuit.mMath.mStop;
    if (inContext != nullptr) {
        // The window shows the stepped range; its frames and scales follow on the first call.
        inContext->mXFrom = gCircuit.mMath.mStart;
        inContext->mXTo = gCircuit.mMath.mStop;
        if (inFirstCall)
            viewer_RedrawWindow(inWindow, inContext, -1);
        viewer_LayoutTraces(inContext);
    }
    const int32_t skip = gRunMode == RUNMODE_SWEEP ? gCircuit.mSweep.mParamIndex : -1;
    return math_Sweep(inWindow, skip);
}

int16_t math_Sweep(void *inWindow, int32_t inSkip) {
    const T_MathSettings &math = gCircuit.mMath;
    const int32_t stepped =
        math.mName != nullptr ? param_GetIndex(&gCircuit.mParams, nullptr, math.mName, 0) : -1;
    if (stepped < 0 || math.mMode < MATH_LIST || math.mMode > MATH_DECADE)
        return 0;
    T_Param *param = param_GetEntry(&gCircuit.mParams, stepped);
    double value = 0.0;
    for (int32_t step = 0; stepValue(math, step, value); step++) {
        param->mValue = value;
        if (!reevaluate(stepped, inSkip))
            return 0;
        trace_AppendMathPoint(value);
        if (inWindow == nullptr)
            continue;
        if (!gCircuit.mOptions.mExclusive) {
            ui_PumpOneMessage();
            if (!gRunState.mRunning)
                return 0;
        }
        recordTraces(value);
    }
    return 1;
}
