// The predefined operators on BIT_VECTOR and BOOLEAN arrays, STRING to C string, the print
// hooks of the predefined arrays and reports of STRING messages.
#include <string>

#include "runtime_fixture.h"

namespace {

using namespace STD;

using Vectors = RuntimeTest;

TEST_F(Vectors, LogicalOperatorsWorkFromTheLeftEndsIntoOneToN) {
    const STANDARD_BIT_VECTOR left(7, 4, false, "1010"), right(7, 4, false, "1100");
    const struct {
        STANDARD_BIT_VECTOR (*mOperator)(const STANDARD_BIT_VECTOR &, const STANDARD_BIT_VECTOR &);
        const char *mResult;
    } cases[] = {
        {builtin_and, "1 to 4 1000"},  {builtin_or, "1 to 4 1110"},  {builtin_xor, "1 to 4 0110"},
        {builtin_nand, "1 to 4 0111"}, {builtin_nor, "1 to 4 0001"}, {builtin_xnor, "1 to 4 1001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(described(c.mOperator(left, right)), c.mResult);
    EXPECT_EQ(described(builtin_and(STANDARD_BIT_VECTOR("1010"),
                                    STANDARD_BIT_VECTOR(3, 0, false, "0110"))),
              "1 to 4 0010")
        << "whatever the operands' directions";
}

TEST_F(Vectors, OperandsOfDifferentLengthsFailAndGiveZeros) {
    at(2e-9, 1);
    std::string result;
    std::string messages = messagesOf([&] {
        result = described(builtin_nor(STANDARD_BIT_VECTOR("111"), STANDARD_BIT_VECTOR("1111")));
    });
    EXPECT_EQ(result, "1 to 3 000");
    EXPECT_EQ(messages, "Assertion in BIT_VECTOR(FAILURE) at time 2000000 FS in design unit "
                        "STD.STANDARD(BODY)  \n"
                        "arguments of overloaded 'nor' operator are not of the same length\n");
}

TEST_F(Vectors, NotKeepsTheOperandsBounds) {
    EXPECT_EQ(described(builtin_not(STANDARD_BIT_VECTOR(3, 0, false, "0011"))), "3 downto 0 1100");
    VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_POSITIVE_RANGE> flags(2, 3, true);
    flags[3] = 1L;
    auto negated = builtin_not(flags);
    EXPECT_EQ(described(negated), "2 to 3 (TRUE,FALSE)");
    VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_NATURAL_RANGE> none;
    EXPECT_EQ(builtin_not(none).LENGTH(), 0);
}

TEST_F(Vectors, StringsBecomeCStrings) {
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
    EXPECT_EQ(STANDARD_REAL_VECTOR_GetStringValue(&reals, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "(0.5,+)") << "a number needs more than 30 characters of room";
    EXPECT_EQ(STANDARD_STRING_GetStringValue(nullptr, buffer, sizeof buffer), 0);
}

} // namespace
