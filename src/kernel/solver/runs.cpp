// The multi-run loops: a parameter sweep, Monte Carlo runs and imbalance location reload the
// circuit for every run and repeat one analysis, superposing its results.
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/params.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/session.h"
#include "kernel/core/sweep.h"
#include "kernel/core/ui.h"
#include "kernel/results/export.h"
#include "kernel/results/measure.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/frontend.h"
#include "kernel/solver/matching.h"
#include "kernel/solver/mcreport.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/runs.h"
#include "kernel/solver/transient.h"
#include "korva/messages.h"
#include "korva/results.h"
#include "platform/windowing.h"

namespace {

// The default covers math and any kind without a case of its own, so the result is never null and
// runs_FileSuffix can build a string from it directly.
const char *kindSuffix(int16_t inKind) {
    switch (inKind) {
    case kAnalysisOperatingPoint:
        return "_op";
    case kAnalysisDc:
        return "_dc";
    case kAnalysisAc:
        return "_ac";
    case kAnalysisTransient:
        return "_tr";
    case kAnalysisNoise:
        return "_no";
    default:
        return "_ma";
    }
}

} // namespace

// inSuperpose is not used for an operating point. An unknown kind returns 0, which the loops count
// as a failed run.
int16_t runs_RunAnalysis(int16_t inKind, int16_t inSuperpose) {
    switch (inKind) {
    case kAnalysisOperatingPoint:
        return analysis_RunOp(kAnalysisOperatingPoint, 1);
    case kAnalysisDc:
        return analysis_RunDc(inSuperpose);
    case kAnalysisAc:
        return analysis_RunAc(inSuperpose);
    case kAnalysisTransient:
        return transient_Run(inSuperpose);
    case kAnalysisNoise:
        return analysis_RunNoise(inSuperpose);
    case kAnalysisMath:
        return analysis_RunMath(inSuperpose);
    default:
        return 0;
    }
}

// A transient sweep gives "_tr" + "_sw" = "_tr_sw".
std::string runs_FileSuffix(int16_t inKind, const char *inLoop) {
    return std::string(kindSuffix(inKind)) + inLoop;
}

// The sources carry the circuit's file name and the copies the output base name. inNumber brings
// its own underscore, or is empty for a run without a number.
int16_t runs_SaveRunFiles(const std::string &inSuffix, const char *inNumber) {
    char base[KORVA_PATH_SIZE];
    // The file name builders return 0 on success, the opposite of the functions in this file.
    if (file_BuildOutputFileName(base, "") != 0)
        return 0;
    int16_t copied = 1;
    for (const char *extension : {".rpt", ".op", ".log"}) {
        char source[KORVA_PATH_SIZE];
        // A run that wrote no operating point or log has nothing of it to keep.
        if (file_BuildCircuitFileName(source, extension) != 0 || !file_Exists(source))
            continue;
        // With base "out", suffix "_tr_sw" and number "_2", the report is copied to
        // "out_tr_sw_2.rpt". A failed copy only clears the result; the remaining extensions are
        // still tried.
        std::string copy = std::string(base) + inSuffix + inNumber + extension;
        if (!result_CopyFile(source, copy.c_str()))
            copied = 0;
    }
    return copied;
}

// The mode is set before the load, so it is in force while the circuit loads. A failure also puts
// the run index back to 0 but leaves mRunCount as it was.
int16_t runs_Reload(const std::string &inNetlist, RunMode inMode) {
    gRunMode = inMode;
    if (ui_LoadCircuit(inNetlist.c_str()))
        return 1;
    gRunMode = RUNMODE_PLAIN;
    gRunState.mRunIndex = 0;
    return 0;
}

