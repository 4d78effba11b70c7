// "Add bus": a bus trace of the transient window made of Verilog signals listed in a
// description, shown in a radix under an alias; an alias that names a bus already shown
// replaces it.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/tracecommon.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/logic/signal.h"
#include "kernel/results/logictrace.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/select.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "korva/z3av.h"
#include "platform/windowing.h"

namespace {

constexpr int32_t kBusDialog = 226;
constexpr int32_t kBusOk = 1;
constexpr int32_t kBusCancel = 2;
constexpr int32_t kBusDescription = 5;
constexpr int32_t kBusAlias = 6;
constexpr int32_t kBusSignals = 11;
// Radix buttons by T_TraceRadix order: hexadecimal, decimal, binary, octal.
constexpr int32_t kBusRadixButtons[] = {10, 9, 7, 8};

// The description becomes the trace's name, the alias its label.
constexpr size_t kBusDescriptionSize = kTraceTextSize;
constexpr size_t kBusAliasSize = 256;
// A prefilled description longer than this is left out.
constexpr size_t kBusPrefillLimit = 128;

// The buttons stand in an order of their own, binary first, so each takes its id through its index
// in kBusRadixButtons: index 2 is the binary button, id 7. The kControlEnd entry closes the radio
// group.
constexpr T_DialogControl kBusControls[] = {
    {kControlList, kBusSignals, "", kControlSorted, 220, 220},
    {kControlGroup, -1, "Radix", kLayoutSameRow},
    {kControlRadio, kBusRadixButtons[2], "Binary"},
    {kControlRadio, kBusRadixButtons[3], "Octal"},
    {kControlRadio, kBusRadixButtons[1], "Decimal"},
    {kControlRadio, kBusRadixButtons[0], "Hexadecimal"},
    {kControlEnd, -1, ""},
    {kControlText, -1, "Bus description:"},
    {kControlEdit, kBusDescription, "", kLayoutSameRow | kLayoutStretch, 300},
    {kControlText, -1, "Alias:"},
    {kControlEdit, kBusAlias, "", kLayoutSameRow | kLayoutStretch, 200},
    {kControlButton, kBusOk, "OK"},
    {kControlButton, kBusCancel, "Cancel", kLayoutSameRow},
};

constexpr T_DialogResource kBusResource = {
    kBusDialog, "Add bus", kBusControls,
    static_cast<int32_t>(sizeof kBusControls / sizeof kBusControls[0])};

// The radix chosen last, kept while the kernel runs.
int16_t sBusRadix = RADIX_HEX;
// The transient window the dialog adds to.
void *sBusWindow = nullptr;

// Sets every button, so the earlier choice is cleared in the same pass. Subtracting 1 turns a
// radix into an index of kBusRadixButtons, which holds only while RADIX_HEX is 1 and the constants
// follow the array's order.
void checkRadix(void *inDialog, int16_t inRadix) {
    for (int16_t radix = RADIX_HEX; radix <= RADIX_OCT; radix++)
        setup_SetCheck(inDialog, kBusRadixButtons[radix - 1], radix == inRadix);
}

int16_t checkedRadix(void *inDialog) {
    for (int16_t radix = RADIX_HEX; radix <= RADIX_OCT; radix++)
        if (setup_IsChecked(inDialog, kBusRadixButtons[radix - 1]))
            return radix;
    // With no button checked the answer is hexadecimal, so callers receive a radix that checkRadix
    // can show.
    return RADIX_HEX;
}

// Works on its own copy. The cast to unsigned char is needed because toupper is undefined for
// negative values other than EOF, which a plain char may hold. followAlias and addBus both use it,
// so they look up the same spelling.
std::string upper(std::string inText) {
    for (char &c : inText)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return inText;
}

// The Verilog signals that are not internal, "*" when saved in the logic history, else "?".
std::vector<std::string> busSignals() {
    std::vector<std::string> entries;
    const T_LogicSignalTable &table = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < table.mCount; i++) {
        const T_LogicSignal *signal = table.mSignals[i];
        if (signal == nullptr || signal->mName == nullptr ||
            (signal->mLanguages & LANG_VERILOG) == 0 || (signal->mFlags & kSignalInternal) != 0)
            continue;
        // The mark is exactly one character, and the double-click handler in busInit counts on
        // that when it skips it with entry + 1.
        entries.push_back(((signal->mFlags & kSignalInHistory) != 0 ? "*" : "?") +
                          std::string(signal->mName));
    }
    return entries;
}

