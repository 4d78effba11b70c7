// Integers and reals: the integer operators (wrapping, division toward zero, exact powers), the
// operators with a real operand and the texts, conversions and kernel values of both classes.
#include <gtest/gtest.h>

#include <limits.h>

#include <functional>
#include <string>
#include <vector>

#include "values.h"
#include "verilog_dt_real.hpp"

namespace {

// The long parameter sends every literal in the tables through one constructor. The construction
// test calls vdtInteger directly where the choice of overload matters.
vdtInteger sInteger(long inValue) {
    return vdtInteger(inValue);
}

// What the operation gives, or the message it throws.
std::string sOutcome(const std::function<std::string()> &inOperation) {
    // Turns a refusal into text, so that one table can hold results and errors side by side. Only
    // vdtError is caught; any other exception fails the test.
    try {
        return inOperation();
    } catch (const vdtError &inError) {
        return std::string("throws ") + inError.mMessage;
    }
}

// Reads the stored number directly, which keeps the arithmetic cases independent of the class's
// own text conversion.
std::string sShown(const vdtInteger &inValue) {
    return std::to_string(inValue.mValue);
}
std::string sShown(const vdtReal &inValue) {
    char text[64];
    // %g keeps six significant digits, so large results are rounded in the tables and need a
    // separate check of the value.
    snprintf(text, sizeof text, "%g", inValue.mValue);
    return text;
}
std::string sShown(const vdtLogic &inValue) {
    return bits(inValue);
}

// The operation is stored as a function and not as a result. It then runs inside sOutcome, where a
// throw is caught, instead of while the table is being built.
struct T_OutcomeCase {
    const char *mWhat;
    std::function<std::string()> mOperation;
    const char *mWanted;
};

void sCheckOutcomes(const std::vector<T_OutcomeCase> &inCases) {
    // EXPECT_EQ doesn't stop at a mismatch, so the remaining rows still run; the label tells which
    // one failed.
    for (const T_OutcomeCase &c : inCases)
        EXPECT_EQ(sOutcome(c.mOperation), c.mWanted) << c.mWhat;
}

// Includes the word that sOutcome puts before a message, so it compares directly with an outcome.
const char *const kDivisionByZero = "throws Mathematic error: division by zero";

TEST(Integers, ArithmeticWrapsAndDividesTowardZero) {
    // The remainder takes the sign of the dividend: -7 / 2 is -3, which leaves -1. Results keep
    // their low 32 bits, so 65536 * 65536, which is 2 to the 32, becomes 0.
    sCheckOutcomes({
        {"7 % -2", [] { return sShown(sInteger(7) % sInteger(-2)); }, "1"},
        {"-7 % 2", [] { return sShown(sInteger(-7) % sInteger(2)); }, "-1"},
        {"-7 / 2", [] { return sShown(sInteger(-7) / sInteger(2)); }, "-3"},
        {"7 / 0", [] { return sShown(sInteger(7) / sInteger(0)); }, kDivisionByZero},
        {"7 % 0", [] { return sShown(sInteger(7) % sInteger(0)); }, kDivisionByZero},
        // The one quotient that does not fit wraps instead of trapping.
        {"INT_MIN / -1", [] { return sShown(sInteger(INT32_MIN) / sInteger(-1)); }, "-2147483648"},
        {"INT_MIN % -1", [] { return sShown(sInteger(INT32_MIN) % sInteger(-1)); }, "0"},
        {"INT_MAX + 1", [] { return sShown(sInteger(INT32_MAX) + sInteger(1)); }, "-2147483648"},
        {"-INT_MIN", [] { return sShown(-sInteger(INT32_MIN)); }, "-2147483648"},
        {"65536 * 65536", [] { return sShown(sInteger(65536) * sInteger(65536)); }, "0"},
        {"~5", [] { return sShown(~sInteger(5)); }, "-6"},
        {"12 ^ 10", [] { return sShown(sInteger(12) ^ sInteger(10)); }, "6"},
    });
}

TEST(Integers, PowersAreExactModulo2To32) {
    // 3 ** 21 is 10460353203; taking away twice 2 to the 32 leaves 1870418611. Going through a
    // 32-bit conversion of an inexact power could lose such low digits. A negative exponent gives
    // 0 except for the bases 1 and -1, where the parity of the exponent decides the sign, and for
    // base 0, which counts as a division by zero.
    sCheckOutcomes({
        {"2 ** 10", [] { return sShown(mPwrOp(sInteger(2), sInteger(10))); }, "1024"},
        {"3 ** 21", [] { return sShown(mPwrOp(sInteger(3), sInteger(21))); }, "1870418611"},
        {"2 ** 31", [] { return sShown(mPwrOp(sInteger(2), sInteger(31))); }, "-2147483648"},
        {"2 ** 32", [] { return sShown(mPwrOp(sInteger(2), sInteger(32))); }, "0"},
        {"5 ** 0", [] { return sShown(mPwrOp(sInteger(5), sInteger(0))); }, "1"},
        {"2 ** -1", [] { return sShown(mPwrOp(sInteger(2), sInteger(-1))); }, "0"},
        {"1 ** -5", [] { return sShown(mPwrOp(sInteger(1), sInteger(-5))); }, "1"},
        {"-1 ** -1", [] { return sShown(mPwrOp(sInteger(-1), sInteger(-1))); }, "-1"},
        {"-1 ** -2", [] { return sShown(mPwrOp(sInteger(-1), sInteger(-2))); }, "1"},
        {"0 ** -1", [] { return sShown(mPwrOp(sInteger(0), sInteger(-1))); }, kDivisionByZero},
    });
}

TEST(Integers, TestsAndReductionsGiveLogicValues) {
    // Any nonzero integer is true, negative ones included. With an unknown condition the two
    // branches are merged bit by bit: 5 is 101 and 7 is 111, so only the middle bit differs and
    // becomes x.
    sCheckOutcomes({
        {"-1 < 0", [] { return sShown(sInteger(-1) < sInteger(0)); }, "1"},
        {"3 >= 4", [] { return sShown(sInteger(3) >= sInteger(4)); }, "0"},
        {"!0", [] { return sShown(!sInteger(0)); }, "1"},
        {"2 && -1", [] { return sShown(sInteger(2) && sInteger(-1)); }, "1"},
        {"0 || 0", [] { return sShown(sInteger(0) || sInteger(0)); }, "0"},
        {"3 === 3 in casex", [] { return sShown(mCaseEqualXZ(sInteger(3), sInteger(3), 'x')); },
         "1"},
        {"&-1", [] { return sShown(mReductionAndOp(sInteger(-1))); }, "1"},
        {"^7", [] { return sShown(mReductionXorOp(sInteger(7))); }, "1"},
        {"~|0", [] { return sShown(mReductionNorOp(sInteger(0))); }, "1"},
        {"-2 ? 5 : 6",
         [] { return sShown(mConditionalOp(sInteger(-2), sInteger(5), sInteger(6))); }, "5"},
        // A scalar meets an integer as vectors: 1'b1 > -1 compares unsigned.
        {"1'b1 > -1", [] { return sShown(vctLogic1 > sInteger(-1)); }, "0"},
        {"1'b1 == 1", [] { return sShown(vctLogic1 == sInteger(1)); }, "1"},
        {"1'b1 && -1", [] { return sShown(vctLogic1 && sInteger(-1)); }, "1"},
        {"1'bx ? 5 : 7", [] { return bits(mConditionalOp(vctLogicX, sInteger(5), sInteger(7))); },
         "000000000000000000000000000001x1"},
    });
}

TEST(Integers, ConstructionRoundsOrTruncatesAndKeepsTheLow32Bits) {
    // Reals round half away from zero unless TRUNC is given, so -0.5 becomes -1. Only the low 32
    // bits survive: -2^33 - 1 leaves all ones, hence -1, while 1e30 as a double is a multiple of
    // 2^47 and leaves 0. Unknown and high-impedance bits count as 0, so 1x1 reads as 5. Signed
    // 1010 is -8 + 2, or -6.
    sCheckOutcomes({
        {"2.5 rounded", [] { return sShown(vdtInteger(2.5)); }, "3"},
        {"-2.5 rounded", [] { return sShown(vdtInteger(-2.5)); }, "-3"},
        {"-2.7 truncated", [] { return sShown(vdtInteger(-2.7, TRUNC)); }, "-2"},
        {"2^32 + 5", [] { return sShown(vdtInteger(4294967301L)); }, "5"},
        {"64-bit -1", [] { return sShown(vdtInteger(static_cast<int64_t>(-1))); }, "-1"},
        {"real 2^32 + 5", [] { return sShown(vdtInteger(4294967301.0)); }, "5"},
        {"real -2^33 - 1", [] { return sShown(vdtInteger(-8589934593.0)); }, "-1"},
        {"real 1e30", [] { return sShown(vdtInteger(1e30)); }, "0"},
        {"not a number", [] { return sShown(vdtInteger(NAN)); }, "0"},
        {"vector 1010 signed", [] { return sShown(vdtInteger(V(V("1010"), true))); }, "-6"},
        {"vector 1x1", [] { return sShown(vdtInteger(V("1x1"))); }, "5"},
        {"scalar Z", [] { return sShown(vdtInteger(vctLogicZ)); }, "0"},
        {"real -0.5", [] { return sShown(vdtInteger(vdtReal(-0.5))); }, "-1"},
    });
}

TEST(Integers, TextsAsDisplayPrintsThem) {
    // Padding fills up to the widest text of 32 bits: 8 hexadecimal, 11 octal or 32 binary digits,
    // and 11 characters in decimal for a sign and ten digits. The string format reads the four
    // bytes from the most significant down, 0x41 being A.
    struct {
        long mValue;
        int16_t mFormat;
        bool mPadded;
        const char *mText;
    } cases[] = {
        {-1, Z3AV_HEX_STR, true, "ffffffff"},
        {10, Z3AV_HEX_STR, true, "0000000a"},
        {10, Z3AV_HEX_STR, false, "a"},
        {10, Z3AV_OCT_STR, true, "00000000012"},
        {10, Z3AV_OCT_STR, false, "12"},
        {5, Z3AV_BIN_STR, true, "00000000000000000000000000000101"},
        {5, Z3AV_BIN_STR, false, "101"},
        {-7, Z3AV_DEC_STR, true, "         -7"},
        {-7, Z3AV_DEC_STR, false, "-7"},
        {0x41424344, Z3AV_STR, true, "ABCD"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(sInteger(c.mValue).mGetStr(c.mFormat, c.mPadded), c.mText)
            << c.mValue << " in format " << c.mFormat;
    EXPECT_EQ(sOutcome([] { return std::string(sInteger(1).mGetStr(Z3AV_STRENGTH_STR)); }),
              "throws unable to get format string");
    char text[16];
    // The result is the length of the text. A buffer of 5 would just hold -123 and its terminator,
    // but is refused: the text becomes a single plus sign and the result 1.
    EXPECT_EQ(sInteger(-123).mGetStringValue(text, sizeof text), 4u);
    EXPECT_STREQ(text, "-123");
    EXPECT_EQ(sInteger(-123).mGetStringValue(text, 5), 1u);
    EXPECT_STREQ(text, "+");
}

TEST(Integers, KernelValuesInAndOut) {
    // The type field tells which member of the value is read, so it has to be set together with
    // the member. A real that comes in this way is rounded, 2.5 giving 3.
    s_Z3AVValue value = {};
    value.mZ3AVType = Z3AV_REAL;
    value._Z3AV_REAL = 2.5;
    EXPECT_EQ(vdtInteger(value).mValue, 3);
    value = vctLogic1.mToZ3AVValue();
    EXPECT_EQ(vdtInteger(value).mValue, 1);
    EXPECT_EQ(vdtReal(value).mValue, 1.0);
    value.mZ3AVType = Z3AV_LOG;
    value._Z3AV_LOG = Z3AV_LOGIC_H;
    EXPECT_EQ(vdtInteger(value).mValue, 0) << "only the code 3 is a 1";

    // For output the caller chooses the wanted type beforehand and mGetValue converts to it. Both
    // classes throw when a logic value is asked for.
    s_Z3AVValue out = {};
    out.mZ3AVType = Z3AV_REAL;
    sInteger(-4).mGetValue(&out);
    EXPECT_EQ(out._Z3AV_REAL, -4.0);
    out.mZ3AVType = Z3AV_INT;
    // Writing a real out as an integer truncates, whereas constructing a vdtInteger from a real
    // rounds; -2.7 would give -3 there.
    vdtReal(-2.7).mGetValue(&out);
    EXPECT_EQ(out._Z3AV_INT, -2) << "truncated toward zero";
    out.mZ3AVType = Z3AV_LOG;
    EXPECT_THROW(sInteger(1).mGetValue(&out), vdtError);
    EXPECT_THROW(vdtReal(1.0).mGetValue(&out), vdtError);
}

TEST(Reals, OperatorsReadTheOtherOperandAsAReal) {
    // Bit 32 of the 40 is set. The value 2 to the 32 would be lost if the vector went through a
    // 32-bit integer on its way to a real.
    V wide(false, 39, 0, "0000000100000000000000000000000000000000");
    // Division by zero throws instead of giving an infinity. The signed vector 1110 is -2, so
    // times 1.5 it gives -3. An x bit reads as 0, which makes 1'bx equal to 0.0 with a known
    // result.
    sCheckOutcomes({
        {"1.0 / 0.0", [] { return sShown(vdtReal(1.0) / vdtReal(0.0)); }, kDivisionByZero},
        {"1 / 0.0", [] { return sShown(sInteger(1) / vdtReal(0.0)); }, kDivisionByZero},
        {"5.0 % 2.0", [] { return sShown(vdtReal(5.0) % vdtReal(2.0)); },
         "throws % operator is not allowed for real expressions"},
        {"3 + 0.5", [] { return sShown(sInteger(3) + vdtReal(0.5)); }, "3.5"},
        {"4'sb1110 * 1.5", [] { return sShown(V(V("1110"), true) * vdtReal(1.5)); }, "-3"},
        {"40-bit 2^32 + 0.5", [&] { return sShown(wide + vdtReal(0.5)); }, "4.29497e+09"},
        {"1'b1 - 0.25", [] { return sShown(vctLogic1 - vdtReal(0.25)); }, "0.75"},
        {"2.0 ** -1", [] { return sShown(mPwrOp(vdtReal(2.0), sInteger(-1))); }, "0.5"},
        {"-(1.5)", [] { return sShown(-vdtReal(1.5)); }, "-1.5"},
        {"2 < 2.5", [] { return sShown(sInteger(2) < vdtReal(2.5)); }, "1"},
        {"1'bx == 0.0", [] { return sShown(vctLogicX == vdtReal(0.0)); }, "1"},
        {"!0.0", [] { return sShown(!vdtReal(0.0)); }, "1"},
    });
    // The table shows this sum only as 4.29497e+09; comparing the value itself proves that the
    // half was added.
    EXPECT_DOUBLE_EQ((wide + vdtReal(0.5)).mValue, 4294967296.5);
}

TEST(Reals, LogicalOperatorsTakeANonZeroRealAsTrue) {
    // Truth is tested on the real itself: 0.3 would become 0 if rounded to an integer first, and
    // the result would be false. An x gives way when the other operand decides alone, as 0.0 does
    // for && and 1.0 for ||; otherwise the result is x.
    sCheckOutcomes({
        {"1'b1 && -0.5", [] { return sShown(vctLogic1 && vdtReal(-0.5)); }, "1"},
        {"vector 1 && 0.3", [] { return sShown(V("1") && vdtReal(0.3)); }, "1"},
        {"1.0 && -0.5", [] { return sShown(vdtReal(1.0) && vdtReal(-0.5)); }, "1"},
        {"0 && 2.0", [] { return sShown(sInteger(0) && vdtReal(2.0)); }, "0"},
        {"1'bx && 0.0", [] { return sShown(vctLogicX && vdtReal(0.0)); }, "0"},
        {"1'bx && 1.0", [] { return sShown(vctLogicX && vdtReal(1.0)); }, "x"},
        {"1'bz || 1.0", [] { return sShown(vctLogicZ || vdtReal(1.0)); }, "1"},
        {"2'bx0 || 0.0", [] { return sShown(V("x0") || vdtReal(0.0)); }, "x"},
    });
}

TEST(Reals, TheConditionalGivesARealAndZeroForAnUnknownCondition) {
    // Reals have no bits to merge, so an unknown condition gives 0 instead of a mix of both
    // branches. A vector condition is true as soon as one bit is 1, as in 1x00, and unknown in
    // 0x00. A real condition only selects: with two scalar branches the result stays a scalar and
    // can be z.
    sCheckOutcomes({
        {"1'bx ? 1.5 : 2.5",
         [] { return sShown(mConditionalOp(vctLogicX, vdtReal(1.5), vdtReal(2.5))); }, "0"},
        {"1'b0 ? 1.5 : 2",
         [] { return sShown(mConditionalOp(vctLogic0, vdtReal(1.5), sInteger(2))); }, "2"},
        {"4'b1x00 ? 1.5 : 2.5",
         [] { return sShown(mConditionalOp(V("1x00"), vdtReal(1.5), vdtReal(2.5))); }, "1.5"},
        {"4'b0x00 ? 1.5 : 2.5",
         [] { return sShown(mConditionalOp(V("0x00"), vdtReal(1.5), vdtReal(2.5))); }, "0"},
        {"-0.5 ? 1 : 2",
         [] { return sShown(mConditionalOp(vdtReal(-0.5), sInteger(1), sInteger(2))); }, "1"},
        {"0.0 ? 1'b1 : 1'bz",
         [] { return sShown(mConditionalOp(vdtReal(0.0), vctLogic1, vctLogicZ)); }, "z"},
        {"3 ? 1.0 : 2'b10",
         [] { return sShown(mConditionalOp(sInteger(3), vdtReal(1.0), V("10"))); }, "1"},
    });
}

TEST(Reals, RefusedOperatorsNameThemselves) {
    vdtReal r(1.0);
    vdtInteger i(1);
    // The rows put the real on the left, on the right or on both sides, paired with integers,
    // scalars and vectors, since one real operand is enough for a refusal. The casex and casez
    // comparison names itself as ===.
    struct {
        std::function<void()> mOperation;
        const char *mOperator;
    } cases[] = {
        {[&] { mCaseEqual(r, i); }, "==="},
        {[&] { mCaseEqualXZ(V("1"), r, 'z'); }, "==="},
        {[&] { mCaseNotEqual(vctLogic1, r); }, "!=="},
        {[&] { ~r; }, "~"},
        {[&] { r &i; }, "&"},
        {[&] { r | vctLogic0; }, "|"},
        {[&] { V("10") ^ r; }, "^"},
        {[&] { mReductionAndOp(r); }, "&"},
        {[&] { mReductionNandOp(r); }, "~&"},
        {[&] { mReductionOrOp(r); }, "|"},
        {[&] { mReductionNorOp(r); }, "~|"},
        {[&] { mReductionXorOp(r); }, "^"},
        {[&] { mReductionXnorOp(r); }, "~^"},
        {[&] { r << i; }, "<<"},
        {[&] { mArithLeftShiftOp(i, r); }, "<<<"},
        {[&] { r >> i; }, ">>"},
        {[&] { mArithRightShiftOp(r, r); }, ">>>"},
    };
    for (const auto &c : cases) {
        // An operation that doesn't throw returns a text that can't match the expected message, so
        // a missing refusal fails the test.
        std::string message = sOutcome([&] {
            c.mOperation();
            return std::string("no refusal");
        });
        EXPECT_EQ(message, std::string("throws ") + c.mOperator +
                               " operator is not allowed for real expressions");
    }
}

TEST(Reals, TextsAndConversions) {
    // The number formats go through a rounded integer: 2.5 prints as 3, and -1.0 in hexadecimal as
    // 32 one bits. The decimal text is 11 characters wide even with padding switched off. Only the
    // string format shows the fraction.
    EXPECT_STREQ(vdtReal(2.5).mGetStr(Z3AV_DEC_STR, false), "          3");
    EXPECT_STREQ(vdtReal(-1.0).mGetStr(Z3AV_HEX_STR), "ffffffff");
    EXPECT_STREQ(vdtReal(0.1).mGetStr(Z3AV_STR), "0.1");
    EXPECT_THROW(vdtReal(1.0).mGetStr(Z3AV_STRENGTH_STR), vdtError);
    char text[40];
    EXPECT_EQ(vdtReal(1.5e-9).mGetStringValue(text, sizeof text), 7u);
    EXPECT_STREQ(text, "1.5e-09");
    // A buffer of 30 is refused although the text has only 7 characters, so callers need room well
    // beyond the actual length.
    EXPECT_EQ(vdtReal(1.5e-9).mGetStringValue(text, 30), 1u);
    // The conversions differ: mToLong rounds 2.5 to 3, mToChar truncates -2.7 to -2, and mToInt64
    // gives 0 for a value outside the 64-bit range.
    EXPECT_EQ(vdtReal(2.5).mToLong(), 3);
    EXPECT_EQ(vdtReal(-2.7).mToChar(), -2);
    EXPECT_EQ(vdtReal(-1.0).mToInt64(), -1);
    EXPECT_EQ(vdtReal(1e300).mToInt64(), 0);
    EXPECT_FALSE(vdtReal(1.0).mIsDense());
    vdtReal assigned;
    // The vector's sign counts: eight ones are -1 when signed, not 255.
    assigned.mAssign(V(V("11111111"), true));
    EXPECT_EQ(assigned.mValue, -1.0);
    vdtInteger fromReal;
    // Assignment rounds half away from zero, as construction does.
    fromReal.mAssign(vdtReal(-3.5));
    EXPECT_EQ(fromReal.mValue, -4);
    // The stored -4 differs from the scalar's 1, so assigning it would be an update.
    EXPECT_TRUE(fromReal.mIsUpdating(vctLogic1));
}

} // namespace
