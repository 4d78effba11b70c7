// "Add analog trace": the node voltages and device currents of a result kind, or the signals of
// a waveform file in the generic window, turned into analog traces one at a time.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/tracecommon.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/netlist/families.h"
#include "kernel/netlist/sources.h"
#include "kernel/results/output.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "kernel/solver/frontend.h"
#include "kernel/viewer/directives.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/wavefiles.h"
#include "korva/messages.h"
#include "platform/windowing.h"

namespace {

constexpr int32_t kAnalogTraceDialog = 224;
constexpr int32_t kAnalogAdd = 1;
constexpr int32_t kAnalogClose = 2;
constexpr int32_t kAnalogVoltages = 1250;
constexpr int32_t kAnalogCurrents = 1251;
constexpr int32_t kAnalogHierarchical = 1252;
constexpr int32_t kAnalogList = 1253;
constexpr int32_t kAnalogPattern = 1254;
// Magnitude in dB, phase, magnitude, real, imaginary, group delay.
constexpr int32_t kAnalogForms[] = {1255, 1256, 1257, 1258, 1259, 1260};
// Runs parallel to kAnalogForms: the index from checkedForm picks the letters here. kFormHeads in
// syncSmallSignalForm follows the same order, so a form added or moved must change in all three.
constexpr const char *kFormNames[] = {"DB", "P", "M", "R", "I", "Y"};
constexpr int32_t kAnalogNewGraph = 1261;
constexpr int32_t kAnalogHidden = 1262;
constexpr int32_t kAnalogHint = 1264;
constexpr int32_t kAnalogFind = 1268;
constexpr int32_t kAnalogApply = 1269;
constexpr int32_t kAnalogCaseInsensitive = 1272;

// Kept as a constant because clickedGraph replaces it with a prompt and has to put it back
// afterwards.
constexpr const char *kHint = "Double-click in the list to add trace into window...";

// Every kControlGroup entry needs its own kControlEnd further down. The ids are those tested in
// analogCommand.
constexpr T_DialogControl kAnalogTraceControls[] = {
    {kControlGroup, -1, "Filters"},
    {kControlCheck, kAnalogVoltages, "&Voltages/Quantities"},
    {kControlCheck, kAnalogCurrents, "C&urrents", kLayoutSameRow},
    {kControlCheck, kAnalogHierarchical, "&Hierarchical"},
    {kControlCheck, kAnalogHidden, "Hi&dden", kLayoutSameRow},
    {kControlCheck, kAnalogFind, "&Find:"},
    {kControlEdit, kAnalogPattern, "", kLayoutSameRow | kLayoutStretch, 160},
    {kControlButton, kAnalogApply, "&Apply", kLayoutSameRow},
    {kControlCheck, kAnalogCaseInsensitive, "&Case insensitive"},
    {kControlEnd, -1, ""},
    {kControlList, kAnalogList, "", kControlSorted, 360, 240},
    {kControlGroup, -1, "Small signal"},
    {kControlRadio, kAnalogForms[0], "Magnitude in d&B"},
    {kControlRadio, kAnalogForms[1], "&Phase", kLayoutSameRow},
    {kControlRadio, kAnalogForms[2], "&Magnitude", kLayoutSameRow},
    {kControlRadio, kAnalogForms[3], "&Real"},
    {kControlRadio, kAnalogForms[4], "&Imaginary", kLayoutSameRow},
    {kControlRadio, kAnalogForms[5], "&Delay", kLayoutSameRow},
    {kControlEnd, -1, ""},
    {kControlCheck, kAnalogNewGraph, "Add in a new graph"},
    {kControlText, kAnalogHint, kHint},
    {kControlButton, kAnalogAdd, "&Add"},
    {kControlButton, kAnalogClose, "&Close"},
};

// The count is computed from the table, so a new control needs no change here.
constexpr T_DialogResource kAnalogTraceResource = {
    kAnalogTraceDialog, "Add analog trace", kAnalogTraceControls,
    static_cast<int32_t>(sizeof kAnalogTraceControls / sizeof kAnalogTraceControls[0])};

// What the dialog keeps while the kernel runs.
struct T_AnalogTraceState {
    bool mVoltages = true;
    bool mCurrents = false;
    bool mHierarchical = false;
    bool mHidden = false;
    T_TraceFind mFind{kAnalogFind, kAnalogPattern, kAnalogApply, kAnalogCaseInsensitive};
};

// Outlives each run, so the filters and the search come back as they were left when the dialog
// opens again.
T_AnalogTraceState sState;

// The dialog that runs: its window, the kind it shows and the file it reads in file mode.
struct T_AnalogTraceRun {
    void *mWindow = nullptr;
    ViewerWindowContext *mContext = nullptr;
    // The window's kind at first; in file mode it becomes the kind of the data in the file, while
    // the graphs stay under kTraceGenericKind.
    int32_t mKind = 0;
    bool mFileMode = false;
    // Prepared before the dialog opens and released after it has closed; its path is needed for
    // each trace added in between.
    T_PreparedWaveform mFile;
    std::vector<std::string> mFileNames;
};

// The dialog callbacks receive only the dialog itself, so they find the window, kind and file
// here. It is reset at the start of every run.
T_AnalogTraceRun sRun;

bool matchesFind(const char *inName) {
    return tracefind_Matches(sState.mFind, inName);
}

// The filters of file mode; the letters are tested without regard to case, as files of other
// simulators write them in either.
bool fileEntryShown(const std::string &inName) {
    char first = static_cast<char>(toupper(static_cast<unsigned char>(inName[0])));
    if ((first == 'V' && !sState.mVoltages) || (first == 'I' && !sState.mCurrents))
        return false;
    return (sState.mHierarchical || !trace_IsHierarchical(inName.c_str())) &&
           matchesFind(inName.c_str());
}

void addCurrentEntries(std::vector<std::string> &ioEntries, int16_t inDeviceKind, int32_t inIndex,
                       const char *inName,
                       std::initializer_list<std::pair<int32_t, const char *>> inCurrents) {
    // The pattern is matched against the device name alone: "M1" is tested, not "ID(M1)". A device
    // is therefore listed with all the currents given or with none.
    if ((!sState.mHierarchical && trace_IsHierarchical(inName)) || !matchesFind(inName))
        return;
    for (const auto &[current, prefix] : inCurrents) {
        bool saved =
            output_IsDeviceCurrentSaved(&gResultLists, sRun.mKind, current, inDeviceKind, inIndex);
        // The first character is a marker: "*" for a saved current, "?" for one that is not. With
        // ID saved and IG not, M1 gives "*ID(M1)" and "?IG(M1)". addSelectedTrace reads the marker
        // and cuts it off.
        ioEntries.push_back(std::string(saved ? "*" : "?") + prefix + "(" + inName + ")");
    }
}

// Takes the count and name functions as parameters, so families that differ only in these share
// one loop.
template <typename T_Count, typename T_Name>
void addFamily(std::vector<std::string> &ioEntries, int16_t inDeviceKind, T_Count inCount,
               T_Name inName, std::initializer_list<std::pair<int32_t, const char *>> inCurrents) {
    for (int32_t i = 0; i < inCount(); i++)
        addCurrentEntries(ioEntries, inDeviceKind, i, inName(i), inCurrents);
}

std::vector<std::string> circuitEntries() {
    std::vector<std::string> entries;
    // Noise has a fixed set of names, all marked as saved; the filters and the search pattern do
    // not apply to them.
    if (sRun.mKind == kAnalysisNoise) {
        for (int32_t i = 0; i < kOutputNoiseNames; i++)
            entries.push_back(std::string("*") + output_GetNoiseName(i));
        return entries;
    }
    if (sState.mVoltages) {
        // Node numbers run from 1 up to and including mNodeCount.
        for (int32_t node = 1; node <= gCircuit.mNodeCount; node++) {
            T_AnalogNode *record = nametable_GetRecord(&gCircuit.mAnalogNodes, node);
            if (record == nullptr || record->mName == nullptr)
                continue;
            if ((!sState.mHidden && (record->mNameFlags & NODE_INTERNAL)) ||
                (!sState.mHierarchical && (record->mNameFlags & NODE_HIERARCHICAL)) ||
                !matchesFind(record->mName))
                continue;
            const char *prefix = output_IsNodeSaved(&gResultLists, sRun.mKind, node) ? "*" : "?";
            // Quantities are listed under their bare name and other nodes inside V( ): a saved
            // node OUT gives "*V(OUT)", a saved quantity SPEED gives "*SPEED".
            bool quantity = (record->mConnection & (NODE_AMS_QUANTITY | NODE_UNIT_QUANTITY)) != 0;
            entries.push_back(std::string(prefix) + (quantity ? "" : "V(") + record->mName +
                              (quantity ? "" : ")"));
        }
    }
    if (!sState.mCurrents)
        return entries;
    addFamily(entries, DEVICE_V, vsource_GetCount, vsource_GetName, {{OUTPUT_CURRENT, "I"}});
    addFamily(entries, DEVICE_L, inductor_GetCount, inductor_GetName, {{OUTPUT_CURRENT, "I"}});
    // Not done through addFamily, because the IE entry depends on the single instance: it is added
    // only when mFifthNode is not negative.
    for (int32_t i = 0; i < mos_GetCount(); i++) {
        const auto *mos = reinterpret_cast<const T_MosInstanceHead *>(mos_GetInstance(i));
        addCurrentEntries(
            entries, DEVICE_M, i, mos_GetName(i),
            {{OUTPUT_ID, "ID"}, {OUTPUT_IG, "IG"}, {OUTPUT_IS, "IS"}, {OUTPUT_IB, "IB"}});
        if (mos != nullptr && mos->mFifthNode >= 0)
            addCurrentEntries(entries, DEVICE_M, i, mos_GetName(i), {{OUTPUT_IE, "IE"}});
    }
    addFamily(entries, DEVICE_Q, bjt_GetCount, bjt_GetName,
              {{OUTPUT_IC, "IC"}, {OUTPUT_IB, "IB"}, {OUTPUT_IE, "IE"}});
    addFamily(entries, DEVICE_J, jfet_GetCount, jfet_GetName,
              {{OUTPUT_ID, "ID"}, {OUTPUT_IG, "IG"}, {OUTPUT_IS, "IS"}});
    addFamily(entries, DEVICE_D, diode_GetCount, diode_GetName, {{OUTPUT_CURRENT, "I"}});
    addFamily(entries, DEVICE_R, resistor_GetCount, resistor_GetName, {{OUTPUT_CURRENT, "I"}});
    addFamily(entries, DEVICE_C, capacitor_GetCount, capacitor_GetName, {{OUTPUT_CURRENT, "I"}});
    return entries;
}

// Returns the row with its marker still in front, or an empty string when nothing is selected or
// the text cannot be read. The list is created sorted, so the row is fetched as text and not as an
// index into the entries.
std::string selectedEntry(void *inDialog) {
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kAnalogList);
    char entry[1024] = "";
    if (selected < 0 ||
        !gSetupUi->mListGetString(inDialog, kAnalogList, selected, entry, sizeof entry))
        return "";
    return entry;
}

