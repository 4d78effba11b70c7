#include <gtest/gtest.h>

#include <string>

#include "expression_fixture.h"
#include "vhdl_analyser/semantics_sm/simstm.h"

namespace {

// Statements of a simultaneous statement part read where the part would read them, in package
// P with quantities X and Y.
class SimultaneousStatementTest : public ExpressionTest {
protected:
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
        gMessages.mInDesignFile = true;
        mMessages = reported([&] {
            try {
                ams_ParseSimultaneousStatement();
            } catch (const T_FileAbort &) {
                mFatal = true;
            }
        });
        gMessages.mInDesignFile = false;
        mStop = lex_TokenCode;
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

    parseStatement("x == true");
    EXPECT_NE(mMessages.find("[Error]"), std::string::npos) << mMessages;

    parseStatement("x == 1.0 tolerance 3");
    EXPECT_NE(mMessages.find("[Error]"), std::string::npos) << mMessages;

    parseStatement("begin");
    EXPECT_TRUE(mFatal);
    EXPECT_NE(mMessages.find("Syntax error"), std::string::npos) << mMessages;
}

} // namespace
