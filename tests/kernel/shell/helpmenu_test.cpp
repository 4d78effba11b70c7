// The Help menu's model items: built from a level file, labelled with their plug-ins' versions
// through the window layer, and the level report they write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/shell/commands.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/helpmenu.h"
#include "kernel/shell/menubar.h"
#include "platform/windowing.h"

namespace {

// The window layer's callbacks are plain functions without a context argument, so what they
// receive is kept at file scope. A second label for the same id replaces the first.
std::map<int32_t, std::string> sHelpTexts;
std::string sHelpPrompt;

void helpRecordText(int32_t inId, const char *inText) {
    sHelpTexts[inId] = inText;
}
// Texts for other parts of the status bar are dropped, so a comparison with sHelpPrompt concerns
// part 0 alone.
void helpRecordPrompt(int32_t inPart, const char *inText) {
    if (inPart == 0)
        sHelpPrompt = inText;
}

class HelpMenu : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        mFolder =
            std::filesystem::temp_directory_path() / ("korva_help_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        mLevels = (mFolder / "levels.ini").string();
        // Each key under [models] names the section holding that family's levels, and its value is
        // the popup's title. D_models and D2_models share a title on purpose, to show how they
        // merge. The unnamed stream is destroyed at the end of the statement, so the file is
        // complete before a test reads it.
        std::ofstream(mLevels) << "[models]\n"
                                  "D_models=D diodes\n"
                                  "D2_models=D diodes\n"
                                  "T_models=T test blocks\n"
                                  "[D_models]\n"
                                  "1=" KORVA_TEST_SYMBOLS "\n"
                                  "missing=/nonexistent/dm_none.so\n"
                                  "[D2_models]\n"
                                  "2=" KORVA_TEST_SYMBOLS "\n"
                                  "[T_models]\n"
                                  "default=" KORVA_TEST_SYMBOLS "\n";
        mLayer.mSetMenuItemText = helpRecordText;
        mLayer.mSetStatusText = helpRecordPrompt;
        // The layer is a member passed by address, so TearDown withdraws it while the fixture
        // still exists. Its callbacks not set here stay null.
        platform_UseWindowBackEnd(&mLayer);
        sHelpTexts.clear();
    }
    void TearDown() override {
        platform_UseWindowBackEnd(nullptr);
        // Model items outlive the menu vector they were added to. Without this, items of one test
        // would still answer to 20000 in the test that expects no model items at all.
        help_FreeModelItems();
        std::filesystem::remove_all(mFolder);
    }

    std::filesystem::path mFolder;
    std::string mLevels;
    T_WindowBackEnd mLayer = {};
};

// The entries between the models popup and its end, as id and text.
std::vector<std::pair<int32_t, std::string>>
helpModelsPopup(const std::vector<T_MenuEntry> &inMenu) {
    std::vector<std::pair<int32_t, std::string>> popup;
    // Depth 0 is outside the models popup, 1 directly inside it and 2 inside a family's popup.
    int depth = 0;
    for (const T_MenuEntry &entry : inMenu) {
        if (depth == 0) {
            if (entry.mId == kMenuPopup && std::string(entry.mText) == "SPICE &Models")
                depth = 1;
            // The entry that opens the models popup is skipped too, so the result starts with its
            // first child.
            continue;
        }
        // The depth changes before it is tested: a family's end takes it from 2 to 1 and is
        // stored, while the models popup's own end takes it to 0 and stops the loop unstored.
        depth += entry.mId == kMenuPopup ? 1 : entry.mId == kMenuPopupEnd ? -1 : 0;
        if (depth == 0)
            break;
        // A string cannot be built from a null pointer, so an entry without a text is stored as an
        // empty one.
        popup.push_back({entry.mId, entry.mText != nullptr ? entry.mText : ""});
    }
    return popup;
}

