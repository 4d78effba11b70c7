/*
 * Keeps one shared set of colours and fonts made from the preferences and lends it to window
 * contexts. Taking a context counts a use of its canvas, makes missing resources, copies the
 * colours in and sets up text drawing; releasing it lowers the count and gives the canvas up at
 * zero. Because contexts hold copies, remade colours reach a window only when its context is next
 * taken.
 */
#include "kernel/viewer/resources.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/core/editors.h"
#include "kernel/core/preferences.h"
#include "kernel/core/runmode.h"
#include "kernel/core/ui.h"
#include "platform/windowing.h"

namespace {

constexpr T_Color kResourceBlack = 0x000000;
constexpr T_Color kResourceGreen = 0x00FF00;
// T_Color has red in its lowest byte, so this is red, not the blue it would be in RRGGBB order.
constexpr T_Color kResourceRed = 0x0000FF;
constexpr int32_t kResourceThinWidth = 1;
constexpr int32_t kResourceBoldWidth = 2;
// The system's fixed font, for a font preference that cannot be made.
constexpr const char *kResourceFixedFamily = "Monospace";
constexpr uint8_t kResourceFixedPitchModern = 0x31;

struct T_ViewerResources {
    // Covers the colours only; a font counts as made once its face name is not empty.
    bool mMade;
    T_Color mBlackPen;
    T_Color mScreenBackground;
    T_Color mPrintBackground;
    T_Color mEditorColors[kViewerColors];
    T_Color mScreenColors[kViewerColors];
    T_Color mPrintColors[kViewerColors];
    T_Color mGreenBrush;
    T_Color mRedBrush;
    T_LogicalFont mGraphicFont;
    T_LogicalFont mTextFont;
};

// Static storage starts zeroed, so at first mMade is false and both face names are empty, which is
// what the make-on-first-use tests rely on.
T_ViewerResources sResources;

// Reads the preferences again whatever mMade says, so it serves both the first use and a later
// change of colours.
void resourcesMakeColors() {
    T_ViewerResources &r = sResources;
    r.mBlackPen = kResourceBlack;
    r.mScreenBackground = prefs_GetBackgroundColor(1, 0);
    r.mPrintBackground = prefs_GetBackgroundColor(0, 0);
    for (int16_t i = 0; i < kViewerColors; i++) {
        r.mEditorColors[i] = prefs_GetEditorColor(i, 0);
        r.mScreenColors[i] = prefs_GetTraceColor(i, 1, 0);
        r.mPrintColors[i] = prefs_GetTraceColor(i, 0, 0);
    }
    r.mGreenBrush = kResourceGreen;
    r.mRedBrush = kResourceRed;
    r.mMade = true;
}

// The font, or the fixed font written back as the preference when its family cannot be made.
// Without windows nothing can be made, and the preference is left alone.
T_LogicalFont resourcesMakeFont(T_LogicalFont inFont,
                                int16_t (*inWriteBack)(const T_LogicalFont &)) {
    if (!platform_WindowingIsOpen() || platform_FontExists(inFont.mFaceName))
        return inFont;
    // The height is left as it was, so the fallback font keeps the size chosen in the preference.
    snprintf(inFont.mFaceName, sizeof inFont.mFaceName, "%s", kResourceFixedFamily);
    inFont.mWeight = 400;
    inFont.mItalic = 0;
    inFont.mPitchAndFamily = kResourceFixedPitchModern;
    inWriteBack(inFont);
    return inFont;
}

int32_t resourcesColorIndex(int32_t inColor) {
    // In C++ a remainder takes the sign of the dividend, hence the correction: with 7 colours, 9
    // gives 2, while -1 gives -1 and then 6. The result is a valid array index for any input.
    int32_t index = inColor % kViewerColors;
    return index < 0 ? index + kViewerColors : index;
}

// The colours and the graphic font, made on first use.
void resourcesMakeAll() {
    if (!sResources.mMade)
        resourcesMakeColors();
    // The text font is left to viewer_GetTextFont, which makes it when first asked.
    if (sResources.mGraphicFont.mFaceName[0] == '\0')
        sResources.mGraphicFont = resourcesMakeFont(prefs_GetGraphicFont(0), prefs_SetGraphicFont);
}

// Needs resourcesMakeAll to have run, since it copies whatever the shared set holds. Thin and bold
// pens get the same colour; their widths are applied when a pen is selected.
void resourcesSelectColors(ViewerWindowContext *ioContext, int16_t inScreen) {
    const T_Color *colors = inScreen ? sResources.mScreenColors : sResources.mPrintColors;
    for (int32_t i = 0; i < kViewerColors; i++) {
        ioContext->mColors[i] = colors[i];
        ioContext->mPens[i] = colors[i];
        ioContext->mBoldPens[i] = colors[i];
    }
    ioContext->mBackground = inScreen ? sResources.mScreenBackground : sResources.mPrintBackground;
    ioContext->mBlackPen = sResources.mBlackPen;
    ioContext->mGreenBrush = sResources.mGreenBrush;
    ioContext->mRedBrush = sResources.mRedBrush;
}

} // namespace

int16_t viewer_CreateGdiObjects() {
    // The colours must be remade before the windows are invalidated, so that the repaint picks up
    // the new ones.
    resourcesMakeColors();
    ui_InvalidateAnalysisWindows();
    return 1;
}

void viewer_CreateFonts() {
    // Both fonts are stored before the windows and editors are told, because they are to take the
    // new ones.
    sResources.mGraphicFont = resourcesMakeFont(prefs_GetGraphicFont(0), prefs_SetGraphicFont);
    sResources.mTextFont = resourcesMakeFont(prefs_GetTextFont(0), prefs_SetTextFont);
    ui_SelectFontIntoAnalysisWindows();
    editors_SetTextFont(viewer_GetTextFont());
}

