// The signal choice dialogs: the saved items and signal marks they store and the .PRINT,
// .LPRINT and .VHDLPRINT lines they write into the pattern file, outside comments and before
// .END.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/dialogs/tracedialogs.h"
#include "kernel/logic/signal.h"
#include "kernel/results/history.h"
#include "kernel/results/output.h"
#include "korva/z3av.h"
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

// Explicit lines end an earlier save-all, or the next load would save everything again.
TEST_F(AnalogSave, ExplicitLinesReplaceThePrintAllLine) {
    load("* rc\nV1 IN 0 DC 1\nR1 IN OUT 1k\nC1 OUT 0 1u\n.PRINTALL\n.END\n");
    DialogScript script([&](int32_t, void *inDialog) {
        click(inDialog, kClearAll);
        pick(inDialog, "V(OUT)");
        toggle(inDialog, kSetupUpdatePattern, true);
        click(inDialog, 1);
    });
    EXPECT_EQ(viewer_RunAnalogSaveDialog(), 1);
    EXPECT_EQ(linesOf(".PRINT"), std::vector<std::string>{".PRINT V(OUT)"});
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

namespace {

// The logic members list the signals of their language; a stimulus block makes Verilog ones.
class LogicSave : public SetupDialogs {};

constexpr const char *kStimulus = "* logic\n.WAVEFORM stim\n0 A=0 B=1 C=0\n1000 A=1\nFINISH\n";

// The names of a directive line, in the order of the logic-signal table.
std::string inTableOrder(const char *inDirective, std::vector<std::string> inNames) {
    std::sort(inNames.begin(), inNames.end(), [](const std::string &inA, const std::string &inB) {
        return KORVA_GetLogicNodeIndex("%s", inA.c_str()) <
               KORVA_GetLogicNodeIndex("%s", inB.c_str());
    });
    std::string line = inDirective;
    for (const std::string &name : inNames)
        line += " " + name;
    return line;
}

bool inHistory(const char *inName) {
    T_LogicSignal *signal = logic_GetSignal(KORVA_GetLogicNodeIndex("%s", inName));
    return signal != nullptr && (signal->mFlags & kSignalInHistory) != 0;
}

TEST_F(LogicSave, TheVerilogChoiceMarksTheHistoryAndReplacesTheLprintLines) {
    load(std::string(kStimulus) + "/*\n.LPRINT A\n*/\n.LPRINT A\n.LPRINTALL\n.END\n");
    DialogScript script([&](int32_t, void *inDialog) {
        EXPECT_EQ(entries(inDialog, kAvailable), (std::vector<std::string>{" A", " B", " C"}));
        // The .LPRINTALL line saves all three, in the table's order.
        EXPECT_EQ(entries(inDialog, kChosen).size(), 3u);
        click(inDialog, kClearAll);
        pick(inDialog, " C");
        pick(inDialog, " B");
        toggle(inDialog, kSetupUpdatePattern, true);
        click(inDialog, 1);
    });
    EXPECT_EQ(viewer_RunVerilogSaveDialog(), 1);
    EXPECT_FALSE(inHistory("A"));
    EXPECT_TRUE(inHistory("B") && inHistory("C"));
    EXPECT_EQ(gCircuit.mOptions.mLprintAll, 0);
    EXPECT_EQ(history_GetSelectionCount(), 2);
    // The one outside the comment names the signals in the table's order; .LPRINTALL is gone.
    EXPECT_NE(netlistText().find("/*\n.LPRINT A\n*/\n" + inTableOrder(".LPRINT", {"B", "C"}) +
                                 "\n.END\n"),
              std::string::npos)
        << netlistText();
}

// Copy all saves everything through .LPRINTALL; a cut after it turns back to explicit lines.
TEST_F(LogicSave, CopyAllWritesLprintAllUntilACut) {
    load(std::string(kStimulus) + ".LPRINT A\n.END\n");
    DialogScript all([&](int32_t, void *inDialog) {
        click(inDialog, kCopyAll);
        toggle(inDialog, kSetupUpdatePattern, true);
        click(inDialog, 1);
    });
    EXPECT_EQ(viewer_RunVerilogSaveDialog(), 1);
    EXPECT_EQ(gCircuit.mOptions.mLprintAll, 1);
    EXPECT_EQ(linesOf(".LPRINT"), (std::vector<std::string>{".LPRINT A", ".LPRINTALL"}));
    DialogScript cutOne([&](int32_t, void *inDialog) {
        setup_SelectEntry(inDialog, kChosen, " A");
        click(inDialog, 9);
        click(inDialog, 1);
    });
    EXPECT_EQ(viewer_RunVerilogSaveDialog(), 1);
    EXPECT_EQ(gCircuit.mOptions.mLprintAll, 0);
    EXPECT_EQ(linesOf(".LPRINT"), std::vector<std::string>{inTableOrder(".LPRINT", {"B", "C"})});
}

// VHDL signals are written one a line; hidden ones are not offered.
TEST_F(LogicSave, TheVhdlChoiceWritesOneLineASignal) {
    load(std::string(kStimulus) + ".VHDLPRINT OLD\n.END\n");
    for (const char *name : {"Q", "P"})
        ASSERT_GE(Z3AV_InstantiateSignal(name, nullptr, nullptr, nullptr, nullptr, nullptr, -1, 0,
                                         LANG_VHDL),
                  0);
    ASSERT_GE(
        Z3AV_InstantiateSignal("H", nullptr, nullptr, nullptr, nullptr, nullptr, -1, 1, LANG_VHDL),
        0);
    DialogScript script([&](int32_t, void *inDialog) {
        EXPECT_EQ(entries(inDialog, kAvailable), (std::vector<std::string>{" P", " Q"}));
        EXPECT_TRUE(entries(inDialog, kChosen).empty());
        pick(inDialog, " Q");
        pick(inDialog, " P");
        toggle(inDialog, kSetupUpdatePattern, true);
        click(inDialog, 1);
    });
    EXPECT_EQ(viewer_RunVhdlSaveDialog(), 1);
    EXPECT_EQ(linesOf(".VHDLPRINT"), (std::vector<std::string>{".VHDLPRINT Q", ".VHDLPRINT P"}));
}

} // namespace
