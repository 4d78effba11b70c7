#include <gtest/gtest.h>

#include "kernel/viewer/redraw.h"
#include "support/recording_canvas.h"

namespace {

TEST(SideBySideLayout, SplitsTheClientAreaIntoTwoColumnsWithMargins) {
    RecordingWindowLayer layer;
    layer.mArea = {0, 0, 1009, 706};
    int32_t left = 0, top = 0, width = 0, height = 0, second = 0, caption = 0;
    ASSERT_EQ(frame_GetSideBySideLayout(&left, &top, &width, &height, &second, &caption), 1);
    EXPECT_EQ(left, 3);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 700);
    EXPECT_EQ(second, 506);
    EXPECT_EQ(caption, 20);
    EXPECT_EQ(frame_GetSideBySideLayout(&left, &top, &width, &height, &second, nullptr), 1);
}

} // namespace
