// The signal choice dialogs: which analog signals the master files save (.PRINT, .PRINTALL),
// which Verilog signals the logic history saves (.LPRINT, .LPRINTALL) and which VHDL signals the
// VHDL dump writes (.VHDLPRINT, .VHDLPRINTALL), written back into the pattern file when asked.
// The three share their two lists, their list commands and their write-back.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/tracecommon.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/families.h"
#include "kernel/netlist/hdlside.h"
#include "kernel/netlist/pattern.h"
#include "kernel/netlist/sources.h"
#include "kernel/results/history.h"
#include "kernel/results/output.h"
#include "kernel/results/vhdlout.h"
#include "korva/shell.h"
#include "korva/z3av.h"

namespace {

constexpr int32_t kSaveAnalogDialog = 220;
// Verilog and VHDL share this dialog; only the member that runs tells them apart.
constexpr int32_t kSaveLogicDialog = 221;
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

// Copy and Paste are listed here but hidden by saveInit for the analog dialog, where a double
// click or the C and V keys do their work.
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

// The count is computed from the array, so a control can be added without touching this.
constexpr T_DialogResource kSaveAnalogResource = {
    kSaveAnalogDialog, "Choose analog signals", kSaveAnalogControls,
    static_cast<int32_t>(sizeof kSaveAnalogControls / sizeof kSaveAnalogControls[0])};

constexpr T_DialogControl kSaveLogicControls[] = {
    {kControlText, -1, "Logic signals:"},
    {kControlText, -1, "Signals to save:", kLayoutSameRow},
    {kControlList, kSaveAvailable, "", kControlSorted, 220, 240},
    {kControlList, kSaveChosen, "", kLayoutSameRow, 220, 240},
    {kControlButton, kSaveCopy, "C&opy"},
    {kControlButton, kSaveCut, "C&ut", kLayoutSameRow},
    {kControlButton, kSavePaste, "&Paste", kLayoutSameRow},
    {kControlButton, kSaveClearAll, "Clea&r all", kLayoutSameRow},
    {kControlButton, kSaveCopyAll, "Copy &all", kLayoutSameRow},
    {kControlCheck, kSetupUpdatePattern, "Up&date the pattern file"},
    {kControlButton, kSaveOk, "OK"},
    {kControlButton, kSaveCancel, "Cancel"},
};

constexpr T_DialogResource kSaveLogicResource = {
    kSaveLogicDialog, "Choose logic signals", kSaveLogicControls,
    static_cast<int32_t>(sizeof kSaveLogicControls / sizeof kSaveLogicControls[0])};

// One member of the family: what it lists, where its choice lives and how the pattern file
// carries it.
struct T_SaveMember {
    // Both logic members point to the same resource, so it cannot serve to identify the member.
    const T_DialogResource *mResource;
    // The left list; with inAll, what "Copy all" takes.
    std::vector<std::string> (*mSignals)(bool inAll);
    // The right list at the opening.
    std::vector<std::string> (*mChosen)();
    // Nonzero when the stored choice is to save everything; it seeds the state of the run at the
    // opening.
    int16_t (*mSaveAll)();
    // The entries of the right list stored as the choice, with the save-all state.
    void (*mStore)(const std::vector<std::string> &inEntries, bool inSaveAll);
    // The pattern file's directives for the stored choice; 1 when rewritten.
    int16_t (*mWriteBack)(bool inSaveAll);
    // The pane belongs to the member and not to the run, so the reset in runSaveDialog does not
    // touch it. It is also why the members are not const.
    T_SetupPane mPane{nullptr, 0, -1};
};

// The analog filters, kept while the kernel runs.
struct T_SaveAnalogFilters {
    // A click on a filter changes these at once, so Cancel does not bring the earlier filters
    // back.
    bool mVoltages = true;
    bool mCurrents = false;
    bool mInternals = false;
};

T_SaveAnalogFilters sAnalogFilters;

// The dialog that runs: its member, the clipboard entry and whether everything is to be saved.
struct T_SaveRun {
    // Set by runSaveDialog before the dialog opens and null outside a run, so the callbacks may
    // use it without a test.
    T_SaveMember *mMember = nullptr;
    // Holds one entry as the list shows it; empty means there is nothing to paste.
    std::string mClipboard;
    // Set by Copy all, ended by Cut and Clear all. Pasting does not change it.
    bool mSaveAll = false;
};

T_SaveRun sSaveRun;

// ---- Analog ----

// The signals of the family; hidden (internal) nodes only when asked.
std::vector<std::string> analogSignals(bool inHidden) {
    std::vector<std::string> names;
    // Node numbers run from 1 up to and including the count, unlike the sources and inductors
    // below, which count from 0.
    if (sAnalogFilters.mVoltages)
        for (int32_t node = 1; node <= gCircuit.mNodeCount; node++) {
            T_AnalogNode *record = nametable_GetRecord(&gCircuit.mAnalogNodes, node);
            // The two kinds of hidden node are separate: an internal one needs inHidden, a
            // hierarchical one needs the Internals filter, and a node that is both needs both.
            if (record == nullptr || record->mName == nullptr ||
                (!inHidden && (record->mNameFlags & NODE_INTERNAL) != 0) ||
                (!sAnalogFilters.mInternals && (record->mNameFlags & NODE_HIERARCHICAL) != 0))
                continue;
            names.push_back(std::string("V(") + record->mName + ")");
        }
    if (!sAnalogFilters.mCurrents)
        return names;
    // inHidden plays no part for currents, so Copy all takes the same currents as the left list
    // shows. Hierarchical names depend on the Internals filter alone.
    auto addCurrents = [&](int32_t inCount, const char *(*inName)(int32_t)) {
        for (int32_t i = 0; i < inCount; i++) {
            const char *name = inName(i);
            if (name != nullptr && (sAnalogFilters.mInternals || !trace_IsHierarchical(name)))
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

int16_t analogSaveAll() {
    return output_GetPrintAll(&gResultLists);
}

void analogStore(const std::vector<std::string> &inEntries, bool inSaveAll) {
    // The old explicit items go first; otherwise an entry cut from the right list would still be
    // saved. The remaining names are then resolved again from their text, such as "V(out)".
    output_RemoveExplicitItems(&gResultLists);
    for (const std::string &name : inEntries)
        output_ResolveName(&gResultLists, kAnalysisTransient, nullptr, name.c_str(), 1);
    output_SetPrintAll(&gResultLists, inSaveAll ? 1 : 0);
}

// Explicit lines take the place of a .PRINTALL too, or the next load would save everything.
int16_t analogWriteBack(bool inSaveAll) {
    // With save-all the single directive is enough, and the entries of the right list are not
    // written.
    if (inSaveAll)
        return pattern_UpdateDirectiveLine(".PRINTALL", ".PRINTALL\n", 1, 1, 1);
    static constexpr const char *kPrint[] = {".PRINT", ".PRINTALL"};
    // The text is made from the result lists, not from the dialog, so analogStore must have run
    // before.
    return pattern_UpdateDirectiveGroup(kPrint, 2, output_PrintLines().c_str(), 1, 1, 1);
}

// ---- Verilog and VHDL ----

// The logic signals of a language as the lists show them (" %s"), internal ones when asked.
std::vector<std::string> logicSignals(uint8_t inLanguage, bool inInternal, uint32_t inFlag = 0) {
    std::vector<std::string> entries;
    const T_LogicSignalTable &table = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < table.mCount; i++) {
        const T_LogicSignal *signal = table.mSignals[i];
        // Empty slots are skipped. The languages are a bit mask, so a signal can belong to more
        // than one list, and an inFlag of 0 means no flag is required.
        if (signal == nullptr || signal->mName == nullptr ||
            (signal->mLanguages & inLanguage) == 0 ||
            (!inInternal && (signal->mFlags & kSignalInternal) != 0) ||
            (inFlag != 0 && (signal->mFlags & inFlag) == 0))
            continue;
        // The leading space is part of the entry; flagChosen and savedSignalNames take it off
        // again, so the three must change together.
        entries.push_back(std::string(" ") + signal->mName);
    }
    return entries;
}

// The entries' signals, found by the lookup, carry the flag and no other signal does.
void flagChosen(const std::vector<std::string> &inEntries, uint32_t inFlag,
                int32_t (*inLookup)(const char *)) {
    // The flag is first cleared on the whole table, whatever the language, so signals dropped from
    // the list lose it. Verilog and VHDL use different flags and so do not disturb each other.
    const T_LogicSignalTable &table = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < table.mCount; i++)
        if (table.mSignals[i] != nullptr)
            table.mSignals[i]->mFlags &= ~inFlag;
    for (const std::string &entry : inEntries) {
        // " clk" becomes "clk", while an entry without the space is looked up as it is.
        std::string name = entry.size() > 1 && entry[0] == ' ' ? entry.substr(1) : entry;
        // A name that no longer leads to a signal is passed over without a message.
        if (T_LogicSignal *signal = logic_GetSignal(inLookup(name.c_str())))
            signal->mFlags |= inFlag;
    }
}

// A directive's lines naming the signals, inPerLine names a line, each line ended; empty
// without any.
std::string directiveLines(const char *inDirective, const std::vector<std::string> &inNames,
                           int32_t inPerLine) {
    std::string text;
    for (size_t i = 0; i < inNames.size(); i++) {
        // A new line starts at each multiple of inPerLine, which must not be 0. Twelve names at
        // ten a line give the directive at index 0 and again at index 10, so lines of ten and two
        // names.
        if (i % static_cast<size_t>(inPerLine) == 0)
            text += std::string(i == 0 ? "" : "\n") + inDirective;
        text += " " + inNames[i];
    }
    // Without names the text stays empty, not a lone line end, so no bare directive is written.
    return inNames.empty() ? text : text + "\n";
}

// The saved signals of a language by name, in table order.
std::vector<std::string> savedSignalNames(uint8_t inLanguage, uint32_t inFlag) {
    std::vector<std::string> names;
    // Dropping the first character removes the space that logicSignals put there; every entry has
    // it, so the substring is valid.
    for (const std::string &entry : logicSignals(inLanguage, false, inFlag))
        names.push_back(entry.substr(1));
    return names;
}

std::vector<std::string> verilogSignals(bool inAll) {
    return logicSignals(LANG_VERILOG, inAll);
}

std::vector<std::string> verilogChosen() {
    return logicSignals(LANG_VERILOG, false, kSignalInHistory);
}

int16_t verilogSaveAll() {
    return gCircuit.mOptions.mLprintAll;
}

int32_t findVerilogSignal(const char *inName) {
    // The lookup takes a format, so the name goes in as an argument; a percent sign in it would
    // otherwise be read as a conversion.
    return KORVA_GetLogicNodeIndex("%s", inName);
}

// The flags and the option are set before the history selects its items, because that call gets no
// arguments and must find the new choice in place.
void verilogStore(const std::vector<std::string> &inEntries, bool inSaveAll) {
    flagChosen(inEntries, kSignalInHistory, findVerilogSignal);
    gCircuit.mOptions.mLprintAll = inSaveAll ? 1 : 0;
    history_SelectLogicItems();
}

int16_t verilogWriteBack(bool inSaveAll) {
    if (inSaveAll)
        return pattern_UpdateDirectiveLine(".LPRINTALL", ".LPRINTALL\n", 1, 1, 1);
    // Both directives are named so that explicit lines also replace an earlier .LPRINTALL. The
    // names come from the flags verilogStore has just set, ten a line.
    static constexpr const char *kLprint[] = {".LPRINT", ".LPRINTALL"};
    return pattern_UpdateDirectiveGroup(
        kLprint, 2,
        directiveLines(".LPRINT", savedSignalNames(LANG_VERILOG, kSignalInHistory), 10).c_str(), 1,
        1, 1);
}

// The parameter is ignored: Copy all takes the same signals as the left list shows, without
// internal ones.
std::vector<std::string> vhdlSignals(bool) {
    return logicSignals(LANG_VHDL, false);
}

std::vector<std::string> vhdlChosen() {
    return logicSignals(LANG_VHDL, false, kSignalInVhdlDump);
}

int16_t vhdlSaveAll() {
    return gCircuit.mOptions.mVhdlPrintAll;
}

// Works like verilogStore, with the flag and option of the VHDL dump; the selection again comes
// last.
void vhdlStore(const std::vector<std::string> &inEntries, bool inSaveAll) {
    flagChosen(inEntries, kSignalInVhdlDump, logic_FindHdlSignal);
    gCircuit.mOptions.mVhdlPrintAll = inSaveAll ? 1 : 0;
    vhdlout_SelectSignals();
}

int16_t vhdlWriteBack(bool inSaveAll) {
    static constexpr const char *kVhdlPrint[] = {".VHDLPRINT", ".VHDLPRINTALL"};
    std::string text =
        inSaveAll ? std::string(".VHDLPRINTALL\n")
                  : directiveLines(".VHDLPRINT", savedSignalNames(LANG_VHDL, kSignalInVhdlDump), 1);
    return pattern_UpdateDirectiveGroup(kVhdlPrint, 2, text.c_str(), 1, 1, 1);
}

// The initialisers follow the field order of T_SaveMember, and the pane keeps its default.
// isAnalog compares against the address of this object, so the member must not be copied.
T_SaveMember sAnalogMember{&kSaveAnalogResource, analogSignals, savedItems,
                           analogSaveAll,        analogStore,   analogWriteBack};
T_SaveMember sVerilogMember{&kSaveLogicResource, verilogSignals, verilogChosen,
                            verilogSaveAll,      verilogStore,   verilogWriteBack};
T_SaveMember sVhdlMember{&kSaveLogicResource, vhdlSignals, vhdlChosen,
                         vhdlSaveAll,         vhdlStore,   vhdlWriteBack};

// ---- The dialog ----

bool isAnalog() {
    return sSaveRun.mMember == &sAnalogMember;
}

void fillAvailable(void *inDialog) {
    // False leaves hidden signals out of the left list; Copy all asks with true.
    setup_FillList(inDialog, kSaveAvailable, sSaveRun.mMember->mSignals(false));
}

void paste(void *inDialog) {
    if (sSaveRun.mClipboard.empty()) {
        KORVA_Beep();
        return;
    }
    // The new entry is selected by the index the list returns, so a Cut right after a paste acts
    // on it.
    int32_t index = gSetupUi->mListAdd(inDialog, kSaveChosen, sSaveRun.mClipboard.c_str());
    gSetupUi->mListSetSelection(inDialog, kSaveChosen, index, 1);
}

// The selected right entry into the clipboard; its index, -1 after a beep without one.
int32_t copySelected(void *inDialog) {
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kSaveChosen);
    char entry[256] = "";
    // Both a missing selection and an unreadable entry end here, and the clipboard keeps its
    // earlier content.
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
    // The entry is copied before it is deleted, so Paste can bring it back.
    int32_t selected = copySelected(inDialog);
    if (selected < 0)
        return;
    gSetupUi->mListDelete(inDialog, kSaveChosen, selected);
    int32_t count = gSetupUi->mListCount(inDialog, kSaveChosen);
    // The selection stays at the same place, or moves to the last entry when the end was cut.
    // Cutting index 2 of three leaves two entries and selects index 1; cutting index 0 selects the
    // former second entry. An emptied list gets no selection.
    if (count > 0)
        gSetupUi->mListSetSelection(inDialog, kSaveChosen, selected < count ? selected : count - 1,
                                    1);
}

// A double click in the left list copies the entry and pastes it.
void availableDoubleClick(void *inDialog, int32_t *ioId) {
    // The handler is set for the whole dialog, so double clicks on other controls must be passed
    // over.
    if (*ioId != kSaveAvailable)
        return;
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kSaveAvailable);
    char entry[256] = "";
    // Without a readable selection nothing happens, and there is no beep, unlike with Copy.
    if (selected >= 0 &&
        gSetupUi->mListGetString(inDialog, kSaveAvailable, selected, entry, sizeof entry)) {
        sSaveRun.mClipboard = entry;
        paste(inDialog);
    }
}

