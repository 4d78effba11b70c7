// The multi-run dialogs: the analyses they offer, their rules, the lines they write, and the
// series they set up run as many times as they say.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kernel/core/file.h"
#include "kernel/core/runstate.h"
#include "kernel/results/master_reader.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/montecarlo.h"
#include "korva/files.h"
#include "korva/matching.h"
#include "setup_fixture.h"

namespace {

using MultiRunDialogs = SetupDialogs;

// Reads one of the shared test circuits. KORVA_SOURCE_DIR has to be set in the environment to the
// root of the source tree.
std::string circuitText(const char *inName) {
    return readFile(std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/" + inName);
}

// The runs a Monte Carlo report lists ("### Monte Carlo Analysis, run n").
int32_t reportedRuns() {
    char path[KORVA_PATH_SIZE];
    // -1 tells a path that could not be built from a report without runs. A report that cannot be
    // opened yields no lines and counts as 0.
    if (file_BuildCircuitFileName(path, ".mc") != 0)
        return -1;
    std::ifstream report(path);
    int32_t runs = 0;
    // Both marks are needed: other headings may start with ### too, and only those that also hold
    // ", run " count.
    for (std::string line; std::getline(report, line);)
        if (line.rfind("### ", 0) == 0 && line.find(", run ") != std::string::npos)
            runs++;
    return runs;
}

// Puts the Monte Carlo settings into one string, so that expectReloadsAs can compare them as a
// whole and a mismatch shows all the values.
std::string monteCarloSettings() {
    const T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    return std::to_string(mc.mRuns) + " " + std::to_string(mc.mBins) + " " +
           std::to_string(mc.mSave) + " " + std::to_string(mc.mStats);
}

// What a sweep of its kind runs by: the range of a linear or logarithmic one, the values of a
// list.
std::string sweepSettings() {
    // Only the fields that the sweep's kind uses go into the text. After a change from a range to
    // a list the .Step line holds no start, stop or step, so comparing those would fail on values
    // that the line does not carry.
    const T_SweepState &sweep = gCircuit.mSweep;
    std::string text = std::to_string(sweep.mKind) + " " + std::to_string(sweep.mParamIndex) + " " +
                       std::to_string(sweep.mStepCount) + " " + std::to_string(sweep.mSave) + " " +
                       std::to_string(sweep.mStats) + " " + std::to_string(sweep.mDefined);
    if (sweep.mKind == SWEEP_LIST)
        for (int32_t i = 0; i < sweep.mListCount; i++)
            text += " " + exact(sweep.mListValues[i]);
    else
        text += " " + exact(sweep.mStart) + " " + exact(sweep.mStop) + " " + exact(sweep.mStep) +
                " " + std::to_string(sweep.mPointsPerDecade);
    return text;
}

TEST_F(MultiRunDialogs, TheAnalysesOfferedAndTheOneChosen) {
    load("* settings only\n.PARAM RVAL=1k\n.END\n");
    // This half needs no plug-ins and therefore stands before the skip. A netlist with only a
    // parameter offers no analysis, so both Run and the button for the analysis parameters are
    // off.
    DialogScript empty([&](int32_t, void *inDialog) {
        EXPECT_TRUE(entries(inDialog, kRunsAnalysis).empty());
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kSetupRun), 0) << "nothing to repeat";
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kRunsParameters), 0);
    });
    EXPECT_EQ(setup_RunMonteCarloDialog(), 0);
    if (!pluginsCanLoad())
        GTEST_SKIP() << "plug-ins beside the static kernel";
    load("* divider\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\n.END\n");
    for (int16_t last : {int16_t{0}, kAnalysisDc, kAnalysisPowerup}) {
        // Set before the dialog opens, because the last analysis decides which entry is shown as
        // chosen. With 0, no analysis yet, it is Transient.
        gRunState.mLastAnalysisKind = last;
        DialogScript script([&](int32_t, void *inDialog) {
            EXPECT_EQ(entries(inDialog, kRunsAnalysis),
                      (std::vector<std::string>{"Operating Point", "DC Transfer", "Transient"}));
            // After a power-up the kind is one the list does not hold: nothing shows chosen.
            const char *shown = last == 0 ? "Transient" : last == kAnalysisDc ? "DC Transfer" : "";
            EXPECT_EQ(text(inDialog, kRunsAnalysis), shown);
            // The parameters button needs a chosen analysis and goes grey after a power-up. Run
            // stays enabled in all three cases.
            EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kRunsParameters), last != kAnalysisPowerup);
            EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kSetupRun), 1);
            click(inDialog, kSetupRun);
        });
        // Run is clicked although it leads to nothing: the divider has no .PARAM, so the dialog
        // returns 0 instead of an analysis kind.
        EXPECT_EQ(setup_RunSweepDialog(), 0) << "no parameter to sweep";
    }
}

