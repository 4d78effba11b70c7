// Logic vectors: literals, ranges, views that write through, assignment, elements, strengths,
// conversions and the texts $display prints.
#include <gtest/gtest.h>

#include <string>

#include "support/captured.h"
#include "values.h"

namespace {

// A plain function pointer accepts only lambdas without captures, so each action builds its own
// operands. An empty result means that nothing was thrown; exceptions other than vdtError pass
// through and fail the test.
std::string sError(void (*inAction)()) {
    try {
        inAction();
    } catch (const vdtError &error) {
        return error.mMessage;
    }
    return "";
}

TEST(LogicVector, LiteralsAndTheirRanges) {
    // The leftmost character is the most significant element, so index 3 is the 1 and index 0 the
    // z.
    V literal("1x0z");
    EXPECT_EQ(literal.MSB(), 3);
    EXPECT_EQ(literal.LSB(), 0);
    EXPECT_EQ(literal[3L].mToChar(), '1');
    EXPECT_EQ(literal[2L].mToChar(), 'x');
    EXPECT_EQ(literal[1L].mToChar(), '0');
    EXPECT_EQ(literal[0L].mToChar(), 'z');
    EXPECT_FALSE(literal.mIsSigned());
    // With a text, true means characters of eight elements each, not signedness: A is 01000001 and
    // B is 01000010. An empty text still gives one NUL character, while an empty literal of
    // elements has length 0.
    EXPECT_EQ(bits(V("AB", true)), "0100000101000010");
    EXPECT_EQ(bits(V("", true)), "00000000");
    EXPECT_EQ(V("").LENGTH(), 0);
    EXPECT_EQ(bits(mConcatOp(V(""), V("1z"))), "1z");
    EXPECT_EQ(bits(V(true, 0, 7, "01100001")), "01100001");
    // In an ascending range the rightmost character has the highest index, here 7.
    EXPECT_EQ(V(true, 0, 7, "01100001")[7L].mToChar(), '1');
    EXPECT_EQ(bits(V(false, 3, 0, vctLogicZ)), "zzzz");
    EXPECT_EQ(bits(V(false, 2, 0)), "xxx");
}

TEST(LogicVector, ConstructionFromTextsOfTheWrongLengthFails) {
    // Construction with a range demands the exact length, unlike assignment, which extends or cuts
    // its source.
    EXPECT_EQ(sError([] { V(false, 3, 0, "101"); }),
              "construction of array of length 4 from too short string \"101\"");
    EXPECT_EQ(sError([] { V(false, 1, 0, "101"); }),
              "construction of array of length 2 from too long string \"101\"");
    EXPECT_EQ(sError([] { V(false, 7, 0, V("101")); }),
              "construction of array of length 8 from array of length 3");
    V unknown;
    // An unknown letter is no error here: it becomes x after a warning, and the other elements
    // keep their values.
    auto [out, err] = captured([&] { unknown = V("1q0"); });
    EXPECT_EQ(bits(unknown), "1x0");
    EXPECT_NE((out + err).find("LOGIC value: unable to assign q"), std::string::npos);
}

TEST(LogicVector, NumbersHaveTheLeastSignedWidth) {
    struct T_Case {
        // The width includes a sign element: 5 needs 0101 and 1 needs 01, while -1 is a single 1
        // and -6 is 1010, that is -8 + 2.
        long mValue;
        const char *mBits;
    } cases[] = {{5, "0101"}, {-1, "1"}, {0, "0"}, {-6, "1010"}, {1, "01"}};
    for (const T_Case &one : cases) {
        V value(one.mValue);
        EXPECT_EQ(bits(value), one.mBits) << one.mValue;
        EXPECT_TRUE(value.mIsSigned());
        EXPECT_EQ(value.mToLong(), one.mValue);
    }
    EXPECT_EQ(V(-2147483648L).LENGTH(), 32);
    EXPECT_EQ(V(vdtInteger(-3L)).mToLong(), -3);
    EXPECT_EQ(bits(V(vctLogicZ)), "z");
}

TEST(LogicVector, ConversionsReadXAndZAsZero) {
    // The same elements are -8 + 2 = -6 when signed and 8 + 2 = 10 when not.
    EXPECT_EQ(V(true, 3, 0, "1010").mToLong(), -6);
    EXPECT_EQ(V(false, 3, 0, "1010").mToLong(), 10);
    EXPECT_EQ(V(true, 3, 0, "0111").mToLong(), 7);
    // Only the low 32 elements count, read as a signed number. The eight zeros above them do not
    // keep the result positive.
    EXPECT_EQ(V((std::string(8, '0') + std::string(32, '1')).c_str()).mToLong(), -1);
    // A real takes the whole value, as iverilog's real assignments do.
    EXPECT_EQ(V(("1" + std::string(31, '0')).c_str()).mToDouble(), 2147483648.0);
    EXPECT_EQ(V(true, 31, 0, ("1" + std::string(31, '0')).c_str()).mToDouble(), -2147483648.0);
    // An x in the sign position is read as 0, so the value is positive. In the next case the sign
    // is a known 1 and the x below it counts as 0: 1011 is -5.
    EXPECT_EQ(V(true, 3, 0, "x111").mToDouble(), 7.0);
    EXPECT_EQ(V(true, 3, 0, "1x11").mToDouble(), -5.0);
    EXPECT_EQ(V("1000000000000000000000000000000000000001").mToDouble(), 549755813889.0);
    // 2^70 - 1 does not fit the 53 significant bits of a double and rounds up to 2^70. The same
    // elements as a signed vector are exactly -1.
    EXPECT_EQ(V(std::string(70, '1').c_str()).mToDouble(), 1180591620717411303424.0);
    EXPECT_EQ(V(true, 69, 0, std::string(70, '1').c_str()).mToDouble(), -1.0);
    // Beyond 64 elements a 1 far below the leading ones still rounds up a tie.
    EXPECT_EQ(
        V(("1" + std::string(52, '0') + "1" + std::string(81, '0') + "1").c_str()).mToDouble(),
        ldexp(1.0, 135) + ldexp(1.0, 83));
    // This is 2^135 + 2^82, exactly half way between two doubles 2^83 apart, and the tie goes to
    // the even one, 2^135. The lone 1 at the end of the case before breaks that tie upwards.
    EXPECT_EQ(V(("1" + std::string(52, '0') + "1" + std::string(82, '0')).c_str()).mToDouble(),
              ldexp(1.0, 135));
    EXPECT_EQ(V(("1" + std::string(62, '0') + "1").c_str()).mToInt64(), INT64_MIN + 1);
    char ambiguity = 0;
    // The unknown nearest the least significant end is the one reported: the x in 1z0x1 and the z
    // in x0z1. In the number itself both count as 0.
    EXPECT_EQ(V("1z0x1").mToLong(&ambiguity), 0b10001);
    EXPECT_EQ(ambiguity, 'X');
    EXPECT_EQ(V("x0z1").mToLong(&ambiguity), 1);
    EXPECT_EQ(ambiguity, 'Z');
    // A single 1 makes the value true despite an x beside it. Without a 1, an unknown gives the
    // truth value x, which mToBool reports as false.
    struct T_Truth {
        const char *mBits;
        bool mBool;
        char mTruth;
    } truths[] = {
        {"0000", false, '0'}, {"0x00", false, 'x'}, {"0x10", true, '1'}, {"z", false, 'x'}};
    for (const T_Truth &one : truths) {
        EXPECT_EQ(V(one.mBits).mToBool(), one.mBool) << one.mBits;
        EXPECT_EQ(V(one.mBits).mToTruth().mToChar(), one.mTruth) << one.mBits;
    }
}

TEST(LogicVector, AssignmentFillsByTheSourcesSign) {
    V signedSource(true, 3, 0, "1010");
    V wideSigned(true, 7, 0);
    V wideUnsigned(false, 7, 0);
    V narrow(false, 1, 0);
    // The source's sign decides how the upper elements are filled, so both wide targets get ones,
    // even the unsigned one. The narrow target keeps the low two elements.
    wideSigned = signedSource;
    wideUnsigned = signedSource;
    narrow = signedSource;
    EXPECT_EQ(bits(wideSigned), "11111010");
    EXPECT_EQ(bits(wideUnsigned), "11111010");
    EXPECT_EQ(bits(narrow), "10");
    wideSigned = V(false, 3, 0, "1010");
    EXPECT_EQ(bits(wideSigned), "00001010");
    // The target stays signed although its last source was not; assignment changes elements, not
    // the type.
    EXPECT_TRUE(wideSigned.mIsSigned());
    // A scalar is a one-element value; an unsized vector takes the first range given it.
    wideUnsigned = vctLogic1;
    EXPECT_EQ(bits(wideUnsigned), "00000001");
    V unsized;
    // A default-constructed vector has no range yet, so it takes over range and signedness from
    // the source. The assignment without argument below keeps that range and sets each element to
    // x.
    unsized = V(true, 5, 2, "01x1");
    EXPECT_EQ(unsized.MSB(), 5);
    EXPECT_TRUE(unsized.mIsSigned());
    EXPECT_EQ(bits(unsized), "01x1");
    unsized.mAssign();
    EXPECT_EQ(bits(unsized), "xxxx");
}

TEST(LogicVector, SlicesAndPortsWriteThroughToTheirOwner) {
    V source(false, 7, 0, "00000000");
    // With true the range selects the owner's own indices; with false, as for the port below, it
    // renumbers all of the owner's elements.
    V slice(5, 2, source, true);
    EXPECT_EQ(slice.LENGTH(), 4);
    slice = V("1x11");
    EXPECT_EQ(bits(source), "001x1100");
    // A slice of a slice, and a port view under another range.
    V inner(4, 3, slice, true);
    // Indices of the inner slice are those of the outer one, which are the source's: elements 4
    // and 3 change from x1 to 01.
    inner = V("01");
    EXPECT_EQ(bits(source), "00101100");
    V port(1, 8, source, false);
    // Under the range 1 to 8 the port's index 8 is the least significant element, which is
    // source[0].
    port[8L] = vctLogicZ;
    EXPECT_EQ(bits(source), "0010110z");
    EXPECT_EQ(bits(port), "0010110z");
    // A slice against the owner's direction reads and writes its elements in reverse.
    V reversed(0, 3, source, true);
    EXPECT_EQ(bits(reversed), "z011");
    // The leftmost character goes to source[0] and the rightmost to source[3], so the low four
    // elements become 1000.
    reversed = V("0001");
    EXPECT_EQ(bits(source), "00101000");
    // A copy of a view is a value of its own.
    V copy(slice);
    copy = V("1111");
    EXPECT_EQ(bits(source), "00101000");
    EXPECT_EQ(bits(copy), "1111");
    // A slice beyond its owner fails at construction, whereas a single element outside the range
    // only reads x.
    EXPECT_EQ(sError([] {
                  V owner(false, 7, 0);
                  V(9, 2, owner, true);
              }),
              "part-select [9:2] outside the range [7:0]");
}

TEST(LogicVector, ViewsAcrossWordsOfAWideOwner) {
    std::string text;
    // The step of 7 modulo 4 repeats the pattern 0zx1, so all four values occur in every part of
    // the 150 elements.
    for (int i = 0; i < 150; i++)
        text += "01xz"[i * 7 % 4];
    V owner(text.c_str());
    V middle(140, 10, owner, true);
    // Character 0 is element 149, so element 140 is character 9, and the slice down to element 10
    // covers 131 characters.
    EXPECT_EQ(bits(middle), text.substr(9, 131));
    middle = V(true, 130, 0, std::string(131, '1').c_str());
    // The nine elements above the slice and the ten below it must be untouched, which would show a
    // wrong mask at either end.
    EXPECT_EQ(bits(owner), text.substr(0, 9) + std::string(131, '1') + text.substr(140));
    // The slice now holds 121 ones, so adding 1 carries through all of them and makes a 122nd
    // element.
    EXPECT_EQ(bits(V(130, 10, owner, true) + V("1")), "1" + std::string(121, '0'));
}

TEST(LogicVector, ElementsOutsideTheRangeReadXAndIgnoreWrites) {
    V value("0101");
    EXPECT_EQ(value[7L].mToChar(), 'x');
    value[-1L] = vctLogic1;
    value[9L].mAssign(vctLogic1);
    EXPECT_EQ(bits(value), "0101");
    // An element takes the least significant element of a vector: 10 writes a 0 where a 0 already
    // was, and 01 then writes the 1.
    value[1L].mAssign(V("10"));
    EXPECT_EQ(bits(value), "0101");
    value[1L].mAssign(V("01"));
    EXPECT_EQ(bits(value), "0111");
    // The constant reference selects the const form of operator[], which has to treat indices
    // outside the range in the same way.
    const V &constant = value;
    EXPECT_EQ(constant[2L].mToChar(), '1');
    EXPECT_EQ(constant[4L].mToChar(), 'x');
}

TEST(LogicVector, StrengthsTravelWithTheirElements) {
    V bus(false, 3, 0, "0000");
    bus.mSetElement(2, vctLogicL);
    bus.mSetElement(0, vdtLogic(Z3AV_STRENGTH_PULL1, Z3AV_STRENGTH_PULL1));
    // The texts run from the most significant element down, joined by underscores, so the pull
    // strength of element 0 comes last.
    EXPECT_STREQ(bus.mGetStr(Z3AV_STRENGTH_STR), "St0_StL_St0_Pu1");
    V copy(bus);
    EXPECT_EQ(copy.mGetElement(2).mStrength.mMax, Z3AV_STRENGTH_HIZ0);
    // The strengths are also read through a view: the slice of elements 1 and 0 brings the Pu1
    // along.
    EXPECT_STREQ(mConcatOp(V("1"), V(1, 0, bus, true)).mGetStr(Z3AV_STRENGTH_STR), "St1_St0_Pu1");
    EXPECT_STREQ(mConditionalOp(vctLogic1, bus, V("1111")).mGetStr(Z3AV_STRENGTH_STR),
                 "St0_StL_St0_Pu1");
    // Operators compute canonical values; assigning one replaces the strengths.
    EXPECT_STREQ((~bus).mGetStr(Z3AV_STRENGTH_STR), "St1_St1_St1_St0");
    bus = V("1100");
    EXPECT_STREQ(bus.mGetStr(Z3AV_STRENGTH_STR), "St1_St1_St0_St0");
    // The assignment left canonical strengths, so an equal literal is no update. A leftover pull
    // strength would make it one.
    EXPECT_FALSE(bus.mIsUpdating(V("1100")));
    EXPECT_TRUE(bus.mIsUpdating(V("1101")));
}

TEST(LogicVector, TextsAsIverilogPrintsThem) {
    const std::string top70 = "1" + std::string(69, '0');
    // Decimal is padded to the widest value: three places for 8 elements, and one more for a sign.
    // Small x or z means that all elements of a digit are that value, a capital that only some
    // are. Octal groups start at the right, so zzzzxxxx splits into zz, zzx and xxx and gives zXx.
    struct T_Case {
        V mValue;
        const char *mDecimal, *mBinary, *mHex, *mOctal;
    } cases[] = {
        {V(false, 7, 0), "  x", "xxxxxxxx", "xx", "xxx"},
        {V("1x00zz01"), "  X", "1x00zz01", "XZ", "XZZ"},
        {V("zzzzxxxx"), "  X", "zzzzxxxx", "zx", "zXx"},
        {V("111111111111"), "4095", "111111111111", "fff", "7777"},
        {V(true, 7, 0, "11111011"), "  -5", "11111011", "fb", "373"},
        {V(true, 69, 0, top70.c_str()), "-590295810358705651712", top70.c_str(),
         "200000000000000000", "100000000000000000000000"},
    };
    for (const T_Case &one : cases) {
        EXPECT_STREQ(one.mValue.mGetStr(Z3AV_DEC_STR), one.mDecimal);
        EXPECT_STREQ(one.mValue.mGetStr(Z3AV_BIN_STR), one.mBinary);
        EXPECT_STREQ(one.mValue.mGetStr(Z3AV_HEX_STR), one.mHex);
        EXPECT_STREQ(one.mValue.mGetStr(Z3AV_OCT_STR), one.mOctal);
    }
    // The false argument drops leading zeros, but a value of zero keeps one digit.
    EXPECT_STREQ(V("00010110").mGetStr(Z3AV_BIN_STR, false), "10110");
    EXPECT_STREQ(V("00000000").mGetStr(Z3AV_HEX_STR, false), "0");
    EXPECT_STREQ(V(true, 7, 0, "11111011").mGetStr(Z3AV_DEC_STR, false), "-5");
    // %s: NUL characters are blanks, left out in front of the unpadded form.
    V text("00000000010000010000000001000010");
    EXPECT_STREQ(text.mGetStr(Z3AV_STR), " A B");
    EXPECT_STREQ(text.mGetStr(Z3AV_STR, false), "A B");
    EXPECT_STREQ(V("AB", true).mGetStr(), "AB");
    // The x counts as 0, which leaves 01100010, the letter b.
    EXPECT_STREQ(V("0110001x").mGetStr(Z3AV_STR), "b");
    EXPECT_THROW(V("1").mGetStr(-3), vdtError);
}

TEST(LogicVector, KernelTextsAndTransitions) {
    char text[8];
    EXPECT_EQ(V("10xz").mGetStringValue(text, sizeof text), 4u);
    EXPECT_STREQ(text, "10xz");
    // Eight elements and their NUL need nine characters, so the buffer of eight gets "+" in place
    // of a cut-off value.
    EXPECT_EQ(V("10xz10xz").mGetStringValue(text, sizeof text), 1u);
    EXPECT_STREQ(text, "+");
    s_Z3AVValue value = {};
    value.mZ3AVType = Z3AV_INT;
    V(true, 3, 0, "1110").mGetValue(&value);
    EXPECT_EQ(value._Z3AV_INT, -2);
    value.mZ3AVType = Z3AV_HEX_STR;
    V("11110000").mGetValue(&value);
    EXPECT_STREQ(value._Z3AV_STR, "f0");
    // The vector counts as a whole. A new value other than zero gives 0, even from x000 or where
    // the lowest element falls, and a new value of zero gives 1. All z gives 2, z in only one
    // element gives 6, and equal vectors give 13.
    struct T_Case {
        const char *mOld, *mNew;
        int16_t mIndex;
    } cases[] = {
        {"0001", "0001", 13}, {"0001", "0010", 0}, {"0001", "0000", 1}, {"0000", "zzzz", 2},
        {"0000", "z000", 6},  {"x000", "0001", 0}, {"zzzz", "0000", 1},
    };
    for (const T_Case &one : cases)
        EXPECT_EQ(V::smGetTransition(V(one.mOld), V(one.mNew)), one.mIndex)
            << one.mOld << " to " << one.mNew;
    // The scalar is compared as the value 1 in the vector's width, so against 0001 nothing
    // changes.
    EXPECT_EQ(V::smGetTransition(V("0001"), vctLogic1), 13);
}

} // namespace
