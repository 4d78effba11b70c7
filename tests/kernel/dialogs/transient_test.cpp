// The transient and power-up dialogs: what they show, the lines they write and that a reload
// reads back the settings they stored.
#include <gtest/gtest.h>

#include <string>

#include "kernel/netlist/tolerance.h"
#include "setup_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

using TransientDialog = SetupDialogs;

// Drives the transient and power-up dialogs by script and follows each setting from the edit field
// through gCircuit to the directive line in the pattern file, and by a reload back into gCircuit.
// Fields are stored as they are typed or read, so the tests also check that leaving by Cancel puts
// the old values back. Run and Apply both write the lines, but Apply makes the run call return 0
// as Cancel does, so its effect has to be read from the file. Most circuits here have no devices
// and so need no plug-ins.
constexpr const char *kRcStep = "* RC step, tau = 1 ms\n"
                                ".PARAM RVAL=1k\n"
                                ".TRAN 10u 5m\n"
                                ".PRINT TRAN V(OUT)\n"
                                ".END\n";

// The transient settings a pattern file gives, field by field.
void expectSameTransient(const T_TransientSettings &inWanted, const T_TransientSettings &inGot) {
    // Doubles are compared exactly, so the text the dialog writes must give back the very same
    // number. Checking field by field lets a failure name the setting that was lost.
    EXPECT_EQ(inGot.mDuration, inWanted.mDuration);
    EXPECT_EQ(inGot.mDisplayStep, inWanted.mDisplayStep);
    EXPECT_EQ(inGot.mDisplayStart, inWanted.mDisplayStart);
    EXPECT_EQ(inGot.mNoiseSpecified, inWanted.mNoiseSpecified);
    EXPECT_EQ(inGot.mNoiseStep, inWanted.mNoiseStep);
    EXPECT_EQ(inGot.mOpFirst, inWanted.mOpFirst);
    EXPECT_EQ(inGot.mTraceBreak, inWanted.mTraceBreak);
    EXPECT_EQ(inGot.mHstart, inWanted.mHstart);
    EXPECT_EQ(inGot.mHmin, inWanted.mHmin);
    EXPECT_EQ(inGot.mHmax, inWanted.mHmax);
    EXPECT_EQ(inGot.mBrakingFactor, inWanted.mBrakingFactor);
    EXPECT_EQ(inGot.mAcceleratorFactor, inWanted.mAcceleratorFactor);
    EXPECT_EQ(inGot.mMethod, inWanted.mMethod);
    EXPECT_EQ(inGot.mSync, inWanted.mSync);
    EXPECT_EQ(inGot.mLteControl, inWanted.mLteControl);
    EXPECT_EQ(inGot.mMethodCurrents, inWanted.mMethodCurrents);
    EXPECT_EQ(inGot.mMethodVoltages, inWanted.mMethodVoltages);
    EXPECT_EQ(inGot.mMethodGlobal, inWanted.mMethodGlobal);
    EXPECT_EQ(inGot.mMethodScale, inWanted.mMethodScale);
    EXPECT_EQ(inGot.mVoltageScale, inWanted.mVoltageScale);
    EXPECT_EQ(inGot.mCurrentScale, inWanted.mCurrentScale);
    EXPECT_EQ(inGot.mMethodFactor, inWanted.mMethodFactor);
    EXPECT_EQ(inGot.mRelativeAccuracy, inWanted.mRelativeAccuracy);
    // The last two must be 1 after a load from the file, whatever the stored copy held, so they
    // are not compared with it.
    EXPECT_EQ(inGot.mDefined, 1);
    EXPECT_EQ(inGot.mHGiven, 1);
}

