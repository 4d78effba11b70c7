// The Library paths dialog: the .LIB lines of a pattern file and the global paths of the
// registry, the report of their cataloguing, and the .LIB lines written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "korva/settings.h"
#include "setup_fixture.h"

namespace {

using LibraryPaths = SetupDialogs;

// Reads one numbered global path back from the registry, which is how the tests see what the
// dialog stored. The default "<missing>" tells an entry that does not exist from one that holds an
// empty string. The tests prepare a pattern file or registry entries, script the clicks, run the
// dialog, and then compare the file, the entries and the report on disk. The temporary directory
// holds the pattern files and also stands in for the user library through KORVA_USERLIB.
std::string registryEntry(int32_t inIndex) {
    char name[32];
    char value[1024] = "<missing>";
    snprintf(name, sizeof name, "Entry%d", inIndex);
    KORVA_GetUserRegistryString("LibraryPaths", name, "<missing>", value, sizeof value);
    return value;
}

TEST_F(LibraryPaths, LibLinesAreListedAndWrittenBackWhereTheFirstStood) {
    ScopedEnv userLibrary("KORVA_USERLIB", mDirectory.path());
    std::string pattern = (mDirectory / "lib.pat");
    // Four .LIB lines count as traps or targets here: one quoted with a section, one bare in lower
    // case, one inside a block comment and one behind .END.
    writeFile(pattern, "* libraries\n"
                       ".LIB 'x.lib' SEC\n"
                       "R1 A 0 1k\n"
                       "/* .LIB \"hidden.lib\"\n"
                       "*/\n"
                       ".lib other.lib\n"
                       ".END\n"
                       ".LIB after.lib\n");
    std::vector<std::string> listed;
    DialogScript script([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kLibraryPathsDialog);
        listed = entries(inDialog, kLibPatternList);
        EXPECT_EQ(text(inDialog, kLibPatternFile), pattern);
        // Delete needs a selected entry, so it is grey until the script chooses one.
        EXPECT_FALSE(gSetupUi->mIsEnabled(inDialog, kLibPatternDelete));
        choose(inDialog, kLibPatternList, "other.lib");
        EXPECT_TRUE(gSetupUi->mIsEnabled(inDialog, kLibPatternDelete));
        click(inDialog, kLibPatternDelete);
        // A section is shown in angle brackets behind the file name, so .LIB 'x.lib' SEC reads
        // x.lib<SEC>.
        EXPECT_EQ(entries(inDialog, kLibPatternList), std::vector<std::string>{"x.lib<SEC>"});
        // The list is written to the pattern file only with this box ticked.
        toggle(inDialog, kSetupUpdatePattern, true);
        click(inDialog, kSetupRun);
    });
    EXPECT_EQ(setup_RunLibraryPathsDialog(pattern.c_str()), 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"x.lib<SEC>", "other.lib"}))
        << "a commented-out .LIB and one after .END are not listed";
    // The kept entry is written anew, which turns its single quotes into double ones, and the line
    // of other.lib is gone. The lines in the comment and behind .END stay exactly as they were.
    EXPECT_EQ(readFile(pattern), "* libraries\n"
                                 ".LIB \"x.lib\" SEC\n"
                                 "R1 A 0 1k\n"
                                 "/* .LIB \"hidden.lib\"\n"
                                 "*/\n"
                                 ".END\n"
                                 ".LIB after.lib\n");
}

TEST_F(LibraryPaths, AnEmptiedListRemovesEveryLibLine) {
    ScopedEnv userLibrary("KORVA_USERLIB", mDirectory.path());
    std::string pattern = (mDirectory / "lib.pat");
    writeFile(pattern, "* one\n.LIB a.lib\nR1 A 0 1k\n.LIB b.lib\n.END\n");
    DialogScript empty([&](int32_t, void *inDialog) {
        for (const char *entry : {"a.lib", "b.lib"}) {
            choose(inDialog, kLibPatternList, entry);
            click(inDialog, kLibPatternDelete);
        }
        EXPECT_TRUE(entries(inDialog, kLibPatternList).empty());
        toggle(inDialog, kSetupUpdatePattern, true);
        click(inDialog, kSetupRun);
    });
    setup_RunLibraryPathsDialog(pattern.c_str());
    // With nothing left to list, no line is put where the first .LIB stood.
    EXPECT_EQ(readFile(pattern), "* one\nR1 A 0 1k\n.END\n");

    // Cancel and an unchecked box leave the file as it is.
    for (bool update : {true, false}) {
        // This script takes over from the earlier one, which is still in scope.
        DialogScript untouched([&](int32_t, void *inDialog) {
            toggle(inDialog, kSetupUpdatePattern, update);
            // The first pass ticks the box and cancels; the second leaves it unticked and
            // confirms.
            click(inDialog, update ? kSetupCancel : kSetupRun);
        });
        setup_RunLibraryPathsDialog(pattern.c_str());
        EXPECT_EQ(readFile(pattern), "* one\nR1 A 0 1k\n.END\n");
    }
}