// Several selected graphs, each led by a logic trace of one signal, give the description of
// their signals.
void prefillFromSelection(void *inDialog) {
    int16_t first = -1;
    int16_t last = -1;
    viewer_GetSelectedGraphRange(kAnalysisTransient, &first, &last);
    if (viewer_CountSelectedGraphs(kAnalysisTransient) < 2 || first < 0)
        return;
    std::string description;
    int16_t radix = 0;
    for (int16_t graph = first; graph <= last; graph++) {
        const ViewerTrace *trace = viewer_FirstTraceOfGraph(kAnalysisTransient, graph);
        // One graph that fails this test drops the whole prefill. Nothing has been written to the
        // dialog by then, so the fields stay as they were.
        if (trace == nullptr || trace->mForm != TRACE_LOGIC || trace->mOutput != nullptr ||
            trace->mName == nullptr)
            return;
        description += (description.empty() ? "" : ",") + std::string(trace->mName);
        // Overwritten at each turn, so the last graph of the range decides the radix. A value
        // outside the known range is not shown, and the button set from sBusRadix stays checked.
        radix = trace->mRadix;
    }
    if (description.size() > kBusPrefillLimit)
        return;
    gSetupUi->mSetText(inDialog, kBusDescription, description.c_str());
    if (radix >= RADIX_HEX && radix <= RADIX_OCT)
        checkRadix(inDialog, radix);
    // With an empty alias addBus adds a new bus instead of replacing a shown one.
    gSetupUi->mSetText(inDialog, kBusAlias, "");
}

int16_t busInit(void *inDialog) {
    setup_FillList(inDialog, kBusSignals, busSignals());
    // Set before the prefill, which may override it with the radix of the selected traces.
    checkRadix(inDialog, sBusRadix);
    prefillFromSelection(inDialog);
    gSetupUi->mSetDoubleClick(inDialog, [](void *inDialog, int32_t *ioId) {
        if (*ioId != kBusSignals)
            return;
        int32_t selected = gSetupUi->mListGetSelection(inDialog, kBusSignals);
        char entry[kBusDescriptionSize] = "";
        if (selected < 0 ||
            !gSetupUi->mListGetString(inDialog, kBusSignals, selected, entry, sizeof entry))
            return;
        std::string description = setup_Text(inDialog, kBusDescription);
        int32_t caret = 0;
        int32_t end = 0;
        gSetupUi->mGetEditSelection(inDialog, kBusDescription, &caret, &end);
        description = bus_InsertMember(description, caret, entry + 1);
        gSetupUi->mSetText(inDialog, kBusDescription, description.c_str());
        const auto length = static_cast<int32_t>(description.size());
        // The caret goes to the end, so further double-clicks append: starting from an empty
        // field, "a" and then "b" give "a,b".
        gSetupUi->mSelectText(inDialog, kBusDescription, length, length);
    });
    return 1;
}

// A bus shown under the alias gives its description and radix.
void followAlias(void *inDialog) {
    const std::string alias = upper(setup_Text(inDialog, kBusAlias));
    const ViewerTrace *trace =
        alias.empty() ? nullptr : viewer_FindTraceByAlias(kAnalysisTransient, alias.c_str());
    // While the alias is empty or names no bus, the description and radix keep what the user
    // entered.
    if (trace == nullptr || trace->mForm != TRACE_BUS || trace->mName == nullptr)
        return;
    gSetupUi->mSetText(inDialog, kBusDescription, trace->mName);
    checkRadix(inDialog, trace->mRadix);
}

