// The block's hold on the kernel: the library loaded by its full path below the block's own
// installation, its entries bound by name, the release check, the context with the netlist
// and the transient analysis started, and their end.
#include <cstdio>

#include "hosts/simulink/block.h"
#include "platform/library.h"

namespace {

// The kernel release the block is built for.
constexpr int32_t kRequiredMajor = 5;
// Must stay a single digit: the release check adds it as tenths, so 5 and 5 give 5.5, while a
// minor of 10 would give 6.0.
constexpr int32_t kRequiredMinor = 5;

// The cast takes its type from the table field, so the signature comes from korva_api.h and
// nothing compares it with what the library exports. A missing name stores null in the field as
// well as returning false.
template <typename T> bool bindEntry(void *inLibrary, const char *inName, T &outEntry) {
    void *address = platform_FindSymbol(inLibrary, inName);
    outEntry = reinterpret_cast<T>(address);
    return address != nullptr;
}

} // namespace

// Clears the table first, so no pointer from an earlier library survives, and stores the handle
// before any lookup. A false result therefore still leaves a table that owns the library, which
// kernel_End frees.
bool kernel_BindEntries(void *inLibrary, T_KernelEntryTable &outTable) {
    T_KernelEntryTable &t = outTable;
    t = T_KernelEntryTable{};
    t.mLibrary = inLibrary;
    // The optional ones: the block never calls them.
    bindEntry(inLibrary, "KORVA_GetVersionString", t.mGetVersionString);
    // The results of these lookups are dropped on purpose: a missing optional entry stays null and
    // does not make the binding fail.
    bindEntry(inLibrary, "KORVA_PRAXO_GetRevision", t.mPraxoGetRevision);
    bindEntry(inLibrary, "KORVA_SetTransientMaximumTimestep", t.mSetTransientMaximumTimestep);
    bindEntry(inLibrary, "KORVA_SetTransientMinimumTimestep", t.mSetTransientMinimumTimestep);
    bindEntry(inLibrary, "KORVA_InstantiateVhdlDriver", t.mInstantiateVhdlDriver);
    // Every required one is tried, so that a host can tell each one missing.
    bool found = true;
    // &= evaluates its right side even once found is false; a short-circuiting && would leave the
    // entries after the first missing one unbound.
    found &= bindEntry(inLibrary, "KORVA_GetVersion", t.mGetVersion);
    found &= bindEntry(inLibrary, "KORVA_GetRevision", t.mGetRevision);
    found &= bindEntry(inLibrary, "KORVA_InitPraxo", t.mInitPraxo);
    found &= bindEntry(inLibrary, "KORVA_FinalizePraxo", t.mFinalizePraxo);
    found &= bindEntry(inLibrary, "KORVA_SetExclusiveFlag", t.mSetExclusiveFlag);
    found &= bindEntry(inLibrary, "KORVA_SetTransientDuration", t.mSetTransientDuration);
    found &= bindEntry(inLibrary, "KORVA_LoadCircuit", t.mLoadCircuit);
    found &= bindEntry(inLibrary, "KORVA_SimulationTransientInit", t.mSimulationTransientInit);
    found &= bindEntry(inLibrary, "KORVA_SimulationTransientRun", t.mSimulationTransientRun);
    found &= bindEntry(inLibrary, "KORVA_SimulationTransientEnd", t.mSimulationTransientEnd);
    found &= bindEntry(inLibrary, "KORVA_GetSimulationLogicTime", t.mGetSimulationLogicTime);
    found &= bindEntry(inLibrary, "KORVA_GetSimulationAnalogTime", t.mGetSimulationAnalogTime);
    found &=
        bindEntry(inLibrary, "KORVA_GetTransientMinimumTimestep", t.mGetTransientMinimumTimestep);
    found &= bindEntry(inLibrary, "KORVA_FindNextTimePoint", t.mFindNextTimePoint);
    found &= bindEntry(inLibrary, "KORVA_RunMenuCommand", t.mRunMenuCommand);
    found &= bindEntry(inLibrary, "KORVA_Quit", t.mQuit);
    found &= bindEntry(inLibrary, "KORVA_GetLogicSignalIndex", t.mGetLogicSignalIndex);
    found &= bindEntry(inLibrary, "KORVA_GetLogicDriverIndex", t.mGetLogicDriverIndex);
    found &= bindEntry(inLibrary, "KORVA_GetLogicSignalType", t.mGetLogicSignalType);
    found &= bindEntry(inLibrary, "KORVA_GetLogicSignalInteger", t.mGetLogicSignalInteger);
    found &= bindEntry(inLibrary, "KORVA_GetLogicSignalReal", t.mGetLogicSignalReal);
    found &=
        bindEntry(inLibrary, "KORVA_ScheduleLogicDriverInteger", t.mScheduleLogicDriverInteger);
    found &= bindEntry(inLibrary, "KORVA_ScheduleLogicDriverReal", t.mScheduleLogicDriverReal);
    found &= bindEntry(inLibrary, "KORVA_ScheduleLogicDriverIntegerAbs",
                       t.mScheduleLogicDriverIntegerAbs);
    found &=
        bindEntry(inLibrary, "KORVA_ScheduleLogicDriverRealAbs", t.mScheduleLogicDriverRealAbs);
    found &= bindEntry(inLibrary, "KORVA_GetVIndex", t.mGetVIndex);
    found &= bindEntry(inLibrary, "KORVA_SetVInstanceValue", t.mSetVInstanceValue);
    found &= bindEntry(inLibrary, "KORVA_GetNodeVoltage", t.mGetNodeVoltage);
    found &= bindEntry(inLibrary, "KORVA_GetAnalogNodeIndex", t.mGetAnalogNodeIndex);
    return found;
}

