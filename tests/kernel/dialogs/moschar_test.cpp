// The Mos characteristics dialog: its settings kept in the circuit's preferences, the rule that
// enables OK, and the curves drawn into the generic window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/results/moscurves.h"
#include "kernel/results/traces.h"
#include "korva/settings.h"
#include "setup_fixture.h"

namespace {

using MosCharacteristics = SetupDialogs;

constexpr int32_t kGenericKind = 10;

const char *const kNmos = "* level-1 NMOS\n"
                          "VD D 0 2\n"
                          "VG G 0 2\n"
                          "M2 D G 0 0 NM W=10u L=1u\n"
                          "M1 D G 0 0 NM W=10u L=1u\n"
                          ".MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u LAMBDA=0.02\n"
                          ".END\n";

double preference(const char *inKey) {
    double value = -1.0;
    KORVA_GetCircuitPreferenceDouble(kMosCharacteristicsSection, inKey, -1.0, &value);
    return value;
}

TEST_F(MosCharacteristics, OkWithTheDefaultsStoresThemAndDrawsTheCurves) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the MOS plug-in loads a second kernel";
    load(kNmos);
    KORVA_SetCircuitPreferenceString(kMosCharacteristicsSection, "MosInstance", "M9");
    std::vector<std::string> listed;
    std::string selected;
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
    EXPECT_EQ(listed, (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(selected, "M1") << "a stored instance that is gone leaves the first selected";
    EXPECT_EQ(preference("VDS@VGS.XStep"), 0.05);
    EXPECT_EQ(preference("VSB.XStep"), 0.1);
    EXPECT_EQ(preference("VGS@VDS.XMax"), 3.0);
    char instance[64] = "";
    KORVA_GetCircuitPreferenceString(kMosCharacteristicsSection, "MosInstance", "", instance,
                                     sizeof instance);
    EXPECT_STREQ(instance, "M1");
    EXPECT_GT(viewer_GetGraphCount(kGenericKind), 0);
    EXPECT_NE(viewer_FindTrace(kGenericKind, "IDS(VDS)@VGS(.OP)"), nullptr);
}

TEST_F(MosCharacteristics, OkNeedsTwoStepsOfEachDrawnFamilyAndCancelStoresNothing) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "the MOS plug-in loads a second kernel";
    load(kNmos);
    struct T_Case {
        const char *mStop;
        const char *mStep;
        bool mEnabled;
    };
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
            enabled = gSetupUi->mIsEnabled(inDialog, kSetupRun) != 0;
            // Without its curves the family's fields are grey and its rule is dropped.
            toggle(inDialog, kMosIds, false);
            toggle(inDialog, kMosLogGds, false);
            withoutTheFamily = gSetupUi->mIsEnabled(inDialog, kSetupRun) != 0 &&
                               gSetupUi->mIsEnabled(inDialog, kMosVdsStep) == 0;
            click(inDialog, kSetupCancel);
        });
        setup_RunMosCharacteristicsDialog();
        EXPECT_EQ(enabled, testCase.mEnabled) << testCase.mStop << " by " << testCase.mStep;
        EXPECT_TRUE(withoutTheFamily) << testCase.mStep;
    }
    EXPECT_EQ(preference("VDS@VGS.XStep"), -1.0) << "Cancel writes nothing";
}

} // namespace
