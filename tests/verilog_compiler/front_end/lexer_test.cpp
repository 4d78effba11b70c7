// The lexer: tokens, their texts and values, keywords of the language modes, lines, and the
// input it reads.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scan_fixture.h"
#include "verilog_compiler/front_end/tokens.h"

namespace {

using Lexer = ScanTest;

// Scans short Verilog sources and compares the tokens with expected triples of code, text and
// value: the text is the token as spelled, the value what the lexer made of it, so "1x0_1" has the
// value "1x01". Most tests hand one string to the fixture's scan(); the last ones queue files, to
// see what carries over from one to the next. Language mode and reserved words belong to the
// session the scans of a test share, so the order of scans within a test matters.
struct T_Expected {
    int mCode;
    std::string mText;
    std::string mValue;
};

std::string describe(const std::vector<T_ScannedToken> &inTokens) {
    std::string text;
    for (const T_ScannedToken &token : inTokens)
        text += std::to_string(token.mCode) + " «" + token.mText + "» «" + token.mValue + "»\n";
    return text;
}

void expectTokens(const T_Scan &inScan, const std::vector<T_Expected> &inExpected,
                  const std::string &inSource) {
    // Every failure below is shown with the source and the full token list, since an index alone
    // says little.
    SCOPED_TRACE(inSource + "\n" + describe(inScan.mTokens));
    // The sizes must agree before the loop indexes both lists. The assertion leaves only this
    // helper, so a caller's loop goes on with its next case.
    ASSERT_EQ(inScan.mTokens.size(), inExpected.size());
    for (size_t i = 0; i < inExpected.size(); i++) {
        EXPECT_EQ(inScan.mTokens[i].mCode, inExpected[i].mCode) << i;
        EXPECT_EQ(inScan.mTokens[i].mText, inExpected[i].mText) << i;
        EXPECT_EQ(inScan.mTokens[i].mValue, inExpected[i].mValue) << i;
    }
}

TEST(VerilogTokens, TheTableHasOneRowPerCodeAndEveryKeywordAGroup) {
    size_t count = 0;
    const V2K_TokenKind *kinds = V2K_TokenKinds(&count);
    std::set<int> codes;
    std::set<std::string> names;
    for (size_t i = 0; i < count; i++) {
        // insert() yields false in second for a value already present, which is how a repeated
        // code or name shows up.
        EXPECT_TRUE(codes.insert(kinds[i].mCode).second) << kinds[i].mName;
        EXPECT_TRUE(names.insert(kinds[i].mName).second) << kinds[i].mName;
        // Addresses are compared: the lookup has to return this very row, not another one with
        // equal contents.
        EXPECT_EQ(V2K_FindTokenKind(kinds[i].mCode), &kinds[i]);
        // A row in a keyword group must carry its line as value; rows with no group may have any
        // value kind.
        EXPECT_TRUE(kinds[i].mKeywordGroups == 0 || kinds[i].mValue == V2K_TokenValueKind::LINE)
            << kinds[i].mName;
    }
    // Codes that lie in gaps of the table. 36 is the character '$', which the lexer does return as
    // a token although it has no row.
    for (int unused : {0, 36, 256, 257, 282, 292, 347, 366, 448, 476, 489, 491})
        EXPECT_EQ(V2K_FindTokenKind(unused), nullptr) << unused;
    size_t functions = 0;
    const V2K_AmsFunction *function = V2K_AmsFunctions(&functions);
    for (size_t i = 0; i < functions; i++, function++) {
        EXPECT_EQ(V2K_TokenValueOf(function->mToken), V2K_TokenValueKind::FUNCTION)
            << function->mText;
        // The bounds are inclusive; "exp" with 75 and "driver_update" with 119 lie within them.
        EXPECT_TRUE(function->mFunction >= 73 && function->mFunction <= 120) << function->mText;
    }
}

TEST_F(Lexer, PunctuationAndOperatorsLongestFirst) {
    T_Scan scan = this->scan("a<=b<<<c>>>=d!==e&&&f~^g^~h(*)i+:j-:k*>l=>m->n<+o**p");
    std::vector<int> codes;
    for (const T_ScannedToken &token : scan.mTokens)
        if (token.mCode != V2K_TOKEN_IDENTIFIER)
            codes.push_back(token.mCode);
    // Names are filtered out, so only the cuts between operators count. ">>>=" is no operator of
    // its own and splits into ">>>" and "="; "~^" and "^~" share one code; "(*)" gives the
    // attribute opening and a parenthesis, because "(*" is longer than "(".
    EXPECT_EQ(codes,
              (std::vector<int>{
                  V2K_TOKEN_LESS_EQUAL, V2K_TOKEN_ARITHMETIC_LEFT_SHIFT,
                  V2K_TOKEN_ARITHMETIC_RIGHT_SHIFT, V2K_TOKEN_EQUALS, V2K_TOKEN_CASE_NOT_EQUAL,
                  V2K_TOKEN_TRIPLE_AMPERSAND, V2K_TOKEN_CARET_TILDE, V2K_TOKEN_CARET_TILDE,
                  V2K_TOKEN_ATTRIBUTE_OPEN, V2K_TOKEN_RIGHT_PAREN, V2K_TOKEN_PLUS_COLON,
                  V2K_TOKEN_MINUS_COLON, V2K_TOKEN_FULL_PATH, V2K_TOKEN_PARALLEL_PATH,
                  V2K_TOKEN_EVENT_TRIGGER, V2K_TOKEN_CONTRIBUTION, V2K_TOKEN_POWER}));
    EXPECT_TRUE(scan.mOk);
}

TEST_F(Lexer, LexemesAndTheirValues) {
    struct Case {
        std::string mSource;
        bool mAms;
        std::vector<T_Expected> mTokens;
    };
    const int ID = V2K_TOKEN_IDENTIFIER;
    const int REAL = V2K_TOKEN_REAL_NUMBER;
    const int UNSIGNED = V2K_TOKEN_UNSIGNED_NUMBER;
    const int DIGITS = V2K_TOKEN_BASED_DIGITS;
    const int SYSTEM = V2K_TOKEN_SYSTEM_IDENTIFIER;
    // Values are compared as text, so a line or function code appears as decimal digits. One
    // letter after '$' makes no system name: "$a" is '$' and a name, "$ab" is one token. A PLA
    // name takes three parts, which leaves "$d" of "$a$b$c$d" to be split again. The 10 of "10p"
    // is a real number in both modes, though a lone 7 is unsigned. The source with a zero byte
    // needs its explicit length, or it would end after "a".
    const std::vector<Case> cases = {
        // Timing checks, system names and the PLA names.
        {"$setup $setupx $ab $realtime",
         false,
         {{V2K_TOKEN_SETUP, "$setup", "$setup"},
          {SYSTEM, "$setupx", "$setupx"},
          {SYSTEM, "$ab", "$ab"},
          {V2K_TOKEN_SYSTEM_REALTIME, "$realtime", "$realtime"}}},
        {"$a $async$and$array $a$b$c$d",
         false,
         {{'$', "$", ""},
          {ID, "a", "a"},
          {V2K_TOKEN_PLA_SYSTEM_IDENTIFIER, "$async$and$array", "$async$and$array"},
          {V2K_TOKEN_PLA_SYSTEM_IDENTIFIER, "$a$b$c", "$a$b$c"},
          {'$', "$", ""},
          {ID, "d", "d"}}},
        // Based numbers: the digits' value drops the underscores, the blank is skipped.
        {"4'b1x0_1 8'h FF 'sd12 'O7",
         false,
         {{UNSIGNED, "4", "4"},
          {V2K_TOKEN_BIN_BASE, "'b", "'b"},
          {DIGITS, "1x0_1", "1x01"},
          {UNSIGNED, "8", "8"},
          {V2K_TOKEN_HEX_BASE, "'h", "'h"},
          {DIGITS, "FF", "FF"},
          {V2K_TOKEN_DEC_BASE, "'sd", "'sd"},
          {DIGITS, "12", "12"},
          {V2K_TOKEN_OCT_BASE, "'O", "'O"},
          {DIGITS, "7", "7"}}},
        {"1_000 2.5e-3 1. .5 1.e3 .5e3 7",
         false,
         {{UNSIGNED, "1_000", "1000"},
          {REAL, "2.5e-3", "2.5e-3"},
          {REAL, "1.", "1."},
          {REAL, ".5", ".5"},
          {REAL, "1.e3", "1.e3"},
          {REAL, ".5e3", ".5e3"},
          {UNSIGNED, "7", "7"}}},
        // A scale letter belongs to the number only in Verilog-AMS; an exponent takes none.
        {"1.5k 10p 1e3k",
         true,
         {{REAL, "1.5k", "1.5k"}, {REAL, "10p", "10p"}, {REAL, "1e3", "1e3"}, {ID, "k", "k"}}},
        {"1.5k 10p",
         false,
         {{REAL, "1.5", "1.5"}, {ID, "k", "k"}, {REAL, "10", "10"}, {ID, "p", "p"}}},
        // Escaped names end at white space and are never keywords.
        {"\\bus[3] \\module\n\\a\\b\tx$1",
         false,
         {{ID, "\\bus[3]", "bus[3]"},
          {ID, "\\module", "module"},
          {ID, "\\a\\b", "a\\b"},
          {ID, "x$1", "x$1"}}},
        // Keywords carry their line, the Verilog-AMS functions their function code.
        {"module\nexp", false, {{V2K_TOKEN_MODULE, "module", "1"}, {ID, "exp", "exp"}}},
        {"module\nexp ddt\n driver_update analysis",
         true,
         {{V2K_TOKEN_MODULE, "module", "1"},
          {V2K_TOKEN_MATH_FUNC, "exp", "75"},
          {V2K_TOKEN_ANALOG_OP, "ddt", "104"},
          {V2K_TOKEN_DRIVER_FUNC, "driver_update", "119"},
          {V2K_TOKEN_ANALYSIS_FUNC, "analysis", "99"}}},
        {"generate genvar analog",
         false,
         {{V2K_TOKEN_GENERATE, "generate", "1"},
          {V2K_TOKEN_GENVAR, "genvar", "1"},
          {ID, "analog", "analog"}}},
        // Strings keep their escapes; a backslash before a line feed continues them.
        {"\"a\\\"b\" \"x\\\ny\"",
         false,
         {{V2K_TOKEN_STRING, "\"a\\\"b\"", "a\\\"b"}, {V2K_TOKEN_STRING, "\"xy\"", "xy"}}},
        // Comments, and the characters that start no token.
        {"a /* b * / `endif */ c // d `x\n\\ e ` 1",
         false,
         {{ID, "a", "a"},
          {ID, "c", "c"},
          {'\\', "\\", ""},
          {ID, "e", "e"},
          {'`', "`", ""},
          {UNSIGNED, "1", "1"}}},
        {std::string("a\0b", 3),
         false,
         {{ID, "a", "a"}, {V2K_TOKEN_UNDEFINED, "", ""}, {ID, "b", "b"}}},
    };
    // Once entered, the Verilog-AMS words stay reserved for the session: those cases go last.
    for (bool ams : {false, true}) {
        // The table is walked once for each mode, so a case may stand anywhere in it; mAms alone
        // decides when it runs.
        mSession->setAmsMode(ams);
        for (const Case &c : cases)
            if (c.mAms == ams)
                expectTokens(scan(c.mSource), c.mTokens, c.mSource);
    }
}

// The first end mark is followed by a blank, so it is still protected text and stays in the value.
// The second fills its line and ends the block; the line feed before it is not part of the value.
TEST_F(Lexer, ProtectedTextEndsOnlyAtALineOfItsOwn) {
    T_Scan scan = this->scan("`protected\nx y\n`endprotected \n`endprotected\nz");
    ASSERT_EQ(scan.mTokens.size(), 2u) << describe(scan.mTokens);
    EXPECT_EQ(scan.mTokens[0].mCode, V2K_TOKEN_PROTECTED_BLOCK);
    EXPECT_EQ(scan.mTokens[0].mValue, "x y\n`endprotected ");
    EXPECT_EQ(scan.mTokens[1].mText, "z");
}

TEST_F(Lexer, LinesCountInFilesAndCarriageReturnsBeforeLineFeedsVanish) {
    T_Scan scan = this->scan("a\r\nb\n\n  /* 1\n2 */ c // x\n\"s\\\nt\" \\n\r\nd\r");
    std::vector<std::pair<std::string, int32_t>> lines;
    for (const T_ScannedToken &token : scan.mTokens)
        lines.emplace_back(token.mText, token.mLine);
    // The escaped name ends at its line feed, which it counts.
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, int32_t>>{
                         {"a", 1}, {"b", 2}, {"c", 5}, {"\"st\"", 7}, {"\\n", 8}, {"d", 8}}));
    // The carriage return at the very end has no line feed after it, and still does not become
    // part of the name.
    EXPECT_EQ(scan.mTokens.back().mValue, "d");
}

