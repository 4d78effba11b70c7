// The Directives dialog: option lines written only when they differ from the kernel's reset
// values, parameter values written as entered, and a new temperature applied at once.
#include <gtest/gtest.h>

#include <string>

#include "korva/circuit.h"
#include "setup_fixture.h"

namespace {

using DirectivesDialog = SetupDialogs;

// Joins the settings that the dialog edits into one text, which expectReloadsAs uses to compare
// them across a reload. A setting left out here would go unnoticed if it were lost.
std::string optionSettings() {
    const T_Options &o = gCircuit.mOptions;
    return std::to_string(o.mLufreq) + " " + std::to_string(o.mIteracc) + " " +
           std::to_string(o.mItermax) + " " + exact(o.mPivmin) + " " + exact(o.mFilt) + " " +
           exact(o.mTemperature.mValue) + " " +
           // A conductance that is not given has no value of its own.
           (o.mGminjuncGiven ? exact(o.mGminjunc.mValue) : "none") + " " +
           exact(gCircuit.mTransient.mBrakingFactor) + " " +
           exact(gCircuit.mTransient.mAcceleratorFactor);
}

// Three passes over one netlist: OK with nothing changed, one option changed and one switched off,
// then the changed option set back.
TEST_F(DirectivesDialog, OptionLinesAreWrittenWhenTheyDifferFromTheResetValues) {
    // The netlist gives .GMINJUNC itself, so its field starts filled and there is a line for the
    // second pass to remove.
    load("* options\n.GMINJUNC 1n\n.END\n");
    std::string before = netlistText();
    DialogScript unchanged([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kDirectivesDialog);
        EXPECT_EQ(text(inDialog, kDirLufreq), "1");
        EXPECT_EQ(text(inDialog, kDirGmindc), "1e-12");
        EXPECT_EQ(text(inDialog, kDirGminjunc), "1e-09");
        EXPECT_EQ(text(inDialog, kDirTemperature), "27");
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kDirGdsmos), 0);
        click(inDialog, kSetupRun);
    });
    EXPECT_EQ(setup_RunDirectivesDialog(), 0) << "OK and Cancel alike answer 0";
    EXPECT_EQ(netlistText(), before) << "OK with nothing changed writes nothing";

    DialogScript changed([&](int32_t, void *inDialog) {
        type(inDialog, kDirLufreq, "5");
        // Clearing the box empties and greys the value field; on OK the existing .GMINJUNC line
        // must disappear rather than be written with an empty value.
        toggle(inDialog, kDirGminjuncOn, false);
        EXPECT_EQ(text(inDialog, kDirGminjunc), "");
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kDirGminjunc), 0);
        click(inDialog, kSetupRun);
    });
    setup_RunDirectivesDialog();
    EXPECT_EQ(linesOf(".LUFREQ"), std::vector<std::string>{".LUFREQ 5"});
    EXPECT_TRUE(linesOf(".GMINJUNC").empty()) << netlistText();
    EXPECT_EQ(linesOf(".H ").size(), 1u);
    // None of these options was touched, so writing .LUFREQ must not bring lines for them along.
    for (const char *reset : {".GMin", ".CapaMin", ".PivMin", ".ITERACC", ".Exclusive"})
        EXPECT_TRUE(linesOf(reset).empty()) << reset << " in " << netlistText();
    expectReloadsAs(optionSettings);

    // Back to the reset value, the line goes.
    DialogScript reset([&](int32_t, void *inDialog) {
        type(inDialog, kDirLufreq, "1");
        click(inDialog, kSetupRun);
    });
    setup_RunDirectivesDialog();
    EXPECT_TRUE(linesOf(".LUFREQ").empty()) << netlistText();
}

TEST_F(DirectivesDialog, ANewTemperatureAppliesAtOnceAndIsWritten) {
    load("* temperature\n.END\n");
    DialogScript script([&](int32_t, void *inDialog) {
        type(inDialog, kDirTemperature, "50");
        click(inDialog, kSetupRun);
    });
    setup_RunDirectivesDialog();
    // The kernel answers in kelvin while the dialog takes degrees Celsius: 50 + 273.15 = 323.15.
    // This is checked before the reload below, so the value comes from the dialog and not from the
    // written line.
    EXPECT_DOUBLE_EQ(KORVA_GetFTemperature(), 323.15);
    EXPECT_EQ(linesOf(".Temp"), std::vector<std::string>{".Temp 50"});
    expectReloadsAs(optionSettings);
}

// Covers a bare parameter name, a quoted expression and a plain number. The first two must reach
// the file as text, because writing their computed values would cut the link to .PARAM.
TEST_F(DirectivesDialog, ParameterValuesAreWrittenAsTheyWereEntered) {
    load("* parameters\n.PARAM GX=2p\n.END\n");
    DialogScript script([&](int32_t, void *inDialog) {
        type(inDialog, kDirGmindc, "GX");
        type(inDialog, kDirGmin, "'GX*2'");
        type(inDialog, kDirFilt, "1.23456e-12");
        click(inDialog, kSetupRun);
    });
    setup_RunDirectivesDialog();
    EXPECT_EQ(linesOf(".GMinDC"), std::vector<std::string>{".GMinDC GX"});
    // The blank after .GMin keeps the .GMinDC line out of this match.
    EXPECT_EQ(linesOf(".GMin "), std::vector<std::string>{".GMin 'GX*2'"});
    // More digits than %.5g gives, so that the value reads back.
    EXPECT_EQ(linesOf(".FILT"), std::vector<std::string>{".FILT 1.23456e-12"});
    // Compares the evaluated numbers rather than the texts, so the reloaded name and expression
    // must also resolve to the same values.
    expectReloadsAs([] {
        const T_Options &o = gCircuit.mOptions;
        return exact(o.mGmindc.mValue) + " " + exact(o.mGmin.mValue) + " " + exact(o.mFilt);
    });
    // GX is 2p, so 'GX*2' evaluates to 4e-12.
    EXPECT_DOUBLE_EQ(gCircuit.mOptions.mGmin.mValue, 4e-12);
}

// Two fields are changed, one valid and one not, to show that a refused OK may already have stored
// part of the input and that Cancel undoes it.
TEST_F(DirectivesDialog, ATextThatIsNoValueKeepsTheDialogAndCancelRestores) {
    load("* refused\n.END\n");
    testing::internal::CaptureStdout();
    DialogScript script([&](int32_t, void *inDialog) {
        type(inDialog, kDirLufreq, "7");
        type(inDialog, kDirPivmin, "nothing");
        click(inDialog, kSetupRun);
        // The valid 7 is already in the circuit's options although the dialog was refused over the
        // other field; the check has to come before Cancel, which puts back 1.
        EXPECT_EQ(gCircuit.mOptions.mLufreq, 7);
        click(inDialog, kSetupCancel);
    });
    setup_RunDirectivesDialog();
    std::string console = testing::internal::GetCapturedStdout();
    // The message quotes the text in upper case, although it was typed in lower case.
    EXPECT_NE(console.find("Value 'NOTHING' is not numerical ("), std::string::npos) << console;
    EXPECT_EQ(gCircuit.mOptions.mLufreq, 1);
}

} // namespace
