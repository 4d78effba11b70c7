// The Unit Selection dialog: the compiled unit of library WORK that a load elaborates as its
// VHDL top level when the circuit names none.
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/compiled/catalog.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/netlist/pattern.h"
#include "korva/vhdlgen.h"

namespace {

constexpr T_DialogControl kUnitSelectionControls[] = {
    {kControlText, -1, "Select unit to elaborate:"},
    {kControlList, kUnitList, "", kControlSorted, 420, 220},
    {kControlCheck, kSetupUpdatePattern, "Update the pattern file"},
    {kControlButton, kSetupCancel, "&Cancel"},
    {kControlButton, kSetupRun, "&OK"},
};

constexpr T_DialogResource kUnitSelectionResource = {
    kUnitSelectionDialog, "Unit Selection", kUnitSelectionControls,
    static_cast<int32_t>(sizeof kUnitSelectionControls / sizeof kUnitSelectionControls[0])};

// Shared between the callbacks: unitInit opens the pane on it and unitClose reads the update tick
// back into it.
T_SetupPane sUnitPane = {nullptr, 0, -1};

// A double click elaborates the entry as OK does.
void unitDoubleClick(void *inDialog, int32_t *ioId) {
    // OK may still be off at this point, so it is enabled before its id replaces the list's;
    // unitClose then finds kSetupRun and takes the selection.
    setup_Enable(inDialog, kSetupRun, true);
    *ioId = kSetupRun;
}

int16_t unitInit(void *inDialog) {
    // An entry is library, model and body name joined by blanks, the form that unitClose scans
    // apart again. An empty body name leaves two words and a trailing blank.
    std::vector<std::string> entries;
    for (int32_t i = 0; i < catalog_GetModelCount(); i++) {
        const T_CatalogEntry *entry = catalog_GetEntry(i);
        if (entry != nullptr && std::string(entry->mLibraryName) == "WORK")
            entries.push_back(std::string(entry->mLibraryName) + " " + entry->mModelName + " " +
                              entry->mBodyName);
    }
    setup_FillList(inDialog, kUnitList, entries);
    // Nothing is selected at the start, so OK stays off until unitCommand sees a selection in the
    // list.
    gSetupUi->mListSetSelection(inDialog, kUnitList, -1, 0);
    setup_Enable(inDialog, kSetupRun, false);
    gSetupUi->mSetDoubleClick(inDialog, unitDoubleClick);
    setup_OpenPane(inDialog, sUnitPane);
    return 1;
}

int16_t unitCommand(void *inDialog, int32_t *ioId, int32_t) {
    if (*ioId == kSetupRun || *ioId == kSetupCancel)
        return 0;
    if (*ioId == kUnitList)
        setup_Enable(inDialog, kSetupRun, gSetupUi->mListGetSelection(inDialog, kUnitList) >= 0);
    return 1;
}

void unitClose(void *inDialog, int32_t inId) {
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kUnitList);
    char entry[3 * 100 + 3] = "";
    if (inId != kSetupRun || selected < 0 ||
        !gSetupUi->mListGetString(inDialog, kUnitList, selected, entry, sizeof entry))
        return;
    char library[100], entity[100], unit[100];
    int words = sscanf(entry, "%99s %99s %99s", library, entity, unit);
    // Two words mean a unit without a body name, which goes on as a null unit; "WORK adder rtl"
    // gives three.
    if (words < 2 || words > 3)
        return;
    VHDL_AddElaboration(library, entity, words == 3 ? unit : nullptr);
    setup_ReadUpdatePattern(inDialog, sUnitPane);
    // The elaboration above is registered in either case; the directive line follows just when the
    // box is ticked and a pattern file is loaded.
    if (!sUnitPane.mUpdatePattern || pattern_LoadedPath() == nullptr)
        return;
    std::string line = std::string(".VHDL elaborate entity=") + entity;
    if (words == 3)
        line += std::string(" unit=") + unit;
    pattern_UpdateDirectiveLine(".VHDL elaborate", line.c_str(), 1, 1, 1);
}

} // namespace

int16_t setup_RunUnitSelectionDialog() {
    // With no compiled unit there is nothing to choose, and the result is the same 1 as after OK.
    if (catalog_GetModelCount() == 0)
        return 1;
    return setup_RunDialog(kUnitSelectionResource, unitInit, unitCommand, unitClose) == kSetupRun;
}