TEST_F(TransientDialog, EndTimeTypedAndRunRewritesTheTransientLinesThatReloadAsStored) {
    load(kRcStep);
    std::string shownEnd;
    int32_t selectedFrom = -1, selectedTo = -1;
    DialogScript script([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kTransientDialog);
        shownEnd = text(inDialog, kTranEndTime);
        // Asked before anything is typed, so it is the selection the dialog made itself when it
        // opened.
        dialog_GetEditSelection(inDialog, kTranEndTime, &selectedFrom, &selectedTo);
        type(inDialog, kTranEndTime, "2m");
        click(inDialog, kSetupRun);
    });
    EXPECT_EQ(setup_RunTransientDialog(1), 1);
    EXPECT_EQ(shownEnd, "5ms");
    EXPECT_EQ(selectedFrom, 0) << "End time has its text selected";
    // From 0 to 3 covers the whole of "5ms", so typing replaces the old value.
    EXPECT_EQ(selectedTo, 3);
    EXPECT_EQ(gCircuit.mTransient.mDuration, 2e-3);

    std::vector<std::string> tran = linesOf(".TRAN");
    ASSERT_EQ(tran.size(), 1u) << netlistText();
    // A search from the end limited to position 0 is a test for the beginning of the line. The
    // display start, not given in the netlist, is written out as 0s.
    EXPECT_EQ(tran[0].rfind(".Tran 10us 2ms 0s noise=no", 0), 0u) << tran[0];
    // The blank after each name keeps longer directives with the same beginning from being
    // counted.
    for (const char *prefix : {".H ", ".Method ", ".Eps "})
        EXPECT_EQ(linesOf(prefix).size(), 1u) << prefix << " in " << netlistText();
    // There are two fewer lines than tolerance groups.
    EXPECT_EQ(linesOf(".Tolerance ").size(), static_cast<size_t>(tolerance_GetCount() - 2));
    // The other lines are where they were, the new ones before .END.
    std::string file = netlistText();
    // The new .Tran stands where the old .TRAN was, right after .PARAM.
    EXPECT_EQ(file.rfind("* RC step, tau = 1 ms\n.PARAM RVAL=1k\n.Tran ", 0), 0u) << file;
    EXPECT_NE(file.find("\n.PRINT TRAN V(OUT)\n"), std::string::npos);
    // ".END\n" is five characters long, so nothing may have been added after it.
    EXPECT_EQ(file.substr(file.size() - 5), ".END\n");

    // A copy, not a reference: the reload overwrites gCircuit.
    T_TransientSettings stored = gCircuit.mTransient;
    reload();
    expectSameTransient(stored, gCircuit.mTransient);

    // Reopened, the field shows the new end time.
    DialogScript again([&](int32_t, void *inDialog) { shownEnd = text(inDialog, kTranEndTime); });
    EXPECT_EQ(setup_RunTransientDialog(1), 0) << "the script left it open: Cancel";
    EXPECT_EQ(shownEnd, "2ms");
}

TEST_F(TransientDialog, RunWithNothingChangedLeavesTheFileAsItWas) {
    // Numbers that would change if they were written again from the fields: 1.2345m and 1.23456p
    // have many digits, and 0.1n could come back in another spelling, as 0.1 does when the .Method
    // line gives it as 100m.
    for (const char *tran : {".TRAN 10u 5m\n", ".TRAN 10u 1.2345m\n", ".TRAN 1.23456p 1n 0.1n\n"}) {
        load(std::string("* unchanged\n") + tran + ".END\n");
        std::string before = netlistText();
        DialogScript script([&](int32_t, void *inDialog) {
            // With the update box ticked, an unchanged file cannot be explained by the dialog not
            // being asked to write.
            dialog_SetCheck(inDialog, kSetupUpdatePattern, 1);
            click(inDialog, kSetupRun);
        });
        EXPECT_EQ(setup_RunTransientDialog(1), 1) << tran;
        EXPECT_EQ(netlistText(), before) << tran;
    }
}

TEST_F(TransientDialog, ANumberThatIsNoneKeepsTheDialogAndCancelRestoresWhatWasStored) {
    load(kRcStep);
    std::string before = netlistText();
    double storedMeanwhile = 0.0;
    std::string selected;
    // The refusal is printed on the console in batch mode. The capture starts after load(), which
    // runs one of its own, as Google Test allows only one capture of stdout at a time.
    CaptureStdout();
    DialogScript script([&](int32_t, void *inDialog) {
        // A good value goes into the first field and a bad one into the next, so Run has stored 3m
        // by the time it meets "abc".
        type(inDialog, kTranEndTime, "3m");
        type(inDialog, kTranPrintStep, "abc");
        click(inDialog, kSetupRun);
        storedMeanwhile = gCircuit.mTransient.mDuration;
        int32_t from = -1, to = -1;
        dialog_GetEditSelection(inDialog, kTranPrintStep, &from, &to);
        selected = text(inDialog, kTranPrintStep).substr(from, to - from);
        // The refused Run left the dialog open, so Cancel still reaches it.
        click(inDialog, kSetupCancel);
    });
    EXPECT_EQ(setup_RunTransientDialog(1), 0);
    std::string console = GetCapturedStdout();
    // The message quotes the text in capitals, while the field keeps it as typed.
    EXPECT_NE(console.find("Value 'ABC' is not numerical ("), std::string::npos) << console;
    EXPECT_EQ(selected, "abc");
    EXPECT_EQ(storedMeanwhile, 3e-3) << "the first field's value is stored as it is read";
    EXPECT_EQ(gCircuit.mTransient.mDuration, 5e-3) << "Cancel restores it";
    EXPECT_EQ(netlistText(), before);
}

