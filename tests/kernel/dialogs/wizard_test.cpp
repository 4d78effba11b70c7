// The circuit wizard: values changed by typing and by steps through the DC-sweep store, marked
// in its list, run into the window's analysis, and put back when it closes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "kernel/core/file.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/shell/dispatch.h"
#include "kernel/solver/dcsweep.h"
#include "korva/circuit.h"
#include "setup_fixture.h"

namespace {

using CircuitWizard = SetupDialogs;

// The kind that dcsweep_GetDeviceValue takes for capacitors. Index 0 of it is C1, the one
// capacitor of kRc.
constexpr int32_t kCapacitorKind = 1;

const char *const kRc = "* RC\n"
                        "V1 IN 0 1\n"
                        "R1 IN OUT 1k\n"
                        "C1 OUT 0 10p\n"
                        ".TRAN 10u 5m\n"
                        ".END\n";

// Reads the value from the DC-sweep store and not from the dialog's text, so a test sees whether a
// change reached the circuit. It stays 0.0 if the call stores nothing.
double capacitance() {
    double value = 0.0;
    dcsweep_GetDeviceValue(kCapacitorKind, 0, "Value", &value);
    return value;
}

TEST_F(CircuitWizard, StepsChangeTheValueAndCloseRestoresIt) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the devices' plug-ins load a second kernel";
    load(kRc);
    std::vector<std::string> lines;
    std::vector<std::string> steps;
    std::string marked;
    bool refused = false;
    // A failed ASSERT_EQ leaves just this script and lets the test go on. The line list is then
    // still empty, which the size check after the run catches.
    DialogScript script([&](int32_t inResource, void *inDialog) {
        ASSERT_EQ(inResource, kWizardDialog);
        EXPECT_EQ(wizard_IsOpen(), 1);
        lines = entries(inDialog, kWizardValues);
        choose(inDialog, kWizardValues, "  C1   ->   Value");
        EXPECT_EQ(text(inDialog, kWizardNominal), "10p");
        // The steps are measured by the nominal 10p: More adds a tenth of it (10p to 11p), Halve
        // gives 5.5p, and Double adds the whole nominal value, so 5.5p becomes 15.5p and not 11p.
        for (int32_t button : {kWizardMore, kWizardHalve, kWizardDouble}) {
            click(inDialog, button);
            steps.push_back(text(inDialog, kWizardModified));
        }
        // The line is fetched by the selection, because its text changes when the mark replaces
        // the first of its two leading blanks.
        marked = entries(inDialog, kWizardValues)[static_cast<size_t>(
            gSetupUi->mListGetSelection(inDialog, kWizardValues))];
        // A tenth of the nominal value is not taken from a smaller value.
        type(inDialog, kWizardModified, "0.5p");
        // Typed text is taken over when the field loses the focus, so the blur has to come before
        // the next button. Less would take off 1p, more than the 0.5p there, so the value stays
        // and reads 500f.
        dialog_Command(inDialog, kWizardModified, kNotifyBlur);
        click(inDialog, kWizardLess);
        steps.push_back(text(inDialog, kWizardModified));
        // Typing the nominal value again clears the mark.
        type(inDialog, kWizardModified, "10p");
        dialog_Command(inDialog, kWizardModified, kNotifyBlur);
        // Appended behind the list lines read at the start, so that lines.back() is the C1 line
        // after its mark was cleared.
        lines.push_back(entries(inDialog, kWizardValues)[static_cast<size_t>(
            gSetupUi->mListGetSelection(inDialog, kWizardValues))]);
        // From the nominal 10p, Double gives 20p. The store must show it while the dialog is still
        // open; otherwise the check for 10p after closing would prove nothing.
        click(inDialog, kWizardDouble);
        EXPECT_DOUBLE_EQ(capacitance(), 20e-12);
        // The command is sent in the middle of the dialog. The circuit still being loaded
        // afterwards is what counts as refused.
        frame_DispatchCommand(244, 0);
        refused = KORVA_IsCircuitLoaded() != 0;
        click(inDialog, kSetupCancel);
    });
    EXPECT_EQ(quietly([] { return wizard_Open(nullptr, kAnalysisTransient); }), 0)
        << "a script answers the wizard at once";
    EXPECT_EQ(wizard_IsOpen(), 0);
    // Guards the fixed indexes below. One of the ten lines is the C1 line appended by the script.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], std::string(96, '.'));
    EXPECT_EQ(lines[1], " Circuit temperature");
    EXPECT_EQ(lines[3], "  TEMPERATURE -> Value");
    EXPECT_EQ(lines[4], std::string(96, '.'));
    EXPECT_EQ(lines[5], " DC Voltage sources");
    EXPECT_EQ(lines[7], "  V1   ->   Value");
    EXPECT_EQ(steps, (std::vector<std::string>{"11p", "5.5p", "15.5p", "500f"}));
    EXPECT_EQ(marked, "* C1   ->   Value");
    EXPECT_EQ(lines.back(), "  C1   ->   Value");
    EXPECT_TRUE(refused) << "Close Circuit is refused while the wizard is open";
    EXPECT_DOUBLE_EQ(capacitance(), 10e-12) << "Close puts the value back";
}

