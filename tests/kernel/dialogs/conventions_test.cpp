// What every set-up dialog does alike, seen through the transient dialog: the collapsible pane
// and its registry value, the "Update the pattern file" state, and numbers written so that
// they reload as the values they came from.
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/number.h"
#include "korva/settings.h"
#include "setup_fixture.h"

namespace {

TEST(SetupNumbers, DirectiveNumbersReadBackAsTheValuesTheyCameFrom) {
    gCircuit.mOptions.mDigits = 3;
    struct Case {
        double mValue;
        const char *mEngineering;
        const char *mG5; // printf's %.5g, or more digits; null: whatever reads back
    };
    const Case cases[] = {
        {1e-3, "1m", "0.001"},
        {1.2345e-3, "1.2345m", "0.0012345"},
        // As a netlist's "1.23456p" and "10u" read: the mantissa times the suffix's factor.
        {1.23456 * 1e-12, "1.23456p", nullptr},
        {10 * 1e-6, "10u", nullptr},
        // Values no suffix reaches exactly.
        {1.23456e-12, "1.23456e-12", "1.23456e-12"},
        {1e-5, "1e-05", "1e-05"},
        {0.1 * 3, "0.30000000000000004", "0.30000000000000004"},
        {27.0, "27", "27"},
    };
    for (const Case &c : cases) {
        char text[64];
        EXPECT_STREQ(number_FormatExact(c.mValue, text), c.mEngineering) << c.mValue;
        double back = 0.0;
        ASSERT_EQ(KORVA_ExtractValue(nullptr, text, &back, nullptr, 0), 1);
        EXPECT_EQ(back, c.mValue) << text;
        number_FormatExactG(text, sizeof text, 5, c.mValue);
        if (c.mG5 != nullptr) {
            EXPECT_STREQ(text, c.mG5) << c.mValue;
        }
        ASSERT_EQ(number_ReadDecimal(text, &back, nullptr), true);
        EXPECT_EQ(back, c.mValue) << text;
    }
    // A reader that scales what it reads: .EPS takes its relative accuracy in percent.
    char percent[64];
    number_FormatExact(0.001, percent, 0.01);
    double back = 0.0;
    ASSERT_EQ(KORVA_ExtractValue(nullptr, percent, &back, nullptr, 0), 1);
    EXPECT_EQ(back * 0.01, 0.001) << percent;
}

using SetupPane = SetupDialogs;

int32_t advancedRegistryValue() {
    int32_t value = -1;
    return KORVA_GetUserRegistryLong("Viewer\\Transient", "AdvancedParameters", -1, &value) ? value
                                                                                            : -1;
}

TEST_F(SetupPane, ThePaneFollowsTheRegistryAndOnlyRunOrApplyStoreCheckBox31) {
    load("* pane\n.TRAN 1u 1m\n.END\n");
    // Absent: collapsed, with the toggle offering the pane.
    DialogScript collapsed([&](int32_t, void *inDialog) {
        EXPECT_EQ(dialog_IsChecked(inDialog, kSetupShowPane), 0);
        EXPECT_EQ(text(inDialog, kSetupPaneToggle), "Advanced parameters...");
        click(inDialog, kSetupPaneToggle);
        EXPECT_EQ(text(inDialog, kSetupPaneToggle), "Hide parameters...");
        dialog_SetCheck(inDialog, kSetupShowPane, 1);
        click(inDialog, kSetupCancel);
    });
    setup_RunTransientDialog(1);
    EXPECT_EQ(advancedRegistryValue(), -1) << "Cancel stores nothing";

    // Apply stores check box 31 whatever the pane shows.
    DialogScript apply([&](int32_t, void *inDialog) {
        dialog_SetCheck(inDialog, kSetupShowPane, 1);
        click(inDialog, kSetupApply);
    });
    EXPECT_EQ(setup_RunTransientDialog(1), 0) << "Apply runs nothing";
    EXPECT_EQ(advancedRegistryValue(), 1);
    DialogScript shown([&](int32_t, void *inDialog) {
        EXPECT_EQ(dialog_IsChecked(inDialog, kSetupShowPane), 1);
        EXPECT_EQ(text(inDialog, kSetupPaneToggle), "Hide parameters...");
    });
    setup_RunTransientDialog(1);
}

TEST_F(SetupPane, WithoutUpdatingThePatternFileRunStoresTheSettingsAlone) {
    load("* no update\n.TRAN 1u 1m\n.END\n");
    std::string before = netlistText();
    DialogScript run([&](int32_t, void *inDialog) {
        dialog_SetCheck(inDialog, kSetupUpdatePattern, 0);
        type(inDialog, kTranEndTime, "2m");
        click(inDialog, kSetupRun);
    });
    EXPECT_EQ(setup_RunTransientDialog(1), 1);
    EXPECT_EQ(gCircuit.mTransient.mDuration, 2e-3);
    EXPECT_EQ(netlistText(), before);
    // The box stays clear until the kernel ends; set again, the next change is written.
    DialogScript again([&](int32_t, void *inDialog) {
        EXPECT_EQ(dialog_IsChecked(inDialog, kSetupUpdatePattern), 0);
        dialog_SetCheck(inDialog, kSetupUpdatePattern, 1);
        type(inDialog, kTranEndTime, "3m");
        click(inDialog, kSetupApply);
    });
    setup_RunTransientDialog(1);
    EXPECT_EQ(linesOf(".Tran 1us 3ms").size(), 1u) << netlistText();
}

TEST_F(SetupPane, RunIsGreyWhenTheOpenerSaysSoAndAResolvedRangeRuleKeepsTheDialog) {
    load("* rules\n.TRAN 1u 1m\n.END\n");
    DialogScript script([&](int32_t, void *inDialog) {
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kSetupRun), 0);
        // End time 1u, print step 1u: the print step is selected and the dialog stays.
        type(inDialog, kTranEndTime, "1u");
        click(inDialog, kSetupApply);
        int32_t from = -1, to = -1;
        dialog_GetEditSelection(inDialog, kTranPrintStep, &from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 3);
        type(inDialog, kTranEndTime, "1m");
        click(inDialog, kSetupApply);
    });
    EXPECT_EQ(setup_RunTransientDialog(0), 0);
}

} // namespace
