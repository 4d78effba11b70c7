// "Add logic trace": the circuit's Verilog and VHDL signals, or the signals of a logic history
// or VHDL dump in the generic window, turned into logic traces, several at a time.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/tracecommon.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/hdlside.h"
#include "kernel/results/logictrace.h"
#include "kernel/results/output.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/wavefiles.h"
#include "korva/messages.h"
#include "korva/z3av.h"
#include "platform/windowing.h"

namespace {

// Lists signals by name under a set of filters and turns the selected entries into traces in the
// window the dialog was opened for. The opener fills sLogicRun before the modal run and empties it
// afterwards; the callbacks read it to tell a file's signals from the circuit's. The filters live
// in sLogicState and outlast a run. A list entry is a plain string that can carry more than the
// name, a three-character prefix for circuit signals or a type suffix for dump columns, so the
// functions that build entries and those that take them apart must agree on the format.
constexpr int32_t kLogicTraceDialog = 225;
constexpr int32_t kLogicAdd = 1;
constexpr int32_t kLogicClose = 2;
constexpr int32_t kLogicHierarchical = 1252;
constexpr int32_t kLogicList = 1253;
constexpr int32_t kLogicPattern = 1254;
constexpr int32_t kLogicPorts = 1255;
constexpr int32_t kLogicAnalogGraph = 1256;
constexpr int32_t kLogicFind = 1268;
constexpr int32_t kLogicApply = 1269;
constexpr int32_t kLogicVerilog = 1270;
constexpr int32_t kLogicVhdl = 1271;
constexpr int32_t kLogicCaseInsensitive = 1272;

constexpr T_DialogControl kLogicTraceControls[] = {
    {kControlGroup, -1, "Filters"},
    {kControlCheck, kLogicVerilog, "&Verilog"},
    {kControlCheck, kLogicVhdl, "V&HDL", kLayoutSameRow},
    {kControlCheck, kLogicHierarchical, "Hie&rarchical"},
    {kControlCheck, kLogicPorts, "&Ports", kLayoutSameRow},
    {kControlCheck, kLogicFind, "&Find:"},
    {kControlEdit, kLogicPattern, "", kLayoutSameRow | kLayoutStretch, 160},
    {kControlButton, kLogicApply, "A&pply", kLayoutSameRow},
    {kControlCheck, kLogicCaseInsensitive, "&Case insensitive"},
    {kControlEnd, -1, ""},
    {kControlMultiList, kLogicList, "", kControlSorted, 360, 240},
    {kControlCheck, kLogicAnalogGraph, "Add in analog &graph"},
    {kControlButton, kLogicAdd, "&Add"},
    {kControlButton, kLogicClose, "&Close"},
};

constexpr T_DialogResource kLogicTraceResource = {
    kLogicTraceDialog, "Add logic trace", kLogicTraceControls,
    static_cast<int32_t>(sizeof kLogicTraceControls / sizeof kLogicTraceControls[0])};

// kNone stands until a file with a known name has been taken; until then logicFileEntries lists
// nothing.
enum class T_LogicFile { kNone, kHistory, kDump };

// What the dialog keeps while the kernel runs.
struct T_LogicTraceState {
    bool mVerilog = true;
    bool mVhdl = true;
    bool mHierarchical = false;
    bool mPorts = false;
    bool mAnalogGraph = false;
    // The find helpers get this dialog's four control ids here, so they work on its controls
    // without knowing the dialog.
    T_TraceFind mFind{kLogicFind, kLogicPattern, kLogicApply, kLogicCaseInsensitive};
    T_LogicFile mFileType = T_LogicFile::kNone;
    char mPath[KORVA_PATH_SIZE] = "";
};

T_LogicTraceState sLogicState;

// Holds only for one modal run. Both pointers are borrowed from the viewer and are not freed here.
struct T_LogicTraceRun {
    void *mWindow = nullptr;
    ViewerWindowContext *mContext = nullptr;
    // True for a generic window, whose signals come from the chosen file; otherwise the entries
    // come from gCircuit.
    bool mFileMode = false;
};

T_LogicTraceRun sLogicRun;

// Both tests must pass: a hierarchical name needs its box ticked, and the find settings must match
// as well.
bool logicNameShown(const char *inName) {
    return (sLogicState.mHierarchical || !trace_IsHierarchical(inName)) &&
           tracefind_Matches(sLogicState.mFind, inName);
}

// History entries are bare names. Dump entries keep the whole listed text, because vhdlValueType
// and addFileEntry later read the type letter behind the name.
std::vector<std::string> logicFileEntries() {
    std::vector<std::string> entries;
    if (sLogicState.mFileType == T_LogicFile::kHistory) {
        for (const std::string &name : history_ListBhfSignals(sLogicState.mPath))
            if (logicNameShown(name.c_str()))
                entries.push_back(name);
    } else if (sLogicState.mFileType == T_LogicFile::kDump) {
        std::vector<std::string> listed;
        vhdlout_ListSignals(sLogicState.mPath, listed);
        // Only the name in front of the two spaces and the bracket is filtered, so "clk  (l" is
        // tested as "clk". Without that separator find gives npos and substr takes the whole
        // entry.
        for (const std::string &entry : listed)
            if (logicNameShown(entry.substr(0, entry.find("  (")).c_str()))
                entries.push_back(entry);
    }
    return entries;
}

// Each entry is a saved sign, a language mark, a space and the name. A signal known in both
// languages gives two entries while both boxes are ticked, for example "?v clk" for Verilog and
// "?h clk" for VHDL; with one box ticked the mark is a space.
std::vector<std::string> logicCircuitEntries() {
    std::vector<std::string> entries;
    const T_LogicSignalTable &table = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < table.mCount; i++) {
        const T_LogicSignal *signal = table.mSignals[i];
        // Table slots can be null and signals can lack a name, so both are tested before the flags
        // and the filters.
        if (signal == nullptr || signal->mName == nullptr ||
            (signal->mFlags & kSignalInternal) != 0 || !logicNameShown(signal->mName))
            continue;
        const bool verilog = (signal->mLanguages & LANG_VERILOG) != 0;
        const bool vhdl = (signal->mLanguages & LANG_VHDL) != 0;
        if (sLogicState.mVerilog && verilog) {
            // The star says that the signal is flagged as part of the history, the question mark
            // that it is not.
            char saved = (signal->mFlags & kSignalInHistory) != 0 ? '*' : '?';
            char mark = sLogicState.mVhdl && vhdl ? 'v' : ' ';
            entries.push_back(std::string{saved, mark, ' '} + signal->mName);
        }
        // Not an else branch, since the same signal may need both entries. The saved sign comes
        // from another flag here, so the two entries of one signal can differ in it.
        if (sLogicState.mVhdl && vhdl) {
            char saved = (signal->mFlags & kSignalInVhdlDump) != 0 ? '*' : '?';
            char mark = sLogicState.mVerilog && verilog ? 'h' : ' ';
            entries.push_back(std::string{saved, mark, ' '} + signal->mName);
        }
    }
    return entries;
}

