// The AC sweep: at every frequency of the grid the circuit is linearised at its operating point,
// the complex matrix factored (with a new pivot order at the first point, every tenth point and
// after a failed factorization) and solved, and the point recorded.
#include "kernel/solver/ac.h"
#include "kernel/compiled/zmodule.h"

#include <algorithm>
#include <cmath>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/results/tracestream.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/converge.h"
#include "kernel/solver/link.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/sensitivity.h"
#include "kernel/solver/smallsignal.h"
#include "kernel/solver/solver.h"
#include "kernel/viewer/draw.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/messages.h"
#include "korva/smallsignal.h"
#include "sparse/sparse.h"

namespace {

constexpr int32_t kAcErrorBox = 0x10;
constexpr int32_t kAcMessageSize = 1024;
constexpr int32_t kReorderPeriod = 10;

// omega CAPAMIN on the diagonal of every node that gets CAPAMIN in the time domain.
void addNodeCapacitances() {
    double capamin = gCircuit.mOptions.mCapamin.mValue;
    if (capamin == 0.0)
        return;
    // The imaginary part of the admittance jωC. At 1 kHz, a CAPAMIN of 1e-12 adds about 6.28e-9.
    double susceptance = gSmallSignalOmega * capamin;
    // Starts at 1 because index 0 is ground, whose solution is held at zero.
    for (int32_t node = 1; node <= gCircuit.mNodeCount; node++) {
        const T_AnalogNode *record = nametable_GetRecord(&gCircuit.mAnalogNodes, node);
        if (record == nullptr || (record->mConnection & NODE_SPICE) == 0)
            continue;
        // Added to what the devices have already put there, so the matrix must have been cleared
        // for this point. A node without a diagonal element is passed over.
        if (T_SparseElement *diagonal = sparse_FindElement(gSolver.mMatrix, node, node))
            diagonal->mImag += susceptance;
    }
}

// The samples of the analysis's traces at f.
void appendTraceSamples(bool inFirst, double inFrequency) {
    for (ViewerTrace *trace = gResultLists.mTraces[kAnalysisAc]; trace != nullptr;
         trace = trace->mNext)
        if (trace->mForm == TRACE_ANALOG) {
            // Computed once, so the stored sample and the point drawn during the run agree. The
            // first-point flag is handed on to the evaluation.
            double value = trace_GetSmallSignalValue(trace, inFirst ? 1 : 0, inFrequency);
            trace_AppendSample(trace, inFrequency, value);
            viewer_DrawRunPoint(trace, inFrequency, value);
        }
}

// Whether anything reads the devices' small-signal currents: print-all, the sensitivities, or
// an item of the AC list that is not a node voltage (currents, formulas, internal variables).
bool currentsRead() {
    if (gCircuit.mAc.mSensitivities || output_GetPrintAll(&gResultLists))
        return true;
    for (const T_OutputItem *item = gResultLists.mItems[kAnalysisAc]; item != nullptr;
         item = item->mNext)
        if (item->mKind != OUTPUT_VOLTAGE)
            return true;
    return false;
}

} // namespace

// The step is a factor on a logarithmic grid and a difference on a linear one; ac_NextFrequency
// depends on the flag stored beside it.
T_FrequencyGrid ac_MakeGrid(int16_t inLog) {
    const T_AcSettings &ac = gCircuit.mAc;
    T_FrequencyGrid grid = {inLog, ac.mFstart, 0.0, 0.0};
    if (inLog) {
        grid.mStep = pow(10.0, 1.0 / ac.mPoints);
        // Half a step beyond the stop keeps rounding from dropping the last point. With 10 points
        // per decade up to 1000 Hz, the factor is about 1.259 and the limit about 1122 Hz.
        grid.mLimit = ac.mFstop * pow(10.0, 1.0 / (2.0 * ac.mPoints));
    } else {
        grid.mStep = (ac.mFstop - ac.mFstart) / ac.mPoints;
        // From 10 to 110 Hz with 10 points, the step is 10 and the limit 115, which gives 11
        // frequencies.
        grid.mLimit = ac.mFstop + grid.mStep / 2.0;
    }
    return grid;
}

void ac_ShowSweepProgress(const T_FrequencyGrid &inGrid, double inFrequency) {
    if (gBatchMode)
        return;
    double done = 0.0;
    // Measured against the limit, not the stop, so the last point falls short of the full share:
    // 110 Hz on a grid from 10 to a limit of 115 shows 95 percent.
    if (!inGrid.mLog)
        done = (inFrequency - inGrid.mStart) / (inGrid.mLimit - inGrid.mStart);
    else if (inGrid.mStart > 0.0 && inFrequency > 0.0)
        done = std::log10(inFrequency / inGrid.mStart) / std::log10(inGrid.mLimit / inGrid.mStart);
    // A grid of one frequency is done at its first point.
    int32_t percent = std::isfinite(done) ? static_cast<int32_t>(std::lround(100.0 * done)) : 100;
    percent = std::clamp(percent, 0, 100);
    int32_t count = gRunState.mRunCount > 0 ? gRunState.mRunCount : 1;
    // The runs share one bar, with 100 units for each. Halfway through the second of four runs, it
    // stands at 150 of 400.
    ui_SetProgress(100 * count, percent + 100 * gRunState.mRunIndex);
}