void enableForms(void *inDialog, bool inEnable) {
    for (int32_t id : kAnalogForms)
        setup_Enable(inDialog, id, inEnable);
}

// The display form of the selected entry: a signal already in a form (VDB(OUT) of a file)
// leaves only its own form to choose.
void syncSmallSignalForm(void *inDialog) {
    if (sRun.mKind != kAnalysisAc)
        return;
    std::string entry = selectedEntry(inDialog);
    // "*VDB(OUT)" becomes "VDB(", whose rest "DB(" matches the first form, so only that one stays
    // enabled. "*V(OUT)" becomes "V(", which is too short to hold a form and leaves all of them
    // open.
    std::string head = entry.size() > 1 ? entry.substr(1) : "";
    size_t open = head.find('(');
    if (open != std::string::npos)
        head.resize(open + 1);
    for (char &c : head)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // Undoes the restriction an earlier selection may have left, before this entry is judged.
    enableForms(inDialog, true);
    if (head.size() <= 2)
        return;
    static constexpr const char *kFormHeads[] = {"DB(", "P(", "M(", "R(", "I(", "Y("};
    std::string rest = head.substr(1);
    // A terminal letter is not a form: "ID(M1)" leaves "D(" and keeps every form available.
    for (const char *terminal : {"D(", "G(", "S(", "C(", "B(", "E("})
        if (rest == terminal)
            return;
    for (size_t form = 0; form < std::size(kFormHeads); form++) {
        if (rest != kFormHeads[form])
            continue;
        // All forms are cleared first, so that exactly one is checked afterwards.
        for (int32_t id : kAnalogForms) {
            setup_SetCheck(inDialog, id, false);
            setup_Enable(inDialog, id, false);
        }
        setup_Enable(inDialog, kAnalogForms[form], true);
        setup_SetCheck(inDialog, kAnalogForms[form], true);
        return;
    }
}

