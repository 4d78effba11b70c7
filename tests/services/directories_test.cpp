/*
 * Tests three helpers of the service library: the directories derived from the module's place, the
 * private profile calls, and the listing of the environment. The first test takes the path that
 * the library reports and works out the neighbouring directories itself. The profile test changes
 * a scratch file and reads it back, and the listing test searches the messages collected by the
 * shared receivers.
 */
#include <gtest/gtest.h>

#include <string>

#include "callbacks.h"
#include "support/scratch.h"

namespace {

TEST(ApplicationDirectories, InstallationIsTheParentOfTheModulesDirectory) {
    char module[4096];
    ASSERT_EQ(SERVICE_SetApplicationDirectories("korva_services.dll", module, sizeof module), 1);
    std::string path = module;
    // Cutting at the last slash twice turns /opt/app/lib/korva_services.so into /opt/app/lib and
    // then /opt/app. The name passed in ends in .dll, but the reported file ends in .so.
    std::string lib = path.substr(0, path.rfind('/'));
    std::string install = lib.substr(0, lib.rfind('/'));
    EXPECT_EQ(path.substr(path.rfind('/')), "/korva_services.so");
    EXPECT_EQ(SERVICE_GetInstallDir(), install);
    EXPECT_EQ(SERVICE_GetLibDir(), lib);
    EXPECT_EQ(SERVICE_GetBinDir(), install + "/bin");
    EXPECT_EQ(SERVICE_GetDocumentationDir(), install + "/doc");
    EXPECT_EQ(SERVICE_GetIncludeDir(), install + "/include");
    EXPECT_EQ(SERVICE_GetEtcDir(), install + "/etc");
}

TEST(ProfileFiles, AnEmptySectionTextEmptiesOnlyThatSection) {
    ScratchDir directory;
    std::string file = directory / "units.ini";
    writeFile(file, "[units]\na=yes\nb=yes\n[other]\nc=1\n");
    ASSERT_NE(SERVICE_WritePrivateProfileSection("UNITS", "", file.c_str()), 0);
    char value[16];
    // The key is gone, so the default comes back, and the result is the length of "none", which is
    // 4.
    EXPECT_EQ(
        SERVICE_GetPrivateProfileString("units", "a", "none", value, sizeof value, file.c_str()),
        4);
    EXPECT_STREQ(value, "none");
    EXPECT_EQ(SERVICE_GetPrivateProfileString("Other", "C", "", value, sizeof value, file.c_str()),
              1);
    EXPECT_STREQ(value, "1");

    // The literal's own terminator follows the written one, so the list ends with two nulls. The
    // call after it adds z and must leave x and y in place.
    ASSERT_NE(SERVICE_WritePrivateProfileSection("units", "x=1\0y=2\0", file.c_str()), 0);
    ASSERT_NE(SERVICE_WritePrivateProfileString("units", "z", "yes", file.c_str()), 0);
    for (const auto &[key, expected] : {std::pair{"x", "1"}, {"y", "2"}, {"z", "yes"}}) {
        SERVICE_GetPrivateProfileString("units", key, "", value, sizeof value, file.c_str());
        EXPECT_STREQ(value, expected) << key;
    }
}

TEST(EnvironmentListing, AlignsNamesInByteOrderAndHidesSecrets) {
    ScopedEnv token("KORVA_TEST_API_TOKEN", "abc");
    ScopedEnv lower("korva_test_lower", "visible");
    ScopedEnv upper("KORVA_TEST_UPPER", "shown");
    SERVICE_DisplayEnv(receivers());
    // A reference, not a copy: another call to receivers would empty it.
    const std::string &listing = gReceived.mMessages;
    ASSERT_EQ(listing.rfind("Environment variables:\n", 0), 0u) << listing;
    EXPECT_EQ(listing.substr(listing.size() - 2), "\n\n");
    // The value must not appear anywhere in the listing, while the next check wants the variable's
    // name to be there.
    EXPECT_EQ(listing.find("abc"), std::string::npos);
    EXPECT_NE(listing.find("KORVA_TEST_API_TOKEN"), std::string::npos);
    size_t upperAt = listing.find("    KORVA_TEST_UPPER ");
    size_t lowerAt = listing.find("    korva_test_lower ");
    ASSERT_NE(upperAt, std::string::npos);
    ASSERT_NE(lowerAt, std::string::npos);
    // In byte order capitals come before small letters, K being 75 and k 107.
    EXPECT_LT(upperAt, lowerAt);
    // Subtracting the start of the entry turns a position in the whole listing into a column.
    size_t upperColumn = listing.find(" = shown", upperAt) - upperAt;
    size_t lowerColumn = listing.find(" = visible", lowerAt) - lowerAt;
    EXPECT_EQ(upperColumn, lowerColumn);
}

} // namespace