// A refused field: the error box (when there is one), a beep and the field selected.
void refuseField(void *inDialog, int32_t inId) {
    KORVA_Beep();
    setup_SelectField(inDialog, inId);
}

void addBus(void *inDialog) {
    // Both lengths are tested before anything is stored or added. After a success the dialog stays
    // open, since busCommand returns 1, so several buses can be added in one run.
    const std::string description = setup_Text(inDialog, kBusDescription);
    if (description.size() >= kBusDescriptionSize) {
        KORVA_MessageBox(KORVA_BOX_ERROR,
                         "Dialog bus description '%s' is too long (max is %d characters).\n"
                         "Change with bus[n:m] if possible",
                         description.substr(0, kBusDescriptionSize - 1).c_str(),
                         static_cast<int>(kBusDescriptionSize));
        refuseField(inDialog, kBusDescription);
        return;
    }
    const std::string alias = upper(setup_Text(inDialog, kBusAlias));
    if (alias.size() >= kBusAliasSize) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "Alias name '%s' is too long (max is %d characters)",
                         alias.c_str(), static_cast<int>(kBusAliasSize));
        refuseField(inDialog, kBusAlias);
        return;
    }
    // Stored before the bus is tried, so the choice is remembered even when trace_AddBus refuses
    // the description.
    sBusRadix = checkedRadix(inDialog);
    ViewerTrace *replaced =
        alias.empty() ? nullptr : viewer_FindTraceByAlias(kAnalysisTransient, alias.c_str());
    // The new bus is given the graph number of the one it replaces; -1 stands for no graph to
    // reuse.
    int16_t graph = replaced != nullptr ? replaced->mGraph : -1;
    if (!trace_AddBus(kAnalysisTransient, description.c_str(), description.c_str(), sBusRadix,
                      &graph, alias.empty() ? nullptr : alias.c_str())) {
        refuseField(inDialog, kBusDescription);
        return;
    }
    // The old bus is deleted only after the new one was added. The other way round, a refused
    // description would cost the user the bus already shown.
    if (replaced != nullptr)
        viewer_DeleteTrace(kAnalysisTransient, replaced);
    viewer_SetModified(kAnalysisTransient, 1);
    trace_RedrawWindow(sBusWindow, -1);
}

int16_t busCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    switch (*ioId) {
    case kBusOk:
        addBus(inDialog);
        return 1;
    case kBusCancel:
        return 0;
    case kBusAlias:
        if (inCode == kNotifyChange)
            followAlias(inDialog);
        return 1;
    default:
        return 1;
    }
}

// Keeps the radix for the next run however the dialog ended, as the second argument is ignored.
void busClose(void *inDialog, int32_t) {
    sBusRadix = checkedRadix(inDialog);
}

} // namespace

// Adds a name to a comma-separated list without splitting a member. For "a,b,c", the name X and
// the caret at 2, the search finds the comma at 3 and the result is "a,b,X,c"; with the caret at 0
// it is "X,a,b,c".
std::string bus_InsertMember(const std::string &inDescription, int32_t inCaret,
                             const std::string &inName) {
    if (inCaret <= 0)
        return inDescription.empty() ? inName : inName + "," + inDescription;
    // The member under the caret is passed first.
    size_t at = std::min(static_cast<size_t>(inCaret), inDescription.size());
    size_t comma = inDescription.find(',', at);
    at = comma == std::string::npos ? inDescription.size() : comma;
    return inDescription.substr(0, at) + "," + inName + inDescription.substr(at);
}

int32_t viewer_RunAddBusDialog(void *inWindow) {
    ViewerWindowContext *context = trace_WindowContext(inWindow);
    if (context == nullptr || gSetupUi == nullptr || context->mKind != kAnalysisTransient)
        return 0;
    // addBus needs the window for its redraw, so the pointer is set before mRunModal and cleared
    // once that returns; it holds a window only during the run.
    sBusWindow = inWindow;
    const int32_t result = gSetupUi->mRunModal(kBusResource, busInit, busCommand, busClose, 1);
    sBusWindow = nullptr;
    return result;
}
