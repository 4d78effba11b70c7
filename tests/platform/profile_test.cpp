/*
 * Checks how the platform's INI functions read, list, write and delete entries in a small settings
 * file that the fixture writes anew for each test. Most reads go through get, which turns the
 * filled buffer and the returned length into one string, while writes call the platform function
 * directly and are judged by a later lookup or by the whole text of the file. A parsed file serves
 * many lookups, so some tests change it between two reads and expect the new state at once. Other
 * tests cover where a path leads and what a rewrite leaves on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/profile.h"
#include "support/scratch.h"

namespace {

// Holds one line for each reading rule: blanks around the equals sign, blanks kept by double
// quotes, single quotes, a quote that is never closed, a line without an equals sign, and a
// section with Windows line ends. Flavor stands in both sections with different values, so a
// lookup that ignores the section is noticed. Several tests compare exact text or lengths, so a
// change here must be carried into them.
const char *const kSample = "; settings\n"
                            "[Spice]\n"
                            "Flavor = 2\n"
                            "  Dollar=\"yes \"  \n"
                            "Quoted='a'\n"
                            "Half=\"open\n"
                            "bare line\n"
                            "\n"
                            "[Other]\r\n"
                            "Flavor=9\r\n";

class Profile : public testing::Test {
protected:
    void SetUp() override { writeFile(mPath, kSample); }

    // Returns as many characters as the function reports and does not stop at the first null, so
    // lists with nulls between the names come back whole. Pass outLength to check the reported
    // length as well.
    std::string get(const char *inSection, const char *inKey, const char *inDefault = "dflt",
                    int32_t inSize = 64, int32_t *outLength = nullptr) {
        // The filler shows up in the result if the function reports more characters than it wrote.
        // One byte lies beyond the size that the function is told.
        std::vector<char> buffer(static_cast<size_t>(inSize) + 1, '#');
        int32_t length = platform_GetProfileString(inSection, inKey, inDefault, buffer.data(),
                                                   inSize, mPath.c_str());
        if (outLength != nullptr)
            *outLength = length;
        return std::string(buffer.data(), static_cast<size_t>(length));
    }

    // Must stay above mPath: members are initialised in the order of their declaration, and mPath
    // is built from this directory.
    ScratchDir mDir;
    std::string mPath = mDir / "test.ini";
};

TEST_F(Profile, ValuesAsTheWindowsFunctionsReadThem) {
    // Section and key match without regard to case. A closed pair of quotes is removed, but the
    // lone quote of Half stays part of the value. A line without an equals sign is a key with an
    // empty value, and a comment line is no key at all.
    const struct {
        const char *mSection;
        const char *mKey;
        const char *mValue;
    } cases[] = {
        {"Spice", "Flavor", "2"},      {"SPICE", "flavor", "2"},
        {"Spice", "Dollar", "yes "},   {"Spice", "Quoted", "a"},
        {"Spice", "Half", "\"open"},   {"Spice", "bare line", ""},
        {"Other", "Flavor", "9"},      {"Spice", "Missing", "dflt"},
        {"Missing", "Flavor", "dflt"}, {"Spice", "; settings", "dflt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(get(c.mSection, c.mKey), c.mValue) << c.mSection << "/" << c.mKey;
    // Trailing blanks of a default are dropped, a null default is empty.
    EXPECT_EQ(get("Spice", "Missing", "x  "), "x");
    EXPECT_EQ(get("Spice", "Missing", nullptr), "");
    // Without a buffer the result is 0, although the key exists and the size given is 10.
    EXPECT_EQ(platform_GetProfileString("Spice", "Flavor", "d", nullptr, 10, mPath.c_str()), 0);
}

// A file is parsed once for many lookups, yet every lookup sees the file as it is: rewritten by
// another program (also to the same size), written through these functions, removed.
TEST_F(Profile, LookupsFollowTheFileOnDisk) {
    EXPECT_EQ(get("Spice", "Flavor"), "2");
    std::string sameSize = kSample;
    // Both texts have ten characters, so the file keeps its size and a change can't be noticed
    // from the size alone.
    sameSize.replace(sameSize.find("Flavor = 2"), 10, "Flavor = 7");
    writeFile(mPath, sameSize);
    EXPECT_EQ(get("Spice", "Flavor"), "7");
    EXPECT_EQ(platform_WriteProfileString("Spice", "Flavor", "3", mPath.c_str()), 1);
    EXPECT_EQ(get("Spice", "Flavor"), "3");
    std::string value;
    // This lookup tells a found key from a missing one by its result, where the buffer function
    // can only hand back the default.
    EXPECT_TRUE(platform_IniLookup(mPath, "other", "FLAVOR", value));
    EXPECT_EQ(value, "9");
    EXPECT_FALSE(platform_IniLookup(mPath, "Other", "Missing", value));
    std::remove(mPath.c_str());
    EXPECT_EQ(get("Spice", "Flavor"), "dflt");
    EXPECT_FALSE(platform_IniLookup(mPath, "Other", "Flavor", value));
}

// A size of 3 leaves room for two characters and the terminator, so "yes " is cut to "ye" and the
// length is 2, without the terminator.
TEST_F(Profile, LongValuesAreCut) {
    int32_t length = 0;
    EXPECT_EQ(get("Spice", "Dollar", "", 3, &length), "ye");
    EXPECT_EQ(length, 2);
}

TEST_F(Profile, NullSectionOrKeyLists) {
    int32_t length = 0;
    // Each name counts with its terminator: 6 for Spice and 6 for Other make 12. The null that
    // closes the whole list is not counted.
    EXPECT_EQ(get(nullptr, nullptr, "", 64, &length), std::string("Spice\0Other\0", 12));
    EXPECT_EQ(length, 12);
    EXPECT_EQ(get("spice", nullptr), std::string("Flavor\0Dollar\0Quoted\0Half\0bare line\0", 36));
    // The default of get is "dflt", yet listing the keys of a missing section gives an empty list.
    EXPECT_EQ(get("Missing", nullptr), "");
    // A list that does not fit is cut and still ends with two terminators.
    std::vector<char> buffer(9, '#');
    // Of 9 bytes the last two are kept for the terminators, which leaves 7: the five letters of
    // Spice, its null and the O of Other.
    EXPECT_EQ(platform_GetProfileString(nullptr, nullptr, "", buffer.data(), 9, mPath.c_str()), 7);
    EXPECT_EQ(std::string(buffer.data(), 9), std::string("Spice\0O\0\0", 9));
}

TEST_F(Profile, MissingFileGivesDefaults) {
    std::string missing = mDir / "missing.ini";
    char buffer[16];
    EXPECT_EQ(platform_GetProfileString("A", "B", "dflt", buffer, sizeof buffer, missing.c_str()),
              4);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(
        platform_GetProfileString(nullptr, nullptr, "", buffer, sizeof buffer, missing.c_str()), 0);
    // The buffer still held "dflt" from the call before, so this shows that an empty list is
    // really written.
    EXPECT_EQ(buffer[0], '\0');
}

// The rewritten line takes the key as the caller spells it and loses its blanks, while the section
// header keeps its own spelling. A new key goes after the last line with text, ahead of the blank
// line that ends the section, and a new section goes to the end of the file. Windows line ends
// become plain ones.
TEST_F(Profile, WritingOneKeyKeepsEveryOtherLine) {
    EXPECT_EQ(platform_WriteProfileString("spice", "FLAVOR", "3", mPath.c_str()), 1);
    EXPECT_EQ(platform_WriteProfileString("Spice", "New", "v", mPath.c_str()), 1);
    EXPECT_EQ(platform_WriteProfileString("Third", "k", " spaced ", mPath.c_str()), 1);
    EXPECT_EQ(readFile(mPath), "; settings\n"
                               "[Spice]\n"
                               "FLAVOR=3\n"
                               "  Dollar=\"yes \"  \n"
                               "Quoted='a'\n"
                               "Half=\"open\n"
                               "bare line\n"
                               "New=v\n"
                               "\n"
                               "[Other]\n"
                               "Flavor=9\n"
                               "[Third]\n"
                               "k= spaced \n");
    // Blanks around a value are written as given but dropped on reading, so " spaced " doesn't
    // survive the round trip.
    EXPECT_EQ(get("Third", "k"), "spaced");
}

// Two programs writing one file side by side keep each other's keys.
TEST_F(Profile, WritersInTwoProcessesKeepEachOthersKeys) {
    // Both processes add keys to the same section. A writer that put back text it had read before
    // the other's last write would drop a key, and the 40 rounds on each side give this many
    // chances to happen.
    constexpr int kKeys = 40;
    auto writeKeys = [&](const char *inPrefix) {
        for (int i = 0; i < kKeys; i++)
            platform_WriteProfileString("Spice", (inPrefix + std::to_string(i)).c_str(), "1",
                                        mPath.c_str());
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeKeys("child");
        // Leaves without running exit handlers or flushing the output buffers copied from the
        // parent, so the child doesn't carry on as a second test run.
        _exit(0);
    }
    writeKeys("parent");
    int status = 0;
    // Both writers must be done before the keys are looked up.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (const char *prefix : {"child", "parent"})
        for (int i = 0; i < kKeys; i++)
            EXPECT_EQ(get("Spice", (prefix + std::to_string(i)).c_str()), "1") << prefix << i;
}

TEST_F(Profile, DeletingKeysAndSections) {
    EXPECT_EQ(platform_WriteProfileString("Spice", "Quoted", nullptr, mPath.c_str()), 1);
    EXPECT_EQ(get("Spice", "Quoted"), "dflt");
    // Deleting a key that isn't there counts as success.
    EXPECT_EQ(platform_WriteProfileString("Spice", "Absent", nullptr, mPath.c_str()), 1);
    // A null key deletes the whole section, together with the blank line before the next header.
    EXPECT_EQ(platform_WriteProfileString("Spice", nullptr, nullptr, mPath.c_str()), 1);
    EXPECT_EQ(readFile(mPath), "; settings\n[Other]\nFlavor=9\n");
    T_IniEntries entries;
    EXPECT_FALSE(platform_ReadProfileSection("Spice", mPath.c_str(), entries));
    EXPECT_TRUE(platform_ReadProfileSection("other", mPath.c_str(), entries));
    EXPECT_EQ(entries, (T_IniEntries{{"Flavor", "9"}}));
}

TEST_F(Profile, RewriteKeepsPermissions) {
    chmod(mPath.c_str(), 0640);
    EXPECT_EQ(platform_WriteProfileString("Spice", "Flavor", "1", mPath.c_str()), 1);
    struct stat info;
    ASSERT_EQ(stat(mPath.c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Nothing is left beside the file.
    int files = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(mDir.path()))
        files++;
    EXPECT_EQ(files, 1);
}

TEST_F(Profile, WritingNeverCreatesDirectories) {
    std::string path = mDir / "absent/test.ini";
    EXPECT_EQ(platform_WriteProfileString("A", "B", "C", path.c_str()), 0);
    EXPECT_FALSE(pathExists(mDir / "absent"));
}

// A name without a directory is looked up under KORVA_CONFIG_DIR. The test doesn't make
// config/korva itself, yet the write has to succeed, unlike a write to a full path whose directory
// is absent.
TEST_F(Profile, BareNamesLieInTheConfigurationDirectory) {
    std::string config = mDir / "config/korva";
    ScopedEnv env("KORVA_CONFIG_DIR", config);
    EXPECT_EQ(platform_WriteProfileString("Defaults", "key", "v", "korva.ini"), 1);
    EXPECT_EQ(readFile(config + "/korva.ini"), "[Defaults]\nkey=v\n");
    char buffer[8];
    EXPECT_EQ(platform_GetProfileString("Defaults", "key", "", buffer, sizeof buffer, "korva.ini"),
              1);
    EXPECT_STREQ(buffer, "v");
}

TEST_F(Profile, BackslashesSeparateDirectories) {
    std::string path = mDir.path() + "\\test.ini";
    char buffer[8];
    EXPECT_EQ(platform_GetProfileString("Other", "Flavor", "", buffer, sizeof buffer, path.c_str()),
              1);
    EXPECT_STREQ(buffer, "9");
}

} // namespace
