#include "kernel/core/modellib.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "korva/models.h"
#include "model_fixture.h"

namespace {

using PluginBinding = ModelTest;

std::string levelValue(const char *inLetter, const char *inLevel) {
    char value[256];
    return model_GetLibraryIniValue(inLetter, inLevel, value, sizeof value) ? value : "";
}

// The dialect's section overrides the plain one, and the user's preference file both.
TEST_F(PluginBinding, LevelMapPrecedence) {
    struct Case {
        int32_t mFlavor;
        const char *mPreference;
        const char *mExpected;
    };
    const Case cases[] = {{FLAVOR_KORVA, nullptr, "plain section"},
                          {FLAVOR_ELDO, nullptr, "plain section"},
                          {FLAVOR_HSPICE, nullptr, "hspice section"},
                          {FLAVOR_HSPICE, "preference", "preference"},
                          {FLAVOR_KORVA, "preference", "preference"}};
    for (const Case &c : cases) {
        gCircuit.mOptions.mFlavor = c.mFlavor;
        setPreference("R_models", "77", c.mPreference);
        EXPECT_EQ(levelValue("R", "77"), c.mExpected) << c.mFlavor;
    }
    EXPECT_EQ(levelValue("R", "78"), "");
}

TEST_F(PluginBinding, LibraryPathsAreExpandedAndTakenFromTheInstallation) {
    char path[1024];
    ASSERT_EQ(KORVA_GetModelLibraryPath("R", "default", path, sizeof path), 1);
    EXPECT_EQ(std::string(path), installed("lib/test_models.so"));
    ASSERT_EQ(KORVA_GetModelLibraryPath("M", "default", path, sizeof path), 1);
    EXPECT_EQ(std::string(path), installed("lib/test_models.so"));
    char shortBuffer[8];
    ASSERT_EQ(KORVA_GetModelLibraryPath("R", "default", shortBuffer, sizeof shortBuffer), 1);
    EXPECT_EQ(std::string(shortBuffer), installed("lib/test_models.so").substr(0, 7));
    EXPECT_EQ(KORVA_GetModelLibraryPath("R", "no such level", path, sizeof path), 0);
}

// Letters and levels that name one path share one loaded library and count its users; the
// last release unloads it. A ".dll" name and a decorated export bind all the same.
TEST_F(PluginBinding, OneLibraryPerPathSharedByUseCount) {
    std::string library = installed("lib/test_models.so");
    T_DeviceModelLibrary *first = model_BindLibrary("R", "R1", "default");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->mOps.mBim, nullptr); // exported as _R_Bim
    EXPECT_EQ(first->mOps.mGetBreakTime, nullptr);
    EXPECT_EQ(model_BindLibrary("R", "R2", "2"), first);
    T_DeviceModelLibrary *capacitors = model_BindLibrary("C", "C1", "default");
    ASSERT_NE(capacitors, nullptr);
    EXPECT_NE(capacitors, first);                    // another path: the ".dll" spelling
    EXPECT_NE(capacitors->mOps.mDumpModel, nullptr); // from C_DumpModels
    EXPECT_EQ(first->mUseCount, 2);
    EXPECT_TRUE(isLoaded(library));

    T_LibraryTable *table = &gCircuit.mModels.mLibraries;
    model_ReleaseLibrary(table, first);
    EXPECT_EQ(first->mUseCount, 1);
    model_ReleaseLibrary(table, first);
    model_ReleaseLibrary(table, capacitors);
    EXPECT_FALSE(isLoaded(library));
    // A later model loads it anew.
    T_DeviceModelLibrary *again = model_BindLibrary("R", "R3", "default");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mUseCount, 1);
}