TEST_F(CircuitWizard, CloseKeepsANewTemperatureAndResetAllRestoresIt) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the devices' plug-ins load a second kernel";
    load(kRc);
    // The circuit is loaded once for both rounds. The first leaves 50 degrees in force, yet the
    // second must again find an unmarked line and the nominal 27, so the nominal value does not
    // follow the changed temperature.
    for (bool reset : {false, true}) {
        DialogScript script([&](int32_t, void *inDialog) {
            choose(inDialog, kWizardValues, "  TEMPERATURE -> Value");
            EXPECT_EQ(text(inDialog, kWizardNominal), "27");
            type(inDialog, kWizardModified, "50");
            dialog_Command(inDialog, kWizardModified, kNotifyBlur);
            EXPECT_EQ(entries(inDialog, kWizardValues)[3], "* TEMPERATURE -> Value");
            if (reset)
                click(inDialog, kWizardResetAll);
            click(inDialog, kSetupCancel);
        });
        wizard_Open(nullptr, kAnalysisTransient);
        // The function answers in kelvin: 50 + 273.15 = 323.15 when the change is kept, 27 +
        // 273.15 = 300.15 after Reset All.
        EXPECT_DOUBLE_EQ(KORVA_GetFTemperature(), reset ? 300.15 : 323.15) << reset;
    }
}

TEST_F(CircuitWizard, ItRefusesWindowsAndStatesItCannotServe) {
    bool opened = false;
    DialogScript script([&](int32_t, void *) { opened = true; });
    struct T_Case {
        bool mLoaded;
        int16_t mKind;
        const char *mMessage;
    };
    // The case without a circuit has to come first, since a circuit loaded by a later case stays.
    // The other two load one so that the window's kind is the reason for the refusal.
    const T_Case cases[] = {
        {false, kAnalysisTransient, "A circuit must be loaded to use the Circuit Wizard..."},
        {true, kAnalysisFft, "Circuit Wizard does not operate with the FFT window..."},
        {true, kAnalysisGeneric, "Circuit Wizard does not operate with the Generic window..."},
    };
    for (const T_Case &testCase : cases) {
        if (testCase.mLoaded)
            load("* nothing but a temperature\n.END\n");
        testing::internal::CaptureStdout();
        // An accepted wizard that a script answers returns 0 as well, so the message and the
        // unopened dialog are what show the refusal.
        EXPECT_EQ(wizard_Open(nullptr, testCase.mKind), 0);
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find(testCase.mMessage), std::string::npos) << said;
    }
    EXPECT_FALSE(opened);
}

} // namespace

namespace {

TEST_F(CircuitWizard, RunComputesTheOperatingPointAndTheWindowsAnalysis) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the devices' plug-ins load a second kernel";
    load(kRc);
    char results[KORVA_PATH_SIZE];
    ASSERT_EQ(file_BuildCircuitFileName(results, ".tmf"), 0);
    // The operating point must come first: the transient round leaves its .tmf file behind, and
    // the first round checks that there is none.
    for (int16_t kind : {kAnalysisOperatingPoint, kAnalysisTransient}) {
        // Cleared in each round, so that the kind found after the dialog was set by this round's
        // run.
        gRunState.mLastAnalysisKind = 0;
        DialogScript script([&](int32_t, void *inDialog) {
            choose(inDialog, kWizardValues, "  C1   ->   Value");
            click(inDialog, kWizardDouble);
            quietly([&] {
                click(inDialog, kWizardRun);
                return 0;
            });
            click(inDialog, kSetupCancel);
        });
        wizard_Open(nullptr, kind);
        // Expected in both rounds: the transient that follows the operating point does not replace
        // the recorded kind.
        EXPECT_EQ(gRunState.mLastAnalysisKind, kAnalysisOperatingPoint);
        EXPECT_EQ(gCircuit.mOperatingPoint.mConverged, 1);
        // The operating-point window runs nothing more; the transient window its transient.
        EXPECT_EQ(access(results, F_OK) == 0, kind == kAnalysisTransient) << kind;
        EXPECT_EQ(gRunState.mRunning, 0);
    }
}

} // namespace