void fillList(void *inDialog) {
    platform_SetCursorShape(kCursorWait);
    std::vector<std::string> entries;
    if (sRun.mFileMode) {
        for (const std::string &name : sRun.mFileNames)
            if (!name.empty() && fileEntryShown(name))
                entries.push_back(" " + name);
    } else {
        entries = circuitEntries();
    }
    setup_FillList(inDialog, kAnalogList, entries);
    // Selecting the first row gives Add something to work on; with an empty list the button is
    // disabled instead.
    if (!entries.empty())
        gSetupUi->mListSetSelection(inDialog, kAnalogList, 0, 1);
    setup_Enable(inDialog, kAnalogAdd, !entries.empty());
    platform_SetCursorShape(kCursorArrow);
}

// The order matters: syncSmallSignalForm reads the selection that fillList has just made.
void refill(void *inDialog) {
    fillList(inDialog);
    syncSmallSignalForm(inDialog);
}

// The checked small-signal form, -1 for none.
int32_t checkedForm(void *inDialog) {
    for (size_t form = 0; form < std::size(kAnalogForms); form++)
        if (setup_IsChecked(inDialog, kAnalogForms[form]))
            return static_cast<int32_t>(form);
    return -1;
}

// The name a small-signal trace is made under: the form in front of a bare name, or inserted
// before the "(" of a voltage or terminal current (VDB(A), IDP(M1)). Empty: none to add.
std::string smallSignalName(const std::string &inName, int32_t inForm) {
    size_t open = inName.find('(');
    if (inForm < 0)
        return "";
    std::string form = kFormNames[inForm];
    // A bare name is wrapped: SPEED with form 2 becomes "M(SPEED)".
    if (open == std::string::npos)
        return form + "(" + inName + ")";
    bool terminal = false;
    // With the parenthesis at index 2, the second letter tells a terminal current, "ID(M1)", from
    // a voltage already in a form, "VP(OUT)".
    if (open == 2) {
        std::string pair = inName.substr(1, 2);
        for (char &c : pair)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        for (const char *head : {"D(", "G(", "S(", "C(", "B(", "E("})
            terminal = terminal || pair == head;
    }
    if (open == 1 || terminal)
        return inName.substr(0, open) + form + inName.substr(open);
    // The name already carries a form, so "VP(OUT)" stays as it is whichever form is checked.
    return inName;
}