namespace {

T_FontSpec resourcesFontSpec(const T_LogicalFont &inFont) {
    // Only the size of the height is passed on, not its sign: -13 and 13 both give 13.
    return {inFont.mFaceName, abs(inFont.mHeight), inFont.mWeight, inFont.mItalic};
}

} // namespace

// Does not make the font itself, unlike viewer_GetTextFont, so resourcesMakeAll or
// viewer_CreateFonts must come first.
T_FontSpec viewer_GetGraphicFont() {
    return resourcesFontSpec(sResources.mGraphicFont);
}

T_FontSpec viewer_GetTextFont() {
    if (sResources.mTextFont.mFaceName[0] == '\0')
        sResources.mTextFont = resourcesMakeFont(prefs_GetTextFont(0), prefs_SetTextFont);
    return resourcesFontSpec(sResources.mTextFont);
}

void viewer_UsePrintingResources(ViewerWindowContext *ioContext, void *inSurface) {
    ioContext->mDeviceContext = inSurface;
    // Set rather than incremented: the uses counted in the copied window context do not apply to
    // this surface.
    ioContext->mDeviceContextUses = 1;
    ioContext->mMapped = 1;
    resourcesMakeAll();
    resourcesSelectColors(ioContext, 0);
    viewer_SetupTextMetrics(ioContext);
}

ViewerWindowContext *viewer_GetWindowContext(void *inWindow, int16_t inScreen) {
    auto *context = inWindow != nullptr
                        ? static_cast<ViewerWindowContext *>(platform_GetDocumentData(inWindow))
                        : nullptr;
    if (context == nullptr)
        return nullptr;
    // Only the first of nested uses fetches a canvas. Two takes bring the count to 2, and the
    // canvas stays until the second release.
    if (context->mDeviceContextUses == 0 || context->mDeviceContext == nullptr) {
        context->mDeviceContext = platform_GetDocumentCanvas(inWindow);
        // The count is still untouched here, so a caller that gets null has nothing to release.
        if (context->mDeviceContext == nullptr)
            return nullptr;
        context->mDeviceContextUses = 1;
    } else {
        context->mDeviceContextUses++;
    }
    resourcesMakeAll();
    platform_GetDocumentClientRect(inWindow, context->mClient);
    // Nested users share one context, so the latest inScreen decides the colours for all of them.
    resourcesSelectColors(context, inScreen);
    platform_GetScrollState(inWindow, kScrollHorizontal, context->mHScroll);
    // The view of all graphs (-1) and that of a single graph have separate vertical scroll states,
    // so reading one leaves the other as it was.
    platform_GetScrollState(inWindow, kScrollVertical,
                            context->mSingleGraph == -1 ? context->mVScroll
                                                        : context->mVScrollSingle);
    viewer_SetupTextMetrics(context);
    return context;
}

// Reads mBackground and mDeviceContext, so the colours and the canvas must be in the context
// before this call.
void viewer_SetupTextMetrics(ViewerWindowContext *ioContext) {
    void *canvas = ioContext->mDeviceContext;
    platform_SetBrush(canvas, ioContext->mBackground);
    // Canvas text has no background of its own: it is drawn transparent.
    platform_SetTextAlign(canvas, kAlignBaseline | kAlignUpdatePosition);
    platform_SetFont(canvas, viewer_GetGraphicFont());
    T_TextMetrics metrics;
    platform_GetTextMetrics(canvas, metrics);
    ioContext->mAscent = metrics.mAscent;
    ioContext->mDescent = metrics.mDescent;
    ioContext->mTextHeight = metrics.mHeight;
    ioContext->mLineHeight = metrics.mHeight + 3;
}

void viewer_ReleaseWindowContext(ViewerWindowContext *ioContext, void *) {
    if (ioContext == nullptr || ioContext->mDeviceContext == nullptr ||
        ioContext->mDeviceContextUses <= 0)
        return;
    // Other users still hold the canvas while the count is above zero.
    if (--ioContext->mDeviceContextUses > 0)
        return;
    platform_ReleaseCanvas(ioContext->mDeviceContext);
    // Cleared so that the next viewer_GetWindowContext fetches a new canvas instead of using the
    // released one.
    ioContext->mDeviceContext = nullptr;
}

void viewer_SelectTraceColor(ViewerWindowContext *ioContext, int32_t inColor) {
    // One index serves both pen and text, so a label is written in the colour of its trace.
    int32_t index = resourcesColorIndex(inColor);
    platform_SetPen(ioContext->mDeviceContext, ioContext->mPens[index], kResourceThinWidth, 0);
    platform_SetTextColor(ioContext->mDeviceContext, ioContext->mColors[index]);
}

void viewer_SelectBoldPen(ViewerWindowContext *ioContext, int32_t inColor) {
    platform_SetPen(ioContext->mDeviceContext, ioContext->mBoldPens[resourcesColorIndex(inColor)],
                    kResourceBoldWidth, 0);
}

// A printed page's surface maps its units to the printer's itself: clips, like figures, are
// given in the units the context draws in, mapped (mMapped) or not.
void viewer_SetClipRect(ViewerWindowContext *ioContext, const T_Rect *inRect) {
    // Returns before the canvas is used, so in batch mode no clip is set or lifted.
    if (gBatchMode)
        return;
    platform_SetClip(ioContext->mDeviceContext, inRect);
}

void viewer_TextOut(void *inCanvas, int32_t inX, int32_t inY, const char *inText) {
    platform_MoveTo(inCanvas, inX, inY);
    platform_DrawText(inCanvas, inX, inY, inText);
}