TEST_F(HelpMenu, FamiliesBecomePopupsOfLevelsLabelledWithTheirPluginsVersions) {
    std::vector<T_MenuEntry> menu = frame_MenuBarEntries();
    help_BuildModelsMenu(menu, mLevels.c_str());
    // An equal description joins the open popup behind a separator.
    std::vector<std::pair<int32_t, std::string>> expected = {{kMenuPopup, "D diodes"},
                                                             {20000, "1"},
                                                             {20001, "missing"},
                                                             {0, ""},
                                                             {20002, "2"},
                                                             {kMenuPopupEnd, ""},
                                                             {kMenuPopup, "T test blocks"},
                                                             {20003, "default"},
                                                             {kMenuPopupEnd, ""}};
    EXPECT_EQ(helpModelsPopup(menu), expected);
    // Four levels take the ids 20000 to 20003 in the order of the file, and the separator, whose
    // id is 0, uses up none of them. The ids just outside that range must be refused.
    EXPECT_TRUE(help_IsModelItem(20003));
    EXPECT_FALSE(help_IsModelItem(20004));
    EXPECT_FALSE(help_IsModelItem(19999));

    // The version up to its bracket without trailing blanks, a text without one whole, "?"
    // for a library that does not load.
    help_UpdateModelItems();
    // Comparing the whole map also shows that no other menu item was given a label.
    EXPECT_EQ(sHelpTexts, (std::map<int32_t, std::string>{{20000, "1 - Test diode 5.5.0"},
                                                          {20001, "missing - ?"},
                                                          {20002, "2 - Test diode 5.5.0"},
                                                          {20003, "default - Test block 1.0"}}));
    // A highlighted model item names its mapping; other items keep their own help.
    frame_ShowCommandHelp(20001);
    EXPECT_EQ(sHelpPrompt,
              "Displays help for level 'missing' to model '/nonexistent/dm_none.so' mapping...");
    frame_ShowCommandHelp(447);
    EXPECT_EQ(sHelpPrompt, "Pauses currently running analysis");

    // Labels are given once.
    sHelpTexts.clear();
    // The map was emptied just before, so a single label set again would show up here.
    help_UpdateModelItems();
    EXPECT_TRUE(sHelpTexts.empty());
}

TEST_F(HelpMenu, WithoutAModelsSectionThePopupStaysEmpty) {
    // Opening the stream truncates the file SetUp wrote. The levels of [R_models] are then
    // unreachable, as no [models] section names it.
    std::ofstream(mLevels) << "[R_models]\ndefault=dm_resistor.so\n";
    std::vector<T_MenuEntry> menu = frame_MenuBarEntries();
    help_BuildModelsMenu(menu, mLevels.c_str());
    EXPECT_TRUE(helpModelsPopup(menu).empty());
    EXPECT_FALSE(help_IsModelItem(20000));
}

TEST_F(HelpMenu, AnItemWritesTheLevelReportInTheUserLibrary) {
    std::vector<T_MenuEntry> menu = frame_MenuBarEntries();
    help_BuildModelsMenu(menu, mLevels.c_str());
    const char *saved = getenv("KORVA_USERLIB");
    // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
    // that pointer serves just to tell an unset variable from a set one.
    std::string previous = saved != nullptr ? saved : "";
    setenv("KORVA_USERLIB", mFolder.c_str(), 1);
    std::filesystem::path report = mFolder / "level.txt";

    // The item goes through the general command dispatcher, which has to recognise its id as a
    // model item.
    EXPECT_EQ(frame_DispatchCommand(20000, 0), 1);
    std::stringstream text;
    text << std::ifstream(report).rdbuf();
    // The first line carries the plug-in's whole version text, whereas the menu label stops before
    // the bracket and its leading blanks.
    EXPECT_EQ(text.str(), "Test diode 5.5.0 \t(Dec 17 2026)\n"
                          "\n"
                          "D level '1'\n"
                          "    mapped to shared library '" KORVA_TEST_SYMBOLS "'\n"
                          "\n");
    // A library that cannot be loaded gives no report.
    std::filesystem::remove(report);
    EXPECT_EQ(help_ShowModelItem(20001), 0);

    // An unset variable is removed again rather than set to an empty string, which getenv would
    // report as present.
    if (saved != nullptr)
        setenv("KORVA_USERLIB", previous.c_str(), 1);
    else
        unsetenv("KORVA_USERLIB");
}

} // namespace