void fillLogicList(void *inDialog) {
    platform_SetCursorShape(kCursorWait);
    std::vector<std::string> entries =
        sLogicRun.mFileMode ? logicFileEntries() : logicCircuitEntries();
    setup_FillList(inDialog, kLogicList, entries);
    // With an empty list there is nothing to add, so the button is greyed until a filter lets
    // something through.
    setup_Enable(inDialog, kLogicAdd, !entries.empty());
    platform_SetCursorShape(kCursorArrow);
}

std::vector<std::string> selectedLogicEntries(void *inDialog) {
    std::vector<std::string> entries;
    // A negative index ends the walk, both when nothing is selected and after the last selected
    // entry.
    for (int32_t i = gSetupUi->mListGetSelection(inDialog, kLogicList); i >= 0;
         i = gSetupUi->mListGetNextSelection(inDialog, kLogicList)) {
        char entry[1024] = "";
        if (gSetupUi->mListGetString(inDialog, kLogicList, i, entry, sizeof entry))
            entries.emplace_back(entry);
    }
    return entries;
}

// The value type of a VHDL entry's signal: integer or real can go into an analog graph.
int16_t vhdlValueType(const std::string &inEntry) {
    if (sLogicRun.mFileMode) {
        // The letter sits three characters after the separator starts: in "count  (i" the
        // separator is at 5 and the letter at 8. The size test keeps a cut-off entry from being
        // read past its end, and such an entry gets type 0.
        size_t open = inEntry.find("  (");
        char letter =
            open != std::string::npos && open + 3 < inEntry.size() ? inEntry[open + 3] : 0;
        return letter == 'i' ? SIGNAL_TYPE_INTEGER : letter == 'd' ? SIGNAL_TYPE_REAL : 0;
    }
    // An entry needs at least one character of name behind the prefix, and one marked "v" stands
    // for the Verilog side, which has no VHDL type to ask for.
    if (inEntry.size() < 4 || inEntry[1] == 'v' || !sLogicState.mVhdl)
        return 0;
    int32_t signal = logic_FindHdlSignal(inEntry.c_str() + 3);
    return signal >= 0 ? logic_GetHdlSignalType(signal) : 0;
}

