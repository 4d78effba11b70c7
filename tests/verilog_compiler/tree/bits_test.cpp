// The operators on four-state bit strings.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tree_fixture.h"

namespace {

// Checks functions that work on bit strings written as text, one character out of 0, 1, x and z
// per bit with the highest bit first. Most checks are table entries holding a name, a deferred
// call and the expected text; expectAll runs each call and hands the returned string to bitsTaken,
// which copies and frees it. Functions that return a character, an integer or a truth value are
// compared directly. The tables also fix result widths and the case of the unknown digit, so "x"
// and "X" are different results here.
class Bits : public TreeTest {};

// Takes over the operator's result and frees it after copying. A null result becomes "(null)",
// because a std::string must not be built from a null pointer and the tables need a text to
// compare with.
std::string bitsTaken(char *inOwned) {
    std::string result = inOwned != nullptr ? inOwned : "(null)";
    V2K_Free(inOwned);
    return result;
}

struct BitsCase {
    const char *mName;
    // Kept as a function so that the operator runs inside expectAll, and its result is freed there
    // straight away.
    std::function<char *()> mOperation;
    std::string mExpected;
};

void expectAll(std::initializer_list<BitsCase> inCases) {
    for (const BitsCase &test : inCases)
        EXPECT_EQ(bitsTaken(test.mOperation()), test.mExpected) << test.mName;
}

TEST_F(Bits, NumberTextsGiveTheirBitsAtTheirSize) {
    int isSigned = 0;
    // The size decides the width: 4'hFF keeps the low four bits, 'b101 without a size gets 32, and
    // a leading z digit fills 8'hz to the top while 8'h1z is padded with zeros. The 70-bit decimal
    // is 2^69, too large for a 64-bit integer. A text without a base gives null, and the digit 8
    // in octal gives three unknown bits.
    expectAll({
        {"8'hz", [] { return V2K_BitsFromNumber("8'hz", nullptr); }, "zzzzzzzz"},
        {"8'h1z", [] { return V2K_BitsFromNumber("8'h1z", nullptr); }, "0001zzzz"},
        {"4'hFF", [] { return V2K_BitsFromNumber("4'hFF", nullptr); }, "1111"},
        {"'b101", [] { return V2K_BitsFromNumber("'b101", nullptr); },
         std::string(29, '0') + "101"},
        {"12'sd5", [&] { return V2K_BitsFromNumber("12'sd5", &isSigned); }, "000000000101"},
        {"8'd000", [] { return V2K_BitsFromNumber("8'd000", nullptr); }, "00000000"},
        {"8'dx", [] { return V2K_BitsFromNumber("8'dx", nullptr); }, "xxxxxxxx"},
        {"2^69", [] { return V2K_BitsFromNumber("70'd590295810358705651712", nullptr); },
         "1" + std::string(69, '0')},
        {"4'o7", [] { return V2K_BitsFromNumber("4'o7", nullptr); }, "0111"},
        {"octal 8", [] { return V2K_BitsFromOctal("8"); }, "xxx"},
        {"no base", [] { return V2K_BitsFromNumber("12", nullptr); }, "(null)"},
        {"ab", [] { return V2K_BitsFromString("ab"); }, "0110000101100010"},
    });
    // Written by the 12'sd5 case through the captured reference, so it can be read only after
    // expectAll has returned.
    EXPECT_EQ(isSigned, 1);
}

// Addition and subtraction keep the operand width and drop the carry, so 1111 + 0001 is 0000 and 2
// - 3 is 1111. Increment and negate return one digit more than they were given. When all digits
// wrap to zero, as for 11 or the negation of 0000, that extra digit is the carry 1.
TEST_F(Bits, ArithmeticOfKnownBits) {
    // A product is as wide as both operands together, 13 * 2 giving 011010, but a zero product is
    // a single 0. Division also shortens a zero quotient to one digit, and a zero dividend is
    // decided before a zero divisor, so 0000/0000 is 0 while 0101/0000 is x. For the huge
    // exponent, powers of 3 repeat every 64 steps modulo 256, so 3 ** (2^32 - 1) is the inverse of
    // 3: 171, or 10101011, since 3 * 171 = 513 = 2 * 256 + 1.
    expectAll({
        {"1111+0001", [] { return V2K_BitsAdd("1111", "0001", '0'); }, "0000"},
        {"0000+0000+1", [] { return V2K_BitsAdd("0000", "0000", '1'); }, "0001"},
        {"widths differ", [] { return V2K_BitsAdd("01", "001", '0'); }, "(null)"},
        {"0010-0011", [] { return V2K_BitsSubtract("0010", "0011", '0'); }, "1111"},
        {"0111-0010", [] { return V2K_BitsSubtract("0111", "0010", '0'); }, "0101"},
        // The new first character repeats the new top bit.
        {"increment 0111", [] { return V2K_BitsIncrement("0111"); }, "11000"},
        {"increment 0100", [] { return V2K_BitsIncrement("0100"); }, "00101"},
        {"increment 11", [] { return V2K_BitsIncrement("11"); }, "100"},
        {"negate 0011", [] { return V2K_BitsNegate("0011"); }, "11101"},
        {"negate 0000", [] { return V2K_BitsNegate("0000"); }, "10000"},
        {"negate empty", [] { return V2K_BitsNegate(""); }, "(null)"},
        {"11*11", [] { return V2K_BitsMultiply("11", "11"); }, "1001"},
        {"101*000", [] { return V2K_BitsMultiply("101", "000"); }, "0"},
        {"1101*10", [] { return V2K_BitsMultiply("1101", "10"); }, "011010"},
        {"10**11 in 6", [] { return V2K_BitsPower("10", "11", 6); }, "001000"},
        {"0**0", [] { return V2K_BitsPower("0", "0", 4); }, "1"},
        {"0**1", [] { return V2K_BitsPower("00", "1", 4); }, "0"},
        {"101**0", [] { return V2K_BitsPower("101", "0", 4); }, "1"},
        {"11**101 in 8", [] { return V2K_BitsPower("11", "101", 8); }, "11110011"},
        // 3 ** (2^32 - 1) in 8 bits: the exponent's width costs no memory.
        {"11**ffffffff", [] { return V2K_BitsPower("11", std::string(32, '1').c_str(), 8); },
         "10101011"},
        {"1100/0011", [] { return V2K_BitsDivide("1100", "0011"); }, "0100"},
        {"0011/1100", [] { return V2K_BitsDivide("0011", "1100"); }, "0"},
        {"0101/0110", [] { return V2K_BitsDivide("0101", "0110"); }, "0"},
        {"0101/0000", [] { return V2K_BitsDivide("0101", "0000"); }, "x"},
        {"0000/0000", [] { return V2K_BitsDivide("0000", "0000"); }, "0"},
        {"100000/11", [] { return V2K_BitsDivide("100000", "11"); }, "001010"},
        {"1101%0100", [] { return V2K_BitsModulo("1101", "0100"); }, "0001"},
        {"0110%0011", [] { return V2K_BitsModulo("0110", "0011"); }, "0000"},
        {"0101%0000", [] { return V2K_BitsModulo("0101", "0000"); }, "x"},
        {"0000%0000", [] { return V2K_BitsModulo("0000", "0000"); }, "0000"},
    });
}

TEST_F(Bits, ComparisonsAndEquality) {
    // The last argument of the ordering functions selects signed comparison: 1000 is -8 and below
    // 7 when signed, but 8 and above it when not. For the equality functions it selects the case
    // form, which compares x and z as plain digits, ignores letter case and always yields 0 or 1.
    // Ordering strings of different widths gives null.
    expectAll({
        {"1000<0111 signed", [] { return V2K_BitsLess("1000", "0111", 1); }, "1"},
        {"1000<0111 unsigned", [] { return V2K_BitsLess("1000", "0111", 0); }, "0"},
        {"0101<0101", [] { return V2K_BitsLess("0101", "0101", 0); }, "0"},
        {"0101<=0101", [] { return V2K_BitsLessEqual("0101", "0101", 0); }, "1"},
        {"1111>0001 signed", [] { return V2K_BitsGreater("1111", "0001", 1); }, "0"},
        {"1111>=1110 signed", [] { return V2K_BitsGreaterEqual("1111", "1110", 1); }, "1"},
        {"widths differ", [] { return V2K_BitsLess("01", "1", 0); }, "(null)"},
        // Two known bits that differ decide, whatever the unknown ones.
        {"1x == 0x", [] { return V2K_BitsEqual("1x", "0x", 0); }, "0"},
        {"1x == 1x", [] { return V2K_BitsEqual("1x", "1x", 0); }, "X"},
        {"1x00 == 0000", [] { return V2K_BitsEqual("1x00", "0000", 0); }, "0"},
        {"x100 == 0100", [] { return V2K_BitsEqual("x100", "0100", 0); }, "X"},
        {"1x === 1x", [] { return V2K_BitsEqual("1x", "1x", 1); }, "1"},
        {"1x === 1X", [] { return V2K_BitsEqual("1x", "1X", 1); }, "1"},
        {"1z === 1x", [] { return V2K_BitsEqual("1z", "1x", 1); }, "0"},
        {"1x != 1x", [] { return V2K_BitsNotEqual("1x", "1x", 0); }, "X"},
        {"1 != 11", [] { return V2K_BitsNotEqual("1", "11", 0); }, "0"},
        {"01 !== 1", [] { return V2K_BitsNotEqual("01", "1", 1); }, "1"},
    });
}

TEST_F(Bits, BitwiseReductionAndLogicalOperators) {
    // A 0 decides an AND and a 1 decides an OR whatever the other bit is. Otherwise z acts as
    // unknown, and the result is x, not z.
    EXPECT_EQ(V2K_BitAnd('x', '0'), '0');
    EXPECT_EQ(V2K_BitAnd('0', 'x'), '0');
    EXPECT_EQ(V2K_BitOr('z', '1'), '1');
    EXPECT_EQ(V2K_BitAnd('1', 'z'), 'x');
    EXPECT_EQ(V2K_BitXor('1', 'z'), 'x');
    EXPECT_EQ(V2K_BitNot('z'), 'x');
    // The bitwise forms return a lower-case x per digit, the reductions and logical operators one
    // upper-case X. Empty input gives the neutral value, 1 for AND and 0 for OR. A single known 1
    // settles a logical operand, so !0x10 is 0 and x1 && 1 is 1 despite the unknown digits.
    expectAll({
        {"and", [] { return V2K_BitsAnd("01xz10", "0011zx"); }, "00xxx0"},
        {"or", [] { return V2K_BitsOr("01xz10", "0011zx"); }, "01111x"},
        {"xor", [] { return V2K_BitsXor("0110", "0011"); }, "0101"},
        {"xnor", [] { return V2K_BitsXnor("01x0", "0011"); }, "10x0"},
        {"not", [] { return V2K_BitsNot("01xz"); }, "10xx"},
        {"^z", [] { return V2K_BitsReduceXor("z"); }, "X"},
        {"^1", [] { return V2K_BitsReduceXor("1"); }, "1"},
        {"^0110", [] { return V2K_BitsReduceXor("0110"); }, "0"},
        {"& empty", [] { return V2K_BitsReduceAnd(""); }, "1"},
        {"&1x1", [] { return V2K_BitsReduceAnd("1x1"); }, "X"},
        {"&1x0", [] { return V2K_BitsReduceAnd("1x0"); }, "0"},
        {"|0x0", [] { return V2K_BitsReduceOr("0x0"); }, "X"},
        {"|0x1", [] { return V2K_BitsReduceOr("0x1"); }, "1"},
        {"| empty", [] { return V2K_BitsReduceOr(""); }, "0"},
        {"!x", [] { return V2K_BitsLogicalNot("x"); }, "X"},
        {"!xxxx", [] { return V2K_BitsLogicalNot("xxxx"); }, "X"},
        {"!0x10", [] { return V2K_BitsLogicalNot("0x10"); }, "0"},
        {"!000", [] { return V2K_BitsLogicalNot("000"); }, "1"},
        {"x || 0", [] { return V2K_BitsLogicalOr("x", "0"); }, "X"},
        {"x || 1", [] { return V2K_BitsLogicalOr("x", "1"); }, "1"},
        {"x && 0", [] { return V2K_BitsLogicalAnd("x", "0"); }, "0"},
        {"x1 && 1", [] { return V2K_BitsLogicalAnd("x1", "1"); }, "1"},
    });
}

TEST_F(Bits, ShiftsAndConversionsBackToIntegers) {
    // The second argument is the direction, 1 for left. The fill digit counts only to the right:
    // 1011<<1 gives 0110 although a '1' is passed. A negative amount shifts everything out and
    // leaves only the fill. V2K_BitsShiftOne to the left makes the string one digit longer, while
    // to the right it keeps the length and puts the digit in front.
    expectAll({
        {"1011>>1 fill 1", [] { return V2K_BitsShift("1011", 0, 1, '1'); }, "1101"},
        {"1011<<5", [] { return V2K_BitsShift("1011", 1, 5, '1'); }, "0000"},
        {"1011<<1", [] { return V2K_BitsShift("1011", 1, 1, '1'); }, "0110"},
        {"1011>>-1", [] { return V2K_BitsShift("1011", 0, -1, 'x'); }, "xxxx"},
        {"append 1", [] { return V2K_BitsShiftOne("10", 1, '1'); }, "101"},
        {"append 0", [] { return V2K_BitsShiftOne("10", 1, '0'); }, "100"},
        {"right once", [] { return V2K_BitsShiftOne("10", 0, 'z'); }, "z1"},
    });
    EXPECT_EQ(V2K_BitsToInt("1000", 1), -8);
    EXPECT_EQ(V2K_BitsToInt("1000", 0), 8);
    EXPECT_EQ(V2K_BitsToInt("11111111", 1), -1);
    // The leading 1 of this 44-digit string is bit 43, beyond a 32-bit integer, so it is dropped
    // and only the low 101 remains.
    EXPECT_EQ(V2K_BitsToInt(("1" + std::string(40, '0') + "101").c_str(), 0), 5);
    // An empty string counts as zero, but an unknown digit prevents it. V2K_BitsHasOne needs just
    // one known 1 and ignores the x beside it.
    EXPECT_TRUE(V2K_BitsIsZero(""));
    EXPECT_FALSE(V2K_BitsIsZero("0x"));
    EXPECT_TRUE(V2K_BitsHasOne("x1"));
}

} // namespace