// The graph under the user's next click in the window, -1 for none (outside the window, no
// graph there, or a logic graph).
int16_t clickedGraph(void *inDialog) {
    gSetupUi->mSetText(inDialog, kAnalogHint, "Click inside destination graph...");
    int32_t x = 0;
    int32_t y = 0;
    bool clicked = platform_WaitForClick(sRun.mWindow, x, y) != 0;
    gSetupUi->mSetText(inDialog, kAnalogHint, kHint);
    T_Rect client{};
    platform_GetDocumentClientRect(sRun.mWindow, client);
    // The right and bottom edges lie outside the area. x has to be checked here because the graph
    // is then looked up by height alone.
    if (!clicked || x < client.mLeft || x >= client.mRight || y < client.mTop ||
        y >= client.mBottom)
        return -1;
    // In file mode sRun.mKind describes the file's data, so the graph has to be looked up under
    // the generic kind.
    int32_t kind = sRun.mFileMode ? kTraceGenericKind : sRun.mKind;
    int16_t graph = viewer_FindGraphAtY(kind, y, nullptr, nullptr);
    return graph >= 0 && !viewer_GraphIsLogic(kind, graph) ? graph : -1;
}

// A circuit trace added without data has nothing to fit, so its graph is left as it is.
void fitAfterAdding(int16_t inGraph, bool inLoaded) {
    if (sRun.mFileMode)
        trace_FitAfterAdding(sRun.mContext, kTraceGenericKind, inGraph, nullptr);
    else if (inLoaded)
        viewer_FitGraphs(sRun.mKind, inGraph, nullptr, nullptr, nullptr);
}