// Returns 1 for a key it has used and 0 for the others. The keys work in all three dialogs, also
// where the Copy and Paste buttons are hidden.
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
    T_SaveMember &member = *sSaveRun.mMember;
    sSaveRun.mClipboard.clear();
    // Starting from the stored state means that OK without any change keeps save-all as it was.
    sSaveRun.mSaveAll = member.mSaveAll() != 0;
    setup_OpenPane(inDialog, member.mPane);
    gSetupUi->mRegisterList(inDialog, kSaveAvailable);
    gSetupUi->mRegisterList(inDialog, kSaveChosen);
    // The filter controls exist only in the analog resource, so they are set for that member
    // alone.
    if (isAnalog()) {
        gSetupUi->mShow(inDialog, kSaveCopy, 0);
        gSetupUi->mShow(inDialog, kSavePaste, 0);
        setup_SetCheck(inDialog, kSaveVoltages, sAnalogFilters.mVoltages);
        setup_SetCheck(inDialog, kSaveCurrents, sAnalogFilters.mCurrents);
        setup_SetCheck(inDialog, kSaveInternals, sAnalogFilters.mInternals);
    }
    fillAvailable(inDialog);
    setup_FillList(inDialog, kSaveChosen, member.mChosen());
    // Selecting the first entry lets Cut work at once; an empty list has nothing to select.
    if (gSetupUi->mListCount(inDialog, kSaveChosen) > 0)
        gSetupUi->mListSetSelection(inDialog, kSaveChosen, 0, 1);
    gSetupUi->mSetDoubleClick(inDialog, availableDoubleClick);
    gSetupUi->mSetKey(inDialog, saveKey);
    return 1;
}

