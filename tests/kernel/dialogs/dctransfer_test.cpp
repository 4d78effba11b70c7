// The DC transfer dialog: what it offers to sweep, its rules and their messages, the step
// count, and a MOS width sweep written, reloaded and run.
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/file.h"
#include "kernel/results/master_reader.h"
#include "kernel/solver/analyses.h"
#include "korva/files.h"
#include "setup_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Adds to the shared set-up fixture a way to fill in a whole sweep range at once.
class DcTransferDialog : public SetupDialogs {
protected:
    // Leaves the dialog open without pressing a button, so the caller can look at the fields
    // before it clicks Run or Apply.
    static void enterRange(void *inDialog, const char *inStart, const char *inStop,
                           const char *inStep, bool inLogarithmic) {
        type(inDialog, kDcStart, inStart);
        type(inDialog, kDcStop, inStop);
        type(inDialog, kDcStep, inStep);
        toggle(inDialog, inLogarithmic ? kDcLogarithmic : kDcLinear, true);
    }
};

// One MOS device and two voltage sources, with no current source, which is why the kinds offered
// below are Mosfet, Temperature and Voltage source.
constexpr const char *kMosCircuit = "* NMOS output\n"
                                    "VD D 0 5\n"
                                    "VG G 0 3\n"
                                    "M1 D G 0 0 NM W=2u L=1u\n"
                                    ".MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u\n"
                                    ".PRINT DC I(VD)\n"
                                    ".END\n";

// Follows one sweep all the way: chosen in the dialog, written as a .DC line, reloaded, shown
// again on reopening, then run and read back from the results file.
TEST_F(DcTransferDialog, AMosWidthSweepIsWrittenReloadedAndRunPointByPoint) {
    // Both tests whose netlists hold devices begin with this check; the temperature sweeps below
    // have no devices and run without it.
    if (!pluginsCanLoad())
        GTEST_SKIP() << "plug-ins beside the static kernel";
    load(kMosCircuit);
    DialogScript script([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kDcTransferDialog);
        EXPECT_EQ(entries(inDialog, kDcKind),
                  (std::vector<std::string>{"Mosfet", "Temperature", "Voltage source"}));
        // The kind has to be chosen first, because the instance and attribute lists checked next
        // depend on it.
        choose(inDialog, kDcKind, "Mosfet");
        EXPECT_EQ(entries(inDialog, kDcInstances), std::vector<std::string>{"M1"});
        EXPECT_EQ(entries(inDialog, kDcAttribute), (std::vector<std::string>{"Width", "Length"}));
        EXPECT_EQ(text(inDialog, kDcAttribute), "Width");
        dialog_ListSetSelection(inDialog, kDcInstances, 0);
        type(inDialog, kDcStart, "1u");
        type(inDialog, kDcStop, "10u");
        type(inDialog, kDcStep, "1u");
        click(inDialog, kSetupRun);
    });
    ASSERT_EQ(setup_RunDcTransferDialog(1), 1);
    EXPECT_EQ(linesOf(".DC"), std::vector<std::string>{".DC LIN M1.Width 1u 10u 1u"});
    // Name, range, increment, scale and count are joined into one text, so a difference in any of
    // them after the reload shows up as a string mismatch.
    expectReloadsAs([] {
        const T_DcSettings &dc = gCircuit.mDc;
        return std::string(dc.mName) + " " + exact(dc.mStart) + " " + exact(dc.mStop) + " " +
               exact(dc.mIncrement) + " " + std::to_string(dc.mLog) + " " +
               std::to_string(dc.mCount);
    });
    // The count is of steps, not points: (10u - 1u) / 1u = 9.
    EXPECT_EQ(gCircuit.mDc.mCount, 9);

    // Reopened, the sweep shows as stored.
    DialogScript again([&](int32_t, void *inDialog) {
        EXPECT_EQ(text(inDialog, kDcKind), "Mosfet");
        EXPECT_EQ(text(inDialog, kDcAttribute), "Width");
        EXPECT_EQ(gSetupUi->mListGetSelection(inDialog, kDcInstances), 0);
        EXPECT_EQ(text(inDialog, kDcStop), "10u");
    });
    setup_RunDcTransferDialog(1);

    // The analysis must run before the .dmf file is read, since that file holds its results.
    EXPECT_EQ(quietly([] { return analysis_RunDc(0); }), 1);
    char dmf[KORVA_PATH_SIZE];
    ASSERT_EQ(file_BuildCircuitFileName(dmf, ".dmf"), 0);
    MasterFile results = readMaster(dmf);
    ASSERT_TRUE(results.valid) << dmf;
    // Nine steps give ten points, 1u, 2u and so on to 10u, with both ends included. Column 0 of
    // each row holds the swept width.
    ASSERT_EQ(results.rows.size(), 10u);
    EXPECT_DOUBLE_EQ(results.rows.front()[0], 1e-6);
    EXPECT_DOUBLE_EQ(results.rows.back()[0], 1e-5);
}

TEST_F(DcTransferDialog, NoiseSourcesAreNotOffered) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "plug-ins beside the static kernel";
    // V1 and I1 have plain values, whereas VN and IN1 are declared with NOISE; only the first pair
    // may appear in the instance lists.
    load("* sources with and without a DC value\n"
         "V1 A 0 5\n"
         "VN A B NOISE THN=10n\n"
         "R1 B 0 1k\n"
         "I1 0 B 1m\n"
         "IN1 0 B NOISE THN=1n\n"
         ".END\n");
    DialogScript script([&](int32_t, void *inDialog) {
        choose(inDialog, kDcKind, "Voltage source");
        EXPECT_EQ(entries(inDialog, kDcInstances), std::vector<std::string>{"V1"});
        choose(inDialog, kDcKind, "Current source");
        EXPECT_EQ(entries(inDialog, kDcInstances), std::vector<std::string>{"I1"});
    });
    setup_RunDcTransferDialog(1);
}