TEST_F(PluginBinding, RefusedLibrariesAreNamedAndUnloaded) {
    struct Case {
        const char *mLetter;
        const char *mLibrary;
        std::vector<std::string> mErrors;
    };
    const std::string old = installed("lib/test_old_models.so");
    const std::string partial = installed("lib/test_partial_models.so");
    const std::string unlinked = installed("lib/test_unlinked_models.so");
    const std::vector<Case> cases = {
        {"D",
         "test_old_models.so",
         {"ERROR: unable to load X1 D model level default release 5.4 != 5.5 (consistency "
          "check failed for dll '" +
          old + "')\n"}},
        {"Q",
         "test_partial_models.so",
         {"ERROR: unable to load X1 Q model (mandatory function 'Q_FreeModel' not found in dll '" +
              partial + "')\n",
          "ERROR: unable to load X1 Q model (mandatory function 'Q_GetInternalVariableIndex' "
          "not found in dll '" +
              partial + "')\n",
          "ERROR: unable to load X1 Q model (mandatory function 'Q_AllocInstance' not found in "
          "dll '" +
              partial + "')\n",
          "ERROR: unable to load X1 Q model (mandatory function 'Q_CreateInstance' not found in "
          "dll '" +
              partial + "')\n",
          "ERROR: unable to load X1 Q model (mandatory function 'Q_FreeInstance' not found in "
          "dll '" +
              partial + "')\n",
          "ERROR: unable to load X1 Q model (mandatory function 'Q_SMLink' not found in dll '" +
              partial + "')\n",
          "ERROR: unable to load X1 Q model (mandatory function 'Q_Bim' not found in dll '" +
              partial + "')\n",
          "ERROR: unable to load X1 Q model (mandatory function 'Q_GetInternalVariableValue' "
          "not found in dll '" +
              partial + "')\n",
          "ERROR: unable to load X1 Q model level default (mandatory functions missing in dll '" +
              partial + "')\n"}},
        {"J",
         "test_unlinked_models.so",
         {"ERROR: unable to load X1 J model (mandatory function 'J_SMLink' not found in dll '" +
              unlinked + "')\n",
          "ERROR: unable to load X1 J model level default (mandatory functions missing in dll '" +
              unlinked + "')\n"}},
    };
    for (const Case &c : cases) {
        std::string expected;
        for (const std::string &line : c.mErrors)
            expected += line;
        // A second card is refused again, with the same text.
        for (int attempt = 0; attempt < 2; attempt++) {
            T_DeviceModelLibrary *library = nullptr;
            auto [out, err] =
                captured([&] { library = model_BindLibrary(c.mLetter, "X1", "default"); });
            EXPECT_EQ(library, nullptr) << c.mLetter;
            EXPECT_EQ(err, expected) << c.mLetter;
            EXPECT_FALSE(isLoaded(installed(std::string("lib/") + c.mLibrary))) << c.mLetter;
        }
    }
    // The current source needs no SMLink.
    EXPECT_NE(model_BindLibrary("I", "I1", "default"), nullptr);
}

TEST_F(PluginBinding, LoadFailuresReportTheSystemErrorAndMissingMaps) {
    auto [out, err] = captured([] { EXPECT_EQ(model_BindLibrary("L", "L1", "default"), nullptr); });
    EXPECT_TRUE(std::regex_search(
        err, std::regex("ERROR: unable to load L1 L model level default \\(error [0-9]+ loading "
                        "dll '.*/lib/no_such_models.so'\\)\n")))
        << err;
    std::tie(out, err) = captured([] { EXPECT_EQ(model_BindLibrary("R", "R1", "99"), nullptr); });
    EXPECT_EQ(err, "ERROR: unable to load R1 R model level 99 (no level to model mapping "
                   "defined)\n");
}

// Libraries are loaded with RTLD_NOW | RTLD_LOCAL: a name another plug-in defines is not seen,
// and the load fails at once rather than at the first call.
TEST_F(PluginBinding, PluginsAreLoadedLocallyAndBoundAtOnce) {
    ASSERT_NE(model_BindLibrary("R", "R1", "default"), nullptr);
    auto [out, err] = captured([] { EXPECT_EQ(model_BindLibrary("K", "K1", "default"), nullptr); });
    EXPECT_NE(err.find("unable to load K1 K model level default (error"), std::string::npos) << err;
}

} // namespace