int16_t saveCommand(void *inDialog, int32_t *ioId, int32_t) {
    switch (*ioId) {
    // OK and Cancel both answer 0, where the other commands answer 1. The difference between them
    // is made in saveClose, by the id.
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
        // Only the right list and the save-all state are emptied; the clipboard stays, so an entry
        // cut earlier can still be pasted.
        setup_FillList(inDialog, kSaveChosen, {});
        sSaveRun.mSaveAll = false;
        return 1;
    case kSaveCopyAll:
        // The right list is replaced, not extended. For analog signals the filters still apply to
        // what it shows.
        setup_FillList(inDialog, kSaveChosen, sSaveRun.mMember->mSignals(true));
        sSaveRun.mSaveAll = true;
        return 1;
    case kSaveVoltages:
    case kSaveCurrents:
    case kSaveInternals:
        // All three boxes are read whichever was clicked, then the left list is built again. The
        // right list keeps its entries, even those the filters now hide on the left.
        sAnalogFilters.mVoltages = setup_IsChecked(inDialog, kSaveVoltages);
        sAnalogFilters.mCurrents = setup_IsChecked(inDialog, kSaveCurrents);
        sAnalogFilters.mInternals = setup_IsChecked(inDialog, kSaveInternals);
        fillAvailable(inDialog);
        return 1;
    default:
        return 1;
    }
}

