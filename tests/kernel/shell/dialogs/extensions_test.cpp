// The Extensions menu read from the user's korva.ini: its items in the Tools menu, what an item
// does and says, and the entries whose library or program cannot be found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_script.h"
#include "kernel/shell/extensions.h"
#include "korva/files.h"
#include "support/recording_canvas.h"

namespace {

using ExtensionsMenu = ShellDialogs;

// The window layer's callbacks below capture nothing, so what they receive has to land in
// variables at namespace scope for the test to read.
std::vector<std::pair<int32_t, std::string>> sAppended;
int32_t sAppendedTo = -1;
std::vector<std::string> sBoxes;

TEST_F(ExtensionsMenu, EntriesBecomeToolsItemsThatCallTheirFunctionOrStartTheirProgram) {
    RecordingWindowLayer layer;
    layer.mTable.mAppendMenuEntries = [](int32_t inPopup, const T_MenuEntry *inEntries,
                                         int32_t inCount) {
        sAppendedTo = inPopup;
        // A separator can carry a null text, stored as an empty string so that it compares with
        // {0, ""}.
        for (int32_t i = 0; i < inCount; i++)
            sAppended.push_back({inEntries[i].mId, inEntries[i].mText ? inEntries[i].mText : ""});
        return 1;
    };
    layer.mTable.mMessageBox = [](int32_t, const char *, const char *inText) {
        sBoxes.push_back(inText);
        return 1;
    };
    std::string missing = mConfig / "missing.so";
    // Probe joins its library and function with '|', Missing with a comma, "-" asks for a
    // separator and Tool names a program alone.
    std::string ini = "[Extensions_Menu]\nProbe=" + std::string(KORVA_TEST_HOOKS) +
                      "|count\n-\nTool=/bin/true\nMissing=" + missing + ",Run\n";
    // A long section: the 102nd entry is not added.
    for (int i = 0; i < 105; i++)
        ini += "Entry" + std::to_string(i) + "=/bin/true\n";
    writeFile(mConfig / "korva.ini", ini);
    extension_ReadMenu();

    EXPECT_EQ(sAppendedTo, 6) << "the Tools menu";
    ASSERT_GE(sAppended.size(), 6u);
    // Ids count up from 10000 and separators keep id 0 without using one up. Probe, Tool and
    // Missing take 10000 to 10002, so Entry0 gets 10003 and Entry97 gets 10100, the last one
    // added.
    EXPECT_EQ(sAppended[0], (std::pair<int32_t, std::string>{0, ""}));
    EXPECT_EQ(sAppended[1], (std::pair<int32_t, std::string>{10000, "Probe"}));
    EXPECT_EQ(sAppended[2], (std::pair<int32_t, std::string>{0, ""}));
    EXPECT_EQ(sAppended[3], (std::pair<int32_t, std::string>{10001, "Tool"}));
    EXPECT_EQ(sAppended[4], (std::pair<int32_t, std::string>{10002, "Missing"}));
    EXPECT_EQ(extension_IsCommand(10100), 1);
    EXPECT_EQ(extension_IsCommand(10101), 0);
    EXPECT_EQ(sAppended.back().first, 10100);

    EXPECT_EQ(extension_IsAvailable(10000), 1);
    EXPECT_EQ(extension_IsAvailable(10001), 1);
    EXPECT_EQ(extension_IsAvailable(10002), 0);
    ASSERT_EQ(sBoxes.size(), 1u);
    // Only the start is compared, since what follows "(error " depends on the loader.
    EXPECT_EQ(
        sBoxes[0].rfind("Unable to load '" + missing + "' for extension 'Missing' (error ", 0), 0u)
        << sBoxes[0];

    EXPECT_EQ(extension_ShowHelp(10000), 1);
    EXPECT_EQ(layer.mPrompt,
              "Calls function 'count' in '" + std::string(KORVA_TEST_HOOKS) + "'...");
    extension_ShowHelp(10001);
    EXPECT_EQ(layer.mPrompt, "Executes '/bin/true'...");
    // 9999 lies just below the first id, so it belongs to no extension.
    EXPECT_EQ(extension_ShowHelp(9999), 0);

    // The function is called once per choice, with the library the menu loaded.
    void *hooks = KORVA_LoadLibrary(KORVA_TEST_HOOKS);
    auto counted = reinterpret_cast<int (*)()>(KORVA_GetProcAddress(hooks, "counted"));
    // Only the difference counts, and it shows only if this load and the menu's share one copy of
    // the library's data.
    int before = counted();
    EXPECT_EQ(extension_Run(10000), 1);
    EXPECT_EQ(counted(), before + 1);
    EXPECT_EQ(extension_Run(10001), 1);
    EXPECT_EQ(extension_Run(9999), 0);
    KORVA_FreeLibrary(hooks);
    extension_FreeAll();
    EXPECT_EQ(extension_IsCommand(10000), 0);
}

} // namespace
