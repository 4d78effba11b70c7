/*
 * Feeds short pieces of source text to the parser of simultaneous statements and checks the nodes
 * it builds, the messages it gives and the token it stops on. Each text goes through
 * parseStatement, which scans it, parses one statement into gAnalysis.currentStatementList and
 * returns the last entry of that list. Messages, the abort flag and the stop token stay in the
 * fixture until the next call overwrites them, so a test must look at them before it parses again.
 * The list itself is not emptied between calls, so statements pile up within a test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "expression_fixture.h"
#include "vhdl_analyser/semantics_sm/simstm.h"

namespace {

// Statements of a simultaneous statement part read where the part would read them, in package
// P with quantities X and Y.
class SimultaneousStatementTest : public ExpressionTest {
protected:
    // The base fixture and the analysis must be set up before the quantities are declared. The
    // node of X is kept so that a test can check which object a parsed name resolved to, and the
    // list is new for each test.
    void SetUp() override {
        ExpressionTest::SetUp();
        beginWithFix(FIXTURE_AMS);
        mX = declareObject(va_free_quantity_decl, "X", gAnalysis.realType);
        declareObject(va_free_quantity_decl, "Y", gAnalysis.realType);
        gAnalysis.currentStatementList = vif_NewList(va_ITEM);
    }
    // The last statement of the list after the text, with the messages in mMessages.
    vifNode parseStatement(const std::string &inText) {
        scan(inText);
        // The flag is on just while the parser runs; it is cleared below after an abort as well,
        // since the abort is caught inside the lambda.
        gMessages.mInDesignFile = true;
        mFatal = false;
        mMessages = reported([&] {
            // Catching the abort inside the lambda lets reported return normally, so the messages
            // given before the abort are kept.
            try {
                ams_ParseSimultaneousStatement();
            } catch (const T_FileAbort &) {
                mFatal = true;
            }
        });
        gMessages.mInDesignFile = false;
        // The texts are written without their closing semicolon, and after a complete statement
        // the tests expect that token to be current, not yet consumed.
        mStop = lex_TokenCode;
        // When the parser adds nothing, this yields the statement of an earlier call, or the null
        // node if the list is empty.
        vifNode found = kVifNullNode;
        vif_ForEachElement(gAnalysis.currentStatementList, [&](vifNode inNode) { found = inNode; });
        return found;
    }
    vifNode mX = kVifNullNode;
    std::string mMessages;
    bool mFatal = false;
    int16_t mStop = 0;
};

TEST_F(SimultaneousStatementTest, SimpleStatementsTheirPurityAndTolerance) {
    vifNode plain = parseStatement("x == y * 2.0");
    ASSERT_EQ(vif_KindOf(plain), va_simple_simultaneous_stm);
    EXPECT_EQ(mMessages, "");
    EXPECT_EQ(mStop, TOKEN_SEMICOLON);
    EXPECT_EQ(vifGet_has_obj_def(vifGet_has_left_exp(plain)), mX);
    EXPECT_EQ(vifGet_has_pureness(plain), vifEnum::Pure);
    EXPECT_EQ(vifGet_has_tolerance(plain), kVifNullNode);

    vifNode impure = parseStatement("impure x == 1.0 tolerance \"t\"");
    // A failed parse would hand back the earlier statement again, so a new node has to be proved
    // before its fields are checked.
    ASSERT_NE(impure, plain);
    ASSERT_EQ(vif_KindOf(impure), va_simple_simultaneous_stm);
    EXPECT_EQ(mMessages, "");
    EXPECT_EQ(vifGet_has_pureness(impure), vifEnum::Impure);
    EXPECT_EQ(vif_KindOf(vifGet_has_tolerance(impure)), va_tolerance);
}

TEST_F(SimultaneousStatementTest, NullAndRefusedStatements) {
    vifNode null = parseStatement("null");
    EXPECT_EQ(vif_KindOf(null), va_simultaneous_null_stm);
    EXPECT_EQ(mMessages, "");
    EXPECT_EQ(mStop, TOKEN_SEMICOLON);

    // Both errors here are ones of type: a boolean set equal to a real quantity, then a number
    // where the tolerance takes a string.
    parseStatement("x == true");
    EXPECT_NE(mMessages.find("[Error]"), std::string::npos) << mMessages;

    parseStatement("x == 1.0 tolerance 3");
    EXPECT_NE(mMessages.find("[Error]"), std::string::npos) << mMessages;

    // No simultaneous statement starts with begin, so this is a syntax error that aborts the parse
    // instead of a plain message.
    parseStatement("begin");
    EXPECT_TRUE(mFatal);
    EXPECT_NE(mMessages.find("Syntax error"), std::string::npos) << mMessages;
}

TEST_F(SimultaneousStatementTest, SimultaneousIfKeepsItsAlternativesInOrder) {
    vifNode statement = parseStatement("if x > 0.0 use x == 1.0; y == 2.0;\n"
                                       "elsif y > 0.0 use null;\n"
                                       "else y == x; end use");
    ASSERT_EQ(vif_KindOf(statement), va_simultaneous_if_stm);
    EXPECT_EQ(mMessages, "");
    EXPECT_EQ(mStop, TOKEN_SEMICOLON);
    std::vector<vifNode> alternatives;
    vif_ForEachElement(vifGet_has_alternative_s(statement),
                       [&](vifNode inNode) { alternatives.push_back(inNode); });
    ASSERT_EQ(alternatives.size(), 3U);
    const int kinds[] = {va_simple_simultaneous_stm, va_simultaneous_null_stm,
                         va_simple_simultaneous_stm};
    // The if part holds two equations, the elsif part one null statement and the else part one
    // equation; kinds above gives the kind of the first statement in each.
    const int counts[] = {2, 1, 1};
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vif_KindOf(alternatives[i]), va_cond_alternative);
        EXPECT_EQ(count(vifGet_has_stm_s(alternatives[i])), counts[i]);
        EXPECT_EQ(vif_KindOf(first(vifGet_has_stm_s(alternatives[i]))), kinds[i]);
    }
    EXPECT_NE(vifGet_has_condition(alternatives[0]), kVifNullNode);
    EXPECT_NE(vifGet_has_condition(alternatives[1]), kVifNullNode);
    // Only the else alternative has no condition.
    EXPECT_EQ(vifGet_has_condition(alternatives[2]), kVifNullNode);
    // The statements went to the alternatives, not to the enclosing list.
    EXPECT_EQ(count(gAnalysis.currentStatementList), 1);
}

TEST_F(SimultaneousStatementTest, SimultaneousCaseChoosesItsStatementPart) {
    vifNode statement = parseStatement("case x > 0.0 use\n"
                                       "  when true => near : x == 1.0;\n"
                                       "  when others => y == 0.0; x == y;\n"
                                       "end case");
    ASSERT_EQ(vif_KindOf(statement), va_simultaneous_case_stm);
    EXPECT_EQ(mMessages, "");
    EXPECT_EQ(mStop, TOKEN_SEMICOLON);
    EXPECT_NE(vifGet_has_case_exp(statement), kVifNullNode);
    // An alternative standing for values of another shares that one's statements.
    std::set<vifList> parts;
    int statements = 0;
    vif_ForEachElement(vifGet_has_alternative_s(statement), [&](vifNode inAlternative) {
        // The insertion succeeds once per distinct list, so a shared part is not counted twice: 1
        // statement for true plus 2 for others makes 3.
        if (parts.insert(vifGet_has_stm_s(inAlternative)).second)
            statements += count(vifGet_has_stm_s(inAlternative));
    });
    EXPECT_EQ(parts.size(), 2U);
    EXPECT_EQ(statements, 3);
    // Just one statement carries a label, near, so the search through the alternatives ends with
    // that one whatever their order.
    vifNode labelled = kVifNullNode;
    vif_ForEachElement(vifGet_has_alternative_s(statement), [&](vifNode inAlternative) {
        vif_ForEachElement(vifGet_has_stm_s(inAlternative), [&](vifNode inStatement) {
            if (vifGet_has_label(inStatement) != kVifNullNode)
                labelled = inStatement;
        });
    });
    ASSERT_EQ(vif_KindOf(labelled), va_simple_simultaneous_stm);
    // Label and statement must point at each other.
    EXPECT_EQ(vifGet_has_labeled_stm(vifGet_has_label(labelled)), labelled);
    // The depth has to be back at 0 once the case statement is complete.
    EXPECT_EQ(gAnalysis.sequentialDepth, 0);

    // The choice is boolean, and without false or others the alternatives do not cover its values.
    parseStatement("case x > 0.0 use when true => null; end case");
    EXPECT_NE(mMessages.find("[Error]"), std::string::npos) << mMessages;
}

TEST_F(SimultaneousStatementTest, StatementsThatAreNotSimultaneousAreRefused) {
    struct T_Case {
        const char *mText;
        bool mFatal;
        const char *mMessage;
    };
    // The first two cases hold a signal or variable assignment, which is reported while parsing
    // goes on. The other three have a wrong keyword, then for use or a wrong word after end, and
    // abort.
    const T_Case cases[] = {
        {"if x > 0.0 use x <= 1.0; end use", false,
         "Illegal statement : a simultaneous statement is expected here"},
        {"case x > 0.0 use when true => y := 1.0; when false => null; end case", false,
         "Illegal statement : a simultaneous statement is expected here"},
        {"if x > 0.0 use x == 1.0; end if", true, "Syntax error"},
        {"case x > 0.0 use when true => null; end when", true, "Syntax error"},
        {"if x > 0.0 then x == 1.0; end use", true, "Syntax error"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mText);
        parseStatement(c.mText);
        EXPECT_EQ(mFatal, c.mFatal);
        EXPECT_NE(mMessages.find(c.mMessage), std::string::npos) << mMessages;
    }
}

TEST_F(SimultaneousStatementTest, ProceduralStatementsOpenARegionOfTheirOwn) {
    // The number is read before the parse because a procedural without a label takes its name from
    // it: with 7 the label would be _P7.
    int label = gAnalysis.nextProcessLabel;
    // The name after end procedural draws no message here, although the statement has no label of
    // its own.
    vifNode statement = parseStatement("impure procedural is\n"
                                       "  variable v : real := 1.0;\n"
                                       "begin\n"
                                       "  v := v * 2.0;\n"
                                       "end procedural anything");
    ASSERT_EQ(vif_KindOf(statement), va_simultaneous_procedural_stm);
    EXPECT_EQ(mMessages, "");
    EXPECT_EQ(mStop, TOKEN_SEMICOLON);
    EXPECT_EQ(vifGet_has_pureness(statement), vifEnum::Impure);
    EXPECT_EQ(count(vifGet_has_decl_s(statement)), 1);
    EXPECT_EQ(count(vifGet_has_stm_s(statement)), 1);
    vifNode labelDecl = vifGet_has_label(statement);
    ASSERT_NE(labelDecl, kVifNullNode);
    EXPECT_EQ(vif_Text(vifGet_has_simple_name(vifGet_has_id(labelDecl))),
              "_P" + std::to_string(label));
    // The variable is gone with the procedural's region.
    parseStatement("x == v");
    EXPECT_NE(mMessages.find("Name V is unknown"), std::string::npos) << mMessages;

    // Without a leading keyword the procedural counts as pure, and both the word is and the
    // declarations may be left out.
    vifNode pure = parseStatement("procedural begin end procedural");
    ASSERT_EQ(vif_KindOf(pure), va_simultaneous_procedural_stm);
    EXPECT_EQ(vifGet_has_pureness(pure), vifEnum::Pure);
    EXPECT_EQ(mMessages, "");

    // Files cannot be declared in a procedural.
    parseStatement("procedural is file f : text; begin end procedural");
    EXPECT_TRUE(mFatal);
}

} // namespace
