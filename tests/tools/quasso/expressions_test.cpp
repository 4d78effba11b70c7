// The expression language of braces and results.
#include "quasso_fixture.h"

#include "tools/quasso/expressions.h"

namespace {

struct T_ExpressionCase {
    const char *mText;
    double mValue;
};

struct T_ExpressionFault {
    const char *mText;
    const char *mError;
};

class QuassoExpressionsTest : public QuassoTest {
protected:
    // Names A = 7 and LONG_1 = 0.5; anything else is unknown.
    T_QuassoNames mNames = [](const std::string &inName, double &outValue) {
        // The comparison is in upper case only, yet the tests below pass "sqr(a)" and "long_1*4".
        // They succeed because the evaluator hands over each name already in upper case.
        if (inName == "A" || inName == "LONG_1") {
            outValue = inName == "A" ? 7.0 : 0.5;
            return NAME_FOUND;
        }
        return NAME_UNKNOWN;
    };
    T_QuassoWhere mWhere = {12, "design.qsx"};
};

TEST_F(QuassoExpressionsTest, ValuesFollowTheGrammar) {
    // A suffix scales the number before it: M is 1e-3 while MEG is 1e6, so "2.5M" gives 0.0025 and
    // "2MEG" gives 2000000. An E followed by digits is an exponent instead. A sign may follow an
    // operator, as in "2*-3".
    const T_ExpressionCase cases[] = {
        {"2*(3+4)", 14.0},
        // Chains group from the left.
        {"10-3-2", 5.0},
        {"8/4/2", 1.0},
        {"10-3+2", 9.0},
        {"2+3*4", 14.0},
        {"-A*2", -14.0},
        {"+A", 7.0},
        {"2*-3", -6.0},
        {"1.5K", 1500.0},
        {"2MEG", 2e6},
        {"10*1000*1N", 1e-5},
        {"3P+1F", 3.001e-12},
        {"4U/2", 2e-6},
        {"1T/1G", 1000.0},
        {"2.5M", 2.5e-3},
        {"1E3", 1000.0},
        {"1.5E-3", 1.5e-3},
        {"0.0000001", 1e-7},
        {"1.23456789", 1.23456789},
        {"sqr(a)", 49.0},
        {"SQRT(16)", 4.0},
        {"LOG(1000)", 3.0},
        {"P10(2)", 100.0},
        {"LN(EXP(2))", 2.0},
        {"ABS(-3)", 3.0},
        {"SIN(0)+COS(0)", 1.0},
        {" ( A ) ", 7.0},
        {"long_1*4", 2.0},
    };
    for (const T_ExpressionCase &test : cases) {
        double value = 0.0;
        EXPECT_TRUE(QuassoComputeExpression(test.mText, mNames, mWhere, value)) << test.mText;
        // The tolerance is relative because some values are tiny. For "3P+1F" a fixed 1e-12 would
        // also accept 3e-12, hiding a lost 1F term of 1e-15.
        EXPECT_NEAR(value, test.mValue, 1e-12 * std::fabs(test.mValue)) << test.mText;
    }
}

TEST_F(QuassoExpressionsTest, FaultsAreReportedWithFileAndLine) {
    // Analysis errors concern the form of the text and its names, evaluation errors the numbers.
    // "A/(A-7)" has a divisor that becomes zero only once A = 7 is put in, and "EXP(1000)" exceeds
    // the range of a double. In "1NS" the N is taken as a suffix and the S is left over.
    const T_ExpressionFault cases[] = {
        {"A/0", "ERROR: Evaluation error: Divide by zero.\n"},
        {"A/(A-7)", "ERROR: Evaluation error: Divide by zero.\n"},
        {"LOG(0)", "ERROR: Evaluation error: Negative LOG parameter.\n"},
        {"LN(-1)", "ERROR: Evaluation error: Negative LN parameter.\n"},
        {"SQRT(-4)", "ERROR: Evaluation error: Negative SQRT parameter.\n"},
        {"EXP(1000)", "ERROR: Evaluation error: Value out of range.\n"},
        {"", "ERROR: Analysis error: Expression expected.\n"},
        {"A+", "ERROR: Analysis error: Expression expected.\n"},
        {"A B", "ERROR: Analysis error: Unexpected characters at end of formula.\n"},
        {"1NS", "ERROR: Analysis error: Unexpected characters at end of formula.\n"},
        {"(A", "ERROR: Analysis error: Missing closing parenthesis for expression.\n"},
        {"ABS(A", "ERROR: Analysis error: Missing closing parenthesis for function.\n"},
        {"*A", "ERROR: Analysis error: Syntax error.\n"},
        {"A;2", "ERROR: Analysis error: Unexpected characters at end of formula.\n"},
        {"MAX(A)", "ERROR: Analysis error: Unknown function.\n"},
        {"B+1", "ERROR: Analysis error: Unknown parameter.\n"},
        {"--A", "ERROR: Analysis error: Syntax error.\n"},
    };
    for (const T_ExpressionFault &test : cases) {
        double value = 0.0;
        T_Reported output = reported(
            [&] { EXPECT_FALSE(QuassoComputeExpression(test.mText, mNames, mWhere, value)); });
        EXPECT_EQ(output.err, test.mError) << test.mText;
        std::string text = test.mText;
        QuassoUpper(text);
        // The message and the position go to different streams. The formula is echoed in upper
        // case, and an empty one still gets its line, with nothing after the colon.
        EXPECT_EQ(output.out, "Line 12, File design.qsx: " + text + "\n") << test.mText;
    }
}

TEST_F(QuassoExpressionsTest, ALookupThatReportsEndsTheExpressionQuietly) {
    // NAME_REPORTED means the lookup has already told the user, so the evaluator fails without
    // adding a message. NAME_UNKNOWN differs: "B+1" above gets "Unknown parameter".
    T_QuassoNames reporting = [](const std::string &, double &) { return NAME_REPORTED; };
    double value = 0.0;
    T_Reported output =
        reported([&] { EXPECT_FALSE(QuassoComputeExpression("X+1", reporting, mWhere, value)); });
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(output.out, "");
}

TEST_F(QuassoExpressionsTest, ExpressionsHoldAtMostTheirNodePool) {
    std::string text = "1";
    // This makes 250 ones joined by 249 plus signs, 499 numbers and operators together. The extra
    // "+1" below brings them to 501, which no longer fits. The sum can be compared exactly because
    // small whole numbers add without rounding.
    for (int i = 0; i < 249; i++)
        text += "+1";
    double value = 0.0;
    EXPECT_TRUE(QuassoComputeExpression(text, mNames, mWhere, value));
    EXPECT_EQ(value, 250.0);
    text += "+1";
    T_Reported output =
        reported([&] { EXPECT_FALSE(QuassoComputeExpression(text, mNames, mWhere, value)); });
    EXPECT_EQ(output.err, "ERROR: Analysis error: Memory full.\n");
}

} // namespace