void syncAnalogGraph(void *inDialog) {
    std::vector<std::string> selected = selectedLogicEntries(inDialog);
    // Only the first selected entry decides whether the box is usable. In a mixed selection that
    // is enough, because the add functions test the type of each entry again before they go
    // analog.
    int16_t type = selected.empty() ? 0 : vhdlValueType(selected.front());
    bool usable =
        (sLogicRun.mFileMode ? sLogicState.mFileType == T_LogicFile::kDump : sLogicState.mVhdl) &&
        (type == SIGNAL_TYPE_INTEGER || type == SIGNAL_TYPE_REAL);
    setup_Enable(inDialog, kLogicAnalogGraph, usable);
}

// A file entry: a history signal, or a dump column of a type that can be drawn. False stops
// the additions.
bool addFileEntry(const std::string &inEntry, bool inAnalog) {
    int16_t graph = -1;
    if (sLogicState.mFileType == T_LogicFile::kHistory) {
        if (!trace_AddGenericHistoryTrace(inEntry.c_str(), &graph, sLogicState.mPath))
            return false;
    } else {
        size_t open = inEntry.find("  (");
        // An entry without the separator keeps its full text as the name, but its letter is then 0
        // and the switch refuses it.
        std::string name = inEntry.substr(0, open);
        char letter =
            open != std::string::npos && open + 3 < inEntry.size() ? inEntry[open + 3] : 0;
        int32_t type = 0;
        switch (letter) {
        case 'l':
            type = Z3AV_LOG;
            break;
        case 'e':
            type = Z3AV_ENUM;
            break;
        case 'i':
            type = Z3AV_INT;
            break;
        case 'd':
            type = Z3AV_REAL;
            break;
        case 's':
            type = Z3AV_STR;
            break;
        default:
            return false;
        }
        // The analog wish is dropped for logic, enumeration and string columns, which are still
        // added as logic traces.
        bool analog = inAnalog && (type == Z3AV_INT || type == Z3AV_REAL);
        if (!trace_AddGenericDumpTrace(name.c_str(), &graph, sLogicState.mPath, type,
                                       analog ? 1 : 0))
            return false;
    }
    // Done after the trace exists, because addSelectedLogicTraces copies the generic range from
    // gResultLists into the window as soon as this returns.
    viewer_ComputeXRange(kTraceGenericKind, graph, nullptr);
    return true;
}

