// The operating-point dialog: the lines it writes reload as the settings it stored, and its
// controls follow the heuristics, stepping and initial-state choices.
#include <gtest/gtest.h>

#include <string>

#include "kernel/solver/heuristics.h"
#include "setup_fixture.h"

namespace {

// The two texts have to differ: the tests pick an entry of the list by its description, and
// delta-V must be told from the others.
const char *describeHeuristics() {
    return "Heuristics";
}
const char *describeDeltaV() {
    return "Delta-V";
}

// The heuristics are the installation's, bound at the dialog's first opening; without plug-ins
// the table gets descriptions alone.
class OperatingPointDialog : public SetupDialogs {
protected:
    // Without plug-ins the table is filled after the base set-up and before a test opens the
    // dialog, which binds the heuristics the first time.
    void SetUp() override {
        SetupDialogs::SetUp();
        if (pluginsCanLoad())
            return;
        T_HeuristicsRow rows[kHeuristicsCount] = {};
        // All rows get the common text first, and delta-V is then given its own. The other way
        // round the loop would overwrite it.
        for (T_HeuristicsRow &row : rows)
            row.mGetDescription = describeHeuristics;
        rows[HEURISTICS_DELTA_V].mGetDescription = describeDeltaV;
        heuristics_Replace(rows);
    }

    // Joins the stored settings into one string to compare before and after a reload. A help name
    // that is null is put in as empty text, since a null pointer cannot be added to a string.
    static std::string settings() {
        const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
        return exact(op.mVmin) + " " + exact(op.mVmax) + " " + exact(op.mDeltaV) + " " +
               std::to_string(op.mMaxIter) + " " + std::to_string(op.mHeuristics) + " " +
               std::to_string(op.mBounded) + " " + std::to_string(op.mTryAll) + " " +
               std::to_string(op.mBiasInfo) + " " + std::to_string(op.mModelInfo) + " " +
               std::to_string(op.mMonitorOp) + " " + std::to_string(op.mUseLastOp) + " " +
               std::to_string(op.mUseBiasFile) + " " + op.mBiasFile + " " +
               std::to_string(op.mHelpGiven) + " " + (op.mHelpName != nullptr ? op.mHelpName : "") +
               " " + exact(op.mHelpValues[0]) + " " + exact(op.mHelpValues[1]) + " " +
               exact(op.mHelpValues[2]);
    }
};

// Each case loads a netlist, changes the dialog, presses Run, and looks at both the line written
// and the settings read back from it.
TEST_F(OperatingPointDialog, TheLinesItWritesReloadAsTheSettingsItStored) {
    struct Case {
        const char *mNetlist;
        std::function<void(void *)> mScript;
        const char *mPrefix;
        const char *mLine; // null: no such line is left
    };
    const Case cases[] = {
        {"* report\n.OP\n.END\n",
         [](void *inDialog) {
             choose(inDialog, kOpInformation, "Short");
             dialog_SetCheck(inDialog, kOpMonitor, 1);
         },
         ".OP ",
         ".OP vmin=-100 vmax=100 deltav=20 maxiter=500 heuristics=-4 bounded=no tryall=yes "
         "BIASINFO=SHORT MONITOROP=YES"},
        {"* saved bias point\n.USEOP\n.END\n",
         [](void *inDialog) {
             EXPECT_EQ(text(inDialog, kOpInitialState), "Load saved bias point");
             // A .USEOP without a file name shows the default one. The field is grey because a
             // name can be typed only for a specific bias point.
             EXPECT_EQ(text(inDialog, kOpBiasFile), "circuit.op");
             EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kOpBiasFile), 0);
             // Going back to the current state must delete the .UseOP line, hence the null in this
             // case.
             choose(inDialog, kOpInitialState, "Use current state");
         },
         ".UseOP", nullptr},
        {"* stepped\n.END\n",
         [](void *inDialog) {
             // The fields for the stepping are enabled by this box, so it comes before the values.
             // The start typed as 1e-3 is written back as 0.001.
             toggle(inDialog, kOpStepping, true);
             EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kOpStepStart), 1);
             choose(inDialog, kOpSteppedParameter, "GMINJUNC");
             type(inDialog, kOpStepStart, "1e-3");
             type(inDialog, kOpStepStop, "1e-12");
             type(inDialog, kOpStepFactor, "10");
         },
         ".OpHelp", ".OpHelp GMINJUNC 0.001 1e-12 10"},
    };
    for (const Case &c : cases) {
        load(c.mNetlist);
        DialogScript script([&](int32_t inResource, void *inDialog) {
            EXPECT_EQ(inResource, kOperatingPointDialog);
            c.mScript(inDialog);
            click(inDialog, kSetupRun);
        });
        // The argument is 1 and the result is 1 when Run is pressed. The test below passes 0,
        // presses Apply and gets 0.
        EXPECT_EQ(setup_RunOperatingPointDialog(1), 1) << c.mNetlist;
        std::vector<std::string> lines = linesOf(c.mPrefix);
        if (c.mLine == nullptr)
            EXPECT_TRUE(lines.empty()) << netlistText();
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.mLine}) << netlistText();
        expectReloadsAs(settings);
    }
}

