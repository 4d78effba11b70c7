// The class's registration in the user's registry store.
#include <gtest/gtest.h>

#include <string>

#include "hosts/automation/registration.h"
#include "platform/registry.h"
#include "support/scratch.h"

namespace {

// Runs the class's registration and its removal against a registry store kept in a scratch
// configuration directory. Both tests go in through registration_Register and look at the outcome
// twice: through registration_ServerPath, as a client would, and through raw reads of single keys.
// Tests share no store, since the fixture makes a new directory for each.
class Registration : public testing::Test {
protected:
    ScratchDir mConfig;
    // Must stay declared after mConfig: members are initialised in declaration order, and this one
    // calls mConfig.path().
    ScopedEnv mConfigDir{"KORVA_CONFIG_DIR", mConfig.path()};
};

TEST_F(Registration, RegisteringTwiceLeavesOneSetOfKeys) {
    std::string reason;
    ASSERT_TRUE(registration_Register("/opt/korva/bin/korva_ole", reason)) << reason;
    // The whole store is kept as text, so a second registration that appended, reordered or
    // duplicated anything would show.
    std::string once = readFile(platform_RegistryPath());
    ASSERT_TRUE(registration_Register("/opt/korva/bin/korva_ole", reason)) << reason;
    EXPECT_EQ(readFile(platform_RegistryPath()), once);
    std::string path;
    ASSERT_TRUE(registration_ServerPath(path));
    EXPECT_EQ(path, "/opt/korva/bin/korva_ole");
    std::string text;
    // The name without a version leads to the versioned one through CurVer.
    EXPECT_EQ(
        platform_RegistryRead(REGISTRY_CLASSES, "Korva.KorvaClass\\CurVer", "@", nullptr, &text),
        REGISTRY_TEXT);
    EXPECT_EQ(text, "Korva.KorvaClass.1");
    EXPECT_EQ(platform_RegistryRead(REGISTRY_CLASSES, std::string("CLSID\\") + kClassId, "AppID",
                                    nullptr, &text),
              REGISTRY_TEXT);
    EXPECT_EQ(text, kApplicationId);
}

TEST_F(Registration, UnregisteringRemovesTheClassAndKeepsTheRootsAndOthers) {
    // Another class under the same roots, which must survive.
    ASSERT_TRUE(platform_RegistryWriteText(REGISTRY_CLASSES, "CLSID\\{other}\\LocalServer32", "@",
                                           "/bin/other"));
    ASSERT_TRUE(platform_RegistryWriteText(REGISTRY_CLASSES, "AppID\\{other}", "@", "Other"));
    std::string reason;
    // Registered after the other class, so both share the CLSID and AppID roots when the removal
    // runs.
    ASSERT_TRUE(registration_Register("/opt/korva/bin/korva_ole", reason)) << reason;
    registration_Unregister();
    std::string path;
    EXPECT_FALSE(registration_ServerPath(path));
    std::string text;
    // Subkeys are listed beside their parents, so a removal that dropped a parent but left a child
    // behind would be noticed.
    for (const std::string &key :
         {std::string("Korva.KorvaClass.1"), std::string("Korva.KorvaClass.1\\CLSID"),
          std::string("Korva.KorvaClass"), std::string("Korva.KorvaClass\\CurVer"),
          std::string("CLSID\\") + kClassId, std::string("CLSID\\") + kClassId + "\\ProgID",
          std::string("AppID\\") + kApplicationId})
        EXPECT_EQ(platform_RegistryRead(REGISTRY_CLASSES, key, "@", nullptr, &text),
                  REGISTRY_MISSING)
            << key;
    // This key holds its value under the name AppID and not "@", so it cannot go through the loop
    // above.
    EXPECT_EQ(platform_RegistryRead(REGISTRY_CLASSES, "AppID\\Korva.EXE", "AppID", nullptr, &text),
              REGISTRY_MISSING);
    EXPECT_EQ(platform_RegistryRead(REGISTRY_CLASSES, "CLSID\\{other}\\LocalServer32", "@", nullptr,
                                    &text),
              REGISTRY_TEXT);
    EXPECT_EQ(platform_RegistryRead(REGISTRY_CLASSES, "AppID\\{other}", "@", nullptr, &text),
              REGISTRY_TEXT);
    // Unregistering what is not registered is no failure.
    registration_Unregister();
}

} // namespace
