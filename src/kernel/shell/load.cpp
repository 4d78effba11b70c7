// The circuit load: from the netlist and pattern file named by the session to a loaded
// circuit. Each step belongs to the part named in its call; this file fixes their order, what
// each failure does and what a load leaves behind.

#include "kernel/shell/load.h"
#include "kernel/compiled/catalog.h"
#include "kernel/compiled/services.h"
#include "kernel/compiled/verilog.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/formula.h"
#include "kernel/core/model.h"
#include "kernel/core/options.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/recovery.h"
#include "kernel/core/report.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/session.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/dialogs/design.h"
#include "kernel/elaboration/passes.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/eventq.h"
#include "kernel/logic/hdlside.h"
#include "kernel/logic/itf.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/instance.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/macro.h"
#include "kernel/netlist/map.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/subckt.h"
#include "kernel/results/archive.h"
#include "kernel/results/erc.h"
#include "kernel/results/history.h"
#include "kernel/results/loadchecks.h"
#include "kernel/results/output.h"
#include "kernel/results/vhdlout.h"
#include "kernel/shell/loadreport.h"
#include "kernel/shell/tcl.h"
#include "kernel/solver/breaks.h"
#include "kernel/solver/link.h"
#include "kernel/solver/random.h"
#include "kernel/solver/relax.h"
#include "kernel/solver/settings.h"
#include "kernel/solver/solver.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/settings.h"
#include "korva/vhdlgen.h"
#include "korva/vprep.h"
#include "platform/paths.h"
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kCelsiusToKelvin = 273.15;
constexpr int32_t kVhdlUnitKind = 8;

// The files of one load: sources, working files in the output directory, which forks exist.
struct T_LoadFiles {
    std::string mNetlist; // full path
    bool mHasPattern;
    char mOutputDirectory[KORVA_PATH_SIZE];
    char mPreprocessedPattern[KORVA_PATH_SIZE];
    char mPreprocessedNetlist[KORVA_PATH_SIZE];
    char mSpice[KORVA_PATH_SIZE];
    char mVerilog[KORVA_PATH_SIZE];
    char mVhdl[KORVA_PATH_SIZE];
    int16_t mSpiceExists;
    int16_t mVerilogExists;
    int16_t mVhdlExists;
};

bool plainLoad() {
    return gRunMode == RUNMODE_PLAIN;
}

// The prompt-bar texts are shown for plain loads only, not for every run of a multi-run.
void showProgress(const char *inText) {
    if (plainLoad())
        KORVA_SetMessageInPromptBar("%s", inText);
}

void setTimesToZero() {
    runstate_SetAnalogTime(0.0);
    logic_SetLogicTime(0.0);
}

// Step 4: the netlist's directory becomes the current one, the output directory exists.
bool prepareDirectories(T_LoadFiles &ioFiles) {
    char full[KORVA_PATH_SIZE];
    ioFiles.mNetlist = KORVA_GetFullPathName(gSession.mNetlist, sizeof full, full, nullptr) > 0
                           ? full
                           : gSession.mNetlist;
    std::string directory = platform_ParentDir(ioFiles.mNetlist);
    if (!directory.empty() && chdir(directory.c_str()) != 0)
        KORVA_Warning("unable to change directory to '%s'\n", directory.c_str());
    file_BuildOutputDirName(ioFiles.mOutputDirectory);
    if (!file_EnsureDirectory(ioFiles.mOutputDirectory)) {
        KORVA_Error("unable to create output directory '%s'\n", ioFiles.mOutputDirectory);
        return false;
    }
    return true;
}

void nameWorkingFiles(T_LoadFiles &ioFiles) {
    file_BuildOutputFileName(ioFiles.mPreprocessedPattern, ".pa_");
    file_BuildOutputFileName(ioFiles.mPreprocessedNetlist, ".ns_");
    file_BuildOutputFileName(ioFiles.mSpice, ".spi");
    file_BuildOutputFileName(ioFiles.mVerilog, ".v");
    file_BuildOutputFileName(ioFiles.mVhdl, ".vhd");
    ioFiles.mSpiceExists = file_Exists(ioFiles.mSpice);
    ioFiles.mVerilogExists = file_Exists(ioFiles.mVerilog);
    ioFiles.mVhdlExists = file_Exists(ioFiles.mVhdl);
}

// A preprocessed file is stale when it is missing or older than its source, or when the source
// or a file it includes, recursively, is missing or newer than the source.
bool isStale(const char *inSource, const char *inPreprocessed) {
    int32_t sourceTime = file_GetModificationTime(inSource);
    return !file_Exists(inPreprocessed) || file_IsOlderThan(inPreprocessed, inSource) ||
           !dep_CheckUnchanged(gSession.mDependency, inSource, sourceTime);
}