// Each case breaks one rule and checks three things: the run is refused with 0, the message
// reaches the console, and the field at fault is left selected.
TEST_F(DcTransferDialog, RulesSayWhatIsWrongAndSelectTheirField) {
    load("* temperature only\n.END\n");
    struct Case {
        const char *mStart;
        const char *mStop;
        const char *mStep;
        bool mLogarithmic;
        const char *mMessage;
        int32_t mField;
    };
    // On a linear scale the third value is a step: 2 is too large for the range 0 to 1. On a
    // logarithmic scale it is a number of points, so 0.5 is refused for being too few. The last
    // case has a valid start of 1, so the complaint is about the stop value.
    const Case cases[] = {
        {"1", "1", "1", false, "Start and stop values cannot be identical.", kDcStop},
        {"0", "1", "2", false, "Step value is incorrect (too large).", kDcStep},
        {"0", "1", "0", false, "Step value must not be zero.", kDcStep},
        {"1", "10", "0.5", true, "Number of points must be greater than 1.", kDcStep},
        {"0", "10", "5", true, "Start value must be strictly positive.", kDcStart},
        {"1", "-1", "5", true, "Stop value must be strictly positive.", kDcStop},
    };
    for (const Case &c : cases) {
        // Stays at -1 when no field has a selection, so a refusal that marks nothing fails the
        // comparison with mField.
        int32_t selected = -1;
        // Capturing starts afresh for each case, so a message printed for an earlier one cannot
        // satisfy this one.
        CaptureStdout();
        DialogScript script([&](int32_t, void *inDialog) {
            EXPECT_EQ(entries(inDialog, kDcKind), std::vector<std::string>{"Temperature"});
            EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kDcInstances), 0);
            enterRange(inDialog, c.mStart, c.mStop, c.mStep, c.mLogarithmic);
            EXPECT_EQ(text(inDialog, kDcStepLabel), c.mLogarithmic ? "Points:" : "Step:");
            click(inDialog, kSetupRun);
            // The refused Run leaves the dialog open, so its fields can still be queried here. A
            // field counts as selected when its range is not empty; if several were, the last in
            // this order would be kept.
            for (int32_t field : {kDcStart, kDcStop, kDcStep}) {
                int32_t from = -1, to = -1;
                dialog_GetEditSelection(inDialog, field, &from, &to);
                if (to > from)
                    selected = field;
            }
        });
        EXPECT_EQ(setup_RunDcTransferDialog(1), 0) << c.mMessage;
        std::string console = GetCapturedStdout();
        EXPECT_NE(console.find(c.mMessage), std::string::npos) << console;
        EXPECT_EQ(selected, c.mField) << c.mMessage;
    }
    EXPECT_EQ(gCircuit.mDc.mName[0], '\0') << "Cancel restores the swept name stored meanwhile";
}

TEST_F(DcTransferDialog, StepsAreCountedAsTheReadersCountThem) {
    load("* temperature sweep\n.END\n");
    struct Case {
        const char *mStart;
        const char *mStop;
        const char *mStep;
        bool mLogarithmic;
        int32_t mSteps;
    };
    // A linear count is the range over the step, rounded up: 1 / 0.3 = 3.33 gives 4. The first
    // case must still give 7, so rounding up has to tolerate a tiny excess. A logarithmic count is
    // decades times points: 1 to 1000 is 3 decades, times 10 gives 30, and 1 to 2 is 0.301
    // decades, times 3 gives 0.9, rounded up to 1.
    const Case cases[] = {
        {"0", "2.1", "0.3", false, 7}, // 2.1/0.3 lies a few ulps above 7
        {"0", "1", "0.3", false, 4},
        {"1", "1000", "10", true, 30},
        {"1", "2", "3", true, 1},
    };
    for (const Case &c : cases) {
        DialogScript script([&](int32_t, void *inDialog) {
            enterRange(inDialog, c.mStart, c.mStop, c.mStep, c.mLogarithmic);
            click(inDialog, kSetupApply);
        });
        // Apply stores the settings without running anything, hence the answer 0 although the
        // values were accepted.
        EXPECT_EQ(setup_RunDcTransferDialog(1), 0);
        EXPECT_EQ(gCircuit.mDc.mCount, c.mSteps) << c.mStart << " " << c.mStop << " " << c.mStep;
        EXPECT_STREQ(gCircuit.mDc.mName, "TEMPERATURE.VALUE");
        EXPECT_EQ(gCircuit.mLogAxis[ANALYSIS_DC], c.mLogarithmic);
    }
    // Runs after the loop, so the settings compared are those of the last case, the logarithmic
    // sweep from 1 to 2.
    expectReloadsAs([] {
        const T_DcSettings &dc = gCircuit.mDc;
        return std::string(dc.mName) + " " + exact(dc.mStart) + " " + exact(dc.mStop) + " " +
               exact(dc.mIncrement) + " " + std::to_string(dc.mLog) + " " +
               std::to_string(dc.mCount);
    });
}

} // namespace