// Called once after the last run, also when the loop was stopped or some run failed. The
// conversion comes before the reload, the trace extraction after it.
int16_t runs_Finish(int16_t inKind, const std::string &inNetlist, bool inSave,
                    const std::string &inSuffix) {
    bool converted = true;
    const char *extension = master_GetExtension(inKind);
    // An operating point, or a kind without a master extension, has nothing to convert and leaves
    // converted true.
    if (inSave && extension != nullptr && inKind != kAnalysisOperatingPoint) {
        char master[KORVA_PATH_SIZE];
        char base[KORVA_PATH_SIZE];
        // The name builders run first and short-circuit, so a name that cannot be built counts as
        // a failed conversion. That does not end the function: the circuit is still reloaded.
        converted = file_BuildCircuitFileName(master, extension) == 0 &&
                    file_BuildOutputFileName(base, "") == 0 &&
                    KORVA_WaveformBinary2Ascii(master, (base + inSuffix).c_str(), 1);
    }
    if (!runs_Reload(inNetlist, RUNMODE_PLAIN))
        return 0;
    // The reload made every trace afresh: each kind's take back what its result files hold,
    // the series' own last, into its window.
    for (int16_t kind :
         {kAnalysisPowerup, kAnalysisDc, kAnalysisAc, kAnalysisTransient, kAnalysisNoise})
        if (kind != inKind)
            analysis_ExtractSavedTraces(kind);
    // Looked up after the reload and null when the kind has no window; the traces are extracted
    // either way.
    void *window = ui_FindAnalysisWindow(inKind);
    if (window != nullptr)
        platform_RaiseDocument(window);
    analysis_ExtractSavedTraces(inKind);
    if (window != nullptr)
        platform_InvalidateDocument(window, nullptr);
    // The export stands first in the condition, so it runs even when the conversion failed.
    return output_ExportAfterAnalysis(inKind, gCircuit.mOptions.mDigits) && converted ? 1 : 0;
}

int16_t runs_RunSweep(int16_t inKind) {
    if (!gCircuit.mSweep.mDefined) {
        KORVA_Error("no .STEP or .PARAMSWEEP directive defines a parameter sweep\n");
        return 0;
    }
    // Copied because every run reloads the circuit: the step count and the save and statistics
    // flags must stay those of the start.
    const T_SweepState nominal = gCircuit.mSweep;
    std::vector<double> values;
    // mStepCount counts intervals: 4 steps give 5 values, k = 0 to 4. All are computed before the
    // first reload, so no reload can change them midway.
    for (int32_t k = 0; k <= nominal.mStepCount; k++) {
        double value = 0.0;
        sweep_GetStepValue(k, &value);
        values.push_back(value);
    }
    const T_Param *param = param_GetEntry(&gCircuit.mParams, nominal.mParamIndex);
    const std::string sweptName = param != nullptr ? param->mKey : "";
    const std::string netlist = gSession.mNetlist;
    const std::string suffix = runs_FileSuffix(inKind, "_sw");
    // A positive result means there are rows to collect, 0 that there are none, and a negative one
    // an error that fails the sweep without stopping it.
    int16_t table = measure_BeginRunTable(inKind);
    bool statistics = table > 0;
    bool failed = table < 0;
    for (int32_t k = 0; k <= nominal.mStepCount && gStopSignal == 0; k++) {
        gCircuit.mSweep.mValue = values[static_cast<size_t>(k)];
        gRunState.mRunIndex = k;
        gRunState.mRunCount = nominal.mStepCount + 1;
        // Without a circuit there is nothing left to finish, so the sweep ends here without
        // runs_Finish.
        if (!runs_Reload(netlist, RUNMODE_SWEEP))
            return 0;
        master_BeginRun(inKind);
        // The first run starts the results afresh; the later ones are superposed on it.
        if (!runs_RunAnalysis(inKind, k == 0 ? 0 : 1))
            failed = true;
        // The reload set the sweep mode, so a plain mode here means it was changed during the run.
        // The series ends before this run's row and files are written.
        if (gRunMode == RUNMODE_PLAIN)
            break;
        if (statistics && !measure_AppendRunRow(inKind, values[static_cast<size_t>(k)]))
            failed = true;
        // File numbers start at 1: the run with k = 0 is saved as "_1".
        if (nominal.mSave && !runs_SaveRunFiles(suffix, ("_" + std::to_string(k + 1)).c_str()))
            failed = true;
    }
    if (!runs_Finish(inKind, netlist, nominal.mSave != 0, suffix))
        return 0;
    if (statistics && nominal.mStats && !gBatchMode)
        measure_ComputeRunWaveforms(
            inKind, ("Statistical presentation of Sweep results vs. " + sweptName).c_str(), 0);
    return failed ? 0 : 1;
}

namespace {

T_SourceQuestion sSourceQuestion = nullptr;

} // namespace

