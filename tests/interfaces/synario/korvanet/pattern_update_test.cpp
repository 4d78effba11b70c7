// Pattern-file updates: which line a key finds, what stays, and a file the user protects.
#include "pattern_update.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "captured.h"
#include "netlist_fixture.h"

namespace {

// One update and the whole file expected after it. A null mBefore means that no file exists yet,
// and mKeep leaves a line that already has the key as it is instead of replacing it.
struct T_UpdateCase {
    const char *mWhat;
    const char *mBefore;
    const char *mKey;
    const char *mLine;
    bool mKeep;
    const char *mAfter;
};

class PatternUpdate : public testing::TestWithParam<T_UpdateCase> {
protected:
    ScratchDir mDir;
    // Built from mDir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::string mPattern = mDir / "design.pat";
};

TEST_P(PatternUpdate, RewritesOnlyTheKeysLine) {
    const T_UpdateCase &test = GetParam();
    if (test.mBefore != nullptr)
        writeFile(mPattern, test.mBefore);
    // The update runs with its output captured, because a successful one must also print nothing
    // to the error stream.
    auto [out, err] = captured(
        [&] { EXPECT_TRUE(UpdatePatternFile(mPattern, test.mKey, test.mLine, test.mKeep)); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(readFile(mPattern), test.mAfter);
    // The pattern file must be the only entry left in the directory, so an update may not leave a
    // temporary or backup file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mDir.path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternUpdate,
    testing::Values(
        T_UpdateCase{"CreatedWhenMissing", nullptr, ".GLOBAL", ".GLOBAL VCC", false,
                     ".GLOBAL VCC\n"},
        T_UpdateCase{"CommentedLineStays", "/* old\n.GLOBAL A\n*/\n.TRAN 1n 1u\n", ".GLOBAL",
                     ".GLOBAL VCC", false, "/* old\n.GLOBAL A\n*/\n.TRAN 1n 1u\n.GLOBAL VCC\n"},
        T_UpdateCase{"FirstLineInAnyCaseReplaced", ".global A\n.TRAN 1n 1u\n.GLOBAL B\n", ".GLOBAL",
                     ".GLOBAL VCC", false, ".GLOBAL VCC\n.TRAN 1n 1u\n.GLOBAL B\n"},
        T_UpdateCase{"KeptLineStays", "V_IN IN 0 DC 1.5\n", "V_IN", "V_IN IN 0 DC 0.0\n", true,
                     "V_IN IN 0 DC 1.5\n"},
        T_UpdateCase{"LongerNameIsAnotherKey", "V_INPUT INPUT 0 DC 1\n", "V_IN",
                     "V_IN IN 0 DC 0.0\n", true, "V_INPUT INPUT 0 DC 1\nV_IN IN 0 DC 0.0\n"},
        T_UpdateCase{"LibraryInOtherCaseKept", ".lib \"/LIBS/a.lib\"\n", ".LIB \"/libs/a.lib\"",
                     ".LIB \"/libs/a.lib\"", true, ".lib \"/LIBS/a.lib\"\n"},
        T_UpdateCase{"LastLineWithoutNewlineNotJoined", ".TRAN 1n 1u", ".GLOBAL", ".GLOBAL VCC",
                     false, ".TRAN 1n 1u\n.GLOBAL VCC\n"},
        T_UpdateCase{"StrayCloseUnprotectsTheNextBlock", "*/\n/*\n.GLOBAL A\n*/\n", ".GLOBAL",
                     ".GLOBAL VCC", false, "*/\n/*\n.GLOBAL VCC\n*/\n"}),
    [](const testing::TestParamInfo<T_UpdateCase> &inInfo) { return inInfo.param.mWhat; });

TEST(PatternProtection, AReadOnlyFileKeepsItsContentAndSaysSo) {
    ScratchDir dir;
    std::string pattern = dir / "design.pat";
    writeFile(pattern, ".GLOBAL A\n");
    // Mode 0444 still lets the file be read, so the refusal concerns writing alone. The mode is
    // checked again at the end, since an update must not lift the protection to get its line in.
    chmod(pattern.c_str(), 0444);
    auto [out, err] = captured(
        [&] { EXPECT_FALSE(UpdatePatternFile(pattern, ".GLOBAL", ".GLOBAL VCC", false)); });
    EXPECT_NE(err.find("Unable to update the pattern file '" + pattern +
                       "' because it is protected as read-only"),
              std::string::npos)
        << err;
    EXPECT_EQ(readFile(pattern), ".GLOBAL A\n");
    struct stat status;
    ASSERT_EQ(stat(pattern.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444u);
}

// Replacing the file by renaming a new one over it would turn the link into a plain file and leave
// real.pat with the old line. Both are checked.
TEST(PatternProtection, ALinkedFileIsUpdatedWhereItLies) {
    ScratchDir dir;
    writeFile(dir / "real.pat", ".GLOBAL A\n");
    std::filesystem::create_symlink(dir / "real.pat", dir / "design.pat");
    EXPECT_TRUE(UpdatePatternFile(dir / "design.pat", ".GLOBAL", ".GLOBAL VCC", false));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "design.pat"));
    EXPECT_EQ(readFile(dir / "real.pat"), ".GLOBAL VCC\n");
}

// A top level whose input IN feeds only an analog instance, whose input D also feeds a
// digital one, and whose output OUT is driven.
constexpr const char *kSourcesTree = R"(
block TOP
  net IN external
  net D external
  net OUT external
  net VCC global
  port IN
    attr 1 I
  port D
  port OUT
    attr 1 O
  inst R1 RES
    pin A IN
    pin B OUT
  inst R2 RES
    pin A D
    pin B OUT
  inst U1 GATE
    pin A D
  inst R3 RES
    pin A VCC
    pin B OUT
block RES
  attr 112 A
  attr 8 R
  port A
  port B
block GATE
  attr 112 D
  port A
)";

class PatternSources : public NetlistTree {};

TEST_F(PatternSources, AnalogInputsGetOneSourceAndUsedGlobalsTheirDirective) {
    // The empty path1 ends the library list, so one .LIB line is expected.
    prepare(kSourcesTree, "[Defaults]\nspice=yes\n[Library_path]\npath0=/l/a.lib\npath1=\n");
    std::string pattern = mEnvironment.path("design.pat");
    writeFile(pattern, "* stimuli\n");
    // The second round must change nothing: the lines of the first are found by their keys and not
    // added again. Of the nets, only IN gets a source, because D also reaches the digital U1 and
    // OUT is an output. VCC is listed because R3 uses it.
    for (int run = 0; run < 2; run++) {
        WriteGlobalDirective(pattern);
        AddDcSources(pattern);
        AddLibraryLines(pattern);
    }
    EXPECT_EQ(readFile(pattern), "* stimuli\n.GLOBAL VCC\nV_IN IN 0 DC 0.0\n.LIB \"/l/a.lib\"\n");
}

} // namespace