bool ac_NextFrequency(const T_FrequencyGrid &inGrid, double *ioFrequency) {
    double next = inGrid.mLog ? *ioFrequency * inGrid.mStep : *ioFrequency + inGrid.mStep;
    // Written as a negation so that a NaN also ends the sweep. It stops a step that makes no
    // progress, such as a zero step or a logarithmic grid starting at 0 Hz, which would otherwise
    // loop forever. The caller's frequency is left unchanged on false.
    if (!(next > *ioFrequency) || next > inGrid.mLimit)
        return false;
    *ioFrequency = next;
    return true;
}

// Sets the fields that loading and current calculation have in common. The two vectors are the
// caller's and are referenced, not copied.
void ac_FillRecord(TRANS_PARAM_BIM *outBim, double *inReal, double *inImag) {
    const T_Options &options = gCircuit.mOptions;
    double gmin = options.mGmin.mValue;
    *outBim = {};
    outBim->mGminUseMultiplicity = options.mGminUseMultiplicity;
    outBim->mGminInDeviceCurrent = options.mGminInDeviceCurrent;
    // Each of these three conductances falls back to GMIN when its own option was not given.
    outBim->mGdsmos = options.mGdsmosGiven ? options.mGdsmos.mValue : gmin;
    outBim->mGbdsmos = options.mGbdsmosGiven ? options.mGbdsmos.mValue : gmin;
    outBim->mGminjunc = options.mGminjuncGiven ? options.mGminjunc.mValue : gmin;
    outBim->omega = gSmallSignalOmega;
    outBim->mTime = gCircuit.mTransient.mTime;
    outBim->mPowerupRise = gCircuit.mPowerup.mRiseTime;
    outBim->mPowerupRamp = 1.0;
    outBim->mPowerupDone = 0;
    outBim->ires = inReal;
    outBim->jires = inImag;
    outBim->vt = gSolver.vt;
}

// Adds the contributions for the present gSmallSignalOmega to the matrix and right-hand side.
// These accumulate, so ac_FactorPoint clears both before each call; loading twice without that
// would double the circuit.
void ac_LoadMatrix() {
    TRANS_PARAM_BIM bim;
    ac_FillRecord(&bim, gSolver.ires, gSolver.jires);
    bim.mAnalysis = gRunState.mAnalysisKind;
    // Requested once per load, so a load repeated after a failed factorization asks for it again.
    bim.mToggle = solver_InvertToggle();
    bim.vt_react = gSolver.vt_react;
    bim.vtdc = gSolver.vtdc;
    vsource_LoadForACKind(DEVICE_V, &bim);
    isource_LoadForACKind(DEVICE_I, &bim);
    vsource_LoadForACKind(DEVICE_E, &bim);
    isource_LoadForACKind(DEVICE_F, &bim);
    vsource_LoadForACKind(DEVICE_H, &bim);
    isource_LoadForACKind(DEVICE_G, &bim);
    capacitor_LoadForACAll(&bim);
    diode_LoadForACAll(&bim);
    jfet_LoadForACAll(&bim);
    inductor_LoadForACAll(&bim);
    coupling_LoadForACAll(&bim);
    mos_LoadForACAll(&bim);
    bjt_LoadForACAll(&bim);
    resistor_LoadForACAll(&bim);
    sdevice_LoadForACAll(&bim);
    vord_LoadForAC(gSmallSignalOmega);
    zmodule_LoadModulesAc(&bim);
    addNodeCapacitances();
    itf_LoadVerilogDevicesSmallSignal();
    solver_LoadHdlUnits(&bim);
}

// Call after the solve: ires and jires then hold the node voltages and branch unknowns, whereas
// during loading the same vectors hold the right-hand side. The record is filled again, without
// the fields that ac_LoadMatrix adds.
void ac_ComputeCurrents() {
    TRANS_PARAM_BIM bim;
    ac_FillRecord(&bim, gSolver.ires, gSolver.jires);
    isource_CurrentACKind(DEVICE_I, &bim);
    vsource_CurrentACKind(DEVICE_V, &bim);
    vsource_CurrentACKind(DEVICE_E, &bim);
    isource_CurrentACKind(DEVICE_F, &bim);
    isource_CurrentACKind(DEVICE_G, &bim);
    vsource_CurrentACKind(DEVICE_H, &bim);
    capacitor_CurrentACAll(&bim);
    diode_CurrentACAll(&bim);
    jfet_CurrentACAll(&bim);
    inductor_CurrentACAll(&bim);
    coupling_CurrentACAll(&bim);
    mos_CurrentACAll(&bim);
    bjt_CurrentACAll(&bim);
    resistor_CurrentACAll(&bim);
}