bool preprocess(const char *inSource, const char *inTarget, int16_t inNetlist) {
    KORVA_WritePrivateProfileString(inSource, nullptr, nullptr, gSession.mDependency);
    if (VPREP_PreProcess(gSession.mDependency, inSource, inTarget, inNetlist, 0))
        return true;
    KORVA_Error("pre-processing of '%s' failed\n", inSource);
    return false;
}

// A pass over the SPICE fork, then over the pattern file.
bool runPass(const T_LoadFiles &inFiles, int16_t (*inPass)(const char *, int16_t)) {
    int16_t dollar = gCircuit.mOptions.mDollarIdentifiers;
    if (inFiles.mSpiceExists && !inPass(inFiles.mSpice, dollar))
        return false;
    if (inFiles.mHasPattern && !inPass(inFiles.mPreprocessedPattern, dollar))
        return false;
    // A value that can never be had (reported where it was read) ends the load with its pass.
    return paramvalue_FaultCount() == 0;
}

// Steps 19 to 21: the VHDL side, the Verilog top levels, and the unit selection when nothing
// was elaborated although compiled VHDL libraries exist.
bool elaborateHdl(const T_LoadFiles &inFiles) {
    showProgress("Elaborating circuit (VHDL)...");
    if (!VHDL_Elaborate(gLoadCounter))
        return false;
    if (inFiles.mVerilogExists) {
        showProgress("Elaborating circuit (Verilog)...");
        if (!vlg_FindTopLevelUnits())
            return false;
        vlg_MarkInstantiated();
        if (!vlg_ElaborateTopLevel(gLoadCounter))
            return false;
    }
    if (VHDL_HasElaboration() || !VHDL_HasCompiledLibraries() || catalog_AnyInUse(kVhdlUnitKind))
        return true;
    if (!gBatchMode && setup_RunUnitSelectionDialog())
        return VHDL_Elaborate(gLoadCounter);
    KORVA_TypedWarning(WARNING_MISC, "no VHDL entity/unit elaborated\n");
    return true;
}

// Step 26: ground at 0, the nodes at the .VSTART value, the branches at 0.
void fillInitialSolution(int32_t inUnknownCount) {
    double *solution = gSolver.vt;
    std::fill(solution, solution + inUnknownCount, 0.0);
    std::fill(solution + 1, solution + 1 + gCircuit.mNodeCount, gCircuit.mOptions.mVstart);
}

// Step 28: without .H the steps follow from the displayed window.
void setTimeSteps() {
    T_TransientSettings &t = gCircuit.mTransient;
    if (t.mHGiven)
        return;
    t.mHstart = (t.mDuration - t.mDisplayStart) * 0.001;
    t.mHmin = std::min(t.mHstart * 0.01, 1e-15);
    t.mHmax = t.mHstart * 10.0;
}

// Step 31: relaxation needs a compatible circuit and a GEAR or backward Euler method.
bool checkRelaxation() {
    if (!gCircuit.mRelax.mEnabled)
        return true;
    if (!relax_CheckCircuit()) {
        KORVA_Error("circuit is not compatible with the .RELAX algorithm.\n");
        gCircuit.mRelax.mEnabled = 0;
        return false;
    }
    int16_t &method = gCircuit.mTransient.mMethod;
    if (method == METHOD_TRAP || method == METHOD_BDF) {
        KORVA_TypedWarning(WARNING_MISC, "relax mode must use GEAR or Backward Euler integration "
                                         "method. Switching to GEAR-2 method.\n");
        method = METHOD_GEAR;
    }
    return true;
}

// Step 33: the circuit temperature reaches every model and instance; false after a math
// error.
bool applyTemperature(int32_t inUnknownCount) {
    double kelvin = gCircuit.mOptions.mTemperature.mValue + kCelsiusToKelvin;
    auto update = [&] {
        circuit_SetTemperature(kelvin);
        std::fill(gSolver.ires, gSolver.ires + inUnknownCount, 0.0);
        zmodule_ResetStates(kelvin);
    };
    bool applied = recovery_Guard(update) != 0;
    if (!applied)
        KORVA_Error("unable to update temperature to %g°C (math error)\n",
                    gCircuit.mOptions.mTemperature.mValue);
    return applied;
}

// Step 34: the mixed-signal interfaces; the two model checks only warn.
bool buildInterfaces() {
    if (!itf_CheckVerilogDevices() || !itf_CreateDefaultVerilogModel())
        return false;
    itf_CheckVerilogModels();
    if (!itf_CreateDefaultVerilogDevices() || !itf_CheckVhdlDevices() ||
        !itf_CreateDefaultVhdlModel())
        return false;
    itf_CheckVhdlModels();
    return itf_CreateDefaultVhdlDevices() && logic_CheckVhdlVerilogTypes() &&
           logic_CheckAnalogVhdlVerilog();
}