// A circuit entry: a Verilog trace for an entry without mark or with "v", else a VHDL one.
// False stops the additions.
bool addCircuitEntry(const std::string &inEntry, bool inAnalog) {
    // Too short to hold a name behind the prefix. True skips just this entry and lets the rest of
    // the selection go on.
    if (inEntry.size() < 4)
        return true;
    const char mark = inEntry[1];
    const char *name = inEntry.c_str() + 3;
    // The name goes in as an argument of "%s", so a percent sign in it is not taken for a
    // conversion.
    int32_t index = KORVA_GetLogicNodeIndex("%s", name);
    bool throughPort = false;
    // A name that is no logic node may still be a VHDL port. The trace then keeps the port's name
    // but uses the index of the signal the port is tied to. Unknown and hidden ports are skipped
    // without stopping the batch.
    if (index < 0 && sLogicState.mVhdl && sLogicState.mPorts) {
        const T_VhdlPort *port = vhdl_FindPort(name);
        if (port == nullptr || (port->mFlags & VHDLPORT_HIDDEN) != 0)
            return true;
        index = port->mSignal;
        throughPort = true;
    }
    const T_LogicSignal *signal = index >= 0 ? logic_GetSignal(index) : nullptr;
    if (signal == nullptr)
        return true;
    int16_t graph = -1;
    // The mark settles signals that exist in both languages: "?v clk" ends here, while "?h clk"
    // falls through to the VHDL part although the signal has a Verilog side too.
    if (sLogicState.mVerilog && (signal->mLanguages & LANG_VERILOG) != 0 && mark != 'h') {
        if (trace_AddLogicSignal(name, index, &graph))
            return true;
        KORVA_SetMessageInPromptBar("Could not create new Verilog logic trace.");
        return false;
    }
    // Reached by entries marked "h" and by signals without a usable Verilog side. If VHDL is
    // switched off or the signal lacks it, the entry is skipped silently.
    if (!sLogicState.mVhdl || (signal->mLanguages & LANG_VHDL) == 0)
        return true;
    int16_t type = logic_GetHdlSignalType(index);
    if (inAnalog && (type == SIGNAL_TYPE_INTEGER || type == SIGNAL_TYPE_REAL)) {
        // The analog route looks the signal up by name, whereas the logic route below passes the
        // index and says whether a port led to it.
        if (trace_AddFromFile(kAnalysisTransient, name, &graph, 1, nullptr))
            return true;
        KORVA_SetMessageInPromptBar("Could not create new VHDL logic trace in analog graph.");
        return false;
    }
    if (trace_AddVhdlSignal(name, index, &graph, throughPort ? 1 : 0))
        return true;
    KORVA_SetMessageInPromptBar("Could not create new VHDL logic trace.");
    return false;
}

void addSelectedLogicTraces(void *inDialog) {
    // A tick counts only while the box is enabled, since it can stay set under a selection whose
    // type cannot be drawn as a curve.
    bool analog = gSetupUi->mIsEnabled(inDialog, kLogicAnalogGraph) &&
                  setup_IsChecked(inDialog, kLogicAnalogGraph);
    platform_SetCursorShape(kCursorWait);
    for (const std::string &entry : selectedLogicEntries(inDialog)) {
        // The first entry that fails ends the loop; traces added before it stay in the window.
        bool added =
            sLogicRun.mFileMode ? addFileEntry(entry, analog) : addCircuitEntry(entry, analog);
        if (!added)
            break;
        // A generic window must take over the range that now includes the new trace. A circuit
        // window gets its kind marked as modified instead.
        if (sLogicRun.mFileMode) {
            sLogicRun.mContext->mXFrom = gResultLists.mXStart[kTraceGenericKind];
            sLogicRun.mContext->mXTo = gResultLists.mXEnd[kTraceGenericKind];
        } else {
            viewer_SetModified(sLogicRun.mContext->mKind, 1);
        }
        trace_RedrawWindow(sLogicRun.mWindow, -1);
    }
    platform_SetCursorShape(kCursorArrow);
}

// Rewriting the id in place makes a double click on the list run the same branch of logicCommand
// as the Add button.
void logicListDoubleClick(void *, int32_t *ioId) {
    if (*ioId == kLogicList)
        *ioId = kLogicAdd;
}

void showLogicFilters(void *inDialog) {
    setup_SetCheck(inDialog, kLogicVerilog, sLogicState.mVerilog);
    setup_SetCheck(inDialog, kLogicVhdl, sLogicState.mVhdl);
    setup_SetCheck(inDialog, kLogicHierarchical, sLogicState.mHierarchical);
    setup_SetCheck(inDialog, kLogicPorts, sLogicState.mPorts);
    // With a file the language boxes are fixed, as takeLogicFile has set them to suit it. Ports
    // further needs the hierarchical names to be shown.
    setup_Enable(inDialog, kLogicVerilog, !sLogicRun.mFileMode);
    setup_Enable(inDialog, kLogicVhdl, !sLogicRun.mFileMode);
    setup_Enable(inDialog, kLogicPorts, sLogicState.mHierarchical && !sLogicRun.mFileMode);
}