TEST_F(Lexer, AStringCutByALineFeedOrTheEndIsAnErrorWhereItBegan) {
    T_Scan cut = scan("x\n\"abc\ny");
    ASSERT_EQ(cut.mTokens.size(), 3u);
    EXPECT_EQ(cut.mTokens[1].mValue, "abc");
    EXPECT_EQ(cut.mTokens[2].mText, "y");
    EXPECT_EQ(cut.mTokens[2].mLine, 3);
    EXPECT_EQ(cut.mErr, error("top.v", 2, "Illegal syntax with '\"abc'."));
    EXPECT_FALSE(cut.mOk);

    T_Scan ended = scan("\"abc");
    EXPECT_EQ(ended.mErr, error("top.v", 1, "Illegal syntax with '\"abc'."));
}

TEST_F(Lexer, DisciplineNamesComeFromTheRegisteredTest) {
    // The lambda captures nothing, so it can be passed as a plain function pointer.
    V2K_SetDisciplineTest([](const char *inName) { return std::string(inName) == "electrical"; });
    T_Scan scan = this->scan("electrical \\electrical magnetic");
    ASSERT_EQ(scan.mTokens.size(), 3u);
    EXPECT_EQ(scan.mTokens[0].mCode, V2K_TOKEN_DISCIPLINE_ID);
    // Escaping keeps a name from being a keyword, but the discipline test is still asked about it,
    // without the backslash.
    EXPECT_EQ(scan.mTokens[1].mCode, V2K_TOKEN_DISCIPLINE_ID);
    EXPECT_EQ(scan.mTokens[2].mCode, V2K_TOKEN_IDENTIFIER);
}