TEST_F(LibraryPaths, WithoutAPatternFileOnlyTheGlobalListCanChange) {
    DialogScript script([&](int32_t, void *inDialog) {
        // The controls of the pattern list and the update box are grey without a file to write to.
        for (int32_t id : {kLibPatternList, kLibPatternAdd, kSetupUpdatePattern})
            EXPECT_FALSE(gSetupUi->mIsEnabled(inDialog, id)) << id;
        EXPECT_TRUE(gSetupUi->mIsEnabled(inDialog, kLibGlobalAdd));
    });
    EXPECT_EQ(setup_RunLibraryPathsDialog(nullptr), 0);
    // A path that cannot be found is treated like no path at all.
    EXPECT_EQ(setup_RunLibraryPathsDialog((mDirectory / "missing.pat").c_str()), 0);
}

TEST_F(LibraryPaths, OkStoresTheGlobalListAndKeepsOnlyAReportThatSaysSomething) {
    ScopedEnv userLibrary("KORVA_USERLIB", mDirectory.path());
    std::string first = mDirectory / "first";
    std::string second = mDirectory / "second";
    std::filesystem::create_directory(first);
    std::filesystem::create_directory(second);
    KORVA_SetUserRegistryString("LibraryPaths", "Entry0", first.c_str());
    // The gap is deliberate: an empty entry must not end the reading, or the two paths behind it
    // would be lost.
    KORVA_SetUserRegistryString("LibraryPaths", "Entry1", "");
    KORVA_SetUserRegistryString("LibraryPaths", "Entry2", second.c_str());
    // This directory is never created, so the path is one that cataloguing cannot find.
    KORVA_SetUserRegistryString("LibraryPaths", "Entry3", (mDirectory / "gone").c_str());
    std::vector<std::string> listed;
    DialogScript keepTwo([&](int32_t, void *inDialog) {
        listed = entries(inDialog, kLibGlobalList);
        choose(inDialog, kLibGlobalList, (mDirectory / "gone").c_str());
        click(inDialog, kLibGlobalDelete);
        click(inDialog, kSetupRun);
    });
    setup_RunLibraryPathsDialog(nullptr);
    EXPECT_EQ(listed, (std::vector<std::string>{first, second, mDirectory / "gone"}))
        << "an empty value is skipped";
    // The remaining paths are numbered anew without the gap: second moves from Entry2 to Entry1.
    EXPECT_EQ(registryEntry(0), first);
    EXPECT_EQ(registryEntry(1), second);
    // Entries beyond the new end are blanked rather than removed, as registryEntry would otherwise
    // return "<missing>". Without that, the old second path would be read again at the next
    // opening.
    EXPECT_EQ(registryEntry(2), "");
    EXPECT_EQ(registryEntry(3), "");
    std::string report = mDirectory / "KorvaLibPP.rpt";
    EXPECT_FALSE(std::filesystem::exists(report)) << "an empty report is deleted";

    DialogScript addMissing([&](int32_t, void *inDialog) {
        choose(inDialog, kLibGlobalList, second.c_str());
        click(inDialog, kLibGlobalDelete);
        click(inDialog, kSetupRun);
    });
    // The first run left second in Entry1. Replacing it before the dialog opens again puts a
    // missing directory back among the paths to catalogue.
    KORVA_SetUserRegistryString("LibraryPaths", "Entry1", (mDirectory / "gone").c_str());
    setup_RunLibraryPathsDialog(nullptr);
    ASSERT_TRUE(std::filesystem::exists(report)) << "a report that names a missing path stays";
    EXPECT_NE(readFile(report).find("gone"), std::string::npos) << readFile(report);
    EXPECT_EQ(registryEntry(1), mDirectory / "gone");
}

} // namespace
