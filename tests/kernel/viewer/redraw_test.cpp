/*
 * Checks the arithmetic of the side-by-side layout and what painting and sizing do to a waveform
 * window. Both tests use a recording window layer, so fills, prompt and scroll state can be read
 * back. The second test paints first and then sizes the same document, which was created with the
 * fixture's context.
 */
#include <gtest/gtest.h>

#include "kernel/core/runmode.h"
#include "kernel/viewer/redraw.h"
#include "korva/messages.h"
#include "support/recording_canvas.h"
#include "viewer_fixture.h"

namespace {

TEST(SideBySideLayout, SplitsTheClientAreaIntoTwoColumnsWithMargins) {
    RecordingWindowLayer layer;
    layer.mArea = {0, 0, 1009, 706};
    int32_t left = 0, top = 0, width = 0, height = 0, second = 0, caption = 0;
    // Margins of 3 stand left, between and right: (1009 - 3 * 3) / 2 = 500 wide and 706 - 2 * 3 =
    // 700 high. The second column starts at 3 + 500 + 3 = 506.
    ASSERT_EQ(frame_GetSideBySideLayout(&left, &top, &width, &height, &second, &caption), 1);
    EXPECT_EQ(left, 3);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 700);
    EXPECT_EQ(second, 506);
    EXPECT_EQ(caption, 20);
    EXPECT_EQ(frame_GetSideBySideLayout(&left, &top, &width, &height, &second, nullptr), 1);
}

TEST(WindowMessages, PaintRedrawsTheWholeWindowAndSizeSetsTheGraphScrollBar) {
    ViewerFixture fixture(5);
    // The flag is global, so its old value is put back at the end for the tests that follow.
    int16_t batch = gBatchMode;
    gBatchMode = 0;
    KORVA_SetMessageInPromptBar("Select a command...");
    fixture.view(0.0, 1.0, 0, 1);
    for (int g = 0; g < 3; g++)
        fixture.graph(1, 0, 0, -1.0, 3.0);
    ViewerTrace *trace = fixture.trace(TRACE_ANALOG, 1);
    ViewerFixture::analog(trace, {{0.0, 0.0}, {1.0, 1.0}});
    T_DocumentEvents events = {};
    void *window = platform_CreateDocument("Transient", {0, 0, 650, 510},
                                           kScrollBarHorizontal | kScrollBarVertical, events,
                                           &fixture.mContext);
    ASSERT_NE(window, nullptr);
    void *canvas = platform_GetDocumentCanvas(window);
    viewer_PaintWindow(window, canvas, nullptr);
    platform_ReleaseCanvas(canvas);
    std::vector<std::string> fills = fixture.mLayer.callsOf("fill");
    ASSERT_FALSE(fills.empty());
    EXPECT_NE(fills.front().find(" 0,0 640,480"), std::string::npos) << fills.front();
    // The trace was drawn to its last sample, on the area's right edge; the redraw's prompt
    // went with it.
    EXPECT_EQ(trace->mLastX, fixture.mContext.mAreaRight);
    EXPECT_EQ(fixture.mLayer.mPrompt, "Select a command...");
    viewer_SizeWindow(window, 640, 480);
    T_ScrollState state = {};
    platform_GetScrollState(window, kScrollVertical, state);
    // Three graphs give the scroll positions 0 to 2, with a page of one graph.
    EXPECT_EQ(state.mMax, 2);
    EXPECT_EQ(state.mPage, 1);
    platform_DestroyDocument(window);
    gBatchMode = batch;
}

} // namespace
