// The analog signal choice: the saved items it stores and the .PRINT or .PRINTALL lines it
// writes into the pattern file, outside comments and before .END.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/tracedialogs.h"
#include "kernel/results/output.h"
#include "setup_fixture.h"

namespace {

// The circuits' devices come from their plug-ins.
class AnalogSave : public SetupDialogs {
protected:
    void SetUp() override {
        if (!pluginsCanLoad())
            GTEST_SKIP() << "plug-ins beside the static kernel";
        SetupDialogs::SetUp();
    }
};

constexpr int32_t kAvailable = 4;
constexpr int32_t kChosen = 7;
constexpr int32_t kClearAll = 10;
constexpr int32_t kCopyAll = 12;

// Picks a left entry by a double click, as the user copies it across.
void pick(void *inDialog, const char *inEntry) {
    setup_SelectEntry(inDialog, kAvailable, inEntry);
    dialog_Command(inDialog, kAvailable, kNotifyDoubleClick);
}

TEST_F(AnalogSave, TheChosenSignalReplacesThePrintLinesOutsideComments) {
    load("* rc\nV1 IN 0 DC 1\nR1 IN OUT 1k\nC1 OUT 0 1u\n/*\n.PRINT V(IN)\n*/\n.PRINT V(IN)\n"
         ".PRINT V(IN) V(OUT)\n.END\n");
    std::vector<std::string> listed;
    DialogScript script([&](int32_t, void *inDialog) {
        listed = entries(inDialog, kAvailable);
        EXPECT_EQ(entries(inDialog, kChosen), (std::vector<std::string>{"V(IN)", "V(OUT)"}));
        click(inDialog, kClearAll);
        pick(inDialog, "V(OUT)");
        toggle(inDialog, kSetupUpdatePattern, true);
        click(inDialog, 1);
    });
    EXPECT_EQ(viewer_RunAnalogSaveDialog(), 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"V(IN)", "V(OUT)"}));
    EXPECT_NE(netlistText().find("/*\n.PRINT V(IN)\n*/\n.PRINT V(OUT)\n.END\n"), std::string::npos)
        << netlistText();
    EXPECT_EQ(output_PrintLines(), ".PRINT V(OUT)\n");
}

TEST_F(AnalogSave, CopyAllWritesPrintAllBeforeTheEnd) {
    load("* rc\nV1 IN 0 DC 1\nR1 IN OUT 1k\nC1 OUT 0 1u\n.END\n");
    DialogScript script([&](int32_t, void *inDialog) {
        click(inDialog, kCopyAll);
        toggle(inDialog, kSetupUpdatePattern, true);
        click(inDialog, 1);
    });
    EXPECT_EQ(viewer_RunAnalogSaveDialog(), 1);
    EXPECT_EQ(linesOf(".PRINT"), std::vector<std::string>{".PRINTALL"});
    EXPECT_NE(netlistText().find(".PRINTALL\n.END\n"), std::string::npos) << netlistText();
}

// Fifteen names give a line of ten and a line of five; without the update box the file stays.
TEST_F(AnalogSave, PrintLinesHoldTenNamesEach) {
    std::string netlist = "* ladder\nV1 N0 0 DC 1\n";
    for (int i = 1; i <= 15; i++)
        netlist += "R" + std::to_string(i) + " N" + std::to_string(i - 1) + " N" +
                   std::to_string(i) + " 1k\n";
    load(netlist + "R16 N15 0 1k\n.END\n");
    std::string before = netlistText();
    DialogScript script([&](int32_t, void *inDialog) {
        click(inDialog, kClearAll);
        for (int i = 1; i <= 15; i++)
            pick(inDialog, ("V(N" + std::to_string(i) + ")").c_str());
        toggle(inDialog, kSetupUpdatePattern, false);
        click(inDialog, 1);
    });
    EXPECT_EQ(viewer_RunAnalogSaveDialog(), 1);
    EXPECT_EQ(netlistText(), before);
    std::string lines = output_PrintLines();
    size_t first = lines.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(lines.substr(0, first),
              ".PRINT V(N1) V(N2) V(N3) V(N4) V(N5) V(N6) V(N7) V(N8) V(N9) V(N10)");
    EXPECT_EQ(lines.substr(first + 1), ".PRINT V(N11) V(N12) V(N13) V(N14) V(N15)\n");
}

} // namespace
