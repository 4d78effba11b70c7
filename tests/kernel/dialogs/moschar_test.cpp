// The Mos characteristics dialog: its settings kept in the circuit's preferences, the rule that
// enables OK, and the curves drawn into the generic window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/results/moscurves.h"
#include "kernel/results/textdump.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/fit.h"
#include "korva/settings.h"
#include "setup_fixture.h"

namespace {

using MosCharacteristics = SetupDialogs;

// The viewer and trace calls below pass this kind to reach the dialog's curves, so it must stay
// equal to the kind the dialog draws into.
constexpr int32_t kGenericKind = 10;

// M2 stands before M1 so that the order of the dialog's list differs from the order of the cards.
// Both devices have W/L = 10 and KP = 100u, a gain factor of 1 mA/V², from which the currents
// expected below can be worked out by hand.
const char *const kNmos = "* level-1 NMOS\n"
                          "VD D 0 2\n"
                          "VG G 0 2\n"
                          "M2 D G 0 0 NM W=10u L=1u\n"
                          "M1 D G 0 0 NM W=10u L=1u\n"
                          ".MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u LAMBDA=0.02\n"
                          ".END\n";

// Reads one stored number of the dialog's section. -1.0 stands for a key that was never stored,
// which works because the values the tests expect to find are positive.
double preference(const char *inKey) {
    double value = -1.0;
    KORVA_GetCircuitPreferenceDouble(kMosCharacteristicsSection, inKey, -1.0, &value);
    return value;
}

TEST_F(MosCharacteristics, OkWithTheDefaultsStoresThemAndDrawsTheCurves) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the MOS plug-in loads a second kernel";
    load(kNmos);
    // The netlist has no M9, and the name is stored before the dialog opens, so the dialog has to
    // cope with a stale preference.
    KORVA_SetCircuitPreferenceString(kMosCharacteristicsSection, "MosInstance", "M9");
    std::vector<std::string> listed;
    std::string selected;
    // The script is set up before the dialog is run and does its work while it is open. What it
    // sees is copied into locals, because the dialog handle is used only inside the callback.
    DialogScript script([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kMosCharacteristicsDialog);
        listed = entries(inDialog, kMosInstances);
        selected = entries(inDialog, kMosInstances)[static_cast<size_t>(
            gSetupUi->mListGetSelection(inDialog, kMosInstances))];
        EXPECT_EQ(text(inDialog, kMosVdsStep), "50mV");
        EXPECT_EQ(text(inDialog, kMosVgsValues), "1.0 ; 1.5 ; 2.0 ; 2.5 ; 3.0");
        click(inDialog, kSetupRun);
    });
    EXPECT_EQ(setup_RunMosCharacteristicsDialog(), kSetupRun);
    // The list comes out sorted by name, not in the card order M2, M1.
    EXPECT_EQ(listed, (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(selected, "M1") << "a stored instance that is gone leaves the first selected";
    // The field showed 50mV, and the preference holds the plain number in base units, 0.05.
    EXPECT_EQ(preference("VDS@VGS.XStep"), 0.05);
    EXPECT_EQ(preference("VSB.XStep"), 0.1);
    EXPECT_EQ(preference("VGS@VDS.XMax"), 3.0);
    char instance[64] = "";
    KORVA_GetCircuitPreferenceString(kMosCharacteristicsSection, "MosInstance", "", instance,
                                     sizeof instance);
    // OK overwrites the stale M9 with the instance that was really selected.
    EXPECT_STREQ(instance, "M1");
    EXPECT_GT(viewer_GetGraphCount(kGenericKind), 0);
    // The viewer's trace name carries the (.OP) suffix, while the column looked up in the text
    // dump further down has none.
    EXPECT_NE(viewer_FindTrace(kGenericKind, "IDS(VDS)@VGS(.OP)"), nullptr);
}

// Each case opens the dialog anew on the same circuit and cancels it. The cases stay independent
// only because Cancel keeps the typed values out of the preferences.
TEST_F(MosCharacteristics, OkNeedsTwoStepsOfEachDrawnFamilyAndCancelStoresNothing) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the MOS plug-in loads a second kernel";
    load(kNmos);
    struct T_Case {
        const char *mStop;
        const char *mStep;
        bool mEnabled;
    };
    // The limit is stop over step, at least 2: 0.1 by 0.05 gives exactly two steps and passes, 0.1
    // by 0.06 gives about 1.67 and is refused. A zero step is refused as well. The last two rows
    // repeat the first two with units, so the rule must work on the parsed values.
    const T_Case cases[] = {{"0.1", "0.05", true},
                            {"0.1", "0.06", false},
                            {"0.1", "0", false},
                            {"3", "1", true},
                            // As the fields show them, with their unit.
                            {"0.1V", "50mV", true},
                            {"100mV", "60mV", false}};
    for (const T_Case &testCase : cases) {
        bool enabled = false;
        bool withoutTheFamily = false;
        DialogScript script([&](int32_t, void *inDialog) {
            type(inDialog, kMosVdsTo, testCase.mStop);
            type(inDialog, kMosVdsStep, testCase.mStep);
            // Read before the curves are switched off below, since that drops the rule being
            // tested.
            enabled = gSetupUi->mIsEnabled(inDialog, kSetupRun) != 0;
            // Without its curves the family's fields are grey and its rule is dropped.
            toggle(inDialog, kMosIds, false);
            // Both choices have to be off: the family's fields stay in use as long as one of its
            // curves is drawn.
            toggle(inDialog, kMosLogGds, false);
            // In the refused cases the bad step is still in the field here, so an enabled OK shows
            // that the rule itself is gone and not that the value was mended.
            withoutTheFamily = gSetupUi->mIsEnabled(inDialog, kSetupRun) != 0 &&
                               gSetupUi->mIsEnabled(inDialog, kMosVdsStep) == 0;
            click(inDialog, kSetupCancel);
        });
        setup_RunMosCharacteristicsDialog();
        EXPECT_EQ(enabled, testCase.mEnabled) << testCase.mStop << " by " << testCase.mStep;
        EXPECT_TRUE(withoutTheFamily) << testCase.mStep;
    }
    // The -1.0 is the fallback of preference(), so this also relies on no stored step being left
    // from another test.
    EXPECT_EQ(preference("VDS@VGS.XStep"), -1.0) << "Cancel writes nothing";
}

