/*
 * Runs the comp command on small source files and checks its messages, its error listing and what
 * it leaves in the library. The fixture writes the libraries for each test under the test's
 * directory and closes them; comp then writes a text there as a source file, runs the command on
 * it and returns the result with both output streams. Where the result is checked it is 0, the
 * value for a command that failed, so the messages tell the cases apart.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/captured.h"
#include "support/file_size_limit.h"
#include "tavik_fixture.h"
#include "vhdl_analyser/library/open.h"
#include "vif_fixture.h"

namespace {

// Each search restarts one character after the last hit, so overlapping occurrences count: "aa" is
// found twice in "aaa".
size_t compileCount(const std::string &inText, const std::string &inWhat) {
    size_t count = 0;
    for (size_t at = inText.find(inWhat); at != std::string::npos; at = inText.find(inWhat, at + 1))
        count++;
    return count;
}

// Analyses in the fixture's working library, which maps STD with package STANDARD.
class CompileTest : public TavikTest {
protected:
    void SetUp() override {
        TavikTest::SetUp();
        bool written = false;
        captured([&] { written = fixture_WriteLibraries(path("fx"), FIXTURE_VHDL93); });
        ASSERT_TRUE(written);
        // Closes whatever the writing left open, so that the command starts with no library open.
        lib_CloseAllLibraries();
    }
    // The options given replace the default -k93 instead of adding to it. The source is written
    // under the test's directory but named on the command line without it, and messages and
    // listings show that short name.
    T_TavikRun comp(const std::string &inText, std::vector<std::string> inOptions = {"-k93"},
                    const std::string &inName = "f.vhd") {
        writeFile(path(inName), inText);
        std::vector<std::string> words = {"comp", "-w", path("fx/WORK")};
        words.insert(words.end(), inOptions.begin(), inOptions.end());
        words.push_back(inName);
        return run(words);
    }
};

// The look-ahead over a concurrent statement scans its literals.
TEST_F(CompileTest, MessagesShowTheSourceLineWithACaret) {
    const std::string line = "  x <= B\"012\";";
    T_TavikRun result =
        comp("entity e is end;\narchitecture a of e is begin\n" + line + "\nend;\n");
    EXPECT_EQ(result.mResult, 0);
    // The prefix "     3: " takes 8 columns and the digit 2 stands at index 11 of the line, so 19
    // spaces come before the caret.
    std::string caret = std::string(8 + line.find("2\""), ' ') + "^\n";
    EXPECT_NE(result.mErr.find("-------------------\n     3: " + line + "\n" + caret +
                               "[Error] Digit '2' should be '0' or '1'\n"),
              std::string::npos)
        << result.mErr;
}

TEST_F(CompileTest, LexicalRulesFollowTheLanguageAndTheDirectives) {
    struct T_Case {
        const char *mText;
        std::vector<std::string> mOptions;
        const char *mMessage;
        bool mGiven;
    };
    const char *const amsToken = "'==' is a VHDL_AMS token";
    const char *const hidden = "entity e is\n  -- synopsys translate_off\n  X\"G\"\n"
                               "  -- synopsys translate_on\nend;\n";
    // Each text is run twice with different options, which shows that the option decides. The '=='
    // token is refused under -k93 but not under -kAMS, and the bad literal between the two
    // directives is scanned unless -p is given.
    const T_Case cases[] = {
        {"entity e is begin\n  a == b;\nend;\n", {"-k93"}, amsToken, true},
        {"entity e is begin\n  a == b;\nend;\n", {"-kAMS"}, amsToken, false},
        {hidden, {"-k93"}, "Digit 'G' is not hexadecimal", true},
        {hidden, {"-k93", "-p"}, "Digit 'G' is not hexadecimal", false},
    };
    for (const T_Case &test : cases) {
        T_TavikRun result = comp(test.mText, test.mOptions);
        EXPECT_EQ(result.mErr.find(test.mMessage) != std::string::npos, test.mGiven)
            << test.mText << result.mErr;
    }
}

TEST_F(CompileTest, AFileWithoutUnitsIsEmptyOnce) {
    T_TavikRun result = comp("-- only\n-- comments\n");
    EXPECT_EQ(result.mResult, 0);
    // Counted instead of just looked for, since a repeated message would pass a plain search.
    EXPECT_EQ(compileCount(result.mErr, "Design file is empty"), 1u) << result.mErr;
    EXPECT_EQ(compileCount(comp("").mErr, "Design file is empty"), 1u);
}

TEST_F(CompileTest, AStrayWordBeforeAnyUnitIsASyntaxError) {
    T_TavikRun result = comp("\nbegin\n");
    EXPECT_EQ(result.mResult, 0);
    EXPECT_NE(result.mErr.find("     2: begin\n        ^^^^^\n"
                               "[Failure] Syntax error: received 'begin'\n"
                               "          while expecting COMMENT\n"
                               "                       or 'architecture' or 'configuration' or "
                               "'entity' or 'library'\n"
                               "                       or 'package' or 'use'\n"),
              std::string::npos)
        << result.mErr;
    // No unit was found here either, but the syntax error takes the place of the message for an
    // empty file.
    EXPECT_EQ(result.mErr.find("Design file is empty"), std::string::npos);
}

TEST_F(CompileTest, AFileIsFoundWithItsExtension) {
    // Written directly, because comp would pass the same name it writes, while here the command
    // line leaves out ".vhd". The syntax error proves that the file was found and read.
    writeFile(path("counter.vhd"), "begin\n");
    T_TavikRun result = run({"comp", "-w", path("fx/WORK"), "counter"});
    EXPECT_NE(result.mErr.find("Syntax error: received 'begin'"), std::string::npos)
        << result.mOut << result.mErr;
}

// A full disk, as a limit on the size of the files written, leaves the unit unwritten.
TEST_F(CompileTest, AUnitThatCannotBeWrittenFailsTheCommand) {
    T_TavikRun result;
    {
        // Leaving the block ends the limit, so it covers just the run. The source file is written
        // under it too, but its 17 characters fit.
        FileSizeLimit full(512);
        result = comp("entity e is end;\n");
    }
    EXPECT_EQ(result.mResult, 0) << result.mOut << result.mErr;
    EXPECT_NE((result.mOut + result.mErr).find("Error during write operation"), std::string::npos)
        << result.mOut << result.mErr;
    struct stat info;
    // A stat that succeeds would mean that a partial unit was left in the library.
    EXPECT_NE(stat(path("fx/WORK/ENTI/E.vif").c_str(), &info), 0);
}

TEST_F(CompileTest, AMissingFileIsNamed) {
    T_TavikRun result = run({"comp", "-w", path("fx/WORK"), "nothere"});
    EXPECT_EQ(result.mResult, 0);
    EXPECT_NE(result.mOut.find("[Error] Can't open input file nothere (tried extensions .vhd, "
                               ".vhdl, .v - upper & lower cases)"),
              std::string::npos)
        << result.mOut;
}

TEST_F(CompileTest, TheListingIsNamedFromTheFileNameAndHoldsTheMessages) {
    mkdir(path("src.d").c_str(), 0777);
    // The syntax error ends the file on the line of the lexical error.
    T_TavikRun result = comp("entity e is end;\nuse WORK.FIX.all, B\"012\"\n  ;\n", {"-k93", "-l"},
                             "src.d/top.vhd");
    EXPECT_NE(result.mOut.find("Generating error listing in file src.d/top.lis"), std::string::npos)
        << result.mOut;
    std::string listing = readFile(path("src.d/top.lis"));
    EXPECT_EQ(listing.find("\n\nQELT 2.6.0 -- Page 1 - file src.d/top.lis - generated by "), 0u)
        << listing;
    // The literal B"012" spans six columns. The syntax error marks them with '^', except the
    // fifth, where '#' points at the digit 2 for the lexical error; each message below is keyed by
    // its mark.
    EXPECT_NE(listing.find("1     |entity e is end;\n"
                           "2     |use WORK.FIX.all, B\"012\"\n"
                           "------+                  ^^^^#^\n"
                           "  (^)->[Failure] Syntax error: received BIT STRING LITERAL\n"
                           "          while expecting IDENTIFIER\n"
                           " \n"
                           "  (#)->[Error] Digit '2' should be '0' or '1'\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("      VHDL/VHDL-AMS System, version 2.6.0 -- Page 1 \n"),
              std::string::npos);
}

} // namespace