int16_t logicInit(void *inDialog) {
    gSetupUi->mRegisterList(inDialog, kLogicList);
    showLogicFilters(inDialog);
    setup_SetCheck(inDialog, kLogicAnalogGraph, sLogicState.mAnalogGraph);
    // Starts greyed; syncAnalogGraph enables it once an entry of a fitting type is selected.
    setup_Enable(inDialog, kLogicAnalogGraph, false);
    tracefind_Open(inDialog, sLogicState.mFind);
    fillLogicList(inDialog);
    gSetupUi->mSetDoubleClick(inDialog, logicListDoubleClick);
    return 1;
}

// Zero ends the dialog. The other branches answer 1, so Add leaves it open for more traces.
int16_t logicCommand(void *inDialog, int32_t *ioId, int32_t) {
    switch (*ioId) {
    case kLogicClose:
        return 0;
    case kLogicAdd:
        addSelectedLogicTraces(inDialog);
        return 1;
    case kLogicVerilog:
    case kLogicVhdl:
    case kLogicHierarchical:
    case kLogicPorts:
        // The four boxes are read together and the list is rebuilt, because the marks in the
        // entries depend on both language boxes. The analog box comes last, as it is judged from
        // the selection in the new list.
        sLogicState.mVerilog = setup_IsChecked(inDialog, kLogicVerilog);
        sLogicState.mVhdl = setup_IsChecked(inDialog, kLogicVhdl);
        sLogicState.mHierarchical = setup_IsChecked(inDialog, kLogicHierarchical);
        sLogicState.mPorts = setup_IsChecked(inDialog, kLogicPorts);
        showLogicFilters(inDialog);
        fillLogicList(inDialog);
        syncAnalogGraph(inDialog);
        return 1;
    case kLogicAnalogGraph:
        sLogicState.mAnalogGraph = setup_IsChecked(inDialog, kLogicAnalogGraph);
        return 1;
    case kLogicList:
        syncAnalogGraph(inDialog);
        return 1;
    default:
        if (tracefind_Command(inDialog, *ioId, sLogicState.mFind))
            fillLogicList(inDialog);
        return 1;
    }
}

// Nothing is left to store, since each filter goes into sLogicState as soon as its box changes.
void logicClose(void *, int32_t) {}

// A chosen file sets the type by its name and the boxes that suit it; another name keeps the
// type as it was.
void takeLogicFile(const char *inPath) {
    snprintf(sLogicState.mPath, sizeof sLogicState.mPath, "%s", inPath);
    // The search covers the whole path, and the history ending is tested first. The boxes set here
    // remain for a later circuit run too, so after a history file the VHDL box opens cleared.
    if (strstr(inPath, ".bhf") != nullptr) {
        sLogicState.mFileType = T_LogicFile::kHistory;
        sLogicState.mVerilog = true;
        sLogicState.mVhdl = false;
        sLogicState.mHierarchical = false;
    } else if (strstr(inPath, ".vhdl.out") != nullptr) {
        sLogicState.mFileType = T_LogicFile::kDump;
        sLogicState.mVerilog = false;
        sLogicState.mVhdl = true;
        sLogicState.mHierarchical = true;
    }
}

} // namespace

int32_t viewer_RunAddLogicTraceDialog(void *inWindow, const char *inPath) {
    ViewerWindowContext *context = trace_WindowContext(inWindow);
    // Zero is also the answer for a window of an unsuitable kind and for a file choice that was
    // given up.
    if (context == nullptr || gSetupUi == nullptr)
        return 0;
    const int32_t kind = context->mKind;
    if (kind != kAnalysisTransient && kind != kEyeDiagramKind && kind != kTraceGenericKind)
        return 0;
    sLogicRun = T_LogicTraceRun{inWindow, context, kind == kTraceGenericKind};
    if (sLogicRun.mFileMode) {
        char chosen[KORVA_PATH_SIZE];
        if (!trace_ChooseFile(inPath, "*.bhf;*.vhdl.out", chosen))
            return 0;
        takeLogicFile(chosen);
    }
    int32_t result =
        gSetupUi->mRunModal(kLogicTraceResource, logicInit, logicCommand, logicClose, 1);
    // Emptied so that no window pointer is kept past the run.
    sLogicRun = T_LogicTraceRun{};
    return result;
}