TEST_F(TransientDialog, AChosenMethodPresetsItsTruncationErrorControl) {
    load("* method\n.TRAN 1u 1m\n.END\n");
    DialogScript script([&](int32_t, void *inDialog) {
        EXPECT_EQ(entries(inDialog, kTranMethod),
                  (std::vector<std::string>{"Backward Euler", "Trapezoidal", "Gear-2",
                                            "Gear-Brayton (adaptive order up to 5)"}));
        EXPECT_EQ(text(inDialog, kTranMethod), "Trapezoidal");
        EXPECT_EQ(dialog_IsChecked(inDialog, kTranLteNone), 1);
        // The presets hang on the select notification that choose() sends after it has selected
        // the entry.
        choose(inDialog, kTranMethod, "Gear-2");
        EXPECT_EQ(dialog_IsChecked(inDialog, kTranLteVoltages), 1);
        EXPECT_EQ(dialog_IsChecked(inDialog, kTranLteNone), 0);
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kTranTrapFactor), 0) << "no trapezoidal rule";
        toggle(inDialog, kTranScaling, true);
        type(inDialog, kTranVoltageScale, "2");
        click(inDialog, kSetupApply);
    });
    EXPECT_EQ(setup_RunTransientDialog(1), 0) << "Apply writes and closes, and runs nothing";
    // voltage=yes comes from the preset that Gear-2 brought, not from a click of the script. The
    // current scale was not typed: its value of 0.1 is written as 100m.
    EXPECT_EQ(linesOf(".Method"), std::vector<std::string>{".Method GEAR voltage=yes scale=yes "
                                                           "voltage_scale=2 current_scale=100m"});
    T_TransientSettings stored = gCircuit.mTransient;
    reload();
    expectSameTransient(stored, gCircuit.mTransient);
}

TEST_F(TransientDialog, TheToleranceRowsShowTheGroupsThereAre) {
    load("* tolerances\n.TRAN 1u 1m\n.TOLERANCE DEFAULT_VOLTAGE 2u\n.END\n");
    // The labels and fields are indexed with the count further on, which needs at least one row
    // beyond the last group.
    ASSERT_LT(tolerance_GetCount(), kSetupToleranceRows) << "spare rows to see";
    int32_t count = tolerance_GetCount();
    DialogScript script([&](int32_t, void *inDialog) {
        // All groups fit into the rows, so there is nothing to scroll.
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kSetupToleranceBar), 0);
        EXPECT_EQ(text(inDialog, kSetupToleranceLabels[0]), "Voltage:");
        EXPECT_EQ(text(inDialog, kSetupToleranceFields[0]), "2u");
        // Rows count from 0, so this index is the first row without a group.
        EXPECT_EQ(text(inDialog, kSetupToleranceLabels[count]), "");
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kSetupToleranceFields[count]), 0);
        // A value typed into a row is stored at once, and Cancel takes it back.
        type(inDialog, kSetupToleranceFields[0], "5u");
        EXPECT_DOUBLE_EQ(tolerance_GetValue(0), 5e-6);
    });
    setup_RunTransientDialog(1);
    // The script pressed no button, so the dialog ended as cancelled and the 2u of the .TOLERANCE
    // line is back.
    EXPECT_DOUBLE_EQ(tolerance_GetValue(0), 2e-6);
}

using PowerUpDialog = SetupDialogs;