// Steps 36 and 37: breaks are dropped with VHDL, and all of them when a repetition fails.
void prepareBreaks() {
    if (gBreaks.mCount > 0 && gLogicCounters.mVhdlSignals > 0) {
        KORVA_TypedWarning(WARNING_MISC,
                           "break mechanism is not supported for circuits containing VHDL "
                           "elements.\n");
        break_FreeAll();
    }
    if (!break_ExpandRepeats(gCircuit.mOptions.mInitialTime, gCircuit.mTransient.mDuration)) {
        KORVA_Error("error while registering periodic breakpoints. All breakpoints will be "
                    "ignored.\n");
        break_FreeAll();
    }
}

void closeArchive() {
    if (!gCircuit.mOptions.mArchiveOpen)
        return;
    archive_Close(gCircuit.mOptions.mArchive);
    gCircuit.mOptions.mArchive = nullptr;
    gCircuit.mOptions.mArchiveOpen = 0;
}

void writeTrailer() {
    KORVA_Message("\n");
    KORVA_Message(nullptr);
    KORVA_Message("Load completed with %d warning(s).\n", gWarningCount);
    report_WarningSummary();
    KORVA_Message(nullptr);
    KORVA_Message("\n");
    report_AnalogSummary();
    report_LogicSummary();
    param_List(&gCircuit.mParams);
    break_PrintList();
    map_PrintMappings();
    erc_ListRules();
    report_RandomSeed();
    env_ReportVariables();
    report_ReleaseInformation();
}

// Steps 3 to 10: everything up to the preprocessed sources; false after a message. A failed
// netlist preprocessing ends the load without the failure trailer.
enum T_Start { START_DONE, START_FAILED, START_ABORTED };

T_Start prepareSources(T_LoadFiles &ioFiles) {
    setTimesToZero();
    if (!prepareDirectories(ioFiles))
        return START_FAILED;
    eventq_Reset();
    std::string withoutExtension = ioFiles.mNetlist.substr(0, ioFiles.mNetlist.rfind('.'));
    if (!VHDL_InitializeCompiler(withoutExtension.c_str(), ioFiles.mOutputDirectory) ||
        subckt_CreateTopLevel() == nullptr)
        return START_FAILED;
    settings_Reset(1);
    nameWorkingFiles(ioFiles);
    const char *netlist = ioFiles.mNetlist.c_str();
    if (isStale(netlist, ioFiles.mPreprocessedNetlist)) {
        if (!preprocess(netlist, ioFiles.mPreprocessedNetlist, 1))
            return START_ABORTED;
        if (!netlist_SplitLanguageForks(ioFiles.mPreprocessedNetlist,
                                        gCircuit.mOptions.mDollarIdentifiers, &ioFiles.mSpiceExists,
                                        &ioFiles.mVerilogExists, &ioFiles.mVhdlExists))
            return START_FAILED;
    }
    if (ioFiles.mHasPattern && isStale(gSession.mPattern, ioFiles.mPreprocessedPattern) &&
        (!preprocess(gSession.mPattern, ioFiles.mPreprocessedPattern, 0) ||
         !netlist_ExpandPatternMacros(ioFiles.mPreprocessedPattern,
                                      gCircuit.mOptions.mDollarIdentifiers, gSession.mPattern)))
        return START_FAILED;
    return START_DONE;
}

// Every file the preprocessor included, as the dependency file records them under their
// includers (also when the preprocessed text was up to date and nothing was read again); each
// keeps its place relative to the circuit's folder, ".." steps made safe by the archive.
void archiveIncludedFiles(const std::string &inIncluder, const std::string &inCircuitFolder,
                          std::set<std::string> &ioSeen) {
    std::vector<char> keys(64 * 1024);
    int32_t length =
        KORVA_GetPrivateProfileString(inIncluder.c_str(), nullptr, "", keys.data(),
                                      static_cast<int32_t>(keys.size()), gSession.mDependency);
    for (int32_t at = 0; at < length && keys[at] != '\0';) {
        std::string included = keys.data() + at;
        at += static_cast<int32_t>(included.size()) + 1;
        if (!ioSeen.insert(included).second)
            continue;
        std::string entry = archive_PathFrom(inCircuitFolder, included);
        archive_AddFile(gCircuit.mOptions.mArchive, included.c_str(), "Include file", nullptr,
                        entry.c_str());
        archiveIncludedFiles(included, inCircuitFolder, ioSeen);
    }
}