void addSelectedTrace(void *inDialog) {
    std::string entry = selectedEntry(inDialog);
    // Fewer than two characters means no selection or a marker without a name.
    if (entry.size() < 2)
        return;
    int16_t graph = -1;
    // A click is awaited only when the new graph box is clear. Otherwise graph stays -1 when its
    // address goes to trace_AddFromFile, and the value found there afterwards is used for fitting
    // and redrawing.
    if (!setup_IsChecked(inDialog, kAnalogNewGraph) && (graph = clickedGraph(inDialog)) < 0)
        return;
    std::string name = entry.substr(1);
    // A "?" entry still becomes a trace, but without loading data; signals of a file are loaded
    // whatever their marker.
    bool load = sRun.mFileMode || entry[0] == '*';
    // For small-signal data the checked form goes into the name; with no form checked nothing is
    // added.
    if (sRun.mKind == kAnalysisAc && (name = smallSignalName(name, checkedForm(inDialog))).empty())
        return;
    platform_SetCursorShape(kCursorWait);
    bool added = trace_AddFromFile(sRun.mKind, name.c_str(), &graph, load ? 1 : 0,
                                   sRun.mFileMode ? sRun.mFile.mPath : nullptr) != 0;
    if (added) {
        // The trace directives follow the circuit's graphs.
        if (!sRun.mFileMode)
            viewer_SetModified(sRun.mKind, 1);
        fitAfterAdding(graph, load);
        trace_RedrawWindow(sRun.mWindow, graph);
    }
    platform_SetCursorShape(kCursorArrow);
}

// Changing the id makes a double-click in the list count as the Add button.
void analogDoubleClick(void *, int32_t *ioId) {
    if (*ioId == kAnalogList)
        *ioId = kAnalogAdd;
}

// The filters come back from sState, while the form and the new graph box start afresh each time.
// The refill comes after these settings, since the first entry may narrow the forms and change the
// checked one.
int16_t analogInit(void *inDialog) {
    gSetupUi->mRegisterList(inDialog, kAnalogList);
    enableForms(inDialog, sRun.mKind == kAnalysisAc);
    for (int32_t id : kAnalogForms)
        setup_SetCheck(inDialog, id, false);
    if (sRun.mKind == kAnalysisAc)
        setup_SetCheck(inDialog, kAnalogForms[0], true);
    setup_SetCheck(inDialog, kAnalogNewGraph, true);
    gSetupUi->mSetText(inDialog, kAnalogHint, kHint);
    setup_SetCheck(inDialog, kAnalogVoltages, sState.mVoltages);
    setup_SetCheck(inDialog, kAnalogCurrents, sState.mCurrents);
    setup_SetCheck(inDialog, kAnalogHierarchical, sState.mHierarchical);
    setup_SetCheck(inDialog, kAnalogHidden, sState.mHidden);
    tracefind_Open(inDialog, sState.mFind);
    refill(inDialog);
    gSetupUi->mSetDoubleClick(inDialog, analogDoubleClick);
    return 1;
}

