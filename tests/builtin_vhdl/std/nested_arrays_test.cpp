// Arrays of arrays (and of multi-dimensional arrays) and arrays of records.
#include <cstdio>
#include <string>

#include "runtime_fixture.h"

namespace {

using namespace STD;

// Builds arrays whose elements are arrays or records and checks their bounds, copies, comparison
// and last values, largely through the text that image gives. The helper row makes inner arrays
// with chosen bounds, which tests assign into a Matrix or compare by position. Pair plays the
// record whose fields answer for events and last values. Tests of last values first move the time
// with at and then change an element with Assign, because plain assignment leaves no history.
typedef VHDL_ScalarArray<STANDARD_INTEGER, STANDARD_NATURAL_RANGE> Row;
typedef VHDL_ArrayArray<Row, STANDARD_NATURAL_RANGE> Matrix;

// The values are stored by offset from the left bound, so they read left to right in either
// direction: 7 downto 6 with 1, 0 puts 1 at index 7. The list must not be longer than the bounds
// allow.
Row row(long inLeft, long inRight, bool inAscending, std::initializer_list<long> inValues) {
    Row r(inLeft, inRight, inAscending);
    long p = 0;
    for (long value : inValues)
        r.mArray[p++] = value;
    return r;
}

using ArraysOfArrays = RuntimeTest;

TEST_F(ArraysOfArrays, InnerArraysStartEmptyAndTakeTheBoundsOfTheirFirstValue) {
    Matrix m(0, 3, true);
    for (long i = 0; i <= 3; i++) {
        EXPECT_EQ(m[i].LENGTH(), 0);
        EXPECT_EQ(m[i].mArray, nullptr);
    }
    // The second dimension is asked of an empty inner array, which counts as ascending.
    EXPECT_TRUE(m.ASCENDING(2));
    m[2] = row(7, 6, false, {1, 0});
    EXPECT_EQ(m[2].LEFT(), 7);
    EXPECT_EQ(m[2].LENGTH(), 2);
    EXPECT_EQ(m[1].LENGTH(), 0) << "the other elements stay empty";
    EXPECT_EQ(m[3].mArray, nullptr);
}

TEST_F(ArraysOfArrays, InnerDimensionsAreAnsweredByTheFirstElement) {
    // The last argument is the pattern for each element, so both rows start with the bounds 7
    // downto 0 and 8 elements.
    Matrix m(0, 1, true, Row(7, 0, false));
    EXPECT_EQ(m.LENGTH(1), 2);
    EXPECT_EQ(m.LENGTH(2), 8);
    EXPECT_EQ(m.LEFT(2), 7);
    EXPECT_EQ(m.RIGHT(2), 0);
    EXPECT_EQ(m.HIGH(2), 7);
    EXPECT_EQ(m.LOW(2), 0);
    EXPECT_FALSE(m.ASCENDING(2));
    EXPECT_TRUE(m.ASCENDING(1));
    EXPECT_TRUE(Matrix(3, 3, true).ASCENDING(1));
    // Three dimensions: the number goes on down.
    VHDL_ArrayArray<Matrix, STANDARD_NATURAL_RANGE> cube(1, 2, true, m);
    EXPECT_EQ(cube.LENGTH(3), 8);
    // Dimension 2 of the cube is dimension 1 of m, with 2 rows, and dimension 3 is dimension 2 of
    // m, with 8 elements.
    EXPECT_EQ(cube.LENGTH(2), 2);
    EXPECT_EQ(Matrix().LENGTH(2), 0) << "no element: an empty inner array answers";
}

TEST_F(ArraysOfArrays, CopiesAreDeepAndEqualityComparesInnerArraysByPosition) {
    Matrix m(0, 1, true);
    m[0] = row(1, 2, true, {1, 0});
    m[1] = row(1, 2, true, {0, 1});
    EXPECT_EQ(image(m), "((1,0),(0,1))");
    Matrix copy(m);
    copy[1][2] = 5L;
    EXPECT_EQ(image(m), "((1,0),(0,1))");
    EXPECT_EQ(image(copy), "((1,0),(0,5))");
    EXPECT_NE(copy, m);
    Matrix other(4, 3, false);
    // Both arrays hold the same values under other indices: other[4] is the leftmost row and is
    // compared with m[0], and other[3] with m[1].
    other[4] = row(9, 8, false, {1, 0});
    other[3] = row(0, 1, true, {0, 1});
    EXPECT_EQ(other, m) << "bounds play no part";
    Matrix assigned;
    assigned = m;
    EXPECT_EQ(image(assigned), "((1,0),(0,1))");
    EXPECT_NE(assigned[0].mArray, m[0].mArray);
}

TEST_F(ArraysOfArrays, LastValueNests) {
    typedef VHDL_ArrayArray<STANDARD_BIT_VECTOR, STANDARD_NATURAL_RANGE> Bits;
    Bits m(0, 1, true, STANDARD_BIT_VECTOR(0, 1, true));
    at(1e-9, 1);
    // Assign records the old value, so the row that now reads 10 still gives 00 as its last value.
    m[1][0].Assign(1L);
    EXPECT_TRUE(m.EVENT());
    Bits last = m.LAST_VALUE();
    EXPECT_EQ(image(last), "(00,00)");
    EXPECT_EQ(image(m), "(00,10)");
    EXPECT_EQ(last[1].LEFT(), 0);
}

// A record of two fields as the generator writes record classes.
class Pair {
public:
    STANDARD_INTEGER mA;
    STANDARD_BIT mB;
    Pair() : mA(0L), mB(0L) {}
    Pair(long inA, long inB) : mA(inA), mB(inB) {}
    virtual ~Pair() {}
    Pair &operator=(const Pair &inX) {
        mA = inX.mA;
        mB = inX.mB;
        return *this;
    }
    bool operator!=(const Pair &inX) const { return mA != inX.mA || mB != inX.mB; }
    bool EVENT() const { return mA.EVENT() || mB.EVENT(); }
    // The smaller of the two fields counts, as VHDL takes the minimum over the elements of a
    // composite for 'LAST_EVENT.
    double LAST_EVENT_TIME() const { return std::min(mA.LAST_EVENT_TIME(), mB.LAST_EVENT_TIME()); }
    double LAST_EVENT_REAL() const { return std::min(mA.LAST_EVENT_REAL(), mB.LAST_EVENT_REAL()); }
    double LAST_ACTIVE() const { return std::min(mA.LAST_ACTIVE(), mB.LAST_ACTIVE()); }
    bool IsDense() const { return false; }
    unsigned long GetValue(char *outString, unsigned long inSize) const {
        int written = snprintf(outString, inSize, "{%ld %ld}", long(mA), long(mB));
        // snprintf returns the length the full text would need, even when it was cut, so the
        // result is limited to the characters stored. inSize must be at least 1, or inSize - 1
        // wraps around.
        return written < 0 ? 0 : std::min<unsigned long>(written, inSize - 1);
    }
    Pair LAST_VALUE() const { return Pair(mA.LAST_VALUE(), mB.LAST_VALUE()); }
};
typedef VHDL_RecordArray<Pair, STANDARD_NATURAL_RANGE> Pairs;

TEST_F(ArraysOfArrays, ArraysOfRecordsCopyCompareAndGiveLastValues) {
    Pairs pairs(1, 2, true, Pair(3, 1));
    EXPECT_EQ(image(pairs), "({3 1},{3 1})");
    at(1e-9, 1);
    pairs[2].mA.Assign(8L);
    Pairs last = pairs.LAST_VALUE();
    // Assignments keep no history: the fields' last values are those of their construction.
    EXPECT_EQ(image(last), "({0 0},{3 0})");
    EXPECT_EQ(image(pairs), "({3 1},{8 1})");
    EXPECT_NE(last, pairs);
    last = pairs;
    EXPECT_EQ(last, pairs);
    EXPECT_TRUE(pairs.EVENT());
}

} // namespace
