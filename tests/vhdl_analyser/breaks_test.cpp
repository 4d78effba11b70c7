/*
 * Parses VHDL-AMS break statements against a few declared objects and inspects the nodes and
 * messages that result. Each test hands a text to parseBreak, which scans it, runs the parser
 * under message capture and returns the newest entry of the current statement list. The depth in
 * the shared analysis state selects the sequential or the concurrent form, so it must be set
 * before parsing. The messages and the token where parsing stopped describe the latest call alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "expression_fixture.h"
#include "vhdl_analyser/semantics_sm/breaks.h"

namespace {

// Break statements read where a statement sequence would read them, in package P with
// quantities Q1 and Q2 and signal S; outside a sequence they are concurrent statements.
class BreakTest : public ExpressionTest {
protected:
    void SetUp() override {
        ExpressionTest::SetUp();
        beginWithFix(FIXTURE_AMS);
        mQ1 = declareObject(va_free_quantity_decl, "Q1", gAnalysis.realType);
        mQ2 = declareObject(va_free_quantity_decl, "Q2", gAnalysis.realType);
        declareObject(va_signal_decl, "S", gAnalysis.realType);
        // parseBreak picks its result from the end of this list, so the list must exist before the
        // first parse.
        gAnalysis.currentStatementList = vif_NewList(va_ITEM);
        gAnalysis.sequentialDepth = 1;
    }
    // The statement the text gives, with the messages in mMessages.
    vifNode parseBreak(const std::string &inText) {
        scan(inText);
        vifNode statement = kVifNullNode;
        mMessages = reported([&] {
            // The statement is fetched from the list, not from this call. Nothing here clears the
            // list between calls, so a parse that appended nothing would yield the previous
            // statement.
            sem_ParseBreakStatement();
            statement = last(gAnalysis.currentStatementList);
        });
        // Copied at once, because the next scan overwrites the global token.
        mStop = lex_TokenCode;
        return statement;
    }
    // Overwrites found at each element, so an empty list gives the null node.
    static vifNode last(vifList inList) {
        vifNode found = kVifNullNode;
        vif_ForEachElement(inList, [&](vifNode inNode) { found = inNode; });
        return found;
    }
    static vifNode objectOf(vifNode inName) { return vifGet_has_obj_def(inName); }
    vifNode mQ1 = kVifNullNode;
    vifNode mQ2 = kVifNullNode;
    std::string mMessages;
    int16_t mStop = 0;
};

TEST_F(BreakTest, ABareBreakHasNoElementsAndNoCondition) {
    vifNode statement = parseBreak("break");
    ASSERT_EQ(vif_KindOf(statement), va_break_stm);
    EXPECT_EQ(mMessages, "");
    EXPECT_EQ(count(vifGet_has_break_elem_s(statement)), 0);
    EXPECT_EQ(vifGet_has_condition(statement), kVifNullNode);
    // The text ends without a semicolon of its own. Stopping on that token shows that the parser
    // took the whole statement and left the terminator unread.
    EXPECT_EQ(mStop, TOKEN_SEMICOLON);
}

TEST_F(BreakTest, ElementsNameTheirQuantitiesAndTakeTheirTypes) {
    // The first element has a selector: Q1 selects and Q2 receives 1.0. The second has none, so Q1
    // itself receives 2.0.
    vifNode statement = parseBreak("break for q1 use q2 => 1.0, q1 => 2.0 when true");
    ASSERT_EQ(vif_KindOf(statement), va_break_stm);
    EXPECT_EQ(mMessages, "");
    ASSERT_EQ(count(vifGet_has_break_elem_s(statement)), 2);
    vifNode selected = first(vifGet_has_break_elem_s(statement));
    vifNode plain = last(vifGet_has_break_elem_s(statement));
    EXPECT_EQ(objectOf(vifGet_has_select_qty_name(selected)), mQ1);
    EXPECT_EQ(objectOf(vifGet_has_quantity_name(selected)), mQ2);
    EXPECT_EQ(vifGet_has_select_qty_name(plain), kVifNullNode);
    EXPECT_EQ(objectOf(vifGet_has_quantity_name(plain)), mQ1);
    vifNode value = vifGet_has_associated_exp(plain);
    ASSERT_NE(value, kVifNullNode);
    EXPECT_EQ(vif_KindOf(value), va_numeric_value);
    EXPECT_NE(vifGet_has_condition(statement), kVifNullNode);
    EXPECT_EQ(mStop, TOKEN_SEMICOLON);
}

TEST_F(BreakTest, ElementsNamingOtherThanQuantitiesAreRefused) {
    struct T_Case {
        const char *mText;
        const char *mMessage;
    };
    // The two rows that give just the severity tag are met by any error message.
    const T_Case cases[] = {
        {"break s => 1.0", "Illegal name : S should refer to a quantity declaration"},
        {"break for s use q1 => 1.0", "Illegal name : S should refer to a quantity declaration"},
        {"break real => 1.0",
         "Illegal name : a reference to a quantity declaration is expected here"},
        {"break nowhere => 1.0", "Name NOWHERE is unknown"},
        {"break q1 => 1.0 when 1.0", "[Error]"},
        // The value takes the break quantity's type.
        {"break q1 => true", "[Error]"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mText);
        int before = count(gAnalysis.currentStatementList);
        vifNode statement = parseBreak(c.mText);
        EXPECT_NE(mMessages.find(c.mMessage), std::string::npos) << mMessages;
        // A refused break is still appended, so the list grows by one per case and the node
        // returned belongs to this case.
        ASSERT_EQ(count(gAnalysis.currentStatementList), before + 1);
        // Holds for the first four rows, where the quantity name is refused and its element
        // dropped. The row with a bad condition contains "when" and the row with a boolean value
        // lacks "=> 1.0", so neither is held to an empty element list.
        if (std::string(c.mText).find("=> 1.0") != std::string::npos &&
            std::string(c.mText).find("when") == std::string::npos) {
            EXPECT_EQ(count(vifGet_has_break_elem_s(statement)), 0);
        }
    }
}

TEST_F(BreakTest, ConcurrentBreaksHaveASensitivityList) {
    // Overrides the depth of 1 from SetUp, which makes the parser build the concurrent node and
    // accept an "on" list.
    gAnalysis.sequentialDepth = 0;
    vifNode statement = parseBreak("break for q1 use q2 => 1.0, q1 => 0.0 on s when q1 > 1.0;");
    ASSERT_EQ(vif_KindOf(statement), va_concurrent_break_stm);
    EXPECT_EQ(mMessages, "");
    EXPECT_EQ(mStop, TOKEN_SEMICOLON);
    EXPECT_EQ(count(vifGet_has_break_elem_s(statement)), 2);
    EXPECT_EQ(count(vifGet_has_sensitive_s(statement)), 1);
    EXPECT_NE(vifGet_has_condition(statement), kVifNullNode);

    vifNode sensitive = parseBreak("break on s;");
    ASSERT_EQ(vif_KindOf(sensitive), va_concurrent_break_stm);
    EXPECT_EQ(mMessages, "");
    EXPECT_EQ(count(vifGet_has_break_elem_s(sensitive)), 0);
    EXPECT_EQ(vifGet_has_condition(sensitive), kVifNullNode);

    parseBreak("break on q1;");
    EXPECT_NE(mMessages.find("Q1 is not a signal"), std::string::npos) << mMessages;
}

} // namespace
