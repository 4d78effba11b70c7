// "Choose analog signals": which node voltages and source or inductor currents the next runs
// save in their master files, written back into the pattern file as .PRINT or .PRINTALL.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/tracecommon.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/netlist/pattern.h"
#include "kernel/results/output.h"
#include "korva/shell.h"

namespace {

constexpr int32_t kSaveAnalogDialog = 220;
constexpr int32_t kSaveOk = 1;
constexpr int32_t kSaveCancel = 2;
constexpr int32_t kSaveAvailable = 4;
constexpr int32_t kSaveChosen = 7;
constexpr int32_t kSaveCopy = 8;
constexpr int32_t kSaveCut = 9;
constexpr int32_t kSaveClearAll = 10;
constexpr int32_t kSavePaste = 11;
constexpr int32_t kSaveCopyAll = 12;
constexpr int32_t kSaveVoltages = 13;
constexpr int32_t kSaveCurrents = 14;
constexpr int32_t kSaveInternals = 15;

constexpr T_DialogControl kSaveAnalogControls[] = {
    {kControlList, kSaveAvailable, "", kControlSorted, 220, 240},
    {kControlText, -1, "Signals to save explicitely:", kLayoutSameRow},
    {kControlList, kSaveChosen, "", kLayoutSameRow, 220, 240},
    {kControlCheck, kSaveVoltages, "V( )"},
    {kControlCheck, kSaveCurrents, "I( )", kLayoutSameRow},
    {kControlCheck, kSaveInternals, "Internals( )", kLayoutSameRow},
    {kControlButton, kSaveCopy, "C&opy"},
    {kControlButton, kSaveCut, "C&ut"},
    {kControlButton, kSavePaste, "&Paste"},
    {kControlButton, kSaveClearAll, "Clea&r all"},
    {kControlButton, kSaveCopyAll, "Copy all"},
    {kControlCheck, kSetupUpdatePattern, "Up&date the pattern file"},
    {kControlButton, kSaveOk, "OK"},
    {kControlButton, kSaveCancel, "Cancel"},
};

constexpr T_DialogResource kSaveAnalogResource = {
    kSaveAnalogDialog, "Choose analog signals", kSaveAnalogControls,
    static_cast<int32_t>(sizeof kSaveAnalogControls / sizeof kSaveAnalogControls[0])};

// Kept while the kernel runs.
struct T_SaveAnalogState {
    bool mVoltages = true;
    bool mCurrents = false;
    bool mInternals = false;
    T_SetupPane mPane{nullptr, 0, -1};
};

T_SaveAnalogState sSave;

// The dialog that runs: the clipboard entry and whether everything is to be saved.
struct T_SaveAnalogRun {
    std::string mClipboard;
    bool mSaveAll = false;
};

T_SaveAnalogRun sSaveRun;

// The signals of the family; hidden (internal) nodes only when asked.
std::vector<std::string> analogSignals(bool inHidden) {
    std::vector<std::string> names;
    if (sSave.mVoltages)
        for (int32_t node = 1; node <= gCircuit.mNodeCount; node++) {
            T_AnalogNode *record = nametable_GetRecord(&gCircuit.mAnalogNodes, node);
            if (record == nullptr || record->mName == nullptr ||
                (!inHidden && (record->mNameFlags & NODE_INTERNAL) != 0) ||
                (!sSave.mInternals && (record->mNameFlags & NODE_HIERARCHICAL) != 0))
                continue;
            names.push_back(std::string("V(") + record->mName + ")");
        }
    if (!sSave.mCurrents)
        return names;
    auto addCurrents = [&](int32_t inCount, const char *(*inName)(int32_t)) {
        for (int32_t i = 0; i < inCount; i++) {
            const char *name = inName(i);
            if (name != nullptr && (sSave.mInternals || !trace_IsHierarchical(name)))
                names.push_back(std::string("I(") + name + ")");
        }
    };
    addCurrents(vsource_GetCount(), vsource_GetName);
    addCurrents(inductor_GetCount(), inductor_GetName);
    return names;
}

std::vector<std::string> savedItems() {
    std::vector<std::string> names;
    for (const T_OutputItem *item = gResultLists.mItems[kAnalysisTransient]; item != nullptr;
         item = item->mNext)
        if ((item->mRequest & OUTPUT_REQUEST_SAVE) != 0 && item->mText != nullptr)
            names.emplace_back(item->mText);
    return names;
}

std::vector<std::string> chosenEntries(void *inDialog) {
    std::vector<std::string> entries;
    for (int32_t i = 0; i < gSetupUi->mListCount(inDialog, kSaveChosen); i++) {
        char entry[256] = "";
        if (gSetupUi->mListGetString(inDialog, kSaveChosen, i, entry, sizeof entry))
            entries.emplace_back(entry);
    }
    return entries;
}

void fillAvailable(void *inDialog) {
    setup_FillList(inDialog, kSaveAvailable, analogSignals(false));
}

void paste(void *inDialog) {
    if (sSaveRun.mClipboard.empty()) {
        KORVA_Beep();
        return;
    }
    int32_t index = gSetupUi->mListAdd(inDialog, kSaveChosen, sSaveRun.mClipboard.c_str());
    gSetupUi->mListSetSelection(inDialog, kSaveChosen, index, 1);
}

// The selected right entry into the clipboard; its index, -1 after a beep without one.
int32_t copySelected(void *inDialog) {
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kSaveChosen);
    char entry[256] = "";
    if (selected < 0 ||
        !gSetupUi->mListGetString(inDialog, kSaveChosen, selected, entry, sizeof entry)) {
        KORVA_Beep();
        return -1;
    }
    sSaveRun.mClipboard = entry;
    return selected;
}

