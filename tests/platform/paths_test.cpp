/*
 * Checks how paths are made absolute, where the configuration directory is taken from and how a
 * file is found when its name differs in case. The first two are checked on names alone, the
 * lookup on real files in a scratch directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "platform/paths.h"
#include "support/scratch.h"

namespace {

TEST(Paths, AbsoluteNamesAreLexical) {
    std::string cwd = workingDir();
    // The paths need not exist: ".." is folded by text and stops at the root, a trailing slash is
    // kept and backslashes become slashes.
    const struct {
        const char *mPath;
        std::string mAbsolute;
    } cases[] = {
        {"/a/b/../c/./d", "/a/c/d"},
        {"/a//b/", "/a/b/"},
        {"/..", "/"},
        {"/", "/"},
        {"x/y.txt", cwd + "/x/y.txt"},
        {"x\\y\\..\\z.txt", cwd + "/x/z.txt"},
        {"", cwd},
    };
    for (const auto &c : cases) {
        std::string absolute;
        ASSERT_TRUE(platform_MakeAbsolute(c.mPath, absolute));
        EXPECT_EQ(absolute, c.mAbsolute) << c.mPath;
    }
}

TEST(Paths, ConfigurationDirectoryChoice) {
    ScopedEnv home("HOME", std::string("/home/someone"));
    {
        ScopedEnv config("KORVA_CONFIG_DIR", std::string("/tmp/cfg"));
        ScopedEnv xdg("XDG_CONFIG_HOME", std::string("/xdg"));
        EXPECT_EQ(platform_GetConfigDir(), "/tmp/cfg");
    }
    // This holds to the end of the test, so the choice below falls to XDG_CONFIG_HOME and then to
    // HOME.
    ScopedEnv config("KORVA_CONFIG_DIR", std::nullopt);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", std::string("/xdg"));
        EXPECT_EQ(platform_GetConfigDir(), "/xdg/korva");
    }
    {
        // A relative XDG_CONFIG_HOME is passed over as if it were unset.
        ScopedEnv xdg("XDG_CONFIG_HOME", std::string("relative"));
        EXPECT_EQ(platform_GetConfigDir(), "/home/someone/.config/korva");
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(platform_GetConfigDir(), "/home/someone/.config/korva");
}

// Names read from netlists arrive upper-cased.
TEST(Paths, UpperCasedNamesFoundWithoutRegardToCase) {
    ScratchDir dir;
    writeFile(dir / "Amp.cir", "");
    writeFile(dir / "exact.CIR", "");
    writeFile(dir / "exact.cir", "");
    std::string found;
    EXPECT_TRUE(platform_FindFileIgnoringCase((dir / "AMP.CIR").c_str(), found));
    EXPECT_EQ(found, dir / "Amp.cir");
    // The exact name wins although exact.CIR sorts before it.
    EXPECT_TRUE(platform_FindFileIgnoringCase((dir / "exact.cir").c_str(), found));
    EXPECT_EQ(found, dir / "exact.cir");
    // With several candidates the first in name order wins.
    EXPECT_TRUE(platform_FindFileIgnoringCase((dir / "EXACT.Cir").c_str(), found));
    EXPECT_EQ(found, dir / "exact.CIR");
    EXPECT_FALSE(platform_FindFileIgnoringCase((dir / "none.cir").c_str(), found));
    // A directory that does not exist is an ordinary miss too.
    EXPECT_FALSE(platform_FindFileIgnoringCase((dir / "NODIR/amp.cir").c_str(), found));
}

} // namespace
