// The array template base: bounds checked against the index subtype, element access with
// clamping, views (slices and aliases), assignment, equality, attributes and the text image.
#include <string>
#include <vector>

#include "runtime_fixture.h"

namespace {

using namespace STD;

// Checks arrays by comparing the elements and bounds they end up with and the exact text of the
// reports they raise. Each test builds small arrays, mostly of integers whose values tell where an
// element is stored, and runs the operation under test inside a lambda given to messagesOf, which
// returns the reports as one string. An empty string therefore proves that nothing was reported.
// Several tests go on using the same arrays, so the order of their statements matters: later
// expectations build on elements changed earlier.
typedef VHDL_ScalarArray<STANDARD_INTEGER, STANDARD_INTEGER_RANGE> Integers;
typedef VHDL_ScalarArray<STANDARD_INTEGER, STANDARD_NATURAL_RANGE> NaturalIntegers;

using Arrays = RuntimeTest;

// An integer array over the bounds holding the values from the left.
Integers integers(long inLeft, long inRight, bool inAscending, std::vector<long> inValues) {
    // The values go straight into storage, past the index checks, so position 0 is the left bound
    // in either direction: 7 downto 4 with 1, 2, 3, 4 puts 1 at index 7. The caller must not pass
    // more values than the bounds hold.
    Integers array(inLeft, inRight, inAscending);
    for (size_t p = 0; p < inValues.size(); p++)
        array.mArray[p] = inValues[p];
    return array;
}

TEST_F(Arrays, BoundsAndDirectionGiveTheLengthAndThePositions) {
    Integers none;
    EXPECT_EQ(none.LENGTH(), 0);
    EXPECT_TRUE(none.ASCENDING());
    EXPECT_EQ(none.LEFT(), 2147483647);
    // The default bounds run from the largest integer up to the smallest, which is a null range.
    // The subtraction is needed because 2147483648 does not fit an int.
    EXPECT_EQ(none.RIGHT(), -2147483647 - 1);
    EXPECT_EQ(none.mArray, nullptr);
    std::string messages = messagesOf([] {
        // Both ranges run against their direction, so they have length 0 and get no storage.
        Integers up(5, 3, true), down(3, 5, false);
        EXPECT_EQ(up.LENGTH(), 0);
        EXPECT_EQ(up.mArray, nullptr);
        EXPECT_EQ(down.LENGTH(), 0);
        EXPECT_EQ(down.mArray, nullptr);
        EXPECT_EQ(up.HIGH(), 5);
        EXPECT_EQ(up.LOW(), 3);
    });
    EXPECT_EQ(messages, "") << "a null range is never checked";
    Integers byte(7, 0, false);
    EXPECT_EQ(byte.LENGTH(), 8);
    // In a descending array the position is the left bound minus the index: index 7 is stored
    // first and index 0 at position 7.
    EXPECT_EQ(&byte[7], &byte.mArray[0]);
    EXPECT_EQ(&byte[0], &byte.mArray[7]);
    EXPECT_EQ(byte.HIGH(), 7);
    EXPECT_EQ(byte.LOW(), 0);
    EXPECT_FALSE(byte.ASCENDING());
    EXPECT_EQ(byte[3].GetValue(), INT32_MIN) << "elements are default-constructed";
}

// The bounds an array of that index subtype ends up with, and the reports on the way.
template <class R> std::string clamped(long inLeft, long inRight, bool inAscending) {
    std::string result;
    std::string messages = messagesOf([&] {
        VHDL_ScalarArray<STANDARD_INTEGER, R> array(inLeft, inRight, inAscending);
        // A missing storage shows as -1, which tells it apart from a length computed from the
        // bounds.
        result =
            bounds(array) + " " + std::to_string(array.mArray != nullptr ? array.LENGTH() : -1);
    });
    return messages + result;
}

TEST_F(Arrays, BoundsOutsideTheIndexSubtypeAreReportedAndClamped) {
    EXPECT_EQ(clamped<STANDARD_NATURAL_RANGE>(-1, 3, true),
              "ERROR: left bound (-1) out of range [0, 2147483647]\n0 to 3 4");
    EXPECT_EQ(clamped<STANDARD_NATURAL_RANGE>(3, -2, false),
              "ERROR: right bound (-2) out of range [0, 2147483647]\n3 downto 0 4");
    // A bad bound moves to the subtype's end on its own side, not to the nearest value: 12 to 15
    // becomes 1 to 10, where nearest values would give 10 to 10.
    EXPECT_EQ(clamped<OneToTen>(12, 15, true), "ERROR: left bound (12) out of range [1, 10]\n"
                                               "ERROR: right bound (15) out of range [1, 10]\n"
                                               "1 to 10 10");
    EXPECT_EQ(clamped<OneToTen>(11, 0, false), "ERROR: left bound (11) out of range [1, 10]\n"
                                               "ERROR: right bound (0) out of range [1, 10]\n"
                                               "10 downto 1 10");
    EXPECT_EQ(clamped<SevenDownToZero>(9, 0, false),
              "ERROR: left bound (9) out of range [7, 0]\n7 downto 0 8")
        << "a descending index subtype bounds the array by its low and high ends";
    EXPECT_EQ(clamped<SevenDownToZero>(5, 2, false), "5 downto 2 4");
    // The right bound is -2147483649. Cut to 32 bits it would wrap to 2147483647 and turn the null
    // range into a huge one, so the expected bounds are a different null pair.
    EXPECT_EQ(clamped<STANDARD_INTEGER_RANGE>(-2147483647L - 1, -2147483647L - 2, true),
              "-2147483647 to -2147483648 -1")
        << "a null range whose bound does not fit 32 bits stays null";
}

TEST_F(Arrays, AnIndexOutsideTheBoundsReachesTheNearerEnd) {
    // Ascending values are the index plus 9 and descending ones the index plus 20, so a value
    // shows which element was reached.
    Integers up = integers(1, 8, true, {10, 11, 12, 13, 14, 15, 16, 17});
    Integers down = integers(8, 1, false, {28, 27, 26, 25, 24, 23, 22, 21});
    const struct {
        const Integers *mArray;
        long mIndex;
        long mValue;
        const char *mReport;
    } cases[] = {
        {&up, 0, 10, "ERROR: index 0 out of ascending bounds [1, 8] (using 0 instead)\n"},
        {&up, 9, 17, "ERROR: index 9 out of ascending bounds [1, 8] (using 7 instead)\n"},
        {&up, 4, 13, ""},
        {&down, 9, 28, "ERROR: index 9 out of descending bounds [8, 1] (using 0 instead)\n"},
        {&down, 0, 21, "ERROR: index 0 out of descending bounds [8, 1] (using 7 instead)\n"},
        {&down, 2, 22, ""},
    };
    // The number after "using" in a report is a storage position, not an index: index 9 of 1 to 8
    // uses position 7, which is index 8 and holds 17.
    for (const auto &c : cases) {
        long value = 0;
        EXPECT_EQ(messagesOf([&] { value = (*c.mArray)[c.mIndex]; }), c.mReport) << c.mIndex;
        EXPECT_EQ(value, c.mValue) << c.mIndex;
    }
    // A null array has no element: a default one stands in, afresh every time.
    Integers none;
    EXPECT_EQ(messagesOf([&] { none[3] = 5L; }),
              "ERROR: index 3 out of null range bounds [2147483647, -2147483648]\n");
    long value = 0;
    // The 5 written above must not show up here. The report is dropped because its text was just
    // checked.
    messagesOf([&] { value = none[3]; });
    EXPECT_EQ(value, INT32_MIN);
}

TEST_F(Arrays, AnEmptyOwnerTakesTheBoundsOfWhatItIsAssigned) {
    Integers target;
    target = integers(7, 4, false, {1, 2, 3, 4});
    EXPECT_EQ(target.LEFT(), 7);
    EXPECT_EQ(target.RIGHT(), 4);
    EXPECT_FALSE(target.ASCENDING());
    EXPECT_EQ(image(target), "(1,2,3,4)");
    Integers empty;
    // The source is null too, so the target keeps its default bounds instead of taking 3 to 1.
    empty = Integers(3, 1, true);
    EXPECT_EQ(empty.mArray, nullptr);
    EXPECT_EQ(empty.LEFT(), 2147483647) << "two arrays without storage: nothing changes";
}

TEST_F(Arrays, LengthsThatDifferAreReportedAndTheShorterIsCopied) {
    Integers four = integers(0, 3, true, {1, 2, 3, 4});
    Integers two = integers(1, 2, true, {8, 9});
    // Elements pair up by position, not by index: 8 and 9 at indexes 1 and 2 land at 0 and 1, and
    // the remaining 3 and 4 stay.
    EXPECT_EQ(messagesOf([&] { four = two; }),
              "ERROR: assignement to array of length 4 from array of length 2\n");
    EXPECT_EQ(image(four), "(8,9,3,4)");
    EXPECT_EQ(messagesOf([&] { two = four; }),
              "ERROR: assignement to array of length 2 from array of length 4\n");
    EXPECT_EQ(image(two), "(8,9)");
    std::string messages = messagesOf([&] {
        Integers built(1, 3, true, four);
        EXPECT_EQ(image(built), "(8,9,3)");
    });
    EXPECT_EQ(messages, "ERROR: construction of array of length 3 from array of length 4\n");
    Integers same(5, 8, true, four);
    EXPECT_EQ(same, four) << "equal lengths and elements, whatever the bounds";
    EXPECT_NE(same, two);
}

TEST_F(Arrays, ASliceSharesItsBasesElementsUnderTheBasesIndexes) {
    Integers a = integers(0, 7, true, {0, 1, 2, 3, 4, 5, 6, 7});
    {
        // The last argument chooses the view: true reads the bounds as indexes of the base, false
        // gives the view bounds of its own. The inner scope destroys the slice before the base is
        // checked again.
        Integers slice(2, 5, true, a, true);
        EXPECT_EQ(slice[2].GetValue(), 2);
        slice[3] = 33L;
        EXPECT_EQ(a[3].GetValue(), 33);
        Integers copy(slice);
        copy[4] = 44L;
        EXPECT_EQ(a[4].GetValue(), 4) << "a copy of a slice owns its elements";
        EXPECT_EQ(copy.LEFT(), 2);
    }
    EXPECT_EQ(image(a), "(0,1,2,33,4,5,6,7)") << "destroying the slice left a intact";
    // An alias sees the elements in storage order under its own bounds.
    Integers alias(10, 3, false, a, false);
    EXPECT_EQ(alias[10].GetValue(), 0);
    EXPECT_EQ(alias[3].GetValue(), 7);
    // Overlapping slices copy the source's old value.
    Integers low(0, 3, true, a, true), high(1, 4, true, a, true);
    // Copying in place from the left would spread the first 0 over the whole target. The
    // assignment back below overlaps the other way, where copying from the right would spread 33.
    high = low;
    EXPECT_EQ(image(a), "(0,0,1,2,33,5,6,7)");
    low = high;
    EXPECT_EQ(image(a), "(0,1,2,33,33,5,6,7)");
}

TEST_F(Arrays, AssigningAnArrayToASliceAtItsOwnStartDoesNothing) {
    Integers a = integers(0, 3, true, {1, 2, 3, 4});
    Integers head(0, 1, true, a, true);
    // The lengths 2 and 4 differ, yet no report is expected, because both arrays start at the same
    // element.
    EXPECT_EQ(messagesOf([&] { head = a; }), "");
    EXPECT_EQ(image(a), "(1,2,3,4)");
}

TEST_F(Arrays, NullAndOutOfBoundsViewsHaveNoElements) {
    Integers a = integers(0, 3, true, {1, 2, 3, 4});
    Integers empty(3, 2, true, a, true);
    EXPECT_EQ(empty.mArray, nullptr);
    // Unlike an empty owner, which would take over the source's bounds, a null view reports the
    // length mismatch.
    EXPECT_EQ(messagesOf([&] {
                  empty = integers(0, 1, true, {7, 8});
              }),
              "ERROR: assignement to array of length 0 from array of length 2\n")
        << "a view never takes storage of its own";
    EXPECT_EQ(empty.mArray, nullptr);
    EXPECT_EQ(image(a), "(1,2,3,4)");
    std::string messages = messagesOf([&] {
        // A slice that leaves its base is not cut down to 2 to 3: it gets no elements at all, and
        // the write to it adds no second report.
        Integers beyond(2, 6, true, a, true);
        EXPECT_EQ(beyond.mArray, nullptr);
        beyond[6] = 9L;
    });
    EXPECT_EQ(messages, "ERROR: slice (2, 6) out of array bounds [0, 3]\n");
    EXPECT_EQ(image(a), "(1,2,3,4)");
}

TEST_F(Arrays, TheImageIsAListUnlessTheElementsAreDense) {
    Integers values = integers(1, 3, true, {1, 0, 1});
    STANDARD_BIT_VECTOR bits(0, 2, true);
    bits[0] = 1L;
    bits[2] = 1L;
    EXPECT_EQ(image(values), "(1,0,1)");
    EXPECT_EQ(image(bits), "101");
    EXPECT_EQ(image(values, 1), "") << "no room: nothing written";
    EXPECT_EQ(image(values, 4), "(+,") << "cut, the last character the terminator";
    EXPECT_EQ(image(Integers()), "()");
    EXPECT_EQ(image(STANDARD_BIT_VECTOR()), "");
    // The fourth argument is the initial value of every element.
    EXPECT_EQ(image(VHDL_ScalarArray<STANDARD_REAL, STANDARD_NATURAL_RANGE>(0, 1, true, 0.5)),
              "(0.5,0.5)");
}

TEST_F(Arrays, SignalAttributesCoverEveryElement) {
    STANDARD_BIT_VECTOR bits(0, 3, true);
    at(2e-9, 1);
    EXPECT_FALSE(bits.EVENT());
    EXPECT_TRUE(bits.STABLE(0));
    // An event on one element out of four is enough to make the whole array have one.
    bits[2].Assign(1L);
    EXPECT_TRUE(bits.EVENT());
    EXPECT_FALSE(bits.STABLE(0));
    EXPECT_FALSE(bits.QUIET(0));
    at(5e-9, 1);
    EXPECT_FALSE(bits.EVENT());
    // Times count in femtoseconds: from 2 ns to 5 ns is 3e6.
    EXPECT_DOUBLE_EQ(bits.LAST_EVENT_TIME(), 3e6);
    EXPECT_DOUBLE_EQ(bits.LAST_EVENT_REAL(), 3e-9);
    EXPECT_DOUBLE_EQ(bits.LAST_ACTIVE(), 3e6);
    EXPECT_TRUE(bits.STABLE(2999999));
    // An event exactly as old as the given span still breaks stability, so 2999999 passes and
    // 3000000 does not.
    EXPECT_FALSE(bits.STABLE(3000000));
    STANDARD_BIT_VECTOR none;
    // With no elements there is no event to date from, and the limit is the current time itself: 5
    // ns is 5000000 fs.
    EXPECT_TRUE(none.STABLE(4999999) && none.QUIET(4999999));
    EXPECT_FALSE(none.STABLE(5000000));
}

} // namespace