TEST_F(OperatingPointDialog, TheHeuristicsListAndDeltaVFollowTryAll) {
    load("* heuristics\n.END\n");
    DialogScript script([&](int32_t, void *inDialog) {
        std::vector<std::string> descriptions;
        for (int16_t row = 0; row < kHeuristicsCount; row++)
            descriptions.push_back(heuristics_GetDescription(row));
        // The list has one entry per row of the table, in the same order.
        EXPECT_EQ(entries(inDialog, kOpHeuristics), descriptions);
        // The steps below choose by description and would prove nothing if these two were the
        // same.
        EXPECT_NE(descriptions[HEURISTICS_DELTA_V], descriptions[HEURISTICS_LOG]);
        // Try-all is set after a load: the list is grey, delta-V is offered.
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kOpHeuristics), 0);
        // Delta-V can be edited in two cases: when all heuristics are tried, or when the delta-V
        // one is chosen. Turning try-all off leaves only the second, which the steps below switch
        // on, off and on again.
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kOpDeltaV), 1);
        toggle(inDialog, kOpTryAll, false);
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kOpHeuristics), 1);
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kOpDeltaV), 0);
        choose(inDialog, kOpHeuristics, heuristics_GetDescription(HEURISTICS_DELTA_V));
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kOpDeltaV), 1);
        choose(inDialog, kOpHeuristics, heuristics_GetDescription(HEURISTICS_LOG));
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kOpDeltaV), 0);
        choose(inDialog, kOpHeuristics, heuristics_GetDescription(HEURISTICS_DELTA_V));
        click(inDialog, kSetupApply);
    });
    EXPECT_EQ(setup_RunOperatingPointDialog(0), 0);
    EXPECT_EQ(gCircuit.mOperatingPoint.mHeuristics, HEURISTICS_DELTA_V);
    // The blank in the prefix keeps lines such as .OpHelp out. The chosen heuristic and the
    // cleared try-all must both be on the line.
    EXPECT_EQ(linesOf(".OP "),
              std::vector<std::string>{".OP vmin=-100 vmax=100 deltav=20 maxiter=500 "
                                       "heuristics=1 bounded=no tryall=no "});
}

TEST_F(OperatingPointDialog, AMissingBiasPointFileKeepsTheDialogAndCancelRestores) {
    load("* specific\n.END\n");
    std::string before = netlistText();
    DialogScript script([&](int32_t, void *inDialog) {
        choose(inDialog, kOpInitialState, "Load specific bias point");
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kOpBiasFile), 1);
        type(inDialog, kOpBiasFile, "missing.op");
        dialog_SetCheck(inDialog, kOpBounded, 1);
        // Setting the check alone changes only the box. The click tells the dialog about it, so
        // that it takes the value over.
        click(inDialog, kOpBounded);
        // The file does not exist, so Run is refused and the dialog stays open with the path
        // selected.
        click(inDialog, kSetupRun);
        int32_t from = -1, to = -1;
        dialog_GetEditSelection(inDialog, kOpBiasFile, &from, &to);
        // The 10 is the length of missing.op.
        EXPECT_EQ(to - from, 10) << "the path is selected";
        // The setting is already in the circuit while the dialog is still open. Cancel therefore
        // has to put the old values back and cannot just close.
        EXPECT_EQ(gCircuit.mOperatingPoint.mBounded, 1);
        click(inDialog, kSetupCancel);
    });
    EXPECT_EQ(setup_RunOperatingPointDialog(1), 0);
    EXPECT_EQ(gCircuit.mOperatingPoint.mBounded, 0);
    EXPECT_EQ(gCircuit.mOperatingPoint.mUseBiasFile, 0);
    // Neither the refused Run nor the Cancel may leave a line in the netlist.
    EXPECT_EQ(netlistText(), before);
}

} // namespace