// Works in stages and records each in ioRecord: the library in mKernel, the context in mContext,
// the progress in mState. A false return undoes nothing itself; kernel_End reads those fields and
// releases just what was reached.
bool kernel_Start(T_BlockRecord &ioRecord, const std::string &inRoot, const std::string &inNetlist,
                  int16_t inGraphic, double inFinalTime) {
    // By its full path: the kernel of this installation, whatever else the process has loaded.
    const std::string path = inRoot + "/lib/libkorva.so";
    void *library = platform_LoadLibrary(path.c_str());
    if (library == nullptr) {
        // The loader's own reason goes to the warnings because the record holds a single error
        // text, which the general message takes.
        block_Warning(ioRecord, "%s", platform_GetLibraryError().c_str());
        block_Error(ioRecord, "KORVA intialization failed.");
        return false;
    }
    // From here the record holds the library, even when binding fails.
    if (!kernel_BindEntries(library, ioRecord.mKernel)) {
        block_Warning(ioRecord, "%s lacks entries the block needs", path.c_str());
        block_Error(ioRecord, "KORVA intialization failed.");
        return false;
    }
    T_KernelEntryTable &kernel = ioRecord.mKernel;
    double version = 0.0;
    int32_t revision = 0;
    kernel.mGetVersion(&version);
    kernel.mGetRevision(&revision);
    // Compares exactly, which works because 5 + 5 / 10.0 = 5.5 has an exact binary form; a release
    // such as 5.3 would depend on both sides rounding alike. The revision only appears in the
    // message and is not compared.
    if (version != kRequiredMajor + kRequiredMinor / 10.0) {
        block_Error(ioRecord, "KORVA release does not match (KORVA: used %f.%d / required %d.%d).",
                    version, revision, kRequiredMajor, kRequiredMinor);
        return false;
    }
    ioRecord.mGraphic = inGraphic;
    ioRecord.mContext = kernel.mInitPraxo(inGraphic);
    // mState is still STATE_NOTHING here, so kernel_End neither finalizes a null context nor shows
    // its message box, and only frees the library.
    if (ioRecord.mContext == nullptr) {
        block_Error(ioRecord, "Unable to create KORVA context. Check KORVA report file");
        return false;
    }
    // Set before the netlist is loaded, so that a failure in the steps below still gets the
    // context finalized.
    ioRecord.mState = STATE_CONTEXT;
    if (kernel.mLoadCircuit(inNetlist.c_str()) == 0) {
        block_Error(ioRecord, "Load circuit failed. Check KORVA report file.");
        return false;
    }
    kernel.mSetExclusiveFlag(1, 0);
    kernel.mSetTransientDuration(inFinalTime);
    // A transient that did not start (its operating point failed) cannot be run.
    if (kernel.mSimulationTransientInit() == 0) {
        block_Error(ioRecord, "Transient initialization failed. Check KORVA report file.");
        return false;
    }
    // Only set once the init has succeeded; after a failed init the state stays STATE_CONTEXT and
    // kernel_End does not end a transient that never began.
    ioRecord.mState = STATE_RUNNING;
    return true;
}

// Tears down in the reverse order of the start, since each kernel call needs the library still
// loaded. A second call does nothing, because the first leaves STATE_NOTHING and a null library.
void kernel_End(T_BlockRecord &ioRecord, T_SfunBlock *ioBlock) {
    T_KernelEntryTable &kernel = ioRecord.mKernel;
    if (ioRecord.mState != STATE_NOTHING) {
        if (ioRecord.mState == STATE_RUNNING)
            kernel.mSimulationTransientEnd();
        // Changed before the message box, so the record no longer claims a running transient while
        // the host shows it.
        ioRecord.mState = STATE_CONTEXT;
        char warnings[kBlockTextSize] = "";
        // Uses the running total rather than the size of mWarnings, which block_ShowWarnings
        // empties. With no warnings the text stays empty and adds nothing to the message.
        if (ioRecord.mWarningTotal > 0)
            snprintf(warnings, sizeof warnings, "%d warnings, check the MATLAB command window\n",
                     ioRecord.mWarningTotal);
        // Room for the longer heading (43 characters) plus a full warnings text (259), so the
        // message is not cut.
        char text[2 * kBlockTextSize];
        snprintf(text, sizeof text,
                 ioRecord.mError ? "Error, transient simulation was aborted\n%s"
                                 : "Transient simulation is finished correctly\n%s",
                 warnings);
        // ioBlock and its host are used only here, so they must be valid whenever a context was
        // made.
        ioBlock->mHost->mMessageBox(ioBlock, "KORVA S-Function", text);
        kernel.mFinalizePraxo(ioRecord.mContext);
        ioRecord.mContext = nullptr;
        ioRecord.mState = STATE_NOTHING;
    }
    // Outside the state test because a start that failed at binding or at the release check holds
    // a library without a context. A failed load leaves null here.
    if (kernel.mLibrary != nullptr)
        platform_FreeLibrary(kernel.mLibrary);
    // The entries point into the library just released; clearing them also keeps the handle from
    // being freed twice.
    kernel = T_KernelEntryTable{};
}