// The choice stored, then written back into the pattern file when asked.
void saveClose(void *inDialog, int32_t inId) {
    // Anything but OK leaves the stored choice and the pattern file as they were.
    if (inId != kSaveOk)
        return;
    T_SaveMember &member = *sSaveRun.mMember;
    setup_ReadUpdatePattern(inDialog, member.mPane);
    // Storing must come before the write-back, because the directive text for explicit signals is
    // built from the stored choice and not from the list.
    member.mStore(setup_ListEntries(inDialog, kSaveChosen), sSaveRun.mSaveAll);
    if (member.mPane.mUpdatePattern)
        member.mWriteBack(sSaveRun.mSaveAll);
}

int32_t runSaveDialog(T_SaveMember &inMember) {
    // Without the dialog interface the choice cannot be shown, and 0 is returned with nothing
    // changed.
    if (gSetupUi == nullptr)
        return 0;
    // Each run starts without a clipboard entry or save-all state from the one before, and the
    // reset after the dialog also drops the member pointer.
    sSaveRun = T_SaveRun{};
    sSaveRun.mMember = &inMember;
    int32_t result = gSetupUi->mRunModal(*inMember.mResource, saveInit, saveCommand, saveClose, 1);
    sSaveRun = T_SaveRun{};
    return result;
}

} // namespace

// Kept outside the unnamed namespace, so the .PRINT lines for the current saved items can be had
// without the dialog. Ten names go on a line, and the result is empty when no item is saved.
std::string output_PrintLines() {
    return directiveLines(".PRINT", savedItems(), 10);
}

// The three entry points differ only in the member they pass, and each returns the dialog's result
// unchanged.
int32_t viewer_RunAnalogSaveDialog() {
    return runSaveDialog(sAnalogMember);
}

int32_t viewer_RunVerilogSaveDialog() {
    return runSaveDialog(sVerilogMember);
}

int32_t viewer_RunVhdlSaveDialog() {
    return runSaveDialog(sVhdlMember);
}
