// The unit selection: the catalogued units of library WORK, and the .VHDL elaborate line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/compiled/catalog.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "setup_fixture.h"

namespace {

using UnitSelection = SetupDialogs;

// An empty inUnit makes an entity without a unit. A failed ASSERT_NE returns from this helper
// alone, so the calling test would run on without the entry.
void catalogue(const char *inLibrary, const char *inEntity, const char *inUnit) {
    T_CatalogEntry *entry = catalog_NewEntry(CATALOG_CIRCUIT);
    ASSERT_NE(entry, nullptr);
    entry->mLanguage = CATALOG_VHDL;
    snprintf(entry->mLibraryName, sizeof entry->mLibraryName, "%s", inLibrary);
    snprintf(entry->mModelName, sizeof entry->mModelName, "%s", inEntity);
    snprintf(entry->mBodyName, sizeof entry->mBodyName, "%s", inUnit);
}

TEST_F(UnitSelection, WithoutCataloguedUnitsThereIsNothingToAsk) {
    load("* nothing compiled\n.END\n");
    bool opened = false;
    // The script is the sole place that sets opened, so false after the run proves that no dialog
    // came up, although the result is 1 as for OK.
    DialogScript script([&](int32_t, void *) { opened = true; });
    EXPECT_EQ(setup_RunUnitSelectionDialog(), 1);
    EXPECT_FALSE(opened);
}

TEST_F(UnitSelection, ADoubleClickedUnitOfWorkIsWrittenAsTheElaboratedOne) {
    load("* units\n.END\n");
    catalogue("WORK", "TOP", "ARCH");
    catalogue("WORK", "CELL", "");
    // Neither this entry nor the IEEE one may be listed: the library name has to be WORK in
    // capitals.
    catalogue("work", "LOWER", "RTL");
    catalogue("IEEE", "MATH", "BODY");
    std::vector<std::string> listed;
    DialogScript script([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kUnitSelectionDialog);
        listed = entries(inDialog, kUnitList);
        EXPECT_FALSE(gSetupUi->mIsEnabled(inDialog, kSetupRun)) << "nothing is selected";
        // The double-click notification carries no entry, so the unit must be selected before it
        // is sent.
        setup_SelectEntry(inDialog, kUnitList, "WORK TOP ARCH");
        dialog_Command(inDialog, kUnitList, kNotifyDoubleClick);
    });
    EXPECT_EQ(setup_RunUnitSelectionDialog(), 1) << "a double click is OK";
    // CELL comes before TOP although it was catalogued later. Library, entity and unit are joined
    // by blanks, so an empty unit leaves a trailing one.
    EXPECT_EQ(listed, (std::vector<std::string>{"WORK CELL ", "WORK TOP ARCH"}));
    EXPECT_EQ(linesOf(".VHDL"), std::vector<std::string>{".VHDL elaborate entity=TOP unit=ARCH"});

    // An entity without a unit; with the box clear the file is left alone.
    for (bool update : {true, false}) {
        // With update true the CELL line replaces the TOP line, so one .VHDL line remains. The
        // second round picks the same entry with the box clear and must find that line unchanged.
        DialogScript entity([&](int32_t, void *inDialog) {
            choose(inDialog, kUnitList, "WORK CELL ");
            toggle(inDialog, kSetupUpdatePattern, update);
            click(inDialog, kSetupRun);
        });
        EXPECT_EQ(setup_RunUnitSelectionDialog(), 1);
        EXPECT_EQ(linesOf(".VHDL"), std::vector<std::string>{".VHDL elaborate entity=CELL"});
    }
    // Cancel is told from OK by the result 0.
    DialogScript cancel([&](int32_t, void *inDialog) { click(inDialog, kSetupCancel); });
    EXPECT_EQ(setup_RunUnitSelectionDialog(), 0);
}

} // namespace
