#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "kernel/viewer/draw.h"
#include "kernel/viewer/rundisplay.h"
#include "kernel/viewer/model.h"

namespace {

TEST(ViewerClamp, RoundsHalfAwayFromZeroWithinThe32BitRange) {
    struct Case {
        double mValue;
        int32_t mPixel;
    } const cases[] = {{1e12, 2147483647}, {-1e12, -2147483647},
                       {-0.4, 0},          {0.5, 1},
                       {-0.5, -1},         {12.49, 12},
                       {-12.5, -13},       {std::numeric_limits<double>::infinity(), 2147483647},
                       {std::nan(""), 0}};
    for (const Case &c : cases)
        EXPECT_EQ(viewer_ClampCoordinate(c.mValue), c.mPixel) << c.mValue;
}

TEST(ClampedExp, FollowsExpInsideAndStaysFiniteAndOrderedOutside) {
    EXPECT_DOUBLE_EQ(math_ClampedExp(1.0), std::exp(1.0));
    EXPECT_DOUBLE_EQ(math_ClampedExp(-600.0), std::exp(-500.0));
    EXPECT_DOUBLE_EQ(math_ClampedExp(501.0), std::exp(500.0) * 2.0);
    EXPECT_LT(math_ClampedExp(500.0), math_ClampedExp(500.5));
    EXPECT_TRUE(std::isfinite(math_ClampedExp(700.0)));
}

TEST(BusRadix, GroupsFromTheRightAndShowsUnknownMembers) {
    struct Case {
        int16_t mRadix;
        const char *mBits;
        const char *mText;
    } const cases[] = {
        {RADIX_HEX, "1X0101", "X5"},   {RADIX_DEC, "1X0101", "X"},      {RADIX_OCT, "010101", "25"},
        {RADIX_HEX, "11111111", "FF"}, {RADIX_HEX, "Z0001", "Z1"},      {RADIX_HEX, "10Z1X", "1Z"},
        {RADIX_DEC, "0Z11", "Z"},      {RADIX_DEC, "Z1X1", "X"},        {RADIX_DEC, "101010", "42"},
        {RADIX_OCT, "1111", "17"},     {RADIX_BIN, "1X0101", "1X0101"}, {RADIX_HEX, "", ""},
    };
    for (const Case &c : cases) {
        char text[64];
        snprintf(text, sizeof text, "%s", c.mBits);
        trace_FormatBusText(c.mRadix, text);
        EXPECT_STREQ(text, c.mText) << c.mRadix << " " << c.mBits;
    }
}

TEST(BusRadix, WideBusesConvertInPlace) {
    std::string bits(257, '1');
    std::string text = bits;
    trace_FormatBusText(RADIX_HEX, text.data());
    EXPECT_STREQ(text.c_str(), ("1" + std::string(64, 'F')).c_str());
    text = bits;
    trace_FormatBusText(RADIX_DEC, text.data());
    EXPECT_EQ(strlen(text.c_str()), 78U); // 2^257 - 1 has 78 digits
}

} // namespace
