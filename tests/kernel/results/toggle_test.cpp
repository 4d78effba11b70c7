/*
 * Checks the activity report that lists, per language, the signals that missed an edge. A test
 * allocates signals, opens the report, sets edge flags by hand in place of a simulation, then
 * advances the time with toggle_Update. The text lands in top.act beside the loaded netlist and is
 * read after toggle_Close, which writes a last report itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/loaded_circuit.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "kernel/results/toggle.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

class ToggleTest : public LoadedCircuit {
protected:
    void SetUp() override {
        LoadedCircuit::SetUp();
        writeFile(mNetlist, "* circuit\n");
        setLoadedCircuit(mNetlist.c_str());
        gLogicEngine.mLogicTime = 0.0;
    }

    void TearDown() override {
        // Also runs when a test stopped early at an assertion, and after a test that has already
        // closed the report.
        toggle_Close();
        setLoadedCircuit(nullptr);
        // toggle_Open can write the window here, so it is reset for the next test.
        gCircuit.mToggleTest = {};
        LoadedCircuit::TearDown();
    }

    static T_LogicSignal *signal(const char *inName, uint8_t inLanguage) {
        T_LogicSignal *signal = logic_AllocateSignal();
        signal->mName = inName;
        signal->mLanguages = inLanguage;
        signal->mFlags = 0x100 | 0x400 | 0x200 | 0x800; // cleared by the opening
        return signal;
    }

    ScratchDir mDir;
    std::string mNetlist = mDir / "top.cir";
};

TEST_F(ToggleTest, SignalsMissingAnEdgeAreListedPerLanguageAtEachWindow) {
    T_LogicSignal *both = signal("BOTH", LANG_VERILOG);
    T_LogicSignal *rose = signal("ROSE", LANG_VERILOG);
    T_LogicSignal *vhdl = signal("V", LANG_VHDL);
    gCircuit.mToggleTest.mWindow = 1e-6;
    ASSERT_EQ(toggle_Open(10e-6), 1);
    EXPECT_EQ(toggle_IsActive(), 1);
    // Set after the opening, which clears these flags. A Verilog signal needs both 0x100 and 0x400
    // to count as active, so ROSE is listed as missing one; the VHDL pair is 0x200 and 0x800.
    both->mFlags |= 0x100 | 0x400;
    rose->mFlags |= 0x400;
    vhdl->mFlags |= 0x200 | 0x800;

    toggle_Update(0.5e-6); // inside the first window: nothing
    gLogicEngine.mLogicTime = 2.5e-6;
    // The windows ending at 1 and 2 us have both passed, yet one report is written.
    toggle_Update(2.5e-6); // reports once for the windows passed
    toggle_Close();
    EXPECT_EQ(toggle_IsActive(), 0);

    std::string once = "\n--> Cumulated Verilog signal activity : 50.000 % (1 / 2).\n"
                       "\n--> At time: 2.500E-06, 1 signals had no logic activity :\n\nROSE\n"
                       "\n--> Cumulated VHDL signal activity : 100.000 % (1 / 1).\n"
                       "\n--> At time: 2.500E-06, 0 signals had no logic activity :\n\n";
    // The second copy comes from toggle_Close and has the same figures, so a report does not reset
    // the flags.
    EXPECT_EQ(readFile(mDir / "top.act"), once + once);
}

TEST_F(ToggleTest, AWindowOfZeroSpansTwiceTheRun) {
    signal("S", LANG_VERILOG);
    ASSERT_EQ(toggle_Open(5e-6), 1);
    // Twice the 5 us run gives 10 us, and the update at 9 us still falls inside it.
    EXPECT_EQ(gCircuit.mToggleTest.mWindow, 10e-6);
    toggle_Update(9e-6);
    toggle_Close(); // the only report: the run ends inside its one window
    std::string report = readFile(mDir / "top.act");
    // The first and last occurrence coincide, so the word is not repeated by a second report or by
    // a VHDL section.
    EXPECT_EQ(report.find("Cumulated"), report.rfind("Cumulated")) << report;
}

} // namespace