TEST_F(MultiRunDialogs, MonteCarloLinesReloadAndItsRunsAreCounted) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "plug-ins beside the static kernel";
    load(circuitText("mc_divider.cir"), "mc_divider.cir");
    DialogScript once([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kMonteCarloDialog);
        EXPECT_EQ(text(inDialog, kMcRuns), "400");
        type(inDialog, kMcRuns, "1");
        // This click is refused and the dialog stays open, which lets the script go on and correct
        // the entry.
        click(inDialog, kSetupRun);
        int32_t from = -1, to = -1;
        dialog_GetEditSelection(inDialog, kMcRuns, &from, &to);
        // The refused field has its whole text selected, and that text is the single character 1.
        EXPECT_EQ(to - from, 1) << "one run is no series";
        choose(inDialog, kRunsAnalysis, "Operating Point");
        type(inDialog, kMcRuns, "3");
        click(inDialog, kSetupRun);
    });
    // The dialog returns the kind of the analysis chosen in it. It only sets up the series, which
    // is run separately below.
    EXPECT_EQ(setup_RunMonteCarloDialog(), kAnalysisOperatingPoint);
    // Settings left alone are not written out: the line holds just the number of runs.
    EXPECT_EQ(linesOf(".MC"), std::vector<std::string>{".MC 3"});
    EXPECT_EQ(quietly([] { return runs_RunMonteCarlo(kAnalysisOperatingPoint, 1); }), 1);
    // The count comes from the report file of the run, not from the settings, so it shows that
    // three runs really took place.
    EXPECT_EQ(reportedRuns(), 3);

    DialogScript options([&](int32_t, void *inDialog) {
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kMcStatistics), 1) << "VOUT is measured";
        type(inDialog, kMcRuns, "25");
        // The bins belong to the statistics, so their field can be filled in only after this box
        // has been set.
        toggle(inDialog, kMcStatistics, true);
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kMcBins), 1);
        type(inDialog, kMcBins, "20");
        dialog_SetCheck(inDialog, kRunsSave, 1);
        click(inDialog, kSetupApply);
    });
    EXPECT_EQ(setup_RunMonteCarloDialog(), 0) << "Apply runs nothing";
    // The new line replaces the .MC 3 of the first dialog. Two lines here would mean that the old
    // one was left in the netlist.
    EXPECT_EQ(linesOf(".MC"), std::vector<std::string>{".MC 25 nbbins=20 save=yes stats=yes"});
    expectReloadsAs(monteCarloSettings);
}

