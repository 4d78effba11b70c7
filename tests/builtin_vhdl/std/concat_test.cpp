// Concatenation of arrays and elements, as generated code writes it: a cast to the result type
// around the template of the element kind.
#include <string>

#include "runtime_fixture.h"

namespace {

using namespace STD;

// Checks the concatenation templates for character, scalar, array and record elements by comparing
// the text that described gives, which holds the bounds and then the elements. Each call names the
// element type and the index subtype, and either operand may be an array or a single element. The
// bounds of a result come from the index subtype and the total number of elements, not from the
// operands. Where elements do not fit, the run time's messages are caught and compared as well.
typedef VHDL_ScalarArray<STANDARD_REAL, STANDARD_NATURAL_RANGE> Reals;

using Concatenation = RuntimeTest;

TEST_F(Concatenation, TheResultStartsAtTheIndexSubtypesLeftAndAscends) {
    STANDARD_STRING xyz(5, 3, false, "xyz"), uv(1, 2, true, "uv");
    // The 3 elements of xyz and the 2 of uv are numbered from 1, the left of the POSITIVE range,
    // which gives 1 to 5. The descending direction of xyz is dropped, but its left-to-right order
    // stays.
    STANDARD_STRING joined =
        (STANDARD_STRING)VHDL_CharArrayConcat<STANDARD_CHARACTER, STANDARD_POSITIVE_RANGE>(xyz, uv);
    EXPECT_EQ(described(joined), "1 to 5 xyzuv");
    STANDARD_BIT_VECTOR bits(7, 4, false, "1010");
    EXPECT_EQ(described(VHDL_CharArrayConcat<STANDARD_BIT, STANDARD_NATURAL_RANGE>(bits, 1L)),
              "0 to 4 10101")
        << "an element is its position number";
    EXPECT_EQ(described(VHDL_CharArrayConcat<STANDARD_BIT, STANDARD_NATURAL_RANGE>(0L, bits)),
              "0 to 4 01010");
    // Neither operand is an array here, so the type of the result rests on the template arguments
    // alone.
    EXPECT_EQ(described(VHDL_CharArrayConcat<STANDARD_BIT, STANDARD_NATURAL_RANGE>(1L, 0L)),
              "0 to 1 10");
    EXPECT_EQ(described(VHDL_CharArrayConcat<STANDARD_CHARACTER, STANDARD_POSITIVE_RANGE>(
                  STANDARD_STRING("ab"), STANDARD_CHARACTER('c'))),
              "1 to 3 abc")
        << "an element object gives its value";
}

TEST_F(Concatenation, TwoNullArraysGiveANullArray) {
    // The bounds 3 downto 4 make a null range, so the second operand is as empty as the first.
    STANDARD_BIT_VECTOR none = VHDL_CharArrayConcat<STANDARD_BIT, STANDARD_NATURAL_RANGE>(
        STANDARD_BIT_VECTOR(), STANDARD_BIT_VECTOR(3, 4, false));
    EXPECT_EQ(none.LEFT(), 0);
    // A null result still starts at the subtype's left: 0 + 0 elements - 1 gives the right bound
    // -1.
    EXPECT_EQ(none.RIGHT(), -1);
    EXPECT_TRUE(none.ASCENDING());
    EXPECT_EQ(none.mArray, nullptr);
}

TEST_F(Concatenation, AResultTooLongForTheIndexSubtypeEndsWithTheLastElement) {
    typedef VHDL_CharArray<STANDARD_CHARACTER, OneToTen> Short;
    Short left("abcdefgh"), right("wxyz");
    std::string result;
    std::string messages = messagesOf([&] {
        result = described(VHDL_CharArrayConcat<STANDARD_CHARACTER, OneToTen>(left, right));
    });
    // The 8 + 4 elements need index 12, but the subtype ends at 10. The letter w goes to offset 8
    // and x to offset 9; y and z are then redirected to offset 9 too, so z is the one that
    // remains.
    EXPECT_EQ(result, "1 to 10 abcdefghwz");
    EXPECT_EQ(messages, "ERROR: right bound (12) out of range [1, 10]\n"
                        "ERROR: index 11 out of ascending bounds [1, 10] (using 9 instead)\n"
                        "ERROR: index 12 out of ascending bounds [1, 10] (using 9 instead)\n");
}

TEST_F(Concatenation, ScalarRecordAndArrayElementsJoinTheSameWay) {
    Reals halves(3, 2, false, 0.5);
    EXPECT_EQ(described(VHDL_ScalarArrayConcat<STANDARD_REAL, STANDARD_NATURAL_RANGE>(halves, 1.5)),
              "0 to 2 (0.5,0.5,1.5)");
    EXPECT_EQ(described(VHDL_ScalarArrayConcat<STANDARD_REAL, STANDARD_NATURAL_RANGE>(2.5, halves)),
              "0 to 2 (2.5,0.5,0.5)");
    EXPECT_EQ(described(VHDL_ScalarArrayConcat<STANDARD_REAL, STANDARD_NATURAL_RANGE>(1.0, 2.0)),
              "0 to 1 (1,2)");
    EXPECT_EQ(
        described(VHDL_ScalarArrayConcat<STANDARD_REAL, STANDARD_NATURAL_RANGE>(halves, halves)),
        "0 to 3 (0.5,0.5,0.5,0.5)");

    typedef VHDL_ArrayArray<STANDARD_BIT_VECTOR, STANDARD_NATURAL_RANGE> Rows;
    Rows rows(0, 0, true, STANDARD_BIT_VECTOR("01"));
    Rows more = VHDL_ArrayArrayConcat<STANDARD_BIT_VECTOR, STANDARD_NATURAL_RANGE>(
        rows, STANDARD_BIT_VECTOR(5, 4, false, "11"));
    EXPECT_EQ(described(more), "0 to 1 (01,11)");
    // Only the outer array is renumbered from 0; the appended row still runs 5 downto 4.
    EXPECT_EQ(more[1].LEFT(), 5) << "an inner array keeps its bounds";
    EXPECT_EQ(
        described(VHDL_ArrayArrayConcat<STANDARD_BIT_VECTOR, STANDARD_NATURAL_RANGE>(rows, more)),
        "0 to 2 (01,01,11)");

    typedef VHDL_RecordArray<Reals, STANDARD_NATURAL_RANGE> Records;
    // An array type serves as the record, so each element prints in parentheses of its own. The
    // outer index 1 becomes 0 in the results.
    Records records(1, 1, true, Reals(0, 0, true, 4.0));
    EXPECT_EQ(described(VHDL_RecordArrayConcat<Reals, STANDARD_NATURAL_RANGE>(records, records)),
              "0 to 1 ((4),(4))");
    EXPECT_EQ(described(VHDL_RecordArrayConcat<Reals, STANDARD_NATURAL_RANGE>(
                  Reals(0, 0, true, 1.0), records)),
              "0 to 1 ((1),(4))");
}

} // namespace
