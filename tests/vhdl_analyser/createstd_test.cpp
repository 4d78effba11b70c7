/*
 * Checks createstd, which writes std.vhd and ieee.vhd into the current directory and compiles them
 * into the libraries STD and IEEE. The fixture tests run the command through install, in a
 * subdirectory for each variant, and then compare the written sources, the messages and the
 * library files; the CreatestdProgram test runs the real program twice and compares the stored
 * units byte by byte. The variants are checked against one another: taking the known differences
 * out of one text must give the other exactly. The current directory belongs to the whole process,
 * so whoever changes it has to change it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "program_run.h"
#include "tavik_fixture.h"

namespace {

// Gives the tests install and source, which both take a directory name relative to the fixture's
// own directory. source reads the file afresh at each call, so after a second install in the same
// place it shows the new text.
class CreatestdTest : public TavikTest {
protected:
    // Runs createstd with the options in a directory of its own and returns its output.
    T_TavikRun install(const std::string &inDir, const std::vector<std::string> &inOptions) {
        // The result is ignored on purpose of reuse: the directory may already exist, as when a
        // test installs twice in ams or prepares blocked beforehand. A directory that is really
        // absent shows up in the chdir check.
        mkdir(path(inDir).c_str(), 0777);
        EXPECT_EQ(chdir(path(inDir).c_str()), 0);
        std::vector<std::string> words = {"createstd"};
        words.insert(words.end(), inOptions.begin(), inOptions.end());
        T_TavikRun result = run(words);
        // Later runs in the same test start from the fixture's directory again and not from inside
        // the installed one.
        EXPECT_EQ(chdir(mDir.path().c_str()), 0);
        return result;
    }
    std::string source(const std::string &inDir, const char *inFile) {
        return readFile(path(inDir + "/" + inFile));
    }
};

// The text without the lines that contain any of the parts.
std::string withoutLines(const std::string &inText, const std::vector<std::string> &inParts) {
    std::string kept;
    size_t start = 0;
    while (start < inText.size()) {
        // The end lies just past the line feed, so a kept line keeps its line end. Without a last
        // line feed, find gives npos and the end becomes the size of the text: for "ab\nc" the
        // ends are 3 and 4. The loop condition rules out an empty text, for which size() - 1 would
        // wrap round.
        size_t end = std::min(inText.find('\n', start), inText.size() - 1) + 1;
        std::string line = inText.substr(start, end - start);
        bool drop = false;
        for (const std::string &part : inParts)
            drop = drop || contains(line, part);
        if (!drop)
            kept += line;
        start = end;
    }
    return kept;
}

// The lines that carry a severity, each up to its first "(" or its end.
std::vector<std::string> severityLines(const std::string &inText) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < inText.size()) {
        // Here the end is the line feed itself, which is left out of the line and skipped by end +
        // 1. After a last line without one, start becomes size() + 1 and the loop stops.
        size_t end = std::min(inText.find('\n', start), inText.size());
        std::string line = inText.substr(start, end - start);
        // A severity is recognised by "[" in the first column alone. The cut is made at a space
        // followed by "(", so a bracket that directly follows a word stays in the line.
        if (!line.empty() && line[0] == '[')
            lines.push_back(line.substr(0, std::min(line.find(" ("), line.size())));
        start = end + 1;
    }
    return lines;
}

TEST_F(CreatestdTest, EachLanguageWritesItsVariantOfTheSources) {
    struct Case {
        const char *mDir;
        std::vector<std::string> mOptions;
        std::vector<std::string> mPresent;
        std::vector<std::string> mAbsent;
    };
    // Running without options gives the VHDL-AMS variant. Several texts required of one variant
    // are forbidden in another, so a mix-up of variants fails from both sides. The escapes \xfe
    // and \xff are single bytes: the characters above 127 are expected in std.vhd as one byte
    // each, not as UTF-8.
    const Case cases[] = {
        {"k87",
         {"-k", "87"},
         {"'~', DEL);", "FUNCTION NOW RETURN TIME;", "TEXT IS IN \"STD_INPUT\"",
          "TEXT IS OUT \"STD_OUTPUT\"", "PROCEDURE READLINE (F: IN TEXT; L: INOUT LINE);"},
         {"FILE_OPEN_KIND", "DELAY_LENGTH", "C128", "DOMAIN", "REAL_VECTOR", "FOREIGN"}},
        {"k93",
         {"-k", "93"},
         {"C128, C129", "'\xfe', '\xff');", "IMPURE FUNCTION NOW RETURN DELAY_LENGTH;",
          "FILE_OPEN_KIND", "ATTRIBUTE FOREIGN: STRING;", "TEXT OPEN READ_MODE IS \"STD_INPUT\""},
         {"DOMAIN", "REAL_VECTOR", "RETURN REAL;", "IS IN \"", "FUNCTION NOW RETURN TIME"}},
        {"ams",
         {},
         {"TYPE DOMAIN_TYPE IS (QUIESCENT_DOMAIN, TIME_DOMAIN, FREQUENCY_DOMAIN);",
          "SIGNAL DOMAIN: DOMAIN_TYPE:=QUIESCENT_DOMAIN;", "IMPURE FUNCTION NOW RETURN REAL;",
          "FUNCTION FREQUENCY RETURN REAL;",
          "TYPE REAL_VECTOR IS ARRAY (NATURAL RANGE <>) OF REAL;", "FILE_OPEN_KIND", "C159"},
         {"IS IN \""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mDir);
        T_TavikRun result = install(c.mDir, c.mOptions);
        // The steps are matched as one unbroken text, so a message between any two of them fails
        // the check, as does a change in their order.
        EXPECT_TRUE(contains(result.mOut, ">>> creating std.vhd & ieee.vhd\n>>> creating STD "
                                          "library\n>>> compiling std.vhd\nCompiling Package "
                                          "Declaration STANDARD\nCompiling Package Declaration "
                                          "TEXTIO\n>>> creating IEEE library\n>>> compiling "
                                          "ieee.vhd\nCompiling Package Declaration "
                                          "STD_LOGIC_1164\nCompiling Package Body "
                                          "STD_LOGIC_1164\n>>> done"))
            << result.mOut;
        std::string standard = source(c.mDir, "std.vhd");
        // The position after the first line feed is the start of the second line, so exactly one
        // line comes before the package.
        EXPECT_EQ(standard.find("PACKAGE STANDARD IS\n"), standard.find('\n') + 1);
        EXPECT_TRUE(contains(standard, "END STANDARD;\n\n"));
        EXPECT_TRUE(contains(standard, "      UNITS\n         FS;\n         PS = 1000 FS;\n"));
        // "END TEXTIO;" and its line feed are 12 characters, so nothing may follow them in the
        // file.
        EXPECT_EQ(standard.substr(standard.size() - 12), "END TEXTIO;\n");
        for (const std::string &present : c.mPresent)
            EXPECT_TRUE(contains(standard, present)) << present;
        for (const std::string &absent : c.mAbsent)
            EXPECT_FALSE(contains(standard, absent)) << absent;
        // Every unit is stored without a message of any severity.
        EXPECT_EQ(severityLines(result.mOut + result.mErr), std::vector<std::string>())
            << result.mErr;
        // A command run inside the test process reports success as 1, unlike the program, whose
        // exit status is then 0.
        EXPECT_EQ(result.mResult, 1);
        EXPECT_TRUE(pathExists(path(std::string(c.mDir) + "/STD/__index")));
        EXPECT_TRUE(pathExists(path(std::string(c.mDir) + "/IEEE/__index")));
    }

    // The VHDL-AMS packages are the VHDL'93 ones with the additions of VHDL-AMS.
    EXPECT_EQ(withoutLines(source("ams", "std.vhd"),
                           {"DOMAIN", "RETURN REAL;", "REAL_VECTOR", "FREQUENCY is legal"}),
              source("k93", "std.vhd"));
    std::string ieee = source("k93", "ieee.vhd");
    EXPECT_EQ(source("ams", "ieee.vhd"), ieee);
    EXPECT_EQ(ieee.find("--\n-- Copyright 2019 IEEE P1076 WG Authors\n"), ieee.find('\n') + 1);
    EXPECT_TRUE(contains(ieee, "Apache License, Version 2.0"));
    EXPECT_TRUE(contains(ieee, "  function \"xnor\" (l : STD_ULOGIC; r : STD_ULOGIC) return "
                               "UX01;\n"));
    // The package and its body, each under its license header.
    EXPECT_TRUE(contains(ieee, "\nend std_logic_1164;\n-- ------"));
    EXPECT_TRUE(contains(ieee, "\npackage body std_logic_1164 is\n"));
    EXPECT_TRUE(contains(ieee, "  function \"xnor\" (l, r : STD_ULOGIC_VECTOR) return "
                               "STD_ULOGIC_VECTOR is\n"));
    EXPECT_EQ(ieee.substr(ieee.size() - 20), "end std_logic_1164;\n");
    // VHDL'87 declares and defines the three xnor as ordinary functions, each place under a
    // note; the texts of their reports stay.
    std::string ieee87 = source("k87", "ieee.vhd");
    // Undoing the three known changes, the note lines, the function names and the names after end,
    // must give the VHDL'93 text to the byte. Any further difference between the two variants
    // fails here.
    EXPECT_EQ(replaced(replaced(withoutLines(ieee87, {"-- Note: VHDL'87 has no \"xnor\" operator"}),
                                "function xnor (", "function \"xnor\" ("),
                       "end xnor;", "end \"xnor\";"),
              ieee);
    EXPECT_TRUE(contains(ieee87, "report \"STD_LOGIC_1164.\"\"xnor\"\": \""));
    // If both texts were the same, the replacements above would find nothing and their comparison
    // would still pass; this rules that out.
    EXPECT_NE(ieee87, ieee);

    // A second run overwrites both files.
    install("ams", {"-k", "87"});
    EXPECT_EQ(source("ams", "std.vhd"), source("k87", "std.vhd"));
    EXPECT_EQ(source("ams", "ieee.vhd"), ieee87);
}

// Two runs of the program write the same units, but for their time stamps.
TEST(CreatestdProgram, ASecondRunWritesTheSameUnits) {
    const char *units[] = {"/STD/PACK/STANDARD.vif", "/STD/PACK/TEXTIO.vif",
                           "/IEEE/PACK/STD_LOGIC_1164.vif", "/IEEE/BODY/BODY-STD_LOGIC_1164.vif"};
    const std::vector<std::string> kinds[] = {{"-k", "87"}, {"-k", "93"}, {}};
    char home[4096];
    ASSERT_NE(getcwd(home, sizeof home), nullptr);
    for (const std::vector<std::string> &kind : kinds) {
        ScratchDir dir;
        ScopedEnv config("KORVA_CONFIG_DIR", dir / "config");
        // createstd writes into the current directory.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        std::vector<std::string> words = {TAVIK_PROGRAM, "createstd"};
        words.insert(words.end(), kind.begin(), kind.end());
        ASSERT_EQ(runProgram(dir, "", words).mStatus, 0);
        // The units have to be read before the second run, which writes to the same paths.
        std::vector<std::string> first;
        for (const char *unit : units)
            first.push_back(readFile(dir.path() + unit));
        ASSERT_EQ(runProgram(dir, "", words).mStatus, 0);
        // Leaves the scratch directory before dir goes out of scope, and puts the next kind and
        // later tests back where they began.
        ASSERT_EQ(chdir(home), 0);
        for (size_t u = 0; u < first.size(); u++) {
            SCOPED_TRACE(units[u]);
            std::string again = readFile(dir.path() + units[u]);
            // The loop below indexes both texts with the length of the second one, so the sizes
            // must agree first. The check for content matters too, as two empty results would
            // count as equal.
            ASSERT_EQ(again.size(), first[u].size());
            ASSERT_FALSE(again.empty());
            // The time stamps (as text, and as binary times of the units referenced) are
            // the only bytes that differ.
            size_t differing = 0;
            for (size_t i = 0; i < again.size(); i++)
                differing += again[i] != first[u][i] ? 1 : 0;
            // This is an upper limit and not an exact count, because stamp bytes that happen to
            // agree, such as those of an unchanged hour, are not counted.
            EXPECT_LE(differing, 16u);
        }
    }
}

TEST_F(CreatestdTest, TheStandardLibrariesMapThemselvesAndTheWorkingLibraryComesBack) {
    T_TavikRun alone = install("alone", {});
    EXPECT_FALSE(contains(alone.mErr, "] Library ")) << alone.mErr;
    // This test has opened no library before, so there is none to return to. After newlib below,
    // the same command must report the reset.
    EXPECT_FALSE(contains(alone.mOut, "resetting")) << alone.mOut;
    // The mappings are relative names here. IEEE needs one for STD as well as for itself, while
    // STD must not know of IEEE.
    T_TavikRun listed = run({"dir", "-w", path("alone/IEEE")});
    EXPECT_TRUE(contains(listed.mOut, "logical IEEE is \"IEEE\"")) << listed.mOut;
    EXPECT_TRUE(contains(listed.mOut, "logical STD is \"STD\"")) << listed.mOut;
    listed = run({"dir", "-w", path("alone/STD")});
    EXPECT_TRUE(contains(listed.mOut, "logical STD is \"STD\"")) << listed.mOut;
    EXPECT_FALSE(contains(listed.mOut, "logical IEEE")) << listed.mOut;

    // With -z the mappings are absolute; an existing working library is opened again.
    ASSERT_EQ(run({"newlib", path("work")}).mResult, 1);
    T_TavikRun again = install("absolute", {"-z"});
    EXPECT_TRUE(
        contains(again.mOut, ">>> resetting working library to " + path("work") + "\n>>> done"))
        << again.mOut;
    listed = run({"dir", "-w", path("absolute/IEEE")});
    EXPECT_TRUE(contains(listed.mOut, "logical STD is \"" + path("absolute/STD") + "\""))
        << listed.mOut;
}

TEST_F(CreatestdTest, ASourceThatCannotBeWrittenEndsTheWriting) {
    mkdir(path("blocked").c_str(), 0777);
    // A directory in the place of std.vhd makes opening it for writing fail, even for a user whom
    // file permissions would not stop.
    mkdir(path("blocked/std.vhd").c_str(), 0777);
    T_TavikRun result = install("blocked", {});
    EXPECT_TRUE(contains(result.mErr, "QELT is unable to open file std.vhd")) << result.mErr;
    // The failure on the first source also keeps the second from being written, yet the IEEE
    // library is still created: the error ends the writing of sources and not the whole command.
    EXPECT_FALSE(pathExists(path("blocked/ieee.vhd")));
    EXPECT_TRUE(pathExists(path("blocked/IEEE/__index")));
}

} // namespace
