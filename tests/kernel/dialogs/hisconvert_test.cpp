// The conversion of a logic history text file into a stimulus block: the signals chosen and
// renamed in the dialog, the times checked, and the block written beside the history.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/dialogs/tracedialogs.h"
#include "setup_fixture.h"
#include "viewer_dialogs.h"

namespace {

constexpr int32_t kHisConvertDialog = 222;
constexpr int32_t kHisRenameDialog = 223;
constexpr int32_t kHisFileSignals = 3;
constexpr int32_t kHisChosen = 6;
constexpr int32_t kHisClearAll = 9;
constexpr int32_t kHisPaste = 10;
constexpr int32_t kHisCopyAll = 11;
constexpr int32_t kHisTmax = 14;

// A and B over 3000 time units; the choosers answer with the history and accept the name the
// dialog proposes for the block.
class HisConversion : public SetupDialogs {
protected:
    void SetUp() override {
        SetupDialogs::SetUp();
        sHistory = mDirectory / "run.his";
        writeFile(sHistory, "0 3000 2\nA B\n\n\n0 0 0 1 1\n1000 0 1\n2000 1 0\n3000 0 0\n");
        mChoosers.sOpened = sHistory;
    }
    std::string block() const { return readFile(mDirectory / "run.h2p"); }

    static inline std::string sHistory;
    ScriptedChoosers mChoosers;
};

TEST_F(HisConversion, RenamedSignalsGoIntoTheBlockBesideTheHistory) {
    DialogScript script([&](int32_t inResource, void *inDialog) {
        if (inResource == kHisRenameDialog) {
            EXPECT_EQ(text(inDialog, 5), "A");
            type(inDialog, 4, "");
            EXPECT_FALSE(dialog_IsItemEnabled(inDialog, 1));
            type(inDialog, 4, "CLK");
            click(inDialog, 1);
            return;
        }
        ASSERT_EQ(inResource, kHisConvertDialog);
        EXPECT_EQ(text(inDialog, 15), "0");
        EXPECT_EQ(text(inDialog, kHisTmax), "3000");
        EXPECT_EQ(entries(inDialog, kHisFileSignals), (std::vector<std::string>{"A", "B"}));
        click(inDialog, kHisCopyAll);
        setup_SelectEntry(inDialog, kHisChosen, "A -> A");
        dialog_Command(inDialog, kHisChosen, kNotifyDoubleClick);
        EXPECT_EQ(entries(inDialog, kHisChosen), (std::vector<std::string>{"A -> CLK", "B -> B"}));
        click(inDialog, 1);
    });
    viewer_RunHisConversionDialog();
    EXPECT_EQ(mChoosers.sProposed, mDirectory / "run.h2p");
    std::string written = block();
    ASSERT_GE(written.size(), 9u) << written;
    EXPECT_EQ(written.substr(written.size() - 9), "\nFINISH.\n");
    EXPECT_NE(written.find("*      A -> CLK\n"), std::string::npos) << written;
    EXPECT_NE(written.find("0  CLK=0 B=1;\n"), std::string::npos) << written;
    EXPECT_NE(written.find("+1000  CLK=1;\n"), std::string::npos) << written;
}

// Nothing is written while the choice or the times are wrong; a signal is chosen once.
TEST_F(HisConversion, WrongChoicesKeepTheDialogOpen) {
    std::vector<std::string> chosen;
    DialogScript script([&](int32_t, void *inDialog) {
        click(inDialog, kHisClearAll);
        click(inDialog, 1);
        setup_SelectEntry(inDialog, kHisFileSignals, "B");
        dialog_Command(inDialog, kHisFileSignals, kNotifyDoubleClick);
        click(inDialog, kHisPaste);
        chosen = entries(inDialog, kHisChosen);
        type(inDialog, kHisTmax, "");
        click(inDialog, 1);
        type(inDialog, kHisTmax, "later");
        click(inDialog, 1);
        type(inDialog, kHisTmax, "-1");
        click(inDialog, 1);
        click(inDialog, 2);
    });
    viewer_RunHisConversionDialog();
    EXPECT_EQ(chosen, std::vector<std::string>{"B -> B"});
    EXPECT_EQ(sBoxes, (std::vector<std::string>{"No Signal selected", "Unknown Tmax ",
                                                "Tmax is not a correct number",
                                                "Negative value is not authorized for Tmax"}));
    EXPECT_FALSE(pathExists(mDirectory / "run.h2p"));
}

// The first line must hold two times and the signal count.
TEST_F(HisConversion, AFileThatIsNoHistoryIsRefused) {
    writeFile(sHistory, "A B\n");
    viewer_RunHisConversionDialog();
    writeFile(sHistory, "");
    viewer_RunHisConversionDialog();
    EXPECT_EQ(sBoxes, (std::vector<std::string>{"File '" + sHistory + "' is not a .HIS file.",
                                                "HIS file '" + sHistory + "' is empty."}));
}

} // namespace