TEST_F(Lexer, OneScanCoversTheQueuedFilesAndTheStateGoesOnAcrossThem) {
    std::string first = file("a.v", "a /* open");
    std::string second = file("b.v", "still comment */ b\n 8'h");
    std::string third = file("c.v", "FF c");
    T_Scan scan = scanArguments({first, second, third});
    EXPECT_EQ(scan.texts(), "a b 8 'h FF c");
    EXPECT_EQ(scan.mTokens[1].mFile, second);
    EXPECT_EQ(scan.mTokens[1].mLine, 1);
    EXPECT_EQ(scan.mTokens[4].mFile, third);
    EXPECT_EQ(scan.mOut, "Analysing design file " + first + "\nAnalysing design file " + second +
                             "\nAnalysing design file " + third + "\n");

    // The next scan starts in the normal state whatever the last one left open.
    T_Scan after = this->scan("/* x");
    EXPECT_TRUE(after.mTokens.empty());
    EXPECT_EQ(this->scan("d").texts(), "d");
}

TEST_F(Lexer, AQueuedFileThatCannotBeReadIsReportedAndTheNextOneIsRead) {
    std::string gone = file("gone.v", "x");
    std::string kept = file("kept.v", "y");
    // Holds bare pointers into gone and kept, so both strings must live until the scan is over.
    std::vector<const char *> arguments = {gone.c_str(), kept.c_str()};
    const char *work = nullptr;
    mSession->reset();
    ASSERT_TRUE(mSession->queueDesignArguments(2, arguments.data(), &work));
    // The file has to exist while it is queued and be missing when the scan opens it, which is why
    // this test drives the scan by hand.
    std::filesystem::remove(gone);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(V2K_BeginScan(*mSession));
    V2K_TokenValue value = {};
    EXPECT_EQ(V2K_Lex(&value), V2K_TOKEN_IDENTIFIER);
    EXPECT_STREQ(value.mText, "y");
    EXPECT_EQ(V2K_Lex(&value), V2K_TOKEN_END_OF_INPUT);
    V2K_EndScan();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              gone + " is not a valid file\nAnalysing design file " + kept + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: File '" + gone + "' does not exist.\n");
    // The missing file marks the session as failed although the scan went on to the end of the
    // input.
    EXPECT_FALSE(mSession->parseOk());
}

} // namespace
