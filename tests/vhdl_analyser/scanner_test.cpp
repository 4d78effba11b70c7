/*
 * Feeds short VHDL texts to the scanner and compares token codes, messages, token copies,
 * positions and per-character marks with fixed expectations. Most tests go through scan(), which
 * resets the session, sets the language level, reads to the end of the input and frees the tables.
 * Tests that look at scanner state between two tokens drive the scanner themselves: they set up
 * the unit tables, set the source, call lex_Init, and free the tables and the store at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/captured.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// mCodes and mTexts grow together, one entry for each token.
struct T_Scan {
    std::vector<int> mCodes;
    std::vector<std::string> mTexts; // upper-case copies
    std::string mMessages;
};

// Level 0 is VHDL'87, 1 adds the '93 words and 2 the AMS words as well. The threshold is lowered
// to notes, because some expected messages, such as the one for group at level 0, are only notes.
T_Scan scan(const std::string &inText, int inLevel = 2, bool inDirectives = false) {
    gSession.mCommand = T_Options();
    gSession.mCommand.mThreshold = SEVERITY_NOTE;
    gSession.mCommand.mDirectives = inDirectives;
    gSession.mFailed = false;
    gMessages = T_MessageState();
    lex_Vhdl93Switch = inLevel >= 1;
    lex_AmsSwitch = inLevel == 2;
    vif_InitUnitTables();
    T_Scan result;
    auto [out, err] = captured([&] {
        lex_SetSource(inText.data(), inText.size());
        lex_Init();
        while (true) {
            int code = lex_NextToken();
            // The flag is tested before the code is stored, so the call that meets the end adds no
            // token; a text with only a comment gives an empty list.
            if (lex_EndOfInputFlag)
                break;
            result.mCodes.push_back(code);
            // The text is copied into a std::string at once, as the store is freed before the
            // result is returned.
            result.mTexts.push_back(vif_Text(lex_CopyTokenUpper()));
        }
    });
    result.mMessages = out + err;
    lex_FreeTables();
    vif_FreeStore();
    // Both switches are left on whatever the level was, so a test that drives the scanner directly
    // does not inherit a lower one.
    lex_Vhdl93Switch = lex_AmsSwitch = true;
    return result;
}

TEST(ScannerTest, TokensOfEachClass) {
    // Several cases turn on context. An apostrophe opens a character literal (142) after a left
    // parenthesis, but is a tick (9) after a right one, a name or all. In 15:=0 the colon belongs
    // to the assignment sign and does not start a based literal such as 2:1010:. The sign ! gives
    // the same code as |, 11.
    struct Case {
        const char *mText;
        int mLevel;
        std::vector<int> mCodes;
    } cases[] = {
        {"Signal SIGNAL signals", 2, {108, 108, 138}},
        {"a nand b; a and b", 2, {138, 74, 138, 2, 138, 33, 138}},
        {"group", 1, {59}},
        {"x'length", 2, {138, 9, 138}},
        {"f('a') (x)'y all'z", 2, {138, 5, 142, 6, 5, 138, 6, 9, 138, 32, 9, 138}},
        {"16#FF# 2:1010: 16#F.8#E2", 2, {141, 141, 141}},
        {"15:=0", 2, {139, 8, 139}},
        {"1.5E-3 1E3", 2, {140, 139}},
        {"X\"1F\" x%1f% B\"\"", 2, {144, 144, 144}},
        {"a == b", 2, {138, 27, 138}},
        {"<= >= /= => <> ** := |!", 2, {18, 19, 15, 10, 26, 23, 8, 11, 11}},
        {"\\Ab\\ \"s\"", 2, {138, 143}},
        {"-- only a comment\n", 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mText);
        T_Scan result = scan(c.mText, c.mLevel);
        EXPECT_EQ(result.mCodes, c.mCodes) << result.mMessages;
    }
}

// The digits of a based literal and its exponent are read in either case.
TEST(ScannerTest, BasedLiteralsTakeDigitsOfEitherCase) {
    struct Case {
        const char *mText;
        int32_t mValue;
    } cases[] = {
        {"16#a#", 10}, {"16#ff#", 255}, {"16#Ab#", 171}, {"2#1010_1010#", 170},
        {"8:17:", 15}, {"16#f#e1", 1},  {"16#F#E1", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mText);
        T_Scan result = scan(c.mText);
        EXPECT_EQ(result.mCodes, std::vector<int>{141});
        EXPECT_EQ(result.mMessages, "");
        // scan() does not reset this global, so it still holds what the text's single literal
        // left. For 8:17: that is 1 * 8 + 7 = 15; in 2#1010_1010# the underscore is passed over
        // and the result is 170.
        EXPECT_EQ(lex_BasedValue, c.mValue);
    }
}

// An apostrophe after a reserved word that names an attribute is a tick; after other reserved
// words it opens a character literal.
TEST(ScannerTest, AnAttributeNamedByAReservedWordTakesAnotherAttribute) {
    // This word keeps its reserved code even after a tick, while reverse_range is a plain
    // identifier (138). A blank before the apostrophe does not decide: t'range 'left gives a tick,
    // range 'a' a literal.
    const int kRange = 92;
    const int kTo = 111;
    struct Case {
        const char *mText;
        std::vector<int> mCodes;
    } cases[] = {
        {"t'range'left", {138, 9, kRange, 9, 138}},
        {"x'reverse_range'high", {138, 9, 138, 9, 138}},
        {"t'range 'left", {138, 9, kRange, 9, 138}},
        {"character range 'a' to 'z'", {138, kRange, 142, kTo, 142}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mText);
        T_Scan result = scan(c.mText);
        EXPECT_EQ(result.mCodes, c.mCodes) << result.mMessages;
        EXPECT_EQ(result.mMessages, "");
    }
}

// A fault is reported without ending the scan, and the codes show where it resumes. An unfinished
// string yields no token and scanning goes on with the next line, a bad digit still leaves a bit
// string (144), and a strange character is dropped. Below level 2, == falls apart into two =
// tokens (14).
TEST(ScannerTest, LexicalFaultsAreReportedAndScannedPast) {
    struct Case {
        const char *mText;
        int mLevel;
        std::vector<int> mCodes;
        const char *mMessage;
    } cases[] = {
        {"group", 0, {138}, "[Note] 'group' is a VHDL'93 keyword, try not to use it"},
        {"nature", 1, {138}, "[Note] 'nature' is a VHDL_AMS keyword, try not to use it"},
        {"a == b",
         1,
         {138, 14, 14, 138},
         "'==' is a VHDL_AMS token: maybe you forgot to use option -kANALOG ?"},
        {"16#FF: x", 2, {141, 138}, "Missing a '#'"},
        {"17#1# x", 2, {141, 141, 138}, "Base '17' should be in the range 2 to 16"},
        {"1E ", 2, {139}, "Literal has illegal or missing digits"},
        {"B\"012\"", 2, {144}, "Digit '2' should be '0' or '1'"},
        {"O\"8\"", 2, {144}, "Digit '8' should be in the range '0' to '7'"},
        {"X\"G\"", 2, {144}, "Digit 'G' is not hexadecimal"},
        {"_a", 2, {138}, "Leading underscore not allowed"},
        {"a__b c", 2, {138, 138}, "Multiple consecutive underscore not allowed"},
        {"a_ c", 2, {138, 138}, "Trailing underscore not allowed"},
        {"\"abc\nx", 2, {138}, "Non ending string before END_OF_LINE"},
        {"f('\nx", 2, {138, 5, 138}, "Non ending string before END_OF_LINE"},
        {"\\ab\nx", 2, {138}, "Non ending extended identifier before END_OF_LINE"},
        {"%a\"b%", 2, {143}, "Cannot use '\"' when using percent sign as string delimiter"},
        {"f('ab", 2, {138, 5, 142}, "Missing ending \"'\""},
        {"a ? b", 2, {138, 138}, "Strange char in source text (ASCII (63))"},
        {"\"\xe9\"", 0, {143}, "Strange char in source text (ASCII (233)) interpreted as \"i\" "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mText);
        T_Scan result = scan(c.mText, c.mLevel);
        EXPECT_EQ(result.mCodes, c.mCodes) << result.mMessages;
        EXPECT_NE(result.mMessages.find(c.mMessage), std::string::npos) << result.mMessages;
    }
}

TEST(ScannerTest, CopiesKeepQuotedTextsAndUpperCaseTheRest) {
    struct Case {
        const char *mText;
        int mLevel;
        // Percent delimiters become quotes and a doubled delimiter becomes a single one, so %a%%b%
        // is copied as "a%b". Bit strings are still upper-cased, and so are Latin-1 letters: \xe9
        // turns into \xc9.
        const char *mCopy;
    } cases[] = {
        {"x%1f%", 2, "X\"1F\""}, {"\"a\"\"b\"", 2, "\"a\"b\""}, {"%a%%b%", 2, "\"a%b\""},
        {"\\Ab\\", 2, "\\Ab\\"}, {"caf\xe9", 2, "CAF\xc9"},     {"counter_1", 2, "COUNTER_1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mText);
        T_Scan result = scan(c.mText, c.mLevel);
        ASSERT_EQ(result.mTexts.size(), 1u) << result.mMessages;
        EXPECT_EQ(result.mTexts[0], c.mCopy);
    }
}

TEST(ScannerTest, DirectivesSkipRegionsOnlyWithTheOption) {
    // With the option b and c are skipped, leaving a, d and e; without it all five names come
    // through. Case and extra blanks do not matter in a directive, but translate_offx is not one,
    // so e is kept.
    const char *text = "a -- pragma translate_off\nb c\n--pragma   Translate_On\nd\n"
                       "-- pragma translate_offx\ne\n";
    EXPECT_EQ(scan(text, 2, true).mCodes, (std::vector<int>{138, 138, 138}));
    EXPECT_EQ(scan(text, 2, false).mCodes, (std::vector<int>{138, 138, 138, 138, 138}));
}

TEST(ScannerTest, PositionsAndMarksFollowTheText) {
    vif_InitUnitTables();
    std::string text = "entity e is\n  -- c\n  x";
    lex_SetSource(text.data(), text.size());
    lex_Init();
    EXPECT_EQ(lex_NextToken(), 52);
    EXPECT_EQ(lex_TokenPosition(), (1u << 24) + 1);
    EXPECT_STREQ(vif_Text(lex_CopyTokenText()), "entity");
    lex_NextToken();
    lex_NextToken();
    EXPECT_EQ(lex_NextToken(), 138);
    EXPECT_EQ(lex_TokenPosition(), (3u << 24) + 3);
    // The marks are indexed by offset in the source. Offsets 0 and 1 lie in entity, the second one
    // continuing the word; the comment starts at 14, and 16 is the blank after its dashes.
    EXPECT_EQ(lex_Marks[0] & kLexMarkKeyword, kLexMarkKeyword);
    EXPECT_EQ(lex_Marks[1], kLexMarkKeyword | kLexMarkContinues);
    EXPECT_EQ(lex_Marks[14] & kLexMarkComment, kLexMarkComment);
    EXPECT_EQ(lex_Marks[16] & kLexMarkContinues, 0);
    // This text comes back in upper case, whereas lex_CopyTokenText above kept the source's
    // spelling.
    EXPECT_STREQ(vif_Text(lex_LexemeTextAt(lex_UnitTextStart)), "ENTITY");
    lex_FreeTables();
    vif_FreeStore();
}

TEST(ScannerTest, AColumnBeyond255Wraps) {
    vif_InitUnitTables();
    std::string text = std::string(255, ' ') + "x";
    lex_SetSource(text.data(), text.size());
    lex_Init();
    EXPECT_EQ(lex_NextToken(), 138);
    EXPECT_EQ(lex_TokenPosition(), 1u);
    lex_FreeTables();
    vif_FreeStore();
}

TEST(ScannerTest, BasedValuesWrapAsUnsigned32Bit) {
    vif_InitUnitTables();
    // The first literal is 2^32 + 5, of which 32 bits keep 5. The second checks that nothing is
    // carried over: 1111 in base 2 is 15.
    std::string text = "16#1_0000_0005# 2#1111#";
    lex_SetSource(text.data(), text.size());
    lex_Init();
    EXPECT_EQ(lex_NextToken(), 141);
    EXPECT_EQ(lex_BasedValue, 5);
    EXPECT_EQ(lex_NextToken(), 141);
    EXPECT_EQ(lex_BasedValue, 15);
    lex_FreeTables();
    vif_FreeStore();
}

} // namespace
