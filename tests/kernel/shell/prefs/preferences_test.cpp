// The preference store over this program's own installation: the user's registry, then the
// installation's defaults.ini, then the built-in defaults.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/preferences.h"
#include "korva/files.h"
#include "korva/settings.h"
#include "support/scratch.h"

namespace {

// Red is in the lowest byte, so prefsRgb(0, 255, 255) is 0xFFFF00.
constexpr T_Color prefsRgb(uint32_t inRed, uint32_t inGreen, uint32_t inBlue) {
    return inRed | inGreen << 8 | inBlue << 16;
}

// One case only: the defaults.ini it writes is this program's, read by every case.
TEST(PreferenceStore, RegistryOverDefaultsOverBuiltIn) {
    ScratchDir config;
    ScopedEnv configDir("KORVA_CONFIG_DIR", config.path());
    mkdir(KORVA_GetEtcDir(), 0755);
    std::string defaults = std::string(KORVA_GetEtcDir()) + "/defaults.ini";

    writeFile(defaults, "[Spice]\nFlavor=hspice\nImplicitSubcircuitParam=no\n"
                        "DollarIdentifiers=yes\n[Viewer/Environment]\nConfirmQuit=yes\n");
    // A dialect from defaults.ini is in force, hspice reading as 2, but does not count as selected
    // until the user's registry holds one.
    EXPECT_EQ(KORVA_SpiceFlavorIsSelected(), 0);
    EXPECT_EQ(KORVA_GetSpiceFlavor(0), 2);
    // The getters' first argument chooses the sources: 0 includes the user's registry, 1 leaves it
    // out. The second concerns the dialect: with 0 the file's "no" is overruled here, while with 4
    // its "yes" counts below.
    EXPECT_EQ(KORVA_GetSpiceImplicitSubcircuitParam(0, 0), 1) << "the dialect decides";
    EXPECT_EQ(KORVA_GetSpiceDollarIdentifiers(0, 0), 0) << "the dialect decides";
    EXPECT_EQ(KORVA_GetSpiceDollarIdentifiers(0, 4), 1) << "defaults.ini decides";
    EXPECT_EQ(KORVA_GetSpiceGminUseMultiplicity(0, 1), 0);
    EXPECT_EQ(KORVA_GetViewerConfirmQuit(0), 1);
    EXPECT_EQ(KORVA_SetSpiceImplicitSubcircuitParam(0), 1);
    EXPECT_EQ(KORVA_GetSpiceImplicitSubcircuitParam(0, 0), 0) << "the registry wins";
    EXPECT_EQ(KORVA_GetSpiceImplicitSubcircuitParam(1, 0), 1) << "defaults only";
    EXPECT_EQ(KORVA_SetSpiceFlavor(3), 1);
    EXPECT_EQ(KORVA_SpiceFlavorIsSelected(), 1);
    EXPECT_EQ(KORVA_GetSpiceFlavor(0), 3);
    // The user's 3 hides the file's 2 but does not replace it.
    EXPECT_EQ(KORVA_GetSpiceFlavor(1), 2);

    // A dialect that is none of the four reads as the kernel's own.
    writeFile(defaults, "[Spice]\nFlavor=berkeley\n");
    EXPECT_EQ(KORVA_GetSpiceFlavor(1), 4);
    EXPECT_EQ(KORVA_GetSpiceGminInDeviceCurrent(1, 0), 1);

    // One component is stored alone. The others keep their defaults, so (0, 0, 255) reads as (0,
    // 255, 255).
    EXPECT_EQ(KORVA_SetUserRegistryLong("Viewer\\Colors\\Editor\\3", "G", 255), 1);
    EXPECT_EQ(prefs_GetEditorColor(3, 0), prefsRgb(0, 255, 255));
    EXPECT_EQ(prefs_GetEditorColor(3, 1), prefsRgb(0, 0, 255));
    EXPECT_EQ(prefs_GetTraceColor(9, 1, 0), prefsRgb(0, 255, 0));
    EXPECT_EQ(prefs_GetTraceColor(1, 0, 0), prefsRgb(0, 0, 128));
    EXPECT_EQ(prefs_SetBackgroundColor(1, prefsRgb(1, 2, 3)), 1);
    EXPECT_EQ(prefs_GetBackgroundColor(1, 0), prefsRgb(1, 2, 3));
    // The two backgrounds are stored apart: setting number 1 leaves number 0 white.
    EXPECT_EQ(prefs_GetBackgroundColor(0, 0), prefsRgb(255, 255, 255));

    // Neither an empty face name nor a height of 99 is accepted on reading, although both can be
    // stored; the built-in font answers instead.
    EXPECT_EQ(KORVA_SetUserRegistryString("Viewer\\Fonts\\Text", "FaceName", ""), 1);
    EXPECT_EQ(KORVA_SetUserRegistryLong("Viewer\\Fonts\\Text", "Height", 99), 1);
    T_LogicalFont text = prefs_GetTextFont(0);
    EXPECT_STREQ(text.mFaceName, "Courier New");
    EXPECT_EQ(text.mHeight, -13);
    // Starting from the default font leaves the fields not changed here at valid values, such as
    // the weight of 400 checked after the round trip.
    T_LogicalFont chosen = prefs_GetGraphicFont(1);
    snprintf(chosen.mFaceName, sizeof chosen.mFaceName, "Mono");
    chosen.mItalic = 1;
    EXPECT_EQ(prefs_SetGraphicFont(chosen), 1);
    EXPECT_STREQ(prefs_GetGraphicFont(0).mFaceName, "Mono");
    EXPECT_EQ(prefs_GetGraphicFont(0).mItalic, 1);
    EXPECT_EQ(prefs_GetGraphicFont(0).mWeight, 400);

    // Switching the warning on keeps a limit that is already set; switching it off sets the limit
    // to 0.
    gCircuit.mWarnings[WARNING_SHORT].mLimit = 50;
    EXPECT_EQ(KORVA_SetSpiceWarningDeviceShorted(1), 1);
    EXPECT_EQ(gCircuit.mWarnings[WARNING_SHORT].mLimit, 50);
    EXPECT_EQ(KORVA_SetSpiceWarningDeviceShorted(0), 1);
    EXPECT_EQ(gCircuit.mWarnings[WARNING_SHORT].mLimit, 0);

    EXPECT_EQ(KORVA_SetKernelHierarchySeparator('/'), 1);
    EXPECT_EQ(KORVA_GetKernelHierarchySeparator(0), '/');
    EXPECT_EQ(KORVA_GetKernelHierarchySeparator(1), '.');
    // The file lies in the installation's directory, not in the scratch directory, so it has to be
    // removed here.
    remove(defaults.c_str());
}

} // namespace