TEST_F(PowerUpDialog, ItsRulesAndTheTransientSettingsItShares) {
    load("* power up\n.TRAN 1u 1m\n.POWERUP 20n 100n\n.END\n");
    struct Case {
        const char *mEnd;
        const char *mPrint;
        const char *mRise;
        int32_t mSelected; // 0: accepted
    };
    // The accepted case comes first and its lines are checked after the loop, so the refused ones
    // must leave them alone. A rise of 200n is longer than the end of 100n, and a print step of
    // 100n is not below it; both are blamed on the end time. A print step or rise of 0 is blamed
    // on its own field.
    const Case cases[] = {
        {"100n", "1n", "100n", 0}, // the rise may take the whole power-up
        {"100n", "1n", "200n", kTranEndTime},
        {"100n", "100n", "20n", kTranEndTime},
        {"100n", "0", "20n", kTranPrintStep},
        {"100n", "1n", "0", kPowerUpRiseTime},
    };
    for (const Case &c : cases) {
        int32_t selected = 0;
        DialogScript script([&](int32_t inResource, void *inDialog) {
            EXPECT_EQ(inResource, kPowerUpDialog);
            type(inDialog, kTranEndTime, c.mEnd);
            type(inDialog, kTranPrintStep, c.mPrint);
            type(inDialog, kPowerUpRiseTime, c.mRise);
            click(inDialog, kSetupApply);
            // An accepted case leaves no text selected, so the result stays 0.
            for (int32_t field : {kTranEndTime, kTranPrintStep, kPowerUpRiseTime}) {
                int32_t from = -1, to = -1;
                dialog_GetEditSelection(inDialog, field, &from, &to);
                if (to > from)
                    selected = field;
            }
        });
        setup_RunPowerUpDialog();
        EXPECT_EQ(selected, c.mSelected) << c.mEnd << " " << c.mPrint << " " << c.mRise;
    }
    // The accepted case wrote its lines; the transient dialog shows the shared print step.
    EXPECT_EQ(linesOf(".PowerUp"), std::vector<std::string>{".PowerUp 100n 100n"});
    // The print step belongs to the transient settings, so the 1n typed here rewrites .Tran. The
    // end time does not: 100n went to .PowerUp, and the transient still ends at 1ms.
    EXPECT_EQ(linesOf(".Tran"), std::vector<std::string>{".Tran 1ns 1ms 0s noise=no "
                                                         "noisestep=1us traceBreak=yes"});
    std::string shown;
    DialogScript transient(
        [&](int32_t, void *inDialog) { shown = text(inDialog, kTranPrintStep); });
    setup_RunTransientDialog(1);
    EXPECT_EQ(shown, "1ns");
    // Lock step alone changed: the .Method line says so.
    DialogScript lockStep([&](int32_t, void *inDialog) {
        toggle(inDialog, kTranLockStep, true);
        click(inDialog, kSetupApply);
    });
    setup_RunPowerUpDialog();
    // The method is still named, as TRAP, though only the synchronisation was changed.
    EXPECT_EQ(linesOf(".Method"), std::vector<std::string>{".Method TRAP sync=lockstep"});
}

TEST_F(TransientDialog, RelaxationOffersItsMethodsAndWritesItsLine) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "plug-ins beside the static kernel";
    load("* relaxation\nV1 IN 0 1\nR1 IN OUT 1k\nC1 OUT 0 1n\n.TRAN 1u 1m\n"
         ".RELAX LAT=2u UND=yes NUMDIFFDV=1u ICW=0.5\n.END\n");
    DialogScript script([&](int32_t, void *inDialog) {
        // With a .RELAX line the list has two methods instead of the four offered without it.
        EXPECT_EQ(entries(inDialog, kTranMethod),
                  (std::vector<std::string>{"Backward Euler", "Gear-2"}));
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kTranConvergenceRate), 1);
        EXPECT_EQ(dialog_IsChecked(inDialog, kTranLatency), 1);
        EXPECT_EQ(text(inDialog, kTranLatencyThreshold), "2uV");
        // Switching latency off greys its threshold, and the line then says lat=no in place of the
        // 2u.
        toggle(inDialog, kTranLatency, false);
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kTranLatencyThreshold), 0);
        type(inDialog, kTranMaxRelax, "12");
        click(inDialog, kSetupApply);
    });
    setup_RunTransientDialog(1);
    // Only maxrelax is new. The settings the script did not touch are written again from their
    // values, so ICW=0.5 comes back as icw=500m.
    EXPECT_EQ(linesOf(".Relax"), std::vector<std::string>{".Relax lat=no und=yes numdiffdv=1u "
                                                          "icw=500m maxrelax=12"});
    // Latency goes through exact() like the other real numbers, so even a small difference after
    // the reload would show.
    expectReloadsAs([] {
        const T_RelaxSettings &relax = gCircuit.mRelax;
        return exact(relax.mLatency) + " " + std::to_string(relax.mUnd) + " " +
               exact(relax.mNumDiffDv) + " " + exact(relax.mIcw) + " " +
               std::to_string(relax.mMaxRelax);
    });
}

} // namespace
