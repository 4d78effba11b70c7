// Names of archive entries: relative to the circuit's folder, never absolute, never leaving the
// archive.
#include <gtest/gtest.h>

#include "kernel/results/archive.h"
#include "korva/results.h"

namespace {

// Names are cleaned one component at a time: ".." becomes "__", "." and empty components vanish,
// and the colon of a drive turns into an underscore. The circuit's folder is removed only as whole
// components, so /w/amplifier is not taken to be inside /w/amp.
TEST(ArchiveEntryName, StaysInsideTheArchive) {
    struct T_Case {
        const char *mCircuit;
        const char *mPath;
        const char *mName;
    } cases[] = {
        {"C:\\work\\amp.cir", "C:\\work\\lib\\models.lib", "lib/models.lib"},
        {"C:\\work\\amp.cir", "C:\\other\\x.inc", "C_/other/x.inc"},
        {"/w/amp/amp.cir", "..\\shared\\m.lib", "__/shared/m.lib"},
        {"/w/amp/amp.cir", "/w/amp/lib/m.lib", "lib/m.lib"},
        {"/w/amp/amp.cir", "/w/amplifier/x.inc", "w/amplifier/x.inc"},
        {"/w/amp/amp.cir", "/abs/a.inc", "abs/a.inc"},
        {"/w/amp/amp.cir", "./lib/../../x/..", "lib/__/__/x/__"},
        {"/w/amp/amp.cir", "a//b/./c", "a/b/c"},
    };
    for (const T_Case &c : cases)
        EXPECT_EQ(archive_EntryName(c.mCircuit, c.mPath), c.mName) << c.mPath;
}

// From /w/amp, one step up reaches /w, which gives ../shared/p.inc. The shared letters of amp and
// amplifier do not count as a common folder.
TEST(ArchivePathFrom, StepsUpWithParentComponents) {
    EXPECT_EQ(archive_PathFrom("/w/amp", "/w/amp/lib/m.lib"), "lib/m.lib");
    EXPECT_EQ(archive_PathFrom("/w/amp", "/w/shared/p.inc"), "../shared/p.inc");
    EXPECT_EQ(archive_PathFrom("/w/amp", "/w/amplifier/p.inc"), "../amplifier/p.inc");
}

// Both calls report 0 when there is nothing to add to, so callers need not check first for an open
// archive.
TEST(ArchiveExports, AddWithoutAnOpenArchiveDoesNothing) {
    EXPECT_EQ(KORVA_ArchiveAddFile("/etc/hostname", "Include file"), 0);
    EXPECT_EQ(KORVA_ArchiveAppendFile("/nonexistent/dir/x.zip", "/etc/hostname", "x"), 0);
}

} // namespace