void copy(void *inDialog) {
    copySelected(inDialog);
}

// The save-all state ends with any cut, even one that finds nothing to cut.
void cut(void *inDialog) {
    sSaveRun.mSaveAll = false;
    int32_t selected = copySelected(inDialog);
    if (selected < 0)
        return;
    gSetupUi->mListDelete(inDialog, kSaveChosen, selected);
    int32_t count = gSetupUi->mListCount(inDialog, kSaveChosen);
    if (count > 0)
        gSetupUi->mListSetSelection(inDialog, kSaveChosen, selected < count ? selected : count - 1,
                                    1);
}

// A double click in the left list copies the entry and pastes it.
void availableDoubleClick(void *inDialog, int32_t *ioId) {
    if (*ioId != kSaveAvailable)
        return;
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kSaveAvailable);
    char entry[256] = "";
    if (selected >= 0 &&
        gSetupUi->mListGetString(inDialog, kSaveAvailable, selected, entry, sizeof entry)) {
        sSaveRun.mClipboard = entry;
        paste(inDialog);
    }
}

int16_t saveKey(void *inDialog, int32_t inCharacter) {
    switch (inCharacter) {
    case 'C':
    case 'c':
        copy(inDialog);
        return 1;
    case 'V':
    case 'v':
        paste(inDialog);
        return 1;
    case 'X':
    case 'x':
        cut(inDialog);
        return 1;
    default:
        return 0;
    }
}

int16_t saveInit(void *inDialog) {
    sSaveRun = T_SaveAnalogRun{};
    sSaveRun.mSaveAll = output_GetPrintAll(&gResultLists) != 0;
    setup_OpenPane(inDialog, sSave.mPane);
    gSetupUi->mRegisterList(inDialog, kSaveAvailable);
    gSetupUi->mRegisterList(inDialog, kSaveChosen);
    gSetupUi->mShow(inDialog, kSaveCopy, 0);
    gSetupUi->mShow(inDialog, kSavePaste, 0);
    setup_SetCheck(inDialog, kSaveVoltages, sSave.mVoltages);
    setup_SetCheck(inDialog, kSaveCurrents, sSave.mCurrents);
    setup_SetCheck(inDialog, kSaveInternals, sSave.mInternals);
    fillAvailable(inDialog);
    setup_FillList(inDialog, kSaveChosen, savedItems());
    if (gSetupUi->mListCount(inDialog, kSaveChosen) > 0)
        gSetupUi->mListSetSelection(inDialog, kSaveChosen, 0, 1);
    gSetupUi->mSetDoubleClick(inDialog, availableDoubleClick);
    gSetupUi->mSetKey(inDialog, saveKey);
    return 1;
}

int16_t saveCommand(void *inDialog, int32_t *ioId, int32_t) {
    switch (*ioId) {
    case kSaveOk:
    case kSaveCancel:
        return 0;
    case kSaveCopy:
        copy(inDialog);
        return 1;
    case kSavePaste:
        paste(inDialog);
        return 1;
    case kSaveCut:
        cut(inDialog);
        return 1;
    case kSaveClearAll:
        setup_FillList(inDialog, kSaveChosen, {});
        sSaveRun.mSaveAll = false;
        return 1;
    case kSaveCopyAll:
        setup_FillList(inDialog, kSaveChosen, analogSignals(true));
        sSaveRun.mSaveAll = true;
        return 1;
    case kSaveVoltages:
    case kSaveCurrents:
    case kSaveInternals:
        sSave.mVoltages = setup_IsChecked(inDialog, kSaveVoltages);
        sSave.mCurrents = setup_IsChecked(inDialog, kSaveCurrents);
        sSave.mInternals = setup_IsChecked(inDialog, kSaveInternals);
        fillAvailable(inDialog);
        return 1;
    default:
        return 1;
    }
}

// The choice stored, then written back into the pattern file when asked.
void saveClose(void *inDialog, int32_t inId) {
    if (inId != kSaveOk)
        return;
    setup_ReadUpdatePattern(inDialog, sSave.mPane);
    std::vector<std::string> chosen = chosenEntries(inDialog);
    output_RemoveExplicitItems(&gResultLists);
    for (const std::string &name : chosen)
        output_ResolveName(&gResultLists, kAnalysisTransient, nullptr, name.c_str(), 1);
    output_SetPrintAll(&gResultLists, sSaveRun.mSaveAll ? 1 : 0);
    if (!sSave.mPane.mUpdatePattern)
        return;
    if (sSaveRun.mSaveAll)
        pattern_UpdateDirectiveLine(".PRINTALL", ".PRINTALL\n", 1, 1, 1);
    else
        pattern_UpdateDirectiveLine(".PRINT", output_PrintLines().c_str(), 1, 1, 1);
}

} // namespace

std::string output_PrintLines() {
    std::string text;
    int32_t count = 0;
    for (const std::string &name : savedItems()) {
        if (count % 10 == 0)
            text += count == 0 ? ".PRINT" : "\n.PRINT";
        text += " " + name;
        count++;
    }
    if (count > 0)
        text += "\n";
    return text;
}

int32_t viewer_RunAnalogSaveDialog() {
    if (gSetupUi == nullptr)
        return 0;
    return gSetupUi->mRunModal(kSaveAnalogResource, saveInit, saveCommand, saveClose, 1);
}
