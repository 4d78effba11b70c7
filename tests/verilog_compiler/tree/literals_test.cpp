// Literal values and the written forms of names.
#include <gtest/gtest.h>

#include <string>

#include "tree_fixture.h"
#include "verilog_compiler/front_end/text_sinks.h"

namespace {

class Literals : public TreeTest {};

// Takes over a buffer returned by the library: its characters are copied before it is freed. Null
// gives "(none)", because building a std::string from a null pointer is undefined, and the
// mismatch then shows in the test output.
std::string text(char *inOwned) {
    std::string result = inOwned != nullptr ? inOwned : "(none)";
    V2K_Free(inOwned);
    return result;
}

// bits() returns a buffer that the caller must free, which text() does; the signed flag comes back
// through outSigned.
std::string bitsOf(const V2K_ConstValue &inValue, int *outSigned = nullptr) {
    return text(inValue.bits(outSigned));
}

TEST_F(Literals, BasedNumbersGiveTheirBitsAtTheirSize) {
    struct Case {
        const char *mText;
        std::string mBits;
        bool mSigned;
    };
    // Short values are extended by their top digit: x or z repeats, anything else fills with 0. So
    // 12'hz3 is zzzz 0011 with four more z in front, while 12'h3z gets zeros. Long values lose
    // their high bits: 4'd20 is 10100 and keeps 0100. Without a size the width is 32.
    const Case cases[] = {
        {"12'hz3", "zzzzzzzz0011", false},
        {"12'h3z", "00000011zzzz", false},
        {"6'o7?", "111zzz", false},
        {"3'b1?0", "1z0", false},
        {"16'd?", std::string(16, 'z'), false},
        {"4'd20", "0100", false},
        {"4'hAB", "1011", false},
        {"4'b1", "0001", false},
        {"8'hx", "xxxxxxxx", false},
        {"8'b1x", "0000001x", false},
        {"'d5", std::string(29, '0') + "101", false},
        {"8'sd200", "11001000", true},
        {"'bx", std::string(32, 'x'), false},
        {"8'HfF", "11111111", false},
        // Decimal digits of any number: 2^69 at 70 bits.
        {"70'd590295810358705651712", "1" + std::string(69, '0'), false},
        {"4'd0", "0000", false},
    };
    for (const Case &test : cases) {
        V2K_BasedValue value(test.mText);
        // Starts at a value that is neither answer, so a signed row fails if bits() does not set
        // the flag.
        int isSigned = -1;
        EXPECT_EQ(bitsOf(value, &isSigned), test.mBits) << test.mText;
        EXPECT_EQ(isSigned == 1, test.mSigned) << test.mText;
        EXPECT_EQ(value.isSigned(), test.mSigned) << test.mText;
    }
    // A number without a base has no bits here and gives null, so callers must test the result.
    EXPECT_EQ(V2K_BasedValue("5").bits(nullptr), nullptr);
}

TEST_F(Literals, TheIntegerOfABasedNumberIsZeroWhenItsBitsHoldXOrZ) {
    // Five digits in four bits: the x is cut off before the value is taken, leaving 0001. In the
    // next line the x is the eighth of eight bits, stays, and makes the integer 0.
    EXPECT_EQ(V2K_BasedValue("4'bx0001").intValue(), 1);
    EXPECT_EQ(V2K_BasedValue("8'bx0000001").intValue(), 0);
    // The sign bit of the literal's own size counts: 200 - 256 = -56. The unsigned form below
    // keeps 200.
    EXPECT_EQ(V2K_BasedValue("8'sd200").intValue(), -56);
    EXPECT_EQ(V2K_BasedValue("8'd200").intValue(), 200);
    // Of 36 bits the low 32 are kept, so the leading F is dropped and 5 remains.
    EXPECT_EQ(V2K_BasedValue("36'hF00000005").intValue(), 5);
    EXPECT_TRUE(V2K_BasedValue("'bx").isUnsizedXZ());
    EXPECT_TRUE(V2K_BasedValue("'BZ").isUnsizedXZ());
    // A written size is enough to make the answer false, even when the digit is x.
    EXPECT_FALSE(V2K_BasedValue("1'bx").isUnsizedXZ());
    EXPECT_FALSE(V2K_BasedValue("'b0").isUnsizedXZ());
}

TEST_F(Literals, ResultTextsReadBackAsTheSameBits) {
    // The size in the text is the number of characters given, and the true argument adds the s.
    // The object is the caller's to delete.
    V2K_BasedValue *value = V2K_BasedValue::fromBits("10x1", true);
    EXPECT_STREQ(value->text(), "4'sb10x1");
    EXPECT_EQ(bitsOf(*value), "10x1");
    delete value;
}

TEST_F(Literals, RealsReadTheirScaleLetterAndRoundToTheirInteger) {
    struct Case {
        const char *mText;
        double mReal;
        int32_t mInteger;
    };
    // A scale letter multiplies the number: k by 1e3, u by 1e-6, M by 1e6. A letter that is no
    // scale, as in 3.0x, is passed over. Halves round away from zero, so -2.5 gives -3.
    const Case cases[] = {
        {"1.5k", 1500.0, 1500}, {"1e3", 1000.0, 1000},    {"2.7", 2.7, 3},  {"-2.5", -2.5, -3},
        {"4.7u", 4.7e-6, 0},    {"2.5M", 2.5e6, 2500000}, {"3.0x", 3.0, 3},
    };
    for (const Case &test : cases) {
        V2K_RealValue value(test.mText);
        EXPECT_DOUBLE_EQ(value.realValue(), test.mReal) << test.mText;
        EXPECT_EQ(value.intValue(), test.mInteger) << test.mText;
        EXPECT_STREQ(value.text(), test.mText);
        // Reals have no bit pattern to offer, so null is a regular answer and not a failure.
        EXPECT_EQ(value.bits(nullptr), nullptr);
    }
    EXPECT_STREQ(V2K_RealValue(2.5).text(), "2.5");
    // A whole value keeps its ".0", without which the text would read back as an integer; the sign
    // of a negative zero is kept too.
    EXPECT_STREQ(V2K_RealValue(4.0).text(), "4.0");
    EXPECT_STREQ(V2K_RealValue(-0.0).text(), "-0.0");
    // The text reads back as the same double.
    EXPECT_EQ(V2K_RealValue(0.1).realValue(), 0.1);
    // toString() prints the scaled value with six decimals, whereas text() returns the literal as
    // it was written.
    EXPECT_EQ(text(V2K_RealValue("1.5k").toString()), "1500.000000");
}

TEST_F(Literals, IntegersAndStrings) {
    V2K_IntegerValue integer(-7);
    EXPECT_STREQ(integer.text(), "-7");
    int isSigned = 0;
    // Two's complement in 32 bits: 7 is 0111, inverted 1000, plus one 1001, so the low three bits
    // are 001 and the 29 above them are ones.
    EXPECT_EQ(bitsOf(integer, &isSigned), std::string(29, '1') + "001");
    EXPECT_EQ(isSigned, 1);
    // Decimal literals keep their value modulo 2^32.
    EXPECT_EQ(V2K_IntegerValue("4294967297").intValue(), 1);

    V2K_StringValue string("AB");
    // Eight bits for each character with the first one highest: A is 01000001 and B is 01000010.
    // The integer of a string is 0 all the same.
    EXPECT_EQ(bitsOf(string), "0100000101000010");
    EXPECT_EQ(string.intValue(), 0);
    V2K_StringSink sink;
    string.write(sink);
    EXPECT_STREQ(sink.text(), " \"AB\" ");
}

TEST_F(Literals, CompositeValuesWriteAndPrintTheirParts) {
    // The three arguments are temporaries that end with this statement, yet range is read further
    // down, so it must not keep references to them.
    V2K_MinTypMaxValue range(V2K_IntegerValue(1), V2K_IntegerValue(2), V2K_IntegerValue(3));
    // The integer of the whole is its middle, typical value.
    EXPECT_EQ(range.intValue(), 2);
    EXPECT_EQ(text(range.toString()), "1:2:3");
    V2K_ConstValueList list;
    list.append(new V2K_IntegerValue(1));
    list.append(new V2K_BasedValue("2'b10"));
    // The clone is a separate object that the caller deletes; its text shows that the elements
    // came along.
    V2K_ConstValue *copy = list.clone();
    EXPECT_EQ(text(copy->toString()), "{1,2'b10}");
    V2K_StringSink sink;
    copy->write(sink);
    range.write(sink);
    // The sink collects both writes one after the other. write() puts blanks around the tokens,
    // while toString() above gives the compact form.
    EXPECT_STREQ(sink.text(), "{ 1 ,  2'b10 } 1  :  2  :  3 ");
    delete copy;
}

TEST_F(Literals, NamesThatAreNotPlainIdentifiersAreWrittenEscaped) {
    // Escaping depends on the session's keywords: "begin" is a well formed identifier and needs
    // the backslash because it is entered here.
    mSession->addKeyword("begin", 300);
    struct Case {
        const char *mName;
        const char *mWritten;
    };
    // A name stays plain if it starts with a letter or underscore and goes on with letters,
    // digits, underscores or $. The blank after an escaped name is part of the written form, since
    // in Verilog white space ends such a name.
    const Case cases[] = {
        {"begin", "\\begin "}, {"1abc", "\\1abc "}, {"a-b", "\\a-b "}, {"a.b", "\\a.b "},
        {"a$b", "a$b"},        {"_x9", "_x9"},      {"$a", "\\$a "},
    };
    for (const Case &test : cases) {
        V2K_Binding binding(test.mName, BC_OBJECT);
        char *written = binding.toText();
        EXPECT_STREQ(written, test.mWritten) << test.mName;
        V2K_Free(written);
    }
}

TEST_F(Literals, ACopiedNameCarriesItsOriginalNameInAComment) {
    V2K_Binding data("data", BC_OBJECT);
    V2K_CopyBinding copy(data, "data_copy1");
    EXPECT_STREQ(copy.name(), "data_copy1");
    EXPECT_EQ(text(copy.toText()), "data_copy1 /* ORIG_NAME data */");
    V2K_CopyBinding escaped(data, "my-name");
    // The blank that ends the escaped name also separates it from the comment, so there is one
    // blank and not two.
    EXPECT_EQ(text(escaped.toText()), "\\my-name /* ORIG_NAME data */");
}

} // namespace
