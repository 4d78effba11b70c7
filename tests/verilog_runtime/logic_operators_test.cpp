// The vector operators' values where IEEE 1364 is specific: carries, signedness of mixed
// operands, division and modulus, powers with negative exponents, shift amounts, equality with
// unknown elements, the conditional, concatenation and operands of other classes.
#include <gtest/gtest.h>

#include <string>

#include "values.h"

namespace {

V sSigned(const char *inBits) {
    return V(V(inBits), true);
}

struct T_Case {
    std::string mGot;
    const char *mWanted;
};

void sCheck(const std::vector<T_Case> &inCases) {
    for (size_t i = 0; i < inCases.size(); i++)
        EXPECT_EQ(inCases[i].mGot, inCases[i].mWanted) << "case " << i;
}

TEST(VectorOperators, SumsDifferencesAndProductsGrowPastTheirWidth) {
    sCheck({
        {bits(V("1111") + V("0001")), "10000"},
        {bits(V("0010") - V("0011")), "11111"},
        {bits(V("0011") - V("0010")), "0001"},
        // Signed only when both are: a mixed pair is unsigned, 15 + 1.
        {bits(sSigned("1111") + V("0001")), "10000"},
        // A signed result grows only when its value needs the element: -1 + 1, -8 + -8.
        {bits(sSigned("1111") + sSigned("0001")), "0000"},
        {bits(sSigned("1000") + sSigned("1000")), "10000"},
        {bits(sSigned("0111") - sSigned("1000")), "01111"},
        {bits(V("0x01") + V("0001")), "xxxx"},
        {bits(-V("0011")), "1101"},
        {bits(-sSigned("1000")), "1000"},
        {bits(-V("z")), "x"},
        {bits(V("1111") * V("11")), "101101"},
        {bits(sSigned("1111") * sSigned("11")), "000001"},
        {bits(sSigned("1110") * V("11")), "101010"},
        {bits(V("10") * V("x1")), "xxxx"},
    });
    EXPECT_TRUE((sSigned("1111") + sSigned("0001")).mIsSigned());
    EXPECT_FALSE((sSigned("1111") + V("0001")).mIsSigned());
}

TEST(VectorOperators, DivisionTruncatesTowardZero) {
    V minus7 = sSigned("11001");
    V plus7 = sSigned("00111");
    sCheck({
        {bits(minus7 % sSigned("00011")), "11111"},
        {bits(plus7 % sSigned("11101")), "00001"},
        {bits(minus7 % sSigned("11101")), "11111"},
        {bits(minus7 / sSigned("00010")), "11101"},
        {bits(plus7 / sSigned("11101")), "11110"},
        // The widest negative number divided by -1 wraps.
        {bits(sSigned("1000") / sSigned("1111")), "1000"},
        // Widths are the wider operand's; the divisor's sign is its own only when both are
        // signed.
        {bits(sSigned("1000") / sSigned("11111111")), "00001000"},
        {bits(sSigned("1000") / V("0010")), "0100"},
        {bits(V("0110") / V("0000")), "xxxx"},
        {bits(V("0110") % V("000000")), "xxxxxx"},
        {bits(V("011z") / V("0001")), "xxxx"},
    });
    // Long division across words: 2^99 / 3 and 2^99 % 3.
    std::string third = "00";
    for (int i = 0; i < 49; i++)
        third += "10";
    V power99(("1" + std::string(99, '0')).c_str());
    sCheck({
        {bits(power99 / V("11")), third.c_str()},
        {bits(power99 % V("11")), (std::string(98, '0') + "10").c_str()},
    });
}

TEST(VectorOperators, PowersGrowWithTheExponent) {
    sCheck({
        {bits(mPwrOp(V("10"), V("11"))), "001000"},
        {bits(mPwrOp(V("1x"), V("0"))), "xx"},
        {bits(mPwrOp(V("10"), V("0"))), "01"},
        {bits(mPwrOp(V("10"), V("x"))), "xx"},
        // The exponent's signedness is its own: the base's decides the result's.
        {bits(mPwrOp(sSigned("1110"), V("11"))), "111111111000"},
        // Negative exponents: 0 for |a| > 1, 1 for 1, +-1 for -1, X for 0.
        {bits(mPwrOp(V("0010"), sSigned("1111"))), "0000"},
        {bits(mPwrOp(V("0001"), sSigned("1110"))), "0001"},
        {bits(mPwrOp(sSigned("1111"), sSigned("1111"))), "1111"},
        {bits(mPwrOp(sSigned("1111"), sSigned("1110"))), "0001"},
        {bits(mPwrOp(V("1111"), sSigned("1111"))), "0000"},
        {bits(mPwrOp(V("0000"), sSigned("1111"))), "xxxx"},
    });
    EXPECT_TRUE(mPwrOp(sSigned("10"), V("1")).mIsSigned());
    EXPECT_FALSE(mPwrOp(V("10"), sSigned("01")).mIsSigned());
    // The width stays within reach of memory; the low elements are exact.
    V huge = mPwrOp(V("11"), V(std::string(40, '1').c_str()));
    EXPECT_EQ(huge.LENGTH(), 4096);
    EXPECT_EQ(bits(huge).substr(4096 - 8), "10101011"); // 3^(2^40 - 1) modulo 256 is 171
}

TEST(VectorOperators, ShiftsKeepTheWidthAndFillByTheirKind) {
    sCheck({
        {bits(V("00000001") << V("101")), "00100000"},
        {bits(mArithRightShiftOp(sSigned("1000"), V("10"))), "1110"},
        {bits(mArithRightShiftOp(V("1000"), V("10"))), "0010"},
        {bits(mArithRightShiftOp(sSigned("x000"), V("1"))), "xx00"},
        {bits(mArithLeftShiftOp(sSigned("1001"), V("1"))), "0010"},
        {bits(V("1001") >> V("0x")), "xxxx"},
        {bits(V("1001") >> V("100")), "0000"},
        {bits(mArithRightShiftOp(sSigned("1001"), V("111111"))), "1111"},
        // An amount with an element at 32 or above is beyond any width.
        {bits(V("0001") << V(("1" + std::string(32, '0')).c_str())), "0000"},
        {bits(V(std::string(70, '1').c_str()) >> V("1000011")),
         (std::string(67, '0') + "111").c_str()},
    });
    EXPECT_TRUE(mArithRightShiftOp(sSigned("1000"), V("1")).mIsSigned());
}

TEST(VectorOperators, ComparisonsAndEquality) {
    sCheck({
        {bits(V("1x00") == V("0000")), "0"},
        {bits(V("x100") == V("0000")), "0"},
        {bits(V("x000") == V("0000")), "x"},
        {bits(V("x000") != V("0000")), "x"},
        {bits(V("0001") == V("01")), "1"},
        {bits(sSigned("11") == V("1111")), "0"},
        {bits(sSigned("11") == sSigned("1111")), "1"},
        {bits(sSigned("1111") < V("0001")), "0"},
        {bits(sSigned("1111") < sSigned("0001")), "1"},
        {bits(sSigned("1000") >= sSigned("0111")), "0"},
        {bits(V("0z01") < V("1111")), "x"},
        {bits(mCaseEqual(V("1x0z"), V("1x0z"))), "1"},
        {bits(mCaseNotEqual(V("1x0z"), V("1x0x"))), "1"},
        {bits(mCaseEqualXZ(V("1x0z"), V("1101"), 'x')), "1"},
        {bits(mCaseEqualXZ(V("1x0z"), V("1101"), 'z')), "0"},
        {bits(mCaseEqualXZ(V("110z"), V("1101"), 'z')), "1"},
    });
}

TEST(VectorOperators, LogicalOperatorsReadTruthValues) {
    sCheck({
        {bits(!V("0000")), "1"},
        {bits(!V("0z00")), "x"},
        {bits(V("0010") && V("1x")), "1"},
        {bits(V("0x00") && V("01")), "x"},
        {bits(V("0x00") && V("00")), "0"},
        {bits(V("0z00") || V("0")), "x"},
        {bits(V("0z10") || V("0")), "1"},
        {bits(mReductionAndOp(V("1z1"))), "x"},
        {bits(mReductionAndOp(V("1z0"))), "0"},
        {bits(mReductionXnorOp(V("1101"))), "0"},
        {bits(mReductionNorOp(V("000"))), "1"},
    });
}

TEST(VectorOperators, TheConditionalSelectsOnAOneAndMergesOtherwise) {
    sCheck({
        {bits(mConditionalOp(V("1x00"), V("0011"), V("0101"))), "0011"},
        {bits(mConditionalOp(V("0x00"), V("0011"), V("0101"))), "0xx1"},
        {bits(mConditionalOp(V("0000"), V("0011"), V("0101"))), "0101"},
        {bits(mConditionalOp(vctLogicZ, V("1z0z"), V("1z1z"))), "1zxz"},
        // The wider value's width; the narrower is extended by its sign when both are signed.
        {bits(mConditionalOp(vctLogic1, sSigned("10"), sSigned("0000"))), "1110"},
        {bits(mConditionalOp(vctLogic1, sSigned("10"), V("0000"))), "0010"},
        {bits(mConditionalOp(V("1x"), vctLogic0, vctLogic1)), "0"},
        {bits(mConditionalOp(V("0x"), vctLogic0, vctLogic0)), "0"},
        {bits(mConditionalOp(V("0x"), vctLogic0, vctLogic1)), "x"},
    });
}

TEST(VectorOperators, ConcatenationAndReplication) {
    sCheck({
        {bits(mConcatOp(vctLogic1, vdtInteger(1L))), ("1" + std::string(31, '0') + "1").c_str()},
        {bits(mConcatOp(V("1x"), mConcatOp(vctLogicZ, V("01")))), "1xz01"},
        {bits(mConcatNOp(3, V("10"))), "101010"},
        {bits(mConcatNOp(2, vctLogicX)), "xx"},
        // No copies: only a concatenation can hold it.
        {bits(mConcatOp(mConcatNOp(0, V("10")), V("11"))), "11"},
    });
    EXPECT_EQ(mConcatNOp(-1, V("1")).LENGTH(), 0);
    EXPECT_FALSE(mConcatOp(V(V("1"), true), V(V("1"), true)).mIsSigned());
}

TEST(VectorOperators, ScalarsIntegersAndElementsAsOperands) {
    V word("00001111");
    sCheck({
        // An integer is a 32-element signed vector: signed with a signed vector.
        {bits(sSigned("1111") < vdtInteger(0L)), "1"},
        {bits(V("1111") < vdtInteger(0L)), "0"},
        {bits(V("0001") + vdtInteger(-1L)), ("1" + std::string(32, '0')).c_str()},
        {bits(vctLogic1 & V("0110")), "0000"},
        {bits(word[0L] & word[4L]), "0"},
        {bits(mConcatOp(word[3L], word[7L])), "10"},
        {bits(vdtLogic(word)), "1"},
    });
    word[7L] = vctLogic1;
    word[0L].mAssign(word[7L] ^ vctLogic1);
    EXPECT_EQ(bits(word), "10001110");
}

} // namespace