TEST_F(MultiRunDialogs, ImbalanceLocateNeedsASeedAndRunsOncePerMatchedDevice) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "plug-ins beside the static kernel";
    load(circuitText("rnoise_divider.cir"), "rnoise_divider.cir");
    // The run counts expected below rest on these two matched devices: one run for all of them
    // together, two when each is left out in turn, two when each is taken alone.
    ASSERT_EQ(KORVA_MatchingGetCount(), 2);
    DialogScript script([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kImbalanceDialog);
        EXPECT_EQ(entries(inDialog, kImbalanceDevices),
                  (std::vector<std::string>{"All (1 run)", "All Except one", "Only one"}));
        EXPECT_EQ(text(inDialog, kImbalanceDevices), "All Except one");
        EXPECT_EQ(text(inDialog, kImbalanceRuns), "2");
        EXPECT_EQ(text(inDialog, kImbalanceSeed), "7") << ".OPTIONS SEED=7";
        // A seed of 0 counts as none, just like an empty field, and keeps Run disabled.
        type(inDialog, kImbalanceSeed, "0");
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kSetupRun), 0) << "no seed";
        type(inDialog, kImbalanceSeed, "5");
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kSetupRun), 1) << "a seed enables Run at once";
        choose(inDialog, kImbalanceDevices, "All (1 run)");
        // The number of runs follows the choice of devices at once, without Apply.
        EXPECT_EQ(text(inDialog, kImbalanceRuns), "1");
        choose(inDialog, kImbalanceDevices, "Only one");
        EXPECT_EQ(text(inDialog, kImbalanceRuns), "2");
        choose(inDialog, kRunsAnalysis, "Operating Point");
        click(inDialog, kSetupRun);
    });
    EXPECT_EQ(setup_RunImbalanceLocateDialog(), kAnalysisOperatingPoint);
    // The seed typed in the dialog gets a line of its own, and it is this 5, not the 7 of the
    // .OPTIONS card, that the circuit is to use.
    EXPECT_EQ(linesOf(".Rand"), std::vector<std::string>{".Rand 5"});
    EXPECT_EQ(linesOf(".ImbalanceLocate"), std::vector<std::string>{".ImbalanceLocate type=only"});
    EXPECT_EQ(gCircuit.mMonteCarlo.mImbalanceType, RUNMODE_IMBALANCE_ONLY);
    // The mode passed here has to agree with the type the dialog stored, checked just above.
    EXPECT_EQ(
        quietly([] { return runs_RunMonteCarlo(kAnalysisOperatingPoint, RUNMODE_IMBALANCE_ONLY); }),
        1);
    EXPECT_EQ(reportedRuns(), 2);
    // The seed is compared too, since it is written on a different line from the imbalance type
    // and could be lost on its own.
    expectReloadsAs([] {
        return std::to_string(gCircuit.mOptions.mSeed) + " " +
               std::to_string(gCircuit.mMonteCarlo.mImbalanceType) + " " +
               std::to_string(gCircuit.mMonteCarlo.mImbalanceSave);
    });

    // Without matched devices a single run of all is what there is.
    load("* no mismatch\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\n.END\n");
    DialogScript plain([&](int32_t, void *inDialog) {
        EXPECT_EQ(entries(inDialog, kImbalanceDevices), std::vector<std::string>{"All (1 run)"});
        EXPECT_EQ(text(inDialog, kImbalanceSeed), "");
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kSetupRun), 0);
        // The circuit brings no seed, so the field starts empty and Run is off. A seed is typed
        // before Apply for that reason.
        type(inDialog, kImbalanceSeed, "9");
        click(inDialog, kSetupApply);
    });
    setup_RunImbalanceLocateDialog();
    EXPECT_EQ(linesOf(".ImbalanceLocate"), std::vector<std::string>{".ImbalanceLocate type=all"});
}

TEST_F(MultiRunDialogs, SweepLinesReloadAndTheSweepRunsItsSteps) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "plug-ins beside the static kernel";
    load(circuitText("step_divider.cir"), "step_divider.cir");
    DialogScript script([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kSweepDialog);
        EXPECT_EQ(text(inDialog, kSweepParameter), "RVAL");
        EXPECT_EQ(dialog_IsChecked(inDialog, kSweepList), 1);
        // The values of the circuit's list are shown with capital unit letters and a blank after
        // each one, including the last.
        EXPECT_EQ(text(inDialog, kSweepValues), "1K 3K ");
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kSweepStart), 0);
        choose(inDialog, kRunsAnalysis, "DC Transfer");
        // The list is switched off before the linear kind is switched on. The range fields are
        // grey while the list is chosen and can be typed into only after this.
        toggle(inDialog, kSweepList, false);
        toggle(inDialog, kSweepLinear, true);
        type(inDialog, kSweepStart, "1k");
        type(inDialog, kSweepStop, "2k");
        type(inDialog, kSweepStep, "500");
        click(inDialog, kSetupRun);
    });
    EXPECT_EQ(setup_RunSweepDialog(), kAnalysisDc);
    EXPECT_EQ(linesOf(".Step"), std::vector<std::string>{".Step RVAL 1K 2K LIN 500"});
    // Steps are counted, not values: from 1k to 2k by 500 there are two steps but three values,
    // 1k, 1.5k and 2k. The sweep therefore makes three runs.
    EXPECT_EQ(gCircuit.mSweep.mStepCount, 2);
    EXPECT_EQ(quietly([] { return runs_RunSweep(kAnalysisDc); }), 1);
    char dmf[KORVA_PATH_SIZE];
    ASSERT_EQ(file_BuildCircuitFileName(dmf, ".dmf"), 0);
    MasterFile results = readMaster(dmf);
    ASSERT_TRUE(results.valid);
    // The master file holds the rows of all the runs together, 3 * 6 = 18.
    EXPECT_EQ(results.rows.size(), 3u * 6u) << "three DC runs of six points";
    // The linear sweep is checked here, before the next dialog turns it into a list.
    expectReloadsAs(sweepSettings);

    DialogScript list([&](int32_t, void *inDialog) {
        toggle(inDialog, kSweepList, true);
        type(inDialog, kSweepValues, "1k 3k");
        dialog_SetCheck(inDialog, kRunsSave, 1);
        click(inDialog, kSetupApply);
    });
    setup_RunSweepDialog();
    // The list is written as it was typed, in small letters, unlike the range values, which came
    // out as 1K and 2K. The blank after the last value and the one before the option make the
    // double space.
    EXPECT_EQ(linesOf(".Step"), std::vector<std::string>{".Step RVAL LIST 1k 3k  save=yes"});
    expectReloadsAs(sweepSettings);
}