// Builds and factors the system for the present frequency, returning 1 with the right-hand side
// ready to solve. It makes at most two passes: a failure with the old pivot order sets *ioReorder
// and loads everything again, since factoring works on the matrix in place. A failure with a new
// order is final. The flag stays set after a retry, so the caller must reset it.
int16_t ac_FactorPoint(int16_t *ioReorder, bool inCheckTolerances) {
    T_SparseMatrix *matrix = gSolver.mMatrix;
    int32_t count = gSolver.mUnknownCount;
    char message[kAcMessageSize];
    for (;;) {
        // Fill-ins belong to the previous pivot order; they are removed before a new one is chosen
        // so that they do not pile up.
        if (*ioReorder)
            sparse_StripFillins(matrix);
        sparse_SetComplex(matrix);
        sparse_Clear(matrix);
        std::fill_n(gSolver.ires, count, 0.0);
        std::fill_n(gSolver.jires, count, 0.0);
        ac_LoadMatrix();
        if (inCheckTolerances && !solver_CheckTolerances())
            return 0;
        if (solver_FactorMatrix(*ioReorder, gSolver.ires, gSolver.jires, nullptr, message,
                                kAcMessageSize))
            return 1;
        if (*ioReorder) {
            KORVA_MessageBox(kAcErrorBox, "%s", message);
            // Besides the 0 result, this marks the analysis as stopped in the shared run state. A
            // failed tolerance check above leaves that flag alone.
            gRunState.mRunning = 0;
            return 0;
        }
        *ioReorder = 1;
    }
}

bool ac_HasSource() {
    return vsource_HasAcSource() || isource_HasAcSource() || hdlside_GetSourceQuantityMode() == 1;
}

// Returns 1 when the sweep ran past its last frequency, and 0 when it was stopped, a point failed
// or the sensitivities could not be written. Points recorded before such an end are not removed
// here.
int16_t ac_Run(void *) {
    // Without analog unknowns there is no matrix, and no source either.
    if (!ac_HasSource() || gSolver.mMatrix == nullptr) {
        KORVA_Error("unable to run an AC analysis (no small signal source defined)\n");
        return 0;
    }
    const T_Circuit &circuit = gCircuit;
    vord_InitializeModules(circuit.mOptions.mTemperature.mValue + kKelvinOffset);
    T_FrequencyGrid grid = ac_MakeGrid(circuit.mLogAxis[ANALYSIS_AC]);
    T_AnalysisRunState &run = gRunState;
    run.mRunning = 1;
    // Lets code outside the solver reach the solution vectors during the sweep; both pointers are
    // cleared at the end.
    run.mSmallSignalReal = gSolver.ires;
    run.mSmallSignalImag = gSolver.jires;
    int16_t reorder = 1;
    int32_t counter = 0;
    bool currents = currentsRead();
    bool first = true;
    bool finished = false;
    double f = grid.mStart;
    while (runstate_KeepRunning()) {
        // Interactively, outside the exclusive modes, the windows stay alive between points.
        if (!gBatchMode && !gCircuit.mOptions.mFullExclusive && !gCircuit.mOptions.mExclusive)
            ui_PumpOneMessage();
        KORVA_SimulationFrequency = f;
        // Must be set before ac_FactorPoint, because the loading code reads the angular frequency
        // from this global.
        gSmallSignalOmega = kTwoPi * f;
        // Together with the initial flag, this requests a new pivot order at points 1, 10, 20, 30
        // and so on. It limits how long an order chosen at one frequency is kept as the matrix
        // values change.
        if (++counter % kReorderPeriod == 0) {
            counter = 0;
            reorder = 1;
        }
        if (!ac_FactorPoint(&reorder, true))
            break;
        // Solves in place: the right-hand side goes in and the solution replaces it in the same
        // vectors.
        sparse_Solve(gSolver.mMatrix, gSolver.ires, gSolver.ires, gSolver.jires, gSolver.jires);
        reorder = 0;
        // Ground is the reference, so its entry is forced to zero before currents and traces read
        // the vectors.
        gSolver.ires[0] = 0.0;
        gSolver.jires[0] = 0.0;
        if (currents)
            ac_ComputeCurrents();
        trace_AppendComplexPoint(kAnalysisAc, f);
        viewer_DrawRunProgress(f);
        ac_ShowSweepProgress(grid, f);
        appendTraceSamples(first, f);
        trace_ShiftFormulaTraces(kAnalysisAc);
        if (circuit.mAc.mSensitivities && !ac_WriteSensitivities(first, f))
            break;
        first = false;
        // Reaching the end of the grid is the one exit that counts as finished; the other breaks
        // leave the flag false.
        if (!ac_NextFrequency(grid, &f)) {
            finished = true;
            break;
        }
    }
    // The loop's exits all lead here, so the modules initialised before the sweep are also
    // finalised after a failure or a stop.
    vord_FinalizeModules();
    if (!gBatchMode && gRunMode == RUNMODE_PLAIN)
        ui_SetProgress(0, -1);
    run.mRunning = 0;
    run.mSmallSignalReal = nullptr;
    run.mSmallSignalImag = nullptr;
    return finished ? 1 : 0;
}
