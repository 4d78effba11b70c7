// The predefined operators on BIT_VECTOR and BOOLEAN arrays, STRING to C string, the print
// hooks of the predefined arrays and reports of STRING messages.
#include <string>

#include "runtime_fixture.h"

namespace {

using namespace STD;

using Vectors = RuntimeTest;

// Read from the left, the operands pair up as (1,1), (0,1), (1,0) and (0,0), so each result is the
// operator's truth table in that order. The bounds 7 downto 4 don't carry over to the result.
TEST_F(Vectors, LogicalOperatorsWorkFromTheLeftEndsIntoOneToN) {
    const STANDARD_BIT_VECTOR left(7, 4, false, "1010"), right(7, 4, false, "1100");
    const struct {
        // This pointer type picks the array overload of each operator; the bare names also stand
        // for the versions on long.
        STANDARD_BIT_VECTOR (*mOperator)(const STANDARD_BIT_VECTOR &, const STANDARD_BIT_VECTOR &);
        const char *mResult;
    } cases[] = {
        {builtin_and, "1 to 4 1000"},  {builtin_or, "1 to 4 1110"},  {builtin_xor, "1 to 4 0110"},
        {builtin_nand, "1 to 4 0111"}, {builtin_nor, "1 to 4 0001"}, {builtin_xnor, "1 to 4 1001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(described(c.mOperator(left, right)), c.mResult);
    // Elements pair by position and not by index: 1010 and 0110, both read from the left, give
    // 0010 although one operand runs upwards and the other down to 0.
    EXPECT_EQ(described(builtin_and(STANDARD_BIT_VECTOR("1010"),
                                    STANDARD_BIT_VECTOR(3, 0, false, "0110"))),
              "1 to 4 0010")
        << "whatever the operands' directions";
}

TEST_F(Vectors, OperandsOfDifferentLengthsFailAndGiveZeros) {
    at(2e-9, 1);
    std::string result;
    // A failure is reported, but the operator still returns, so the result has to be kept from
    // inside the lambda and checked apart from the message. It has 3 elements, as many as the left
    // operand.
    std::string messages = messagesOf([&] {
        result = described(builtin_nor(STANDARD_BIT_VECTOR("111"), STANDARD_BIT_VECTOR("1111")));
    });
    EXPECT_EQ(result, "1 to 3 000");
    EXPECT_EQ(messages, "Assertion in BIT_VECTOR(FAILURE) at time 2000000 FS in design unit "
                        "STD.STANDARD(BODY)  \n"
                        "arguments of overloaded 'nor' operator are not of the same length\n");
}

// Unlike the operators with two operands, which number their result from 1, not has a single
// operand and takes over its bounds and direction.
TEST_F(Vectors, NotKeepsTheOperandsBounds) {
    EXPECT_EQ(described(builtin_not(STANDARD_BIT_VECTOR(3, 0, false, "0011"))), "3 downto 0 1100");
    VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_POSITIVE_RANGE> flags(2, 3, true);
    // Only element 3 is set; element 2 keeps its initial FALSE, so the negated array reads TRUE,
    // FALSE. An empty array stays empty.
    flags[3] = 1L;
    auto negated = builtin_not(flags);
    EXPECT_EQ(described(negated), "2 to 3 (TRUE,FALSE)");
    VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_NATURAL_RANGE> none;
    EXPECT_EQ(builtin_not(none).LENGTH(), 0);
}

TEST_F(Vectors, LogicalOperatorsOfBitsAndBooleans) {
    const struct {
        // Here the pointer type picks the overloads on long, which the objects further down reach
        // through their conversions.
        long (*mOperator)(long, long);
        const char *mTable; // results for (0,0), (0,1), (1,0), (1,1)
    } cases[] = {
        {builtin_and, "0001"}, {builtin_or, "0111"},  {builtin_nand, "1110"},
        {builtin_nor, "1000"}, {builtin_xor, "0110"}, {builtin_xnor, "1001"},
    };
    for (const auto &c : cases) {
        std::string table;
        for (long left : {0L, 1L})
            for (long right : {0L, 1L})
                table += std::to_string(c.mOperator(left, right));
        EXPECT_EQ(table, c.mTable);
    }
    STANDARD_BIT a('1'), b('0');
    STANDARD_BOOLEAN event(1L);
    EXPECT_EQ(builtin_and(a, b), 0) << "as generated code calls them, on objects";
    EXPECT_EQ(builtin_or(event, a == 1L), 1);
    EXPECT_EQ(builtin_not(b), 1);
    EXPECT_EQ(builtin_not(event), 0);
}

// The remainder takes the sign of the left operand, the modulus that of the right one: -7 is 3 *
// -2 - 1, so rem gives -1, and 3 * -3 + 2, so mod gives 2. When the division leaves nothing over,
// both are 0.
TEST_F(Vectors, IntegerRemainderModuloAndPowers) {
    const struct {
        long mLeft, mRight, mRem, mMod;
    } divisions[] = {{7, 3, 1, 1}, {-7, 3, -1, 2}, {7, -3, 1, -2}, {-7, -3, -1, -1}, {6, 3, 0, 0}};
    for (const auto &d : divisions) {
        EXPECT_EQ(builtin_rem(d.mLeft, d.mRight), d.mRem) << d.mLeft << " rem " << d.mRight;
        EXPECT_EQ(builtin_mod(d.mLeft, d.mRight), d.mMod) << d.mLeft << " mod " << d.mRight;
    }
    EXPECT_EQ(messagesOf([] { EXPECT_EQ(builtin_mod(5, 0), 0); }),
              "ERROR: STD.STANDARD: 5 mod 0 (division by zero)\n");
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 3);
    // The exponents near 2 to the 40th would take about a million million steps if the base were
    // multiplied in one by one. (1L << 40) + 1 is odd, so -1 stays -1. The last case reaches the
    // lowest INTEGER exactly, without leaving the range.
    const struct {
        long mBase, mExponent, mPower;
    } powers[] = {{2, 10, 1024},
                  {-3, 3, -27},
                  {5, 0, 1},
                  {0, 0, 1},
                  {0, 7, 0},
                  {1, 1L << 40, 1},
                  {-1, (1L << 40) + 1, -1},
                  {-2, 31, INT32_MIN}};
    for (const auto &p : powers)
        EXPECT_EQ(exponent(p.mBase, p.mExponent), p.mPower) << p.mBase << " ** " << p.mExponent;
    STANDARD_INTEGER big;
    // The true power fits no long either, so exponent has to return some other value beyond the
    // INTEGER range; the assignment to big then reports it and stores the upper bound.
    std::string messages = messagesOf([&] { big = exponent(10L, 1000000L); });
    EXPECT_EQ(big.GetValue(), INT32_MAX) << "too large for an INTEGER: reported there";
    EXPECT_NE(messages.find("out of range"), std::string::npos);
    // The type of the base decides: an integer base with a negative exponent is an error that
    // gives 0, while the real base below gives 1 / 4.
    EXPECT_EQ(messagesOf([] { EXPECT_EQ(exponent(2L, -1L), 0); }),
              "ERROR: STD.STANDARD: INTEGER 2 ** -1 (negative exponent)\n");
    EXPECT_DOUBLE_EQ(exponent(2.0, -2L), 0.25);
    EXPECT_DOUBLE_EQ(exponent(STANDARD_REAL(1.5), 2L), 2.25);
    EXPECT_EQ(exponent(STANDARD_INTEGER(3L), 2L), 9);
}

TEST_F(Vectors, StringsBecomeCStrings) {
    // The STRING is a temporary that is gone after this statement, so the text must have storage
    // of its own. The caller releases it with STANDARD_STRING_delete, which also sets the pointer
    // to null. An empty STRING still gives a real, empty C string.
    char *text = STANDARD_STRING_to_string(STANDARD_STRING(5, 7, true, "abc"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    STANDARD_STRING_delete(text);
    EXPECT_EQ(text, nullptr);
    text = STANDARD_STRING_to_string(STANDARD_STRING(""));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    STANDARD_STRING_delete(text);
}

TEST_F(Vectors, AStringMessageIsReportedAsText) {
    // The time set here, 1 ns, is what the report prints as 1000000 FS; the last argument, 0, is
    // the severity NOTE.
    solving(1e-9);
    EXPECT_EQ(messagesOf(
                  [] { STANDARD_REPORT("REPORT", "u1", "WORK.T(A)", STANDARD_STRING("done"), 0); }),
              "REPORT(NOTE) at time 1000000 FS in design unit WORK.T(A) u1 \ndone\n");
}

TEST_F(Vectors, ThePredefinedArraysPrintForTheKernel) {
    char buffer[32];
    STANDARD_STRING text("text");
    EXPECT_EQ(STANDARD_STRING_GetStringValue(&text, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "text");
    STANDARD_BIT_VECTOR bits("101");
    EXPECT_EQ(STANDARD_BIT_VECTOR_GetStringValue(&bits, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "101");
    STANDARD_REAL_VECTOR reals(0, 1, true, 0.5);
    char dump[1024]; // what the kernel's value dump passes
    EXPECT_EQ(STANDARD_REAL_VECTOR_GetStringValue(&reals, dump, sizeof dump), 9);
    EXPECT_STREQ(dump, "(0.5,0.5)");
    // With 32 bytes, 31 are left after the bracket, enough for the first number. After "(0.5,"
    // only 27 are left, so the second becomes "+", although its three characters would fit.
    EXPECT_EQ(STANDARD_REAL_VECTOR_GetStringValue(&reals, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "(0.5,+)") << "a number needs more than 30 characters of room";
    EXPECT_EQ(STANDARD_STRING_GetStringValue(nullptr, buffer, sizeof buffer), 0);
}

} // namespace
