// Lines, words and numbers of the tool's text files.
#include "quasso_fixture.h"

namespace {

// mValue is compared only where mRead is true.
struct T_ValueCase {
    const char *mText;
    bool mRead;
    double mValue;
};

class QuassoTextTest : public QuassoTest {};

TEST_F(QuassoTextTest, NumbersTakeTheirScaleSuffix) {
    // M alone is milli, even in 2.5MHZ, so mega has to be written MEG. Letters after the scale are
    // ignored, as in 10KOHM, and the F of 1F is the scale 1e-15, not a unit. 20DB is 10^(20/20) =
    // 10. Text without digits, an unknown suffix, NAN and a number too large for a double are
    // refused.
    const T_ValueCase cases[] = {
        {"10NS", true, 10e-9},  {"2.5MEG", true, 2.5e6},    {"2.5MHZ", true, 2.5e-3},
        {"1,5K", true, 1500.0}, {"20DB", true, 10.0},       {"-20DB", true, 0.1},
        {"3X", false, 0.0},     {"1MIL", true, 25.4e-6},    {"1.5P", true, 1.5e-12},
        {"10KOHM", true, 1e4},  {"4V", true, 4.0},          {"2A", true, 2.0},
        {"1E3", true, 1000.0},  {"1.5E-12", true, 1.5e-12}, {"7", true, 7.0},
        {".5U", true, 0.5e-6},  {"2T", true, 2e12},         {"3G", true, 3e9},
        {"1F", true, 1e-15},    {"", false, 0.0},           {"K", false, 0.0},
        {"-", false, 0.0},      {"1E999", false, 0.0},      {"NAN", false, 0.0},
    };
    for (const T_ValueCase &test : cases) {
        std::string text = test.mText;
        // 1,5K has to become 1.5K before the number is read.
        QuassoDecimalComma(text);
        QuassoUpper(text);
        double value = -1.0;
        EXPECT_EQ(QuassoReadValue(text, 0, value), test.mRead) << test.mText;
        if (test.mRead) {
            EXPECT_DOUBLE_EQ(value, test.mValue) << test.mText;
        }
    }
}

TEST_F(QuassoTextTest, WordsStopWhereTheirReaderSays) {
    // The reader cuts the word and the blanks before it from the front of the line, and leaves the
    // stopping character in place for the next read.
    std::string line = "  NODE=OUT rest";
    EXPECT_EQ(QuassoReadWord(line, WORD_BEFORE_ASSIGNMENT), "NODE");
    EXPECT_EQ(line, "=OUT rest");
    line = "V{1} x";
    EXPECT_EQ(QuassoReadWord(line, WORD_BEFORE_BRACE), "V");
    EXPECT_EQ(line, "{1} x");
    line = "A+B";
    EXPECT_EQ(QuassoReadWord(line, WORD_BEFORE_SIGN), "A");
    EXPECT_EQ(line, "+B");
    line = "\tplain word\n";
    EXPECT_EQ(QuassoReadWord(line), "plain");
    EXPECT_EQ(line, " word\n");
    std::string first;
    std::string second;
    QuassoPeekWords(" one two three", first, second);
    EXPECT_EQ(first + "|" + second, "one|two");
    line = "";
    EXPECT_EQ(QuassoReadWord(line), "");
}

TEST_F(QuassoTextTest, LinesOverTheLimitAreRefusedNamingFileAndLine) {
    // With their newlines the long lines have 1023 characters, which is accepted, and 1024, which
    // is refused. The \r of the first line is dropped.
    write("long.txt",
          "first\r\n" + std::string(1022, 'a') + "\n" + std::string(1023, 'b') + "\nnever\n");
    T_QuassoText text;
    ASSERT_TRUE(QuassoOpenText("long.txt", text));
    std::string line;
    EXPECT_EQ(QuassoReadLine(text, line), READ_LINE);
    EXPECT_EQ(line, "first\n");
    EXPECT_EQ(QuassoReadLine(text, line), READ_LINE);
    EXPECT_EQ(line.size(), 1023u);
    T_Reported output = reported([&] { EXPECT_EQ(QuassoReadLine(text, line), READ_FAILED); });
    EXPECT_EQ(output.err, "ERROR: line too long (maximum is 1024)\n");
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(output.out.rfind("Line 3, File long.txt: bbb", 0), 0u) << output.out;
    EXPECT_EQ(gQuasso.mErrors, 1);
    QuassoCloseText(text);
}

TEST_F(QuassoTextTest, SectionsAreFoundWithoutRegardToCase) {
    T_QuassoText &text = command("* header\n  .results\nA = 1\n");
    // The result is the heading's line number, counted from 1, so that 0 can stand for not found.
    // Reading then goes on with the line after the heading.
    EXPECT_EQ(QuassoFindSection(".RESULTS", text), 2);
    std::string raw;
    std::string line;
    EXPECT_EQ(QuassoReadStatementLine(text, raw, line), READ_LINE);
    EXPECT_EQ(line, "A = 1\n");
    T_Reported output = reported([&] { EXPECT_EQ(QuassoFindSection(".DATASHEET", text), 0); });
    EXPECT_EQ(output.err, "ERROR: no .DATASHEET in designer file 'design.qsx'\n");
}

TEST_F(QuassoTextTest, StatementLinesSkipEmptyLinesAndComments) {
    T_QuassoText &text = command("\n   \n* comment\n; other\n\tX = 2\n");
    std::string raw;
    std::string line;
    EXPECT_EQ(QuassoReadStatementLine(text, raw, line), READ_LINE);
    // raw keeps the tab while line has lost its indentation; mLine counts the skipped lines too.
    EXPECT_EQ(raw, "\tX = 2\n");
    EXPECT_EQ(line, "X = 2\n");
    EXPECT_EQ(text.mLine, 5);
    EXPECT_EQ(QuassoReadStatementLine(text, raw, line), READ_END);
}

TEST_F(QuassoTextTest, OutputsReplaceTheirTargetOnlyWhenComplete) {
    write("kept.txt", "old\n");
    T_QuassoOutput output;
    ASSERT_TRUE(QuassoCreateOutput("kept.txt", output));
    fputs("new\n", output.mFile);
    // Opening the target itself for writing would have emptied it by now; the new text is kept
    // apart until the commit.
    EXPECT_EQ(read("kept.txt"), "old\n");
    EXPECT_TRUE(QuassoCommitOutput(output));
    EXPECT_EQ(read("kept.txt"), "new\n");
    // The same contents again leave the file as it was, time included.
    setFileTime(mScratch / "kept.txt", 1000000000);
    ASSERT_TRUE(QuassoCreateOutput("kept.txt", output));
    fputs("new\n", output.mFile);
    EXPECT_TRUE(QuassoCommitOutput(output));
    EXPECT_EQ(fileTime(mScratch / "kept.txt"), 1000000000);
    ASSERT_TRUE(QuassoCreateOutput("kept.txt", output));
    // The new text begins with the old, so a comparison that stopped at the end of the old file
    // would take the two for equal.
    fputs("new\nlonger\n", output.mFile);
    EXPECT_TRUE(QuassoCommitOutput(output));
    EXPECT_NE(fileTime(mScratch / "kept.txt"), 1000000000);
    EXPECT_EQ(read("kept.txt"), "new\nlonger\n");
    // A failed write leaves no earlier file behind to pass for this run's.
    ASSERT_TRUE(QuassoCreateOutput("kept.txt", output));
    fputs("partial", output.mFile);
    QuassoDiscardOutput(output);
    EXPECT_FALSE(exists("kept.txt"));
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(mScratch.path()))
        names.push_back(entry.path().filename().string());
    // No temporary file may remain either. names[0] is evaluated only when the check fails, that
    // is, when there is a name.
    EXPECT_TRUE(names.empty()) << names[0];
    // A directory that cannot take the file is reported.
    ASSERT_TRUE(QuassoCreateOutput("missing/kept.txt", output));
    T_Reported failure = reported([&] { EXPECT_FALSE(QuassoCommitOutput(output)); });
    EXPECT_EQ(failure.err,
              "ERROR: unable to write file 'missing/kept.txt' (No such file or directory)\n");
}

} // namespace
