// sfunhost's command line and input table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/simulink/sfunhost.h"
#include "support/scratch.h"

namespace {

// Puts a program name in front of the words, where argv[0] stands, so each case lists only its
// options. The vector is taken by value, so the insertion leaves the caller's table as it is.
bool parse(std::vector<const char *> inWords, T_HarnessOptions &outOptions,
           std::string &outReason) {
    inWords.insert(inWords.begin(), "sfunhost");
    return harness_ParseCommandLine(static_cast<int>(inWords.size()), inWords.data(), outOptions,
                                    outReason);
}

// A word that reads as a number to its end is a number, with spaces around it allowed: " 3 " gives
// 3.0, but "1x" stays text. Single quotes force text and are dropped, so '12' gives the text 12
// and '' an empty text. A lone quote has no partner and stays as it is.
TEST(SfunhostOptions, ParametersAreTextsOrNumbersAsAModelWritesThem) {
    const struct {
        const char *mWord;
        bool mIsText;
        const char *mText;
        double mNumber;
    } cases[] = {
        {"rc.cir", true, "rc.cir", 0.0}, {"1", false, "", 1.0},   {"-2.5e-3", false, "", -2.5e-3},
        {"'12'", true, "12", 0.0},       {"''", true, "", 0.0},   {"1x", true, "1x", 0.0},
        {"'", true, "'", 0.0},           {" 3 ", false, "", 3.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mWord);
        std::string text;
        bool isText = false;
        // No case expects -7, so a parser that leaves the number unset cannot pass by accident.
        double number = -7.0;
        harness_ParseParameter(c.mWord, text, isText, number);
        EXPECT_EQ(isText, c.mIsText);
        if (c.mIsText) {
            EXPECT_EQ(text, c.mText);
        } else {
            EXPECT_EQ(number, c.mNumber);
        }
    }
}

// The parts may come in any order and each may be left out: an empty text gives a port with no
// line, width 1 and type double. A type is a known name or a plain number, so 17 is taken as it
// stands while "float" is refused.
TEST(SfunhostOptions, PortsTakeALineAWidthAndAType) {
    const struct {
        const char *mText;
        const char *mLine;
        int32_t mWidth;
        int32_t mType;
        const char *mReason; // "" when it parses
    } cases[] = {
        {"", "", 1, SFUN_DOUBLE, ""},
        {"line=in", "in", 1, SFUN_DOUBLE, ""},
        {"line=d[3:0],width=4,type=int8", "d[3:0]", 4, SFUN_INT8, ""},
        {"type=boolean,line=", "", 1, SFUN_BOOLEAN, ""},
        {"type=17", "", 1, 17, ""},
        {"width=0", "", 1, 0, "port width \"0\" is no positive whole number"},
        {"width=2.5", "", 1, 0, "port width \"2.5\" is no positive whole number"},
        {"type=float", "", 1, 0, "unknown port data type \"float\""},
        {"name=x", "", 1, 0, "unknown port part \"name\" (line, width or type)"},
        {"in", "", 1, 0, "port part \"in\" is no key=value pair"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mText);
        // A fresh port and reason for each case, so nothing set by an earlier text can pass for a
        // default.
        T_HarnessPort port;
        std::string reason;
        // Success and an empty reason must go together: a refused text needs a reason, and an
        // accepted one must not leave any.
        EXPECT_EQ(harness_ParsePort(c.mText, port, reason), c.mReason[0] == '\0');
        EXPECT_EQ(reason, c.mReason);
        // For a refused text only the reason counts; the width and type in those rows are fillers
        // that are never compared.
        if (c.mReason[0] != '\0')
            continue;
        EXPECT_EQ(port.mLine, c.mLine);
        EXPECT_EQ(port.mWidth, c.mWidth);
        EXPECT_EQ(port.mDataType, c.mType);
    }
}

TEST(SfunhostOptions, TheCommandLineGivesTheModel) {
    T_HarnessOptions options;
    std::string reason;
    ASSERT_TRUE(parse({"--block", "m/dut", "--param", "rc.cir", "--param", "1", "--param", "0",
                       "--in", "line=in", "--out", "line=out,type=single", "--stop", "5e-6",
                       "--csv", "out.csv", "--table", "in.csv"},
                      options, reason))
        << reason;
    EXPECT_EQ(options.mBlockPath, "m/dut");
    // Repeated --param words are kept in the order given. The assertion on the count also guards
    // the indexing below.
    ASSERT_EQ(options.mParameters.size(), 3u);
    EXPECT_STREQ(options.mParameters[0].mText, "rc.cir");
    // A null text marks a number, and the value is then in mNumber. An empty text, as '' gives, is
    // therefore still different from a number.
    EXPECT_EQ(options.mParameters[1].mText, nullptr);
    EXPECT_EQ(options.mParameters[1].mNumber, 1.0);
    EXPECT_EQ(options.mPorts[SFUN_INPUT].size(), 1u);
    EXPECT_EQ(options.mPorts[SFUN_OUTPUT][0].mDataType, SFUN_SINGLE);
    EXPECT_EQ(options.mStopTime, 5e-6);
    EXPECT_EQ(options.mCsv, "out.csv");
    EXPECT_EQ(options.mTable, "in.csv");

    const struct {
        std::vector<const char *> mWords;
        const char *mReasonStart;
    } refused[] = {
        {{"--param", "1"}, "--csv names no output file"},
        {{"--csv", "o.csv", "--stop", "-1"}, "stop time \"-1\" is no time in seconds"},
        {{"--csv", "o.csv", "--stop", "soon"}, "stop time \"soon\" is no time in seconds"},
        {{"--csv", "o.csv", "--speed", "2"}, "unknown option --speed"},
        {{"--csv"}, "unknown option or missing value: --csv"},
        {{"--csv", "o.csv", "--in", "width=x"}, "port width \"x\""},
    };
    // The reason is reused from case to case, so each refusal has to replace the text of the one
    // before it.
    for (const auto &c : refused) {
        T_HarnessOptions ignored;
        EXPECT_FALSE(parse(c.mWords, ignored, reason));
        // rfind with position 0 matches only at the very start, so this is a prefix test; the port
        // case lists just the beginning of a longer message.
        EXPECT_EQ(reason.rfind(c.mReasonStart, 0), 0u) << reason;
    }
}

// Rows of values held from their time on; what is wrong names the file and line.
TEST(SfunhostOptions, TheTableNamesItsFaultyLine) {
    const std::string path = tempPath(".csv");
    std::vector<T_HarnessRow> rows;
    std::string reason;
    writeFile(path, "t,a,b\n# comment\n\n0,1,2\n1e-6, 3 ,-4\n1e-6,5,6\n");
    ASSERT_TRUE(harness_ReadTable(path, 2, rows, reason)) << reason;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].mTime, 1e-6);
    EXPECT_EQ(rows[1].mValues, (std::vector<double>{3.0, -4.0}));
    EXPECT_EQ(rows[2].mLine, 6);

    // The second number in the call is how many values a row must have besides its time. A
    // trailing comma adds an empty value, so "0,1,2," counts as 3. Times may stay equal but not
    // fall, as 1 followed by 0 does.
    const struct {
        const char *mText;
        std::string mReason;
    } cases[] = {
        {"0,1\n", path + ":1: 1 values, the input ports take 2"},
        {"0,1,2\nx,1,2\n", path + ":2: the time \"x\" is no number"},
        {"1,1,2\n0,1,2\n", path + ":2: the time goes back"},
        {"0,1,two\n", path + ":1: value \"two\" is no number"},
        {"0,1,2,\n", path + ":1: 3 values, the input ports take 2"},
    };
    for (const auto &c : cases) {
        writeFile(path, c.mText);
        EXPECT_FALSE(harness_ReadTable(path, 2, rows, reason));
        EXPECT_EQ(reason, c.mReason);
    }
    EXPECT_FALSE(harness_ReadTable(path + ".missing", 2, rows, reason));
    EXPECT_EQ(reason, path + ".missing: No such file or directory");
}

} // namespace