// Fitted, the drain currents' graph spans them: from 0 to the 2.8 mA at VGS 3 V and VDS 3 V,
// widened by a tenth (the curves are no pass-over traces that leave it at plus or minus one).
TEST_F(MosCharacteristics, TheCurvesFitTheirGraph) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the MOS plug-in loads a second kernel";
    load(kNmos);
    DialogScript script([&](int32_t, void *inDialog) { click(inDialog, kSetupRun); });
    // The fit below needs drawn curves, so the test stops here if OK did not go through.
    ASSERT_EQ(setup_RunMosCharacteristicsDialog(), kSetupRun);
    viewer_FitGraphs(kGenericKind, -1, nullptr, nullptr, nullptr);
    const ViewerGraph *graph = viewer_GetGraph(kGenericKind, 0);
    ASSERT_NE(graph, nullptr);
    // The peak follows from the card in saturation: 0.5 * 100u * 10 * (3 - 0.7)² * (1 + 0.02 * 3)
    // = 2.8037 mA. The lowest current is 0, so the span equals the peak and a tenth of it is added
    // at each end: about -0.28 mA and 3.08 mA.
    EXPECT_NEAR(graph->mYMin, -0.1 * 2.8037e-3, 1e-6);
    EXPECT_NEAR(graph->mYMax, 1.1 * 2.8037e-3, 1e-6);
}

