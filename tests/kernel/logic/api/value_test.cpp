// Values as compiled code sees them through the exports.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../values.h"
#include "korva_api.h"

namespace {

using harness::strengthValue;

// Checks the exported value calls on hand-built values: conversion between logic codes and
// strength ranges, reset, equality, copy and text. A value is a kind tag plus a payload, and the
// tests set both themselves, so a call can also be given a kind it has no rule for. The
// conversions are driven by tables, first in each direction and then as a round trip in place.
// Text values carry a pointer, so their tests also pin down who supplies the buffer and whether it
// is kept.
s_Z3AVValue of(int16_t inKind) {
    s_Z3AVValue value{};
    value.mZ3AVType = inKind;
    return value;
}

// One row: the logic code given, then the level and the two ends of the range expected from it.
struct LogToStrength {
    int32_t mCode;
    int32_t mLevel;
    int32_t mMin;
    int32_t mMax;
};

// Codes 0, 1 and 8 share the full unknown range, while 5 to 7 repeat 1 to 3 one strength lower:
// code 2 gives level 2 with -7..-7, code 6 gives level 2 with -6..-6.
TEST(Z3AVValue, LogicCodesBecomeStrengthRanges) {
    const LogToStrength cases[] = {
        {0, 1, -7, 7}, {1, 1, -7, 7},  {2, 2, -7, -7}, {3, 3, 7, 7},  {4, 4, -1, 1},
        {5, 1, -6, 6}, {6, 2, -6, -6}, {7, 3, 6, 6},   {8, 1, -7, 7},
    };
    for (const LogToStrength &c : cases) {
        s_Z3AVValue log = of(Z3AV_LOG);
        log._Z3AV_LOG = c.mCode;
        s_Z3AVValue out{};
        Z3AV_ConvertLog2Strength(&log, &out);
        EXPECT_EQ(out.mZ3AVType, Z3AV_STRENGTH) << c.mCode;
        EXPECT_EQ(out._Z3AV_STRENGTHLEVEL, c.mLevel) << c.mCode;
        EXPECT_EQ(out._Z3AV_STRENGTHMIN, c.mMin) << c.mCode;
        EXPECT_EQ(out._Z3AV_STRENGTHMAX, c.mMax) << c.mCode;
    }
}

// Code 9 is past the last known code 8. The output still becomes a strength, but its range stays
// at the 6..6 it held before.
TEST(Z3AVValue, AnUnknownCodeLeavesTheStrengthPayload) {
    s_Z3AVValue log = of(Z3AV_LOG);
    log._Z3AV_LOG = 9;
    s_Z3AVValue out = strengthValue(3, 6, 6);
    // Giving the output another kind first proves that the conversion writes the kind even when no
    // code matches.
    out.mZ3AVType = Z3AV_INT;
    Z3AV_ConvertLog2Strength(&log, &out);
    EXPECT_EQ(out.mZ3AVType, Z3AV_STRENGTH);
    EXPECT_EQ(out._Z3AV_STRENGTHMIN, 6);
    EXPECT_EQ(out._Z3AV_STRENGTHMAX, 6);
}

// One row: the two ends of the range, in the order given, and the code expected from them.
struct StrengthToLog {
    int32_t mMin;
    int32_t mMax;
    int32_t mCode;
};

// Reversed ends count as the same range only for the balanced weaker drives and high impedance: 6,
// -6 gives 5 as -6, 6 does, but 8, -8 falls to X. A mixed range such as -6, 2 is X too, even
// though each end is a valid drive.
TEST(Z3AVValue, StrengthRangesFollowTheSevenRules) {
    const StrengthToLog cases[] = {// 1: supply or strong 0
                                   {-8, -8, 2},
                                   {-7, -7, 2},
                                   // 2: strong or supply 1
                                   {7, 7, 3},
                                   {8, 8, 3},
                                   // 3 and 4: weaker single drives
                                   {-6, -6, 6},
                                   {-4, -4, 6},
                                   {-2, -2, 6},
                                   {2, 2, 7},
                                   {4, 4, 7},
                                   {6, 6, 7},
                                   // 5: balanced weaker drives, either order
                                   {-6, 6, 5},
                                   {6, -6, 5},
                                   {-2, 2, 5},
                                   {2, -2, 5},
                                   // 6: high impedance
                                   {-1, 1, 4},
                                   {1, -1, 4},
                                   {-1, -1, 4},
                                   {1, 1, 4},
                                   // 7: everything else
                                   {-7, 7, 1},
                                   {-8, 8, 1},
                                   {0, 0, 1},
                                   {0, 7, 1},
                                   {-9, -9, 1},
                                   {9, 9, 1},
                                   {-7, -6, 1},
                                   {-6, 2, 1},
                                   {-1, 6, 1},
                                   {-3, 5, 1},
                                   {8, -8, 1},
                                   // outside the table
                                   {-20, 20, 1},
                                   {12, 12, 1}};
    for (const StrengthToLog &c : cases) {
        // The level is 4 in every row, so the expected codes can only come from the two ends: -7,
        // -7 must give 2 despite that level.
        const s_Z3AVValue in = strengthValue(4, c.mMin, c.mMax);
        s_Z3AVValue out{};
        Z3AV_ConvertStrength2Log(&in, &out);
        EXPECT_EQ(out.mZ3AVType, Z3AV_LOG);
        EXPECT_EQ(out._Z3AV_LOG, c.mCode) << c.mMin << ", " << c.mMax;
    }
}

// Code 5 becomes -6..6 and returns as 5, but code 0 becomes -7..7, which reads back as 1. That
// range is shared by three codes, so the way back cannot tell them apart.
TEST(Z3AVValue, RoundTripsKeepTheWeakerCodes) {
    // U, X and the don't-care code come back as X; the others as themselves.
    const int32_t back[] = {1, 1, 2, 3, 4, 5, 6, 7, 1};
    for (int32_t code = 0; code <= 8; code++) {
        s_Z3AVValue value = of(Z3AV_LOG);
        value._Z3AV_LOG = code;
        // Source and target are the same value here, so a conversion has to read its input before
        // it overwrites it.
        Z3AV_ConvertLog2Strength(&value, &value);
        Z3AV_ConvertStrength2Log(&value, &value);
        EXPECT_EQ(value._Z3AV_LOG, back[code]) << code;
    }
}

TEST(Z3AVValue, ResetGivesTheUnsetValueOfTheKind) {
    s_Z3AVValue log = of(Z3AV_LOG);
    s_Z3AVValue number = of(Z3AV_INT);
    s_Z3AVValue enumeration = of(Z3AV_ENUM);
    s_Z3AVValue real = of(Z3AV_REAL);
    s_Z3AVValue range = strengthValue(3, 7, 7);
    s_Z3AVValue text = of(Z3AV_STR);
    // Kind 2 has no unset value: the reset must leave its payload at 42.
    s_Z3AVValue other = of(2);
    other._Z3AV_INT = 42;
    for (s_Z3AVValue *value : {&log, &number, &enumeration, &real, &range, &text, &other})
        Z3AV_ResetValue(value);
    EXPECT_EQ(log._Z3AV_LOG, 1);
    EXPECT_EQ(number._Z3AV_INT, INT32_MIN);
    EXPECT_EQ(enumeration._Z3AV_INT, INT32_MIN);
    EXPECT_EQ(real._Z3AV_REAL, -DBL_MAX);
    EXPECT_EQ(range._Z3AV_STRENGTHLEVEL, 1);
    EXPECT_EQ(range._Z3AV_STRENGTHMIN, -7);
    EXPECT_EQ(range._Z3AV_STRENGTHMAX, 7);
    // The text started with a null pointer, so the reset itself has to supply a buffer.
    ASSERT_NE(text._Z3AV_STR, nullptr);
    EXPECT_STREQ(text._Z3AV_STR, "");
    EXPECT_EQ(other._Z3AV_INT, 42);

    // A value with a buffer keeps it, emptied; the whole buffer takes a long text.
    char *buffer = text._Z3AV_STR;
    // 1023 letters and the terminator fill 1024 bytes, the least size the supplied buffer must
    // have. std::string::copy adds no terminator, hence the next line.
    std::string(1023, 'a').copy(buffer, 1023);
    buffer[1023] = '\0';
    Z3AV_ResetValue(&text);
    EXPECT_EQ(text._Z3AV_STR, buffer);
    EXPECT_STREQ(text._Z3AV_STR, "");
    // The buffer passes to the holder of the value, who releases it with free.
    free(buffer);
}

// Texts compare by content, since the two arrays have different addresses. A null text equals
// nothing, not even another null one.
TEST(Z3AVValue, EqualityNeedsTheSameKindAndPayload) {
    char one[] = "abc";
    char two[] = "abc";
    s_Z3AVValue a = of(Z3AV_STR);
    s_Z3AVValue b = of(Z3AV_STR);
    a._Z3AV_STR = one;
    b._Z3AV_STR = two;
    EXPECT_EQ(Z3AV_IsEqual(&a, &b), 1);
    b._Z3AV_STR = nullptr;
    EXPECT_EQ(Z3AV_IsEqual(&a, &b), 0);
    a._Z3AV_STR = nullptr;
    EXPECT_EQ(Z3AV_IsEqual(&a, &b), 0);

    s_Z3AVValue zero = of(Z3AV_REAL);
    s_Z3AVValue minusZero = of(Z3AV_REAL);
    // The two zeros differ in their bits but compare equal as numbers, so a bytewise comparison
    // would fail here.
    minusZero._Z3AV_REAL = -0.0;
    EXPECT_EQ(Z3AV_IsEqual(&zero, &minusZero), 1);

    s_Z3AVValue log = of(Z3AV_LOG);
    log._Z3AV_LOG = 3;
    const s_Z3AVValue range = strengthValue(3, 7, 7);
    // Code 3 and the range 7..7 convert into each other, yet differ in kind, so they are not
    // equal.
    EXPECT_EQ(Z3AV_IsEqual(&log, &range), 0);
    EXPECT_EQ(Z3AV_IsEqual(&range, &range), 1);
    const s_Z3AVValue weaker = strengthValue(3, 6, 7);
    EXPECT_EQ(Z3AV_IsEqual(&range, &weaker), 0);
    const s_Z3AVValue none = of(2);
    // A kind without a comparison rule is unequal even to itself.
    EXPECT_EQ(Z3AV_IsEqual(&none, &none), 0);
}

TEST(Z3AVValue, CopyWritesThePayloadOfTheSourceKind) {
    char target[1024] = "old";
    char source[] = "new text";
    s_Z3AVValue text = of(Z3AV_STR);
    text._Z3AV_STR = target;
    s_Z3AVValue from = of(Z3AV_STR);
    from._Z3AV_STR = source;
    // The characters go into the target's own buffer and its pointer stays, so the two values
    // never share storage.
    Z3AV_CopyValue(&text, &from);
    EXPECT_STREQ(target, "new text");
    EXPECT_EQ(text._Z3AV_STR, target);

    // A text has nowhere to go in a value of another kind.
    s_Z3AVValue log = of(Z3AV_LOG);
    log._Z3AV_LOG = 2;
    Z3AV_CopyValue(&log, &from);
    EXPECT_EQ(log._Z3AV_LOG, 2);

    // The target keeps its kind: a LOG driver takes a strength level as its logic code.
    const s_Z3AVValue one = strengthValue(3, 7, 7);
    Z3AV_CopyValue(&log, &one);
    EXPECT_EQ(log.mZ3AVType, Z3AV_LOG);
    EXPECT_EQ(log._Z3AV_LOG, 3);
}

TEST(Z3AVValue, TextOfEachKind) {
    char buffer[16];
    struct Case {
        s_Z3AVValue mValue;
        const char *mText;
    };
    // An unknown code still counts as success and reads as a question mark.
    s_Z3AVValue log9 = of(Z3AV_LOG);
    log9._Z3AV_LOG = 9;
    s_Z3AVValue weak = of(Z3AV_LOG);
    weak._Z3AV_LOG = 5;
    s_Z3AVValue number = of(Z3AV_ENUM);
    number._Z3AV_INT = -12;
    s_Z3AVValue real = of(Z3AV_REAL);
    real._Z3AV_REAL = 2.5e-9;
    char longText[] = "a text longer than the buffer";
    s_Z3AVValue text = of(Z3AV_STR);
    text._Z3AV_STR = longText;
    const Case cases[] = {{strengthValue(4, -1, 1), "Z"},
                          {log9, "?"},
                          {weak, "W"},
                          {number, "-12"},
                          {real, "2.5e-09"},
                          {text, "a text longe"}};
    for (const Case &c : cases) {
        buffer[0] = '\0';
        // The size includes the terminator: 13 leaves room for 12 characters, which cuts the long
        // text to "a text longe".
        EXPECT_EQ(Z3AV_GetStringValue(&c.mValue, buffer, 13), 1);
        EXPECT_STREQ(buffer, c.mText);
    }
    // A null text and an unknown kind both return 0 and must not touch what the caller had in the
    // buffer.
    strcpy(buffer, "kept");
    const s_Z3AVValue none = of(Z3AV_STR);
    EXPECT_EQ(Z3AV_GetStringValue(&none, buffer, sizeof buffer), 0);
    const s_Z3AVValue notAValue = of(9);
    EXPECT_EQ(Z3AV_GetStringValue(&notAValue, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "kept");
}

} // namespace
