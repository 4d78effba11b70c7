// The analog source selection and the read-only view of a source's waveform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "setup_fixture.h"

namespace {

using AnalogSources = SetupDialogs;

// Checks the list of analog sources and the read-only sheet that opens from it. One script
// callback serves both dialogs: a click on the list's edit button brings the sheet, for which the
// callback is called again, and the resource number tells which dialog it has. Values read from
// the sheet go into variables outside the callback and are compared once the run call has
// returned. In this circuit V1 is the only independent source; E1 is there to be left out of the
// list.
const char *const kRcPulse = "* RC pulse\n"
                             "V1 IN 0 PULSE(0 1 0 1n 1n 10u 20u)\n"
                             "R1 IN OUT 1k\n"
                             "C1 OUT 0 1n\n"
                             "E1 X 0 OUT 0 2\n"
                             "RX X 0 1k\n"
                             ".END\n";

TEST_F(AnalogSources, APulseSourceIsViewedWithEveryFieldGrey) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the sources' plug-ins load a second kernel";
    load(kRcPulse);
    std::vector<std::string> listed;
    std::vector<std::pair<int32_t, std::string>> shown;
    std::vector<int32_t> enabled;
    DialogScript script([&](int32_t inResource, void *inDialog) {
        if (inResource == kAnalogSourcesDialog) {
            listed = entries(inDialog, kSourceList);
            EXPECT_EQ(text(inDialog, kSourceEdit), "View...");
            EXPECT_FALSE(gSetupUi->mIsEnabled(inDialog, kSourceEdit)) << "nothing selected";
            // Choosing also sends the select notification, on which the dialog enables its button.
            choose(inDialog, kSourceList, "V1 (IN, 0)");
            EXPECT_EQ(text(inDialog, kSourceEdit), "View...") << "the view cannot edit";
            EXPECT_TRUE(gSetupUi->mIsEnabled(inDialog, kSourceEdit));
            EXPECT_FALSE(gSetupUi->mIsEnabled(inDialog, kSourceNew));
            EXPECT_FALSE(gSetupUi->mIsEnabled(inDialog, kSourceDelete));
            click(inDialog, kSourceEdit);
            // Ends the list dialog, which is still open behind the sheet.
            click(inDialog, kSetupCancel);
            return;
        }
        // A failed assertion returns from this callback only, not from the test.
        ASSERT_EQ(inResource, kSourceEditionDialog);
        // After the name and the nodes the ids follow the order of the PULSE arguments, so the
        // texts read 0, 1, 0, 1n, 1n, 10u, 20u as in the netlist.
        for (int32_t id :
             {kSourceName, kSourcePlus, kSourceMinus, 1464, 1463, 1466, 1467, 1470, 1469, 1471})
            shown.emplace_back(id, text(inDialog, id));
        // Gathers whatever is still enabled. Run is among the ids, so the sheet must offer no way
        // to accept; Cancel is not, as the script closes the sheet with it.
        for (int32_t id : {kSourceName, kSourcePlusChoose, kSourceAmplitude, 1464, 1463, 1466, 1467,
                           1470, 1469, 1471, kSetupRun})
            if (gSetupUi->mIsEnabled(inDialog, id))
                enabled.push_back(id);
        click(inDialog, kSetupCancel);
    });
    setup_RunAnalogSourcesDialog();
    EXPECT_EQ(listed, std::vector<std::string>{"V1 (IN, 0)"}) << "controlled sources are left out";
    std::vector<std::pair<int32_t, std::string>> expected = {
        {kSourceName, "V1"}, {kSourcePlus, "IN"}, {kSourceMinus, "0"}, {1464, "0"},
        {1463, "1"},         {1466, "0"},         {1467, "1n"},        {1470, "1n"},
        {1469, "10u"},       {1471, "20u"}};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(enabled.empty()) << enabled.size() << " controls can be changed";
}

TEST_F(AnalogSources, CloseOutdatesTheOperatingPointAndEscapeDoesNot) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the sources' plug-ins load a second kernel";
    load(kRcPulse);
    for (int32_t ending : {kSetupCancel, kSetupRun}) {
        // Cleared on each pass, so that a mark left by the load or by the pass before cannot pass
        // for the work of this ending.
        gCircuit.mOperatingPoint.mOutdated = 0;
        DialogScript script([&](int32_t, void *inDialog) { click(inDialog, ending); });
        // This dialog returns the id of the button that ended it; kSetupRun is its Close.
        EXPECT_EQ(setup_RunAnalogSourcesDialog(), ending);
        EXPECT_EQ(gCircuit.mOperatingPoint.mOutdated, ending == kSetupRun ? 1 : 0) << ending;
    }
}

TEST_F(AnalogSources, TheSheetShowsWhatEachWaveformGives) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the sources' plug-ins load a second kernel";
    load("* waveforms\n"
         "V1 A 0 PULSE(0 5 2u)\n"
         "V2 B 0 SIN(1 2 1k)\n"
         "V3 C 0 PWL(0 0 1u 1 2u 0)\n"
         "I1 0 D 3m\n"
         "R1 A 0 1k\nR2 B 0 1k\nR3 C 0 1k\nR4 D 0 1k\n.END\n");
    // The fields serve twice: their ids say what to read from the sheet, and their texts are what
    // it should show.
    struct T_Case {
        const char *mEntry;
        std::vector<std::pair<int32_t, std::string>> mFields;
    };
    const T_Case cases[] = {
        {"V1 (A, 0)", {{1464, "0"}, {1463, "5"}, {1466, "2u"}}},
        // A delay, damping or phase of 0 leaves its field empty.
        {"V2 (B, 0)", {{1461, "1"}, {1462, "2"}, {1465, "1K"}, {1463, ""}, {1466, ""}}},
        {"V3 (C, 0)", {{1504, "Period:"}, {1468, "0"}}},
        {"I1 (0, D)", {{1453, "3m"}}},
    };
    for (const T_Case &testCase : cases) {
        std::vector<std::pair<int32_t, std::string>> shown;
        std::vector<std::string> pairs;
        DialogScript script([&](int32_t inResource, void *inDialog) {
            // No button ends either dialog here; both close when the script is done with them.
            if (inResource == kAnalogSourcesDialog) {
                choose(inDialog, kSourceList, testCase.mEntry);
                click(inDialog, kSourceEdit);
                return;
            }
            // Read in the order of the case's own fields, since the two vectors are compared
            // element by element.
            for (const auto &[id, value] : testCase.mFields)
                shown.emplace_back(id, text(inDialog, id));
            pairs = entries(inDialog, 1475);
        });
        setup_RunAnalogSourcesDialog();
        EXPECT_EQ(shown, testCase.mFields) << testCase.mEntry;
        // PWL(0 0 1u 1 2u 0) becomes three rows of time and value. The columns are padded with
        // blanks, and those at the end of a row count in the comparison.
        if (std::string(testCase.mEntry).starts_with("V3")) {
            EXPECT_EQ(pairs, (std::vector<std::string>{"0            0           ",
                                                       "1u           1           ",
                                                       "2u           0           "}));
        }
    }
}

} // namespace