// Returning 0 ends the dialog and 1 keeps it open, so several traces can be added in one run.
int16_t analogCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    switch (*ioId) {
    case kAnalogClose:
        return 0;
    case kAnalogAdd:
        addSelectedTrace(inDialog);
        return 1;
    case kAnalogVoltages:
    case kAnalogCurrents:
    case kAnalogHierarchical:
    case kAnalogHidden:
        // Any of the four boxes causes all of them to be read again, which keeps sState equal to
        // what is shown before the list is rebuilt.
        sState.mVoltages = setup_IsChecked(inDialog, kAnalogVoltages);
        sState.mCurrents = setup_IsChecked(inDialog, kAnalogCurrents);
        sState.mHierarchical = setup_IsChecked(inDialog, kAnalogHierarchical);
        sState.mHidden = setup_IsChecked(inDialog, kAnalogHidden);
        refill(inDialog);
        return 1;
    case kAnalogFind:
    case kAnalogApply:
        // The list is rebuilt only when the search reports that it should be, not at every use of
        // its controls.
        if (tracefind_Command(inDialog, *ioId, sState.mFind))
            refill(inDialog);
        return 1;
    case kAnalogNewGraph:
        gSetupUi->mSetText(inDialog, kAnalogHint, kHint);
        return 1;
    case kAnalogList:
        // A new selection may allow other forms than the one before.
        if (inCode == kNotifySelect || inCode == kNotifyClick)
            syncSmallSignalForm(inDialog);
        return 1;
    default:
        return 1;
    }
}

// Nothing is released here; viewer_RunAddAnalogTraceDialog cleans up once the modal run has
// returned.
void analogClose(void *, int32_t) {}

int32_t runDialog() {
    if (gSetupUi == nullptr)
        return 0;
    return gSetupUi->mRunModal(kAnalogTraceResource, analogInit, analogCommand, analogClose, 1);
}

} // namespace

int32_t viewer_RunAddAnalogTraceDialog(void *inWindow, const char *inPath) {
    ViewerWindowContext *context = trace_WindowContext(inWindow);
    // Windows without a context or a positive kind, and FFT windows, get no dialog.
    if (context == nullptr || context->mKind <= 0 || context->mKind == kAnalysisFft)
        return 0;
    sRun = T_AnalogTraceRun{};
    sRun.mWindow = inWindow;
    sRun.mContext = context;
    sRun.mKind = context->mKind;
    if (context->mKind != kTraceGenericKind)
        return runDialog();
    char chosen[KORVA_PATH_SIZE];
    // The path must be chosen before it can be prepared; if either step fails, the dialog does not
    // open.
    if (!trace_ChooseFile(inPath, "", chosen) ||
        !waveform_PrepareForReading(chosen, T_WaveformUse::kAnalogTrace, sRun.mFile))
        return 0;
    sRun.mFileMode = true;
    // From here on the file decides the kind, so a file of AC data in the generic window enables
    // the small-signal forms.
    sRun.mKind = sRun.mFile.mKind;
    // The names are read once; later filter changes work on this copy without listing the file
    // again.
    waveform_ListSignals(sRun.mFile.mPath, sRun.mFileNames);
    int32_t result = runDialog();
    // Must follow the modal run, during which the prepared file's path is still in use. The reset
    // then drops the names and the window pointer as well.
    waveform_ReleasePrepared(sRun.mFile);
    sRun = T_AnalogTraceRun{};
    return result;
}

namespace {

// Before a run whose window has no graph: the analog signals when the circuit has nodes, then
// the trace directives of what was chosen.
void offerTraces(void *inWindow, int16_t inKind) {
    if (gCircuit.mNodeCount > 0)
        viewer_RunAddAnalogTraceDialog(inWindow, nullptr);
    // Logic signals are offered for transient runs only, and after the analog dialog has closed.
    if (inKind == kAnalysisTransient && gCircuit.mLogicSignals.mCount > 0)
        viewer_RunAddLogicTraceDialog(inWindow, nullptr);
    viewer_UpdatePatternTraces(0);
}

// The initialiser registers offerTraces during static initialisation. The variable exists only for
// that call and its value is not read, hence maybe_unused.
[[maybe_unused]] const bool sTraceOfferHandedOver = analysis_UseTraceOffer(offerTraces);

} // namespace
