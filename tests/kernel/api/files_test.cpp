/*
 * Checks the directories the kernel reports for its installation: the library must exist in the
 * reported library directory, and the other paths must be fixed names below the same root, which
 * must be absolute.
 */
#include <gtest/gtest.h>

#include <string>

#include "korva_api.h"
#include "support/scratch.h"

namespace {

// The installation is the parent of the directory that holds libkorva.so.
TEST(InstallDirs, FollowTheKernelLibrary) {
    std::string install = KORVA_GetInstallDir();
    EXPECT_TRUE(pathExists(std::string(KORVA_GetLibDir()) + "/libkorva.so")) << install;
    EXPECT_EQ(std::string(KORVA_GetLibDir()), install + "/lib");
    EXPECT_EQ(std::string(KORVA_GetBinDir()), install + "/bin");
    EXPECT_EQ(std::string(KORVA_GetEtcDir()), install + "/etc");
    EXPECT_EQ(std::string(KORVA_GetIncludeDir()), install + "/include");
    EXPECT_EQ(std::string(KORVA_GetDocumentationDir()), install + "/doc");
    EXPECT_EQ(install[0], '/');
}

} // namespace