void runs_SetSourceQuestion(T_SourceQuestion inQuestion) {
    sSourceQuestion = inQuestion;
}

int16_t runs_RunMonteCarlo(int16_t inKind, int16_t inType) {
    // The tests run left to right, so the question is asked only in an interactive run that has
    // one registered. An answer of 0 refuses the runs.
    if (inKind == kAnalysisAc && !ac_HasSource() &&
        (gBatchMode || sSourceQuestion == nullptr || !sSourceQuestion())) {
        KORVA_Error("No small signal (AC) source is defined.\n");
        return 0;
    }
    // From here on, each return must be preceded by mc_EndRuns, as the failure paths below do.
    if (!mc_BeginRuns()) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "There is not enough memory available to continue.");
        return 0;
    }
    const std::string netlist = gSession.mNetlist;
    const std::string suffix = runs_FileSuffix(inKind, "_mc");
    const T_MonteCarloSettings settings = gCircuit.mMonteCarlo;
    int16_t table = measure_BeginRunTable(inKind);
    bool statistics = table > 0;
    // A report that cannot be written is named once and not written on.
    bool reported = mc_BeginReport() && mc_WriteSummary(inType);
    bool failed = table < 0;
    // Any other type leaves the count at 0, and the loop below does not run.
    int32_t count = 0;
    if (inType == RUNMODE_MONTECARLO)
        count = settings.mRuns;
    else if (inType == RUNMODE_IMBALANCE_ALL)
        count = 1;
    else if (inType == RUNMODE_IMBALANCE_ONLY || inType == RUNMODE_IMBALANCE_EXCEPT)
        count = KORVA_MatchingGetCount();
    bool save = inType == RUNMODE_MONTECARLO ? settings.mSave : settings.mImbalanceSave;
    // Monte Carlo starts with an extra run 0 on the circuit as it is loaded, with neither
    // randomizing nor reload. With mRuns = 10 there are 11 runs, indices 0 to 10.
    if (inType == RUNMODE_MONTECARLO) {
        gRunMode = RUNMODE_PLAIN;
        gRunState.mRunIndex = 0;
        gRunState.mRunCount = count + 1;
        reported = reported && mc_WriteRunHeader(inType, 0);
        master_BeginRun(inKind);
        if (!runs_RunAnalysis(inKind, 0))
            failed = true;
        if (statistics && !measure_AppendRunRow(inKind, 0))
            failed = true;
        if (save && !runs_SaveRunFiles(suffix, ""))
            failed = true;
    }
    for (int32_t k = 1; k <= count && gStopSignal == 0; k++) {
        mc_RandomizeParameters();
        gRunState.mRunIndex = k;
        // Imbalance types have no run 0: a count of 3 gives indices 1 to 3 and a run count of 3.
        gRunState.mRunCount = inType == RUNMODE_MONTECARLO ? count + 1 : count;
        // inType is used directly as the run mode, so callers must pass a RunMode value.
        if (!runs_Reload(netlist, static_cast<RunMode>(inType))) {
            mc_EndRuns();
            return 0;
        }
        reported = reported && mc_WriteRunHeader(inType, k);
        master_BeginRun(inKind);
        // Run 1 of Monte Carlo is superposed on run 0; run 1 of an imbalance series is the first
        // and starts afresh.
        int16_t superpose = inType == RUNMODE_MONTECARLO || k > 1 ? 1 : 0;
        if (!runs_RunAnalysis(inKind, superpose))
            failed = true;
        if (statistics && !measure_AppendRunRow(inKind, k))
            failed = true;
        if (save && !runs_SaveRunFiles(suffix, ("_" + std::to_string(k)).c_str()))
            failed = true;
        // Tested after the row and the files, so the run that ended the series is still recorded.
        if (gRunMode == RUNMODE_PLAIN)
            break;
    }
    if (!runs_Finish(inKind, netlist, save, suffix)) {
        mc_EndRuns();
        return 0;
    }
    if (statistics)
        reported = reported && mc_WriteStatistics(inType, inKind);
    if (statistics && settings.mStats && !gBatchMode)
        measure_ComputeRunWaveforms(inKind, "Statistical presentation of Monte Carlo results", 1);
    mc_EndRuns();
    // A report that failed at any step makes the whole series return 0, even when each analysis
    // succeeded.
    return failed || !reported ? 0 : 1;
}