// The script only applies and runs no analysis, so this test works without the plug-ins.
TEST_F(MultiRunDialogs, SweepStepsAreCountedAndItsRulesSelectTheirField) {
    load("* sweep\n.PARAM RVAL=1k\n.END\n");
    struct Case {
        const char *mValues; // a list, or null for a range
        const char *mStart;
        const char *mStop;
        const char *mStep;
        bool mLogarithmic;
        int32_t mSteps; // -1: refused, the field selected
        int32_t mField;
    };
    // A range is rounded up to whole steps: 1 to 2 by 0.3 is 3.33 and gives 4. From 0 to 2.1 it is
    // 7, which a rounding error in the division must not raise to 8. On a logarithmic sweep the
    // step is the points per decade: three decades of 10 give 30. Five list values have four steps
    // between them. The refused rows have a stop below the start, a zero step, or a logarithmic
    // start at 0.
    const Case cases[] = {
        {nullptr, "1", "2", "0.3", false, 4, 0},
        {nullptr, "0", "2.1", "0.3", false, 7, 0},
        {nullptr, "1", "1000", "10", true, 30, 0},
        {"1 2 3 4 5", nullptr, nullptr, nullptr, false, 4, 0},
        {nullptr, "2", "1", "0.3", false, -1, kSweepStop},
        {nullptr, "1", "2", "0", false, -1, kSweepStep},
        {nullptr, "0", "10", "5", true, -1, kSweepStart},
        {nullptr, "10", "1", "5", true, -1, kSweepStop},
        // An empty list is refused too; its empty field shows no selection.
        {"", nullptr, nullptr, nullptr, false, -1, 0},
    };
    for (const Case &c : cases) {
        int32_t selected = 0;
        DialogScript script([&](int32_t, void *inDialog) {
            choose(inDialog, kSweepParameter, "RVAL");
            // The circuit is loaded once for all the cases, so each one sets the kind of sweep
            // anew and does not rely on what the case before left behind.
            toggle(inDialog, kSweepList, c.mValues != nullptr);
            if (c.mValues != nullptr) {
                type(inDialog, kSweepValues, c.mValues);
            } else {
                toggle(inDialog, c.mLogarithmic ? kSweepLogarithmic : kSweepLinear, true);
                type(inDialog, kSweepStart, c.mStart);
                type(inDialog, kSweepStop, c.mStop);
                type(inDialog, kSweepStep, c.mStep);
            }
            click(inDialog, kSetupApply);
            // A refusal shows as selected text in the field at fault. Equal ends mean no
            // selection, so selected stays 0 if no field has one, which is also what the empty
            // list expects.
            for (int32_t field : {kSweepStart, kSweepStop, kSweepStep, kSweepValues}) {
                int32_t from = -1, to = -1;
                dialog_GetEditSelection(inDialog, field, &from, &to);
                if (to > from)
                    selected = field;
            }
        });
        setup_RunSweepDialog();
        // For an accepted sweep only the step count is compared, for a refused one only the field.
        if (c.mSteps >= 0)
            EXPECT_EQ(gCircuit.mSweep.mStepCount, c.mSteps) << c.mStart << " " << c.mStop;
        else
            EXPECT_EQ(selected, c.mField) << c.mStart << " " << c.mStop;
    }
}

} // namespace
