#include "kernel/results/masterfile.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/tracestream.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/math.h"
#include "kernel/solver/runstate.h"
#include "kernel/viewer/rundisplay.h"

// STANDIN: the analysis front ends (report file, hook points, recovery point) are not built
// yet; the math analysis runs between the opening and the closing of its result files.
int16_t analysis_RunMath(int16_t inSuperpose) {
    void *window = nullptr;
    ViewerWindowContext *context = viewer_BeginAnalysis(kAnalysisMath, &window);
    trace_OpenStreams(kAnalysisMath, inSuperpose);
    if (!output_OpenMasterFile(kAnalysisMath, inSuperpose)) {
        trace_CloseStreams(kAnalysisMath);
        return 0;
    }
    gRunState.mAnalysisKind = kAnalysisMath;
    gRunState.mRunning = 1;
    int16_t finished = math_Run(context, inSuperpose == 0);
    gRunState.mRunning = 0;
    gRunState.mAnalysisKind = 0;
    trace_CloseStreams(kAnalysisMath);
    output_CloseMasterFile(kAnalysisMath);
    viewer_EndAnalysis(kAnalysisMath, window, context);
    return finished;
}
