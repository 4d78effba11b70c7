#include "kernel/shell/dispatch.h"

#include <cstdio>

#include "kernel/core/circuit.h"
#include "kernel/shell/session.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/runstate.h"
#include "kernel/solver/transient.h"

namespace {

int16_t sLastAnalysisSucceeded = 0;

// A command that needs the circuit reloads it first when its files changed.
bool ensureCurrent() {
    if (session_IsUpToDate())
        return true;
    if (!gSession.mLoaded)
        return false;
    // STANDIN: interactively the circuit is reopened with its editor windows once they exist;
    // without windows it is loaded again.
    char netlist[kPathSize];
    snprintf(netlist, sizeof netlist, "%s", gSession.mNetlist);
    return session_LoadCircuit(netlist);
}

int16_t runAnalysis(int32_t inCommand) {
    if (!ensureCurrent())
        return 0;
    const T_SuperposeSettings &superpose = gSession.mSuperpose;
    switch (inCommand) {
    case kCommandOperatingPoint:
        return analysis_RunOp(1, 1);
    case kCommandDc:
        return analysis_RunDc(superpose.mDc);
    case kCommandPowerup:
        return analysis_RunPowerup(superpose.mPowerup);
    case kCommandTransient:
        return transient_Run(superpose.mTransient);
    case kCommandAc:
        return analysis_RunAc(superpose.mAc);
    case kCommandMath:
        if (!gCircuit.mMath.mDefined)
            return 0;
        // A parameter sweep that is set up runs the math analysis at each of its steps.
        return gCircuit.mSweep.mDefined ? runs_RunSweep(kAnalysisMath) : analysis_RunMath(0);
    default:
        return analysis_RunNoise(superpose.mNoise);
    }
}

} // namespace

int16_t frame_DispatchCommand(int32_t inCommand, int32_t) {
    int32_t command = inCommand & 0xFFFF;
    switch (command) {
    case kCommandOperatingPoint:
    case kCommandDc:
    case kCommandPowerup:
    case kCommandTransient:
    case kCommandAc:
    case kCommandNoise:
    case kCommandMath:
        // STANDIN: a paused run of the same kind is continued instead once the main loop and
        // its pause exist.
        sLastAnalysisSucceeded = runAnalysis(command);
        break;
    default:
        // STANDIN: the other commands arrive with the main window, its menus and dialogs.
        break;
    }
    return 1;
}

int16_t frame_LastAnalysisSucceeded() {
    return sLastAnalysisSucceeded;
}
