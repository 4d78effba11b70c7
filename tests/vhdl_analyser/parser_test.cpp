/*
 * Tests the token layer below the parser: marking and replaying tokens, lookahead scans, syntax
 * errors, and the way messages and comments are tied to source positions. A test loads a text,
 * which makes its first token current, and then moves on with read or with a lookahead. The
 * scanner, the session, the messages and the node store keep their state in globals, so the
 * fixture sets them up before a test and frees the tables and the store after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/captured.h"
#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/listing.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/schema_access.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// A token as the tests compare it. Offset and line take part in the equality, so a replay that
// gives the right code at a wrong place fails.
struct T_ParsedToken {
    int mCode;
    long mOffset;
    int mLine;
    bool operator==(const T_ParsedToken &) const = default;
};

class ParserTest : public testing::Test {
protected:
    // The session options and the message state are replaced as a whole, so nothing that an
    // earlier test set or reported carries over. Both language switches are on, and a test for
    // VHDL'87 has to turn them off itself.
    void SetUp() override {
        gSession.mCommand = T_Options();
        gSession.mDefaults = T_Options();
        gMessages = T_MessageState();
        lex_Vhdl93Switch = true;
        lex_AmsSwitch = true;
        vif_InitUnitTables();
    }
    void TearDown() override {
        lex_FreeTables();
        vif_FreeStore();
    }
    // The text loaded with its first token current.
    void load(const std::string &inText) {
        // The scanner receives a pointer and a length, so the text is kept in a member and
        // outlives the caller's string while tokens are read.
        mText = inText;
        lex_SetSource(mText.data(), mText.size());
        lex_Init();
        lex_NextToken();
    }
    T_ParsedToken current() const {
        // The offset is taken from the start of the source, which makes tokens comparable without
        // regard to where the text lies in memory.
        return {lex_TokenCode, static_cast<long>(lex_TokenStart - lex_SourceStart()), lex_Line};
    }
    // Steps forward before it records, so the token that was current at the call isn't in the
    // result: after loading "x (a" a read of 2 gives '(' and 'a'.
    std::vector<T_ParsedToken> read(int inCount) {
        std::vector<T_ParsedToken> tokens;
        for (int i = 0; i < inCount; i++) {
            lex_NextToken();
            tokens.push_back(current());
        }
        return tokens;
    }

    std::string mText;
};

TEST_F(ParserTest, ReplayedTokensComeBackWithTheirPositions) {
    load("a\n(b, c)\n := d;\n e f");
    T_ParsedToken first = current();
    int32_t mark = lex_MarkTokens();
    // With 'a' current, these are '(' 'b' ',' 'c' ')'.
    std::vector<T_ParsedToken> tokens = read(5);
    // A nested mark keeps the recording when it ends.
    int32_t inner = lex_MarkTokens();
    read(1);
    lex_UnmarkTokens();
    // Going back to the outer mark must still work after the inner one has ended, and it makes 'a'
    // current again.
    lex_ReplayTokens(mark);
    EXPECT_EQ(current(), first);
    EXPECT_EQ(read(5), tokens);
    EXPECT_EQ(read(1)[0].mLine, 3);
    lex_UnmarkTokens();
    // A mark taken later has the greater number.
    EXPECT_GT(inner, mark);
}

TEST_F(ParserTest, ALookaheadInsideReplayedTokensGivesThemBackInOrder) {
    load("x (a, b) y ;");
    int32_t mark = lex_MarkTokens();
    // The recording holds '(' 'a' ',' 'b'. The tokens after 'b' haven't been read at this point.
    std::vector<T_ParsedToken> tokens = read(4);
    lex_ReplayTokens(mark);
    // The mark ends while replayed tokens are still waiting. They must be delivered all the same.
    lex_UnmarkTokens();
    lex_NextToken(); // '(' again, then a lookahead from its first element
    lex_NextToken();
    EXPECT_EQ(lex_LookAheadChoiceOrRange(), 0);
    T_ParsedToken a = current();
    EXPECT_EQ(a, tokens[1]);
    // This read gives ',' 'b' ')' 'y' and so runs from the recorded tokens into text that the
    // first pass didn't reach. The two parts must join without a lost or doubled token.
    std::vector<T_ParsedToken> rest = read(4);
    EXPECT_EQ(rest[0], tokens[2]);
    EXPECT_EQ(rest[1], tokens[3]);
    EXPECT_EQ(rest[3].mCode, TOKEN_IDENTIFIER);
    EXPECT_EQ(read(1)[0].mCode, TOKEN_SEMICOLON);
}

TEST_F(ParserTest, LookaheadsTellConstructsApart) {
    struct T_Case {
        const char *mText;
        std::function<int()> mScan;
        int mResult;
    };
    auto choice = [] { return lex_LookAheadChoiceOrRange(); };
    auto statement = [] { return lex_LookAheadStatementKind(); };
    auto named = [] { return lex_LookAheadNamedAssociation(); };
    // For a choice, 1 stands for others or a range, 0 for a name followed by a comma and -1 for a
    // lone name, whose form doesn't tell an expression from a subtype name. For a statement, 1 is
    // a signal assignment, 0 a call and 2 the AMS form with '=='. For an association list, 1 means
    // that '=>' was found.
    const T_Case cases[] = {
        {"a, b)", choice, 0},      {"others => 0)", choice, 1},  {"x)", choice, -1},
        {"1 to 3)", choice, 1},    {"a(i) <= b;", statement, 1}, {"p(a, b);", statement, 0},
        {"a == b;", statement, 2}, {"(a => 1);", named, 1},      {"(a, b);", named, 0},
    };
    for (const T_Case &test : cases) {
        load(test.mText);
        T_ParsedToken before = current();
        EXPECT_EQ(test.mScan(), test.mResult) << test.mText;
        // A scan may read as far as it likes but has to give everything back, so the current token
        // must be the same as before, including its position.
        EXPECT_EQ(current(), before) << test.mText;
    }
}

TEST_F(ParserTest, SyntaxErrorsListTheExpectedTokensOfTheLanguage) {
    // The language is set in the session and in the scanner's switches, so that both agree on
    // VHDL'87.
    gSession.mCommand.mLanguage = LANGUAGE_VHDL87;
    lex_Vhdl93Switch = false;
    lex_AmsSwitch = false;
    load("begin");
    // Five tokens of VHDL'87 and the VHDL'93 'xnor'.
    const int16_t list[] = {
        TOKEN_SEMICOLON, TOKEN_COMMA, TOKEN_DOT, TOKEN_LEFT_PAREN, 124, TOKEN_RIGHT_PAREN, 0};
    // The list of expected tokens ends with 0. The received token comes from the text, where
    // 'begin' is current.
    auto [out, err] = captured([&] { lex_SyntaxError(lex_TokenCode, nullptr, 0, list); });
    EXPECT_NE(err.find("[Failure] Syntax error: received 'begin'\n"
                       "          while expecting ';'\n"
                       "                       or ',' or '.' or '(' or ')'\n"),
              std::string::npos)
        << err;
    // A token that VHDL'87 doesn't have is left out of the list, though the caller passed it.
    EXPECT_EQ(err.find("xnor"), std::string::npos);
}

TEST_F(ParserTest, FollowUpLinesAndHiddenMessagesReachTheListing) {
    gSession.mCommand.mThreshold = SEVERITY_NOTE;
    load("entity e is\n  x := f(1);\nend;\n");
    const uint32_t call = (7u << 24) + 2, declaration = (1u << 24) + 3;
    vifNode candidate = vif_AllocPermanentNode(53);
    // The position is written straight into the node's word, and the check below shows that the
    // message code reads it from there.
    vif_Word(candidate, vif_WordIndex(53, 134)) = declaration;
    EXPECT_EQ(msg_NodePosition(candidate), declaration);
    auto [out, err] = captured([&] {
        msg_BeginGroup();
        msg_Report(SEVERITY_ERROR, call, "Expression using F is ambiguous");
        msg_SemanticError(candidate, "1) function F");
        msg_EndGroup();
        // This has the same position as the error before it, and the listing must leave it out.
        msg_Report(SEVERITY_ERROR, call, "second at the same token");
        msg_ReportListingOnly(SEVERITY_WARNING, (2u << 24) + 3, "listed only");
    });
    EXPECT_NE(err.find("\n     3: end;\n        ^\n        1) function F\n"), std::string::npos)
        << err;
    EXPECT_EQ(out.find("listed only"), std::string::npos);
    EXPECT_EQ((out + err).find("-------------------\n     3:"), std::string::npos);
    FILE *file = tmpfile();
    // The listing starts after the messages were reported, so it has to include those already
    // collected.
    listing_Start(file, "f.lis");
    while (!lex_EndOfInputFlag)
        lex_NextToken();
    captured([] { listing_Generate(); });
    listing_Finish();
    // The file position after writing is the length of the listing, so it has to be taken before
    // the rewind.
    std::string listing(static_cast<size_t>(ftell(file)), '\0');
    rewind(file);
    ASSERT_EQ(fread(listing.data(), 1, listing.size(), file), listing.size());
    fclose(file);
    EXPECT_NE(listing.find("2     |  x := f(1);\n"
                           "------+      ^\n"
                           "  (^)->[Error] Expression using F is ambiguous\n"
                           "        1) function F\n"
                           "------+\n"
                           "3     |end;\n"
                           "------+ ^\n"
                           "  (^)->[Warning] listed only\n"),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("second at the same token"), std::string::npos);
}

TEST_F(ParserTest, ANodeOfALoadedUnitIsNotShownInTheFileBeingAnalysed) {
    gSession.mCommand.mThreshold = SEVERITY_NOTE;
    load("entity e is\nend;\n");
    int32_t index = vif_AddLoadedUnit(16, "LIB", "X");
    vifNode loaded = vif_UnitBody(gVifStore.mUnits[index]);
    vif_Word(loaded, 0) = 53;
    vif_Word(loaded, vif_WordIndex(53, 134)) = (1u << 24) + 2;
    auto [out, err] = captured([&] { msg_ReportAtNode(SEVERITY_ERROR, loaded, "elsewhere"); });
    // The full output is compared, so a source line or a caret after the message would fail the
    // test.
    EXPECT_EQ(err, "ERROR: [Error] elsewhere\n");
}

// Comments read during a lookahead scan join the unit in their place when the tokens are read
// again, once each.
TEST_F(ParserTest, KeptCommentsOfALookaheadScanAreAttachedWhenReadAgain) {
    gSession.mCommand.mComments = true;
    symtab_Init();
    sem_ResetUnitState();
    sem_KeepComments = true;
    vifNode architecture = vif_AllocPermanentNode(va_architecture_body);
    // Comments are attached to the current region, so an architecture is put there and its
    // statement list can be read back.
    gAnalysis.currentRegionNode = gAnalysis.currentConstruct = architecture;
    load("x -- one\n  <= y; -- two\nz -- three");
    auto comments = [&] {
        std::vector<std::pair<std::string, uint32_t>> found;
        vif_ForEachElement(vifGet_has_stm_s(architecture), [&](vifNode inNode) {
            found.emplace_back(vif_Text(vifGet_has_str_rep(inNode)), vifGet_has_srcpos(inNode));
        });
        return found;
    };
    using Comments = std::vector<std::pair<std::string, uint32_t>>;
    // The scan passes the first comment on its way to '<=', and the next check shows that it has
    // attached nothing yet.
    EXPECT_EQ(lex_LookAheadStatementKind(), 1);
    EXPECT_EQ(comments(), Comments());
    // This reads '<=', 'y', ';' and 'z', which passes both comments. They must appear once,
    // although the scan had already met the first, with the column and line where their dashes
    // begin.
    read(4);
    EXPECT_EQ(current().mCode, TOKEN_IDENTIFIER);
    EXPECT_EQ(comments(), Comments({{" one", 3u << 24 | 1}, {" two", 9u << 24 | 2}}));
    // Outside a unit's header and ';' the analysis keeps nothing.
    sem_KeepComments = false;
    // This step passes the third comment with the switch off, so the count stays at two.
    lex_NextToken();
    EXPECT_EQ(comments().size(), 2u);
}

} // namespace