// Steps 11 to 21: the passes before the second one, with device creation and elaboration.
bool readCircuit(T_LoadFiles &ioFiles) {
    catalog_CatalogModulesBeside(ioFiles.mNetlist.c_str());
    if (!runPass(ioFiles, netlist_FirstPass))
        return false;
    random_SeedForLoad(gRunMode, gCircuit.mOptions.mSeed);
    if (gCircuit.mOptions.mArchiveOpen) {
        archive_AddFile(gCircuit.mOptions.mArchive, ioFiles.mNetlist.c_str(), "Netlist file",
                        nullptr);
        if (ioFiles.mHasPattern)
            archive_AddFile(gCircuit.mOptions.mArchive, gSession.mPattern, "Pattern file", nullptr);
        std::set<std::string> seen = {ioFiles.mNetlist};
        archiveIncludedFiles(ioFiles.mNetlist, platform_ParentDir(ioFiles.mNetlist), seen);
    }
    if (!runPass(ioFiles, netlist_ReadModelDirectives))
        return false;
    if (ioFiles.mVerilogExists &&
        !vlg_CompileAndCatalog(ioFiles.mOutputDirectory, ioFiles.mVerilog))
        return false;
    if (!VHDL_LoadCircuit(ioFiles.mNetlist.c_str(), ioFiles.mVhdlExists ? ioFiles.mVhdl : nullptr,
                          gOptions.mVhdlBuiltins))
        return false;
    showProgress("Elaborating circuit...");
    if (!runPass(ioFiles, netlist_ReadTopLevel))
        return false;
    T_SubcktDefinition *top = subckt_GetTopLevel();
    showProgress("Elaborating circuit (creating devices)...");
    if (top == nullptr || !subckt_CreateDevices(top))
        return false;
    showProgress("Elaborating circuit (elaborating devices)...");
    return subckt_ElaborateDevices(top) && elaborateHdl(ioFiles);
}

// Steps 22 to 31: the solver's vectors, the second pass and what follows from its directives.
bool readDirectives(T_LoadFiles &ioFiles, int32_t *outUnknownCount) {
    int32_t unknowns = gCircuit.mNodeCount + vsource_GetCount() + inductor_GetCount() + 1;
    *outUnknownCount = unknowns;
    showProgress("Initializing...");
    if (!solver_AllocateVectors(unknowns)) {
        KORVA_Error("unable to perform memory allocations (out of memory)\n");
        return false;
    }
    settings_Reset(0);
    T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    vsource_GetVoltageRange(&op.mVmin, &op.mVmax);
    op.mDeltaV = (op.mVmax - op.mVmin) / 10.0;
    if (!runPass(ioFiles, netlist_ReadDirectives))
        return false;
    fillInitialSolution(unknowns);
    measure_CheckTraces();
    clock_ScaleTimes(gCircuit.mOptions.mTimeScale);
    if (!clock_CheckTimes())
        return false;
    setTimeSteps();
    if (!history_SelectLogicItems() || !vhdlout_SelectSignals())
        return false;
    trace_ParseFormulas();
    return checkRelaxation();
}

int16_t loadCircuit() {
    gLoadCounter++;
    netlist_AbandonParses();
    netlist_SetLastStatement("", 0);
    netlist_AbandonExpansions();
    if (plainLoad())
        KORVA_SetMessageInPromptBar("Loading circuit %s", gSession.mNetlist);
    T_LoadFiles files = {};
    files.mHasPattern = gSession.mSeparatePattern != 0;
    paramvalue_ClearFaults();
    bool loaded = circuit_CreateTables();
    if (!loaded)
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
    int32_t unknowns = 0;
    if (loaded) {
        T_Start start = prepareSources(files);
        if (start == START_ABORTED)
            return 0;
        loaded = start == START_DONE && readCircuit(files) && readDirectives(files, &unknowns);
    }
    if (loaded) {
        gRunState.mAnalogPart = gCircuit.mNodeCount > 0 || vsource_GetCount() > 0;
        setTimesToZero();
        subckt_FreeAllKeepingLines();
        model_Sort(&gCircuit.mModels);
        if (!applyTemperature(unknowns))
            return 0;
        loaded = paramvalue_FaultCount() == 0 && buildInterfaces() && zmodule_CheckPrototypes() &&
                 circuit_CheckDcConnections();
    }
    if (loaded) {
        logic_ReportUndrivenSignals();
        prepareBreaks();
        loaded = (!gCircuit.mRelax.mEnabled || relax_BuildStructures()) && solver_LinkMatrix();
    }
    if (!loaded) {
        KORVA_Message("\n");
        env_ReportVariables();
        report_ReleaseInformation();
        return 0;
    }
    erc_PrepareRules();
    writeTrailer();
    return 1;
}

} // namespace

int16_t circuit_Load() {
    int16_t loaded = loadCircuit();
    // Statements read later (through the API, or by a later reader) were not read from a file.
    netlist_SetLastStatement("", 0);
    // A failed load puts what it read into the archive too.
    closeArchive();
    return loaded;
}