// The text dump of the curves (Dump in Text Format on the generic window) holds Ids at VGS 2 V
// as ngspice's level-1 .DC of the same card gives it ("dc VD 0 3 0.5", print -i(VD)), within
// a thousandth of the largest current drawn.
TEST_F(MosCharacteristics, TheDumpedDrainCurrentIsNgspicesLevelOne) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the MOS plug-in loads a second kernel";
    load(kNmos);
    DialogScript script([&](int32_t, void *inDialog) { click(inDialog, kSetupRun); });
    ASSERT_EQ(setup_RunMosCharacteristicsDialog(), kSetupRun);
    std::string dump = mDirectory / "curves.dat";
    ASSERT_EQ(trace_ExportPointTable(nullptr, kGenericKind, -1, 8, -1e30, 1e30, 0, 0, dump.c_str()),
              1);
    std::string text = readFile(dump);
    std::istringstream lines(text);
    std::string line;
    // The first line names the columns. It is split at blanks, so a column's place among the names
    // is also its place in each row.
    std::getline(lines, line);
    std::istringstream header(line);
    std::vector<std::string> names;
    for (std::string name; header >> name;)
        names.push_back(name);
    // One trace holds the curves of the VGS values 1, 1.5, 2, 2.5 and 3 V, each a run from VDS
    // 0 to 3 V.
    auto column = std::find(names.begin(), names.end(), "IDS(VDS)@VGS");
    ASSERT_NE(column, names.end()) << line;
    std::vector<std::vector<double>> rows;
    while (std::getline(lines, line)) {
        std::istringstream values(line);
        std::vector<double> row;
        for (double value; values >> value;)
            row.push_back(value);
        // Lines that do not give one number per column are left out, which keeps every later index
        // into a row within range.
        if (row.size() == names.size())
            rows.push_back(row);
    }
    // The pairs are VDS and Ids at VGS 2 V, where the overdrive is 1.3 V. At VDS 1 V the device is
    // still in the linear region: 1 mA/V² * (1.3 * 1 - 0.5) * 1.02 = 0.816 mA.
    const double kNgspice[][2] = {{0.0, 0.0},
                                  {0.5, 5.3025000051e-04},
                                  {1.0, 8.1600000101e-04},
                                  {1.5, 8.7035000151e-04},
                                  {2.0, 8.7880000201e-04},
                                  {2.5, 8.8725000251e-04},
                                  {3.0, 8.9570000301e-04}};
    // The tolerance is scaled by the largest current of the IDS(VDS) columns. Column 0 is skipped
    // because it holds the VDS axis. With a peak of 2.8 mA a point may be off by about 2.8 uA.
    double largest = 0.0;
    for (const std::vector<double> &row : rows)
        for (size_t k = 1; k < row.size(); k++)
            if (names[k].rfind("IDS(VDS)", 0) == 0)
                largest = std::max(largest, std::fabs(row[k]));
    ASSERT_GT(largest, 0.0) << text;
    size_t index = static_cast<size_t>(column - names.begin());
    std::vector<std::vector<std::vector<double>>> runs;
    for (size_t k = 0; k < rows.size(); k++) {
        // VDS rises within a curve and falls back to its start at the next one, so a smaller value
        // than in the row before opens a new run. The test for the first row makes sure that
        // runs.back() exists.
        if (k == 0 || rows[k][0] < rows[k - 1][0])
            runs.emplace_back();
        runs.back().push_back(rows[k]);
    }
    ASSERT_GE(runs.size(), 3u) << text;
    // runs[2] is the third curve: the VGS values are drawn in the order 1, 1.5, 2, so it belongs
    // to 2 V.
    for (const auto &point : kNgspice) {
        const double vds = point[0];
        const double ids = point[1];
        auto at =
            std::find_if(runs[2].begin(), runs[2].end(), [&](const std::vector<double> &inRow) {
                // The VDS values come from 50 mV steps, which binary fractions cannot hold
                // exactly, so they are matched within 1e-9 instead of by equality.
                return std::fabs(inRow[0] - vds) < 1e-9;
            });
        ASSERT_NE(at, runs[2].end()) << "no row at VDS " << vds << "\n" << text;
        EXPECT_NEAR((*at)[index], ids, 1e-3 * largest) << "VDS " << vds;
    }
}

} // namespace
