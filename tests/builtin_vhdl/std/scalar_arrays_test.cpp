// Arrays of scalar and character elements: ordering, filling, 'LAST_VALUE, and C strings.
#include <cstring>
#include <string>
#include <vector>

#include "runtime_fixture.h"

namespace {

using namespace STD;

// A character type whose values are literal positions, as STD_ULOGIC's: 'U' 0, 'X' 1, '0' 2...
struct UlogicTraits : STANDARD_ScalarTraits {
    static constexpr const char *kName = "ULOGIC";
    static constexpr int32_t kRight = 8;
    static constexpr bool kFromChar = true;
    static int32_t FromChar(char inCharacter) {
        const char *position = strchr("UX01ZWLH-", inCharacter);
        return position != nullptr && inCharacter != '\0' ? position - "UX01ZWLH-" : 0;
    }
    static unsigned long Print(int32_t inValue, char *outString, unsigned long inSize) {
        return STANDARD_CHARACTER_Traits::Print("UX01ZWLH-"[inValue % 9], outString, inSize);
    }
};
typedef VHDL_StandardScalar<UlogicTraits> Ulogic;
typedef VHDL_CharArray<Ulogic, STANDARD_NATURAL_RANGE> UlogicVector;

typedef VHDL_CharArray<STANDARD_CHARACTER, STANDARD_NATURAL_RANGE> NaturalString;

using CharacterArrays = RuntimeTest;

TEST_F(CharacterArrays, AStringTakesItsBoundsFromTheIndexSubtype) {
    STANDARD_STRING empty("");
    EXPECT_EQ(empty.LEFT(), 1);
    EXPECT_EQ(empty.RIGHT(), 0);
    EXPECT_TRUE(empty.ASCENDING());
    EXPECT_EQ(empty.mArray, nullptr);
    STANDARD_STRING abc("abc");
    EXPECT_EQ(abc.LEFT(), 1);
    EXPECT_EQ(abc.RIGHT(), 3);
    EXPECT_EQ(image(abc), "abc");
    VHDL_CharArray<STANDARD_CHARACTER, SevenDownToZero> down("xyz");
    EXPECT_EQ(down.LEFT(), 7);
    EXPECT_EQ(down.RIGHT(), 5);
    EXPECT_FALSE(down.ASCENDING());
    EXPECT_EQ(down[7].GetValue(), 'x');
    EXPECT_EQ(STANDARD_STRING(static_cast<const char *>(nullptr)).LENGTH(), 0);
}

TEST_F(CharacterArrays, OrderingIsLexicographicWhateverTheBounds) {
    NaturalString xyz(0, 2, true, "xyz"), xzy(5, 3, false, "xzy");
    EXPECT_TRUE(xyz < xzy);
    EXPECT_FALSE(xzy <= xyz);
    const STANDARD_STRING xy("xy"), xyz1("xyz"), none;
    const struct {
        const STANDARD_STRING &mLeft;
        const STANDARD_STRING &mRight;
        bool mLess, mLessEqual, mGreater, mGreaterEqual;
    } cases[] = {
        {xy, xyz1, true, true, false, false}, {xyz1, xyz1, false, true, false, true},
        {xyz1, xy, false, false, true, true}, {none, none, false, true, false, true},
        {none, xy, true, true, false, false},
    };
    for (const auto &c : cases) {
        std::string pair = image(c.mLeft) + " " + image(c.mRight);
        EXPECT_EQ(c.mLeft < c.mRight, c.mLess) << pair;
        EXPECT_EQ(c.mLeft <= c.mRight, c.mLessEqual) << pair;
        EXPECT_EQ(c.mLeft > c.mRight, c.mGreater) << pair;
        EXPECT_EQ(c.mLeft >= c.mRight, c.mGreaterEqual) << pair;
    }
}

TEST_F(CharacterArrays, ComparisonWithACStringComparesValuesWithCharacterCodes) {
    STANDARD_STRING xyz("xyz");
    EXPECT_TRUE(xyz == "xyz");
    EXPECT_TRUE(xyz != "xy");
    EXPECT_TRUE(xyz != "xyzw");
    EXPECT_TRUE(STANDARD_STRING("\xe9t\xe9") == "\xe9t\xe9") << "codes above 127 as well";
    UlogicVector bits("01");
    EXPECT_EQ(bits[0].GetValue(), 2);
    EXPECT_TRUE(bits != "01") << "positions 2 and 3 are not the codes of '0' and '1'";
    EXPECT_TRUE(bits == UlogicVector("01"));
    bits = 2L;
    EXPECT_EQ(image(bits), "(0,0)") << "a character type of a design prints as a list";
}

TEST_F(CharacterArrays, AStringOfAnotherLengthIsReportedAndTakenAsFarAsItGoes) {
    const struct {
        const char *mFrom;
        std::vector<long> mCodes;
        const char *mReport;
    } cases[] = {
        {"xy",
         {'x', 'y', 0, 0},
         "ERROR: construction of array of length 4 from too short string \"xy\"\n"},
        {"uvwxyz",
         {'u', 'v', 'w', 'x'},
         "ERROR: construction of array of length 4 from too long string \"uvwxyz\"\n"},
        {nullptr, {0, 0, 0, 0}, "ERROR: construction of array of length 4 from null string\n"},
        {"abcd", {'a', 'b', 'c', 'd'}, ""},
    };
    for (const auto &c : cases) {
        std::vector<long> codes;
        std::string messages = messagesOf([&] {
            STANDARD_STRING built(1, 4, true, c.mFrom);
            for (long i = 1; i <= 4; i++)
                codes.push_back(built[i]);
        });
        EXPECT_EQ(messages, c.mReport) << (c.mFrom ? c.mFrom : "null");
        EXPECT_EQ(codes, c.mCodes);
    }
    STANDARD_STRING held(1, 4, true, "abcd");
    EXPECT_EQ(messagesOf([&] { held = "xy"; }),
              "ERROR: assignement to array of length 4 of too short string \"xy\"\n");
    EXPECT_EQ(image(held), "xycd");
    EXPECT_EQ(messagesOf([&] { held = "uvwxyz"; }),
              "ERROR: assignement to array of length 4 of too long string \"uvwxyz\"\n");
    EXPECT_EQ(image(held), "uvwx");
    EXPECT_EQ(held.RIGHT(), 4) << "the bounds never change";
    STANDARD_STRING empty;
    EXPECT_EQ(messagesOf([&] { empty = "a"; }),
              "ERROR: assignement to array of length 0 of too long string \"a\"\n");
    EXPECT_EQ(empty.LENGTH(), 0);
}

TEST_F(CharacterArrays, LastValueHoldsEveryElementsValueBeforeItsLastEvent) {
    STANDARD_BIT_VECTOR bits(3, 0, false, STANDARD_BIT(0L));
    at(1e-9, 1);
    bits[3].Assign(1L);
    bits[0].Assign(1L);
    bits[0].Assign(0L);
    EXPECT_EQ(image(bits), "1000");
    STANDARD_BIT_VECTOR last = bits.LAST_VALUE();
    EXPECT_EQ(image(last), "0001");
    EXPECT_EQ(last.LEFT(), 3);
    EXPECT_FALSE(last.ASCENDING());
    EXPECT_NE(last.mArray, bits.mArray);
    VHDL_ScalarArray<STANDARD_REAL, STANDARD_NATURAL_RANGE> levels(0, 1, true, 1.5);
    levels[1].Assign(2.5);
    EXPECT_EQ(levels.LAST_VALUE()[1].GetValue(), 1.5);
    levels = 4;
    EXPECT_EQ(levels[0].GetValue(), 4.0);
}

} // namespace
