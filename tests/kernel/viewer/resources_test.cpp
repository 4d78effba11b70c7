// The drawing objects and window contexts over the recording window layer, with the preference
// store in a scratch configuration directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/preferences.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/resources.h"
#include "support/recording_canvas.h"
#include "support/scratch.h"

namespace {

// Gives each test a window context tied to an open document. The members are built in their
// declared order and before SetUp: the environment already names the scratch directory when
// preferences are stored, and the layer exists when the document is created. TearDown destroys the
// document first, because it was created with a pointer to the context.
class ViewerResources : public testing::Test {
protected:
    void SetUp() override {
        mContext = viewer_NewWindowContext();
        ASSERT_NE(mContext, nullptr);
        T_DocumentEvents events = {};
        mWindow =
            platform_CreateDocument("Transient", T_Rect{0, 0, 640, 480},
                                    kScrollBarHorizontal | kScrollBarVertical, events, mContext);
        ASSERT_NE(mWindow, nullptr);
    }
    void TearDown() override {
        platform_DestroyDocument(mWindow);
        viewer_FreeWindowContext(mContext);
    }

    ScratchDir mConfig;
    ScopedEnv mConfigDir{"KORVA_CONFIG_DIR", mConfig.path()};
    RecordingWindowLayer mLayer;
    ViewerWindowContext *mContext = nullptr;
    void *mWindow = nullptr;
};

TEST_F(ViewerResources, ColourNumbersWrapAroundTheSeven) {
    // The second argument is the screen number that the cases use. The low byte is red, so
    // 0x0000FF is recorded as ff0000 and 0xFF0000 as 0000ff. The colours are stored before the
    // drawing objects are created, so that these pick them up.
    ASSERT_EQ(prefs_SetTraceColor(0, 1, 0x00FF00), 1);
    ASSERT_EQ(prefs_SetTraceColor(2, 1, 0x0000FF), 1);
    ASSERT_EQ(prefs_SetTraceColor(2, 0, 0xFF0000), 1);
    viewer_CreateGdiObjects();
    struct Case {
        int16_t mScreen;
        int32_t mColor;
        bool mBold;
        const char *mLine;
    } const cases[] = {
        {1, 9, false, "line ff0000 0,0 5,5"},     {1, 7, false, "line 00ff00 0,0 5,5"},
        {1, 9, true, "line ff0000 bold 0,0 5,5"}, {1, -5, false, "line ff0000 0,0 5,5"},
        {0, 2, false, "line 0000ff 0,0 5,5"},
    };
    // Colour 9 wraps to 2, 7 to 0 and -5 to 2. In C++ the remainder of -5 by 7 is -5, so a plain %
    // would not give the index for negative numbers.
    for (const Case &c : cases) {
        ViewerWindowContext *context = viewer_GetWindowContext(mWindow, c.mScreen);
        ASSERT_EQ(context, mContext);
        (c.mBold ? viewer_SelectBoldPen : viewer_SelectTraceColor)(context, c.mColor);
        platform_MoveTo(context->mDeviceContext, 0, 0);
        platform_LineTo(context->mDeviceContext, 5, 5);
        viewer_ReleaseWindowContext(context, mWindow);
        EXPECT_EQ(mLayer.mCalls.back(), c.mLine) << c.mColor;
    }
}

TEST_F(ViewerResources, NestedTakesShareOneCanvasReleasedOnce) {
    ViewerWindowContext *outer = viewer_GetWindowContext(mWindow, 1);
    ASSERT_NE(outer, nullptr);
    void *canvas = outer->mDeviceContext;
    ASSERT_EQ(viewer_GetWindowContext(mWindow, 1), outer);
    EXPECT_EQ(outer->mDeviceContextUses, 2);
    EXPECT_EQ(outer->mDeviceContext, canvas);
    EXPECT_EQ(outer->mClient.mRight, mLayer.mClientWidth);
    EXPECT_EQ(outer->mAscent, kRecordedAscent);
    EXPECT_EQ(outer->mLineHeight, kRecordedAscent + kRecordedDescent + 3);
    // Text sits on its baseline and moves the current position.
    platform_MoveTo(canvas, 0, 20);
    platform_DrawText(canvas, 0, 20, "ab");
    int32_t x = 0;
    int32_t y = 0;
    platform_GetCurrentPosition(canvas, x, y);
    EXPECT_EQ(x, 2 * kRecordedCharWidth);
    viewer_ReleaseWindowContext(outer, mWindow);
    // The uses go 2, 1, 0, and the canvas stays until the last of them ends. One release too many
    // leaves the count at 0, and a null context is accepted.
    EXPECT_EQ(outer->mDeviceContext, canvas);
    viewer_ReleaseWindowContext(outer, mWindow);
    viewer_ReleaseWindowContext(outer, mWindow);
    EXPECT_EQ(outer->mDeviceContextUses, 0);
    EXPECT_EQ(outer->mDeviceContext, nullptr);
    viewer_ReleaseWindowContext(nullptr, mWindow);
}

TEST_F(ViewerResources, AFontThatCannotBeMadeBecomesTheFixedFont) {
    T_LogicalFont missing = prefs_GetGraphicFont(0);
    snprintf(missing.mFaceName, sizeof missing.mFaceName, "%s", "NoSuchFont");
    missing.mHeight = -12;
    ASSERT_EQ(prefs_SetGraphicFont(missing), 1);
    viewer_CreateFonts();
    // The replacement is written back to the preference, not just used for drawing. The requested
    // size survives it: a height of -12 in the logical font becomes 12 in the font specification.
    EXPECT_STREQ(prefs_GetGraphicFont(0).mFaceName, "Monospace");
    EXPECT_STREQ(prefs_GetTextFont(0).mFaceName, "Courier New");
    T_FontSpec font = viewer_GetGraphicFont();
    EXPECT_STREQ(font.mFamily, "Monospace");
    EXPECT_EQ(font.mHeight, 12);
}

} // namespace
