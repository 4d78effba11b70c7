// The document and drawing calls of the window layer: they reach the toolkit's table when it
// has the entry and do nothing (with zeroed results) when it has not.
#include <gtest/gtest.h>

#include "platform/windowing.h"
#include "support/recording_canvas.h"

// The recorder writes down line and text calls with the colour, pen and mode in force, so the
// strings checked below show what the canvas carried from one call to the next.
TEST(DocumentWindows, DrawingReachesTheLayerWithItsState) {
    RecordingWindowLayer layer;
    T_DocumentEvents events = {};
    int owner = 0;
    void *window =
        platform_CreateDocument("Transient", T_Rect{3, 23, 603, 403},
                                kScrollBarHorizontal | kScrollBarVertical, events, &owner);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform_GetDocumentData(window), &owner);
    EXPECT_EQ(platform_GetActiveDocument(), window);
    void *canvas = platform_GetDocumentCanvas(window);
    // Colours hold red in the low byte, so 0x0000FF is recorded as ff0000. The pen width of 2
    // shows up as bold.
    platform_SetPen(canvas, 0x0000FF, 2, 0);
    platform_MoveTo(canvas, 1, 2);
    platform_LineTo(canvas, 30, 40);
    platform_SetXorMode(canvas, 1);
    platform_SetPen(canvas, 0x00FF00, 1, 1);
    // No MoveTo comes before this line, so it starts at 30,40, where the last one ended.
    platform_LineTo(canvas, 30, 50);
    platform_SetTextColor(canvas, 0xFF0000);
    platform_DrawText(canvas, 5, 6, "1.5m");
    int32_t width = 0;
    int32_t height = 0;
    platform_GetTextExtent(canvas, "1.5m", width, height);
    platform_ReleaseCanvas(canvas);
    EXPECT_EQ(layer.mCalls, (std::vector<std::string>{"line ff0000 bold 1,2 30,40",
                                                      "line 00ff00 dotted xor 30,40 30,50",
                                                      "text 0000ff xor 5,6 1.5m"}));
    EXPECT_EQ(width, 4 * kRecordedCharWidth);
}

TEST(DocumentWindows, MissingEntriesDoNothing) {
    // The table is installed but has no entries, so the calls up to the reset below must fall back
    // to their empty results.
    T_WindowBackEnd empty = {};
    platform_UseWindowBackEnd(&empty);
    T_Rect area = {1, 2, 3, 4};
    EXPECT_EQ(platform_GetDocumentArea(area), 0);
    // The right edge was 3 before the call; the query clears it rather than leaving the old value.
    EXPECT_EQ(area.mRight, 0);
    EXPECT_EQ(platform_CreateDocument("x", area, 0, T_DocumentEvents{}, nullptr), nullptr);
    EXPECT_EQ(platform_GetDocumentCanvas(nullptr), nullptr);
    platform_LineTo(nullptr, 1, 1);
    EXPECT_EQ(platform_CheckAbort(), 0);
    platform_UseWindowBackEnd(nullptr);
    EXPECT_EQ(platform_FontExists("Arial"), 0);
}
