// Win32-like drawing over a device context. Figures are placed by exact pixel rules (no
// smoothing, right and bottom edges exclusive) and lines are clipped to the surface in doubles
// first: the drawing library misdraws coordinates far outside its surface.
#include <wx/wx.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "gui/canvas.h"

namespace {

// The constructor hands this font to setFont, so a new canvas can draw and measure text before its
// user has chosen a font. Its height of 13 is a cell height, like every height setFont takes.
constexpr T_FontSpec kCanvasDefaultFont = {"Arial", 13, 400, 0};

// The cast checks nothing: the pointer a gui_ entry receives must be that of a live GuiCanvas,
// passed as void * from a GuiCanvas * and not from some other type.
GuiCanvas *canvasOf(void *inCanvas) {
    return static_cast<GuiCanvas *>(inCanvas);
}

// The toolkit's pens have round caps and joins by default. Butt caps end the stroke exactly at its
// end points, which segment relies on when it places them on pixel edges, and mitred joins keep
// the corners of polygons sharp.
wxPen canvas_Pen(const wxColour &inColor, int32_t inWidth) {
    wxPen pen(inColor, std::max(inWidth, 1));
    pen.SetCap(wxCAP_BUTT);
    pen.SetJoin(wxJOIN_MITER);
    return pen;
}

// The families fontconfig puts in a pattern for inFamily, aliases and defaults included.
std::set<std::string> canvas_SubstitutedFamilies(const char *inFamily) {
    // A set of lower-case names, so that gui_FontExists can take one family's list from another's
    // by plain comparison.
    std::set<std::string> families;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(inFamily));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcChar8 *family = nullptr;
    // The pattern holds several families under one key; asking past the last gives a result other
    // than a match and ends the loop. The strings belong to the pattern, so they are copied before
    // it is destroyed.
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; i++)
        families.insert(
            wxString::FromUTF8(reinterpret_cast<const char *>(family)).Lower().ToStdString());
    FcPatternDestroy(pattern);
    return families;
}

// FcFontList lists the fonts that really carry the family and substitutes nothing, unlike a match,
// which gives some font for any name. It compares names without regard to case, so the lower-case
// names of canvas_SubstitutedFamilies can be asked for here.
bool canvas_FamilyInstalled(const std::string &inFamily) {
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(inFamily.c_str()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    bool installed = fonts != nullptr && fonts->nfont > 0;
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return installed;
}

// Liang-Barsky: clips the segment to the box; false when nothing of it is inside.
bool canvas_ClipSegment(double &ioX0, double &ioY0, double &ioX1, double &ioY1,
                        const wxRect2DDouble &inBox) {
    // The segment is start + t * (dx, dy) with t from 0 to 1, and each box edge raises enter or
    // lowers leave. From x = -10 to 30 at y = 5, in a box from 0 to 20 both ways, the left edge
    // gives enter = 10/40 = 0.25 and the right one leave = 30/40 = 0.75, so x runs from 0 to 20.
    double dx = ioX1 - ioX0, dy = ioY1 - ioY0;
    double enter = 0.0, leave = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ioX0 - inBox.m_x, inBox.GetRight() - ioX0, ioY0 - inBox.m_y,
                         inBox.GetBottom() - ioY0};
    for (int i = 0; i < 4; i++) {
        // A segment parallel to this pair of edges never crosses them: it is either outside for
        // its whole length or not limited by them, and the division below would be by zero.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    // The segment has left through one edge before it enters through another, so it passes by a
    // corner of the box. The points are still unchanged here.
    if (enter > leave)
        return false;
    // Both new ends are measured from the old start, which the next assignments overwrite.
    double x0 = ioX0;
    double y0 = ioY0;
    ioX0 = x0 + enter * dx;
    ioY0 = y0 + enter * dy;
    ioX1 = x0 + leave * dx;
    ioY1 = y0 + leave * dy;
    return true;
}

// A coordinate kept within reach of the surface (for fills, whose edges are straight).
double canvas_Clamp(double inValue, double inLow, double inHigh) {
    return std::min(std::max(inValue, inLow), inHigh);
}

} // namespace

// Red is the lowest byte, then green, then blue, as in a Win32 COLORREF: 0x0000FF is pure red. The
// top byte is ignored.
wxColour canvas_Colour(uint32_t inColor) {
    return wxColour(inColor & 0xFF, (inColor >> 8) & 0xFF, (inColor >> 16) & 0xFF);
}

// Grey keeps the colour's luminance (ITU-R BT.601 weights), so that traces stay apart.
wxColour GuiCanvas::colour(uint32_t inColor) const {
    if (!mGrey)
        return canvas_Colour(inColor);
    // The weights add up to 1, so the grey stays within 0 to 255. Pure red gives 0.299 * 255 = 76,
    // pure green 150.
    int grey =
        static_cast<int>(std::lround(0.299 * (inColor & 0xFF) + 0.587 * ((inColor >> 8) & 0xFF) +
                                     0.114 * ((inColor >> 16) & 0xFF)));
    return wxColour(grey, grey, grey);
}

// The canvas keeps references to the device context and its graphics context and owns neither, so
// the device context must outlive it. A context without a graphics context leaves mGc null, which
// is why the figures below have a second way through mDc.
GuiCanvas::GuiCanvas(wxDC &inDc, int32_t inWidth, int32_t inHeight, GuiDocument *inDocument,
                     GuiCanvas **inClipOwner)
    : mDc(inDc), mGc(inDc.GetGraphicsContext()), mWidth(inWidth), mHeight(inHeight),
      mDocument(inDocument), mClipOwner(inClipOwner) {
    // The offset is the toolkit's own half-pixel shift for odd pen widths. The figures add their
    // half pixels themselves, so with it on they would be shifted twice.
    if (mGc != nullptr) {
        mGc->SetAntialiasMode(wxANTIALIAS_NONE);
        mGc->DisableOffset();
    }
    mDc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Without the default family the toolkit's own font stands in.
    mFont = *wxNORMAL_FONT;
    setFont(kCanvasDefaultFont);
}

// A clip reaches the device context with the next figure: a run sets one and takes it away
// again around each of its segments.
void GuiCanvas::setBaseClip(const T_Rect &inRect) {
    // Once set, the base clip can be replaced but not removed; setClip leaves it in force.
    mHasBase = true;
    mBase = inRect;
    mClipStale = true;
}

void GuiCanvas::setClip(const T_Rect *inRect) {
    // Null takes away the kernel's clip. mClip then keeps its old rectangle, so it may be read
    // only while mHasClip is set.
    mHasClip = inRect != nullptr;
    if (inRect != nullptr)
        mClip = *inRect;
    mClipStale = true;
}

GuiCanvas::~GuiCanvas() {
    // The slot is shared with other canvases and must not keep the address of a destroyed one.
    // When it is null, the next canvas to draw finds that it is not the owner and sets its own
    // clip.
    if (mClipOwner != nullptr && *mClipOwner == this)
        *mClipOwner = nullptr;
}

void GuiCanvas::claimClip() {
    // Without a shared slot the canvas counts as the context's only user. Every figure calls this
    // before it draws, so the usual case, nothing changed and still the owner, has to return at
    // once.
    bool owner = mClipOwner == nullptr || *mClipOwner == this;
    if (!mClipStale && owner)
        return;
    mClipStale = false;
    wxRect2DDouble box = visible(0.0);
    bool clipped = mHasBase || mHasClip;
    wxRect rect(static_cast<int>(box.m_x), static_cast<int>(box.m_y), static_cast<int>(box.m_width),
                static_cast<int>(box.m_height));
    // The context keeps the clip this canvas gave it last while no other canvas took it.
    if (owner && mApplied && mAppliedClipped == clipped && (!clipped || mAppliedRect == rect))
        return;
    // Past this point the context's clip is about to change, so the other canvases must see that
    // theirs is gone.
    if (mClipOwner != nullptr)
        *mClipOwner = this;
    // SetClippingRegion intersects with the clip already there. Without removing the old one
    // first, successive clips could only shrink.
    mDc.DestroyClippingRegion();
    if (clipped)
        mDc.SetClippingRegion(rect);
    mApplied = true;
    mAppliedClipped = clipped;
    mAppliedRect = rect;
}

// The drawable area (the surface within the clips), widened by inMargin on every side.
wxRect2DDouble GuiCanvas::visible(double inMargin) const {
    // Starts from the whole surface and cuts it first by the base clip, then by the kernel's. The
    // order does not matter, as both only narrow the box.
    double left = 0.0, top = 0.0, right = mWidth, bottom = mHeight;
    for (int i = 0; i < 2; i++) {
        bool has = i == 0 ? mHasBase : mHasClip;
        const T_Rect &rect = i == 0 ? mBase : mClip;
        if (!has)
            continue;
        left = std::max(left, static_cast<double>(rect.mLeft));
        top = std::max(top, static_cast<double>(rect.mTop));
        right = std::min(right, static_cast<double>(rect.mRight));
        bottom = std::min(bottom, static_cast<double>(rect.mBottom));
    }
    // Clips that do not meet would give a negative size. With a base of 0 to 40 and a clip of 50
    // to 60, left is 50 and right 40; right becomes 50 and the box is empty.
    right = std::max(right, left);
    bottom = std::max(bottom, top);
    return wxRect2DDouble(left - inMargin, top - inMargin, right - left + 2 * inMargin,
                          bottom - top + 2 * inMargin);
}

// Tells the document which part of its image changed, widened by the pen: only that part is
// shown again.
void GuiCanvas::touched(double inLeft, double inTop, double inRight, double inBottom) {
    // Canvases without a document have no image to show again.
    if (mDocument == nullptr)
        return;
    // The margin comes from the current pen, while an overlay figure brings its own width; segment
    // and dots therefore widen their bounds by that width before they call.
    double margin = mPenWidth + 1.0;
    wxRect2DDouble box = visible(0.0);
    // Edges are rounded outwards so that a partly covered pixel is included: with a pen of 1, a
    // left edge of 10.3 becomes 8.3 and then 8. The bounds are first cut to the clips, and an
    // empty rest is not reported.
    int left = static_cast<int>(std::floor(std::max(inLeft - margin, box.m_x)));
    int top = static_cast<int>(std::floor(std::max(inTop - margin, box.m_y)));
    int right = static_cast<int>(std::ceil(std::min(inRight + margin, box.GetRight())));
    int bottom = static_cast<int>(std::ceil(std::min(inBottom + margin, box.GetBottom())));
    if (right > left && bottom > top)
        gui_DocumentDrawn(mDocument, wxRect(left, top, right - left, bottom - top));
}

void GuiCanvas::setPen(uint32_t inColor, int32_t inWidth, int inDotted) {
    mPen = inColor;
    mPenWidth = std::max(inWidth, 1);
    mDotted = inDotted;
}

int GuiCanvas::setFont(const T_FontSpec &inFont) {
    // On 0 the font in use stays as it was, so a caller may go on drawing after a refused family.
    if (inFont.mFamily == nullptr || !gui_FontExists(inFont.mFamily))
        return 0;
    int32_t height = std::max(inFont.mHeight, 1);
    auto make = [&](int inPixels) {
        return wxFont(wxFontInfo(wxSize(0, inPixels))
                          .FaceName(wxString::FromUTF8(inFont.mFamily))
                          .Weight(inFont.mWeight > 0 ? inFont.mWeight : 400)
                          .Italic(inFont.mItalic != 0));
    };
    // The height is the cell's (ascent and descent), the toolkit's size the em's.
    wxFont font = make(height);
    mDc.SetFont(font);
    // The first font, made with the wanted height as its em, serves to measure the ratio of cell
    // to em. For a height of 13 and a measured cell of 15, the second try is 13 * 13 / 15 = 11
    // pixels. There is one correction only, so rounding may leave the cell slightly off.
    int cell = mDc.GetFontMetrics().height;
    if (cell > 0 && cell != height) {
        font = make(std::max(1, static_cast<int>(std::lround(height * height / double(cell)))));
        mDc.SetFont(font);
    }
    // Kept apart from the context's font, because another canvas on the same context may select
    // its own. Measuring and drawing text therefore select mFont again each time.
    mFont = font;
    return 1;
}

void GuiCanvas::getTextMetrics(T_TextMetrics &outMetrics) {
    mDc.SetFont(mFont);
    wxFontMetrics metrics = mDc.GetFontMetrics();
    outMetrics.mAscent = metrics.ascent;
    outMetrics.mDescent = metrics.descent;
    outMetrics.mHeight = metrics.height;
    outMetrics.mAverageWidth = metrics.averageWidth;
}

void GuiCanvas::moveTo(int32_t inX, int32_t inY) {
    mX = inX;
    mY = inY;
}

void GuiCanvas::getCurrentPosition(int32_t &outX, int32_t &outY) const {
    outX = mX;
    outY = mY;
}

void GuiCanvas::lineTo(int32_t inX, int32_t inY) {
    // The leading 0 marks a line, not a rectangle. The figure carries its own pen, so the document
    // can draw it later, whatever pen the canvas has by then.
    T_OverlayFigure figure = {0, mX, mY, inX, inY, mPen, mPenWidth, mDotted};
    mX = inX;
    mY = inY;
    // In XOR mode nothing is drawn here: the document keeps the figure in its overlay. Without a
    // document the line is drawn as a plain one. Only lineTo and drawRectangle look at mXor.
    if (mXor && mDocument != nullptr)
        gui_ToggleOverlay(mDocument, figure);
    else
        drawFigure(figure);
}

void GuiCanvas::drawFigure(const T_OverlayFigure &inFigure) {
    if (inFigure.mRectangle)
        outline(inFigure.mX0, inFigure.mY0, inFigure.mX1, inFigure.mY1, inFigure.mColor,
                inFigure.mWidth, inFigure.mDotted);
    else
        segment(inFigure.mX0, inFigure.mY0, inFigure.mX1, inFigure.mY1, inFigure.mColor,
                inFigure.mWidth, inFigure.mDotted);
}

// A line through the pixel centres from the first point up to, not including, the second.
void GuiCanvas::segment(double inX0, double inY0, double inX1, double inY1, uint32_t inColor,
                        int32_t inWidth, int inDotted) {
    if (inColor == kNoColor)
        return;
    double dx = inX1 - inX0, dy = inY1 - inY0;
    // The length along the longer axis is also the number of pixels in the line. A line of no
    // length draws nothing, since its only point is the excluded end.
    double major = std::max(std::fabs(dx), std::fabs(dy));
    if (major == 0.0)
        return;
    // Half a pixel back at both ends: the first pixel is covered, the last is not.
    double ux = dx / major * 0.5, uy = dy / major * 0.5;
    // From (2, 5) to (6, 5), ux is 0.5, so x runs from 2.0 to 6.0 at y = 5.5: exactly pixels 2 to
    // 5 of row 5.
    double x0 = inX0 + 0.5 - ux, y0 = inY0 + 0.5 - uy;
    double x1 = inX1 + 0.5 - ux, y1 = inY1 + 0.5 - uy;
    // The box is wider than the drawable area by the pen and a little more, so that a thick line
    // whose centre runs just outside still shows its edge, and the cut ends stay out of sight.
    if (!canvas_ClipSegment(x0, y0, x1, y1, visible(inWidth + 2.0)))
        return;
    if (inDotted) {
        // The unclipped start goes along with the clipped ends, because the dots are counted from
        // the real beginning of the line.
        dots(inX0, inY0, dx / major, dy / major, major, x0, y0, x1, y1, inColor, inWidth);
        return;
    }
    claimClip();
    wxPen pen = canvas_Pen(colour(inColor), inWidth);
    if (mGc != nullptr) {
        mGc->SetPen(pen);
        mGc->StrokeLine(x0, y0, x1, y1);
    } else {
        mDc.SetPen(pen);
        mDc.DrawLine(static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                     static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)));
    }
    touched(std::min(x0, x1) - inWidth, std::min(y0, y1) - inWidth, std::max(x0, x1) + inWidth,
            std::max(y0, y1) + inWidth);
}

// A dotted line is every other pixel of the line from its first one: the toolkit's dash
// patterns do not keep one-pixel dots. Only the clipped part (from the first to the second
// clipped point) is walked.
void GuiCanvas::dots(double inX0, double inY0, double inStepX, double inStepY, double inSteps,
                     double inClipX0, double inClipY0, double inClipX1, double inClipY1,
                     uint32_t inColor, int32_t inWidth) {
    claimClip();
    // The longer axis has a step of 1 or -1, so stepOf never divides by zero. It turns a point of
    // the line back into its step number.
    bool alongX = std::fabs(inStepX) >= std::fabs(inStepY);
    auto stepOf = [&](double inX, double inY) {
        return alongX ? (inX - inX0 - 0.5) / inStepX : (inY - inY0 - 0.5) / inStepY;
    };
    double first =
        std::max(0.0, std::ceil(std::min(stepOf(inClipX0, inClipY0), stepOf(inClipX1, inClipY1))));
    // The clipped end is rounded up by one step so that no dot is lost at the border. The limit
    // inSteps - 1 keeps the excluded last point out.
    double last =
        std::min(inSteps - 1, std::max(stepOf(inClipX0, inClipY0), stepOf(inClipX1, inClipY1)) + 1);
    // An odd first step moves on to the next even one: clipped at step 7, the walk starts at 8.
    // The dots thus stay on the same pixels whatever the clip is, and a partly repainted line
    // joins up with the rest.
    first += std::fmod(first, 2.0);
    double size = std::max(inWidth, 1);
    // Centres the dot on its pixel: a width of 3 starts one pixel earlier, widths of 1 and 2 start
    // on the pixel itself.
    double shift = std::floor((size - 1) / 2);
    wxBrush brush(colour(inColor));
    wxGraphicsPath path = mGc != nullptr ? mGc->CreatePath() : wxGraphicsPath();
    if (mGc == nullptr) {
        mDc.SetPen(*wxTRANSPARENT_PEN);
        mDc.SetBrush(brush);
    }
    for (double step = first; step <= last; step += 2) {
        double x = std::floor(inX0 + 0.5 + step * inStepX) - shift;
        double y = std::floor(inY0 + 0.5 + step * inStepY) - shift;
        if (mGc != nullptr)
            path.AddRectangle(x, y, size, size);
        else
            mDc.DrawRectangle(static_cast<int>(x), static_cast<int>(y), static_cast<int>(size),
                              static_cast<int>(size));
    }
    if (mGc != nullptr) {
        mGc->SetBrush(brush);
        mGc->FillPath(path);
    }
    touched(std::min(inClipX0, inClipX1) - size, std::min(inClipY0, inClipY1) - size,
            std::max(inClipX0, inClipX1) + size, std::max(inClipY0, inClipY1) + size);
}

void GuiCanvas::outline(int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom,
                        uint32_t inColor, int32_t inWidth, int inDotted) {
    double left = inLeft, top = inTop;
    // The last covered column and row, as right and bottom are exclusive. The subtraction is done
    // in doubles so that it cannot overflow.
    double right = static_cast<double>(inRight) - 1, bottom = static_cast<double>(inBottom) - 1;
    if (right < left || bottom < top)
        return;
    // A figure one pixel wide or high is a single line, as its opposite sides would fall on each
    // other. Its end is moved one on because segment leaves out the last pixel: (3, 4) to (8, 5)
    // becomes a line from 3 to 8 in row 4, covering pixels 3 to 7.
    if (right == left || bottom == top) {
        segment(left, top, right + (bottom == top ? 1 : 0), bottom + (bottom == top ? 0 : 1),
                inColor, inWidth, inDotted);
        return;
    }
    // The sides run round in one direction. Each leaves out its end, which is the start of the
    // next, so with a one-pixel pen every corner is drawn exactly once.
    segment(left, top, right, top, inColor, inWidth, inDotted);
    segment(right, top, right, bottom, inColor, inWidth, inDotted);
    segment(right, bottom, left, bottom, inColor, inWidth, inDotted);
    segment(left, bottom, left, top, inColor, inWidth, inDotted);
}

void GuiCanvas::drawFrame(int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom) {
    outline(inLeft, inTop, inRight, inBottom, mPen, mPenWidth, mDotted);
}

void GuiCanvas::fillRect(const T_Rect &inRect, uint32_t inColor) {
    if (inColor == kNoColor)
        return;
    // The extra pixel puts a clamped edge just outside the drawable area. On an unclipped surface
    // a left edge of -5000000 becomes -1, and the visible part of the fill is unchanged.
    wxRect2DDouble box = visible(1.0);
    double left = canvas_Clamp(inRect.mLeft, box.m_x, box.GetRight());
    double right = canvas_Clamp(inRect.mRight, box.m_x, box.GetRight());
    double top = canvas_Clamp(inRect.mTop, box.m_y, box.GetBottom());
    double bottom = canvas_Clamp(inRect.mBottom, box.m_y, box.GetBottom());
    // Also catches a rectangle wholly outside, whose two edges are clamped to the same value.
    if (right <= left || bottom <= top)
        return;
    claimClip();
    wxBrush brush(colour(inColor));
    if (mGc != nullptr) {
        // DrawRectangle also strokes with the current pen, which would add a border beyond the
        // exact fill.
        mGc->SetPen(*wxTRANSPARENT_PEN);
        mGc->SetBrush(brush);
        mGc->DrawRectangle(left, top, right - left, bottom - top);
    } else {
        mDc.SetPen(*wxTRANSPARENT_PEN);
        mDc.SetBrush(brush);
        mDc.DrawRectangle(static_cast<int>(left), static_cast<int>(top),
                          static_cast<int>(right - left), static_cast<int>(bottom - top));
    }
    touched(left, top, right, bottom);
}

// The pixels are read back from the surface, inverted and put back; a surface that cannot be
// read (a printer's) is left as it is.
void GuiCanvas::invertRect(const T_Rect &inRect) {
    // The rectangle is cut to the clips before reading, so that only pixels that can be put back
    // are read.
    wxRect2DDouble box = visible(0.0);
    int left = std::max(inRect.mLeft, static_cast<int32_t>(box.m_x));
    int top = std::max(inRect.mTop, static_cast<int32_t>(box.m_y));
    int right = std::min(inRect.mRight, static_cast<int32_t>(box.GetRight()));
    int bottom = std::min(inRect.mBottom, static_cast<int32_t>(box.GetBottom()));
    if (right <= left || bottom <= top)
        return;
    // Figures still queued in the graphics context would be missing from the pixels read back.
    if (mGc != nullptr)
        mGc->Flush();
    wxRect part(left, top, right - left, bottom - top);
    wxBitmap pixels = mDc.GetAsBitmap(&part);
    if (!pixels.IsOk())
        return;
    wxImage image = pixels.ConvertToImage();
    unsigned char *channel = image.GetData();
    // wxImage keeps three bytes a pixel, red, green and blue, with no padding between rows. As 255
    // - (255 - c) = c, inverting the same rectangle twice restores it.
    size_t bytes = static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 3;
    for (size_t i = 0; i < bytes; i++)
        channel[i] = static_cast<unsigned char>(255 - channel[i]);
    claimClip();
    wxBitmap inverted(image);
    if (mGc != nullptr)
        mGc->DrawBitmap(inverted, left, top, part.width, part.height);
    else
        mDc.DrawBitmap(inverted, left, top);
    touched(left, top, right, bottom);
}

void GuiCanvas::drawRectangle(int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom) {
    // The interior is left alone in XOR mode, where only the outline goes to the overlay.
    if (!mXor) {
        // The fill stays inside a one-pixel outline: for 0 to 10 it covers pixels 1 to 8, and the
        // outline takes 0 and 9. Without a pen there is no outline, so the fill takes the whole
        // rectangle.
        T_Rect inside = {inLeft + 1, inTop + 1, inRight - 1, inBottom - 1};
        if (mPen == kNoColor)
            inside = {inLeft, inTop, inRight, inBottom};
        fillRect(inside, mBrush);
    }
    T_OverlayFigure figure = {1, inLeft, inTop, inRight, inBottom, mPen, mPenWidth, mDotted};
    if (mXor && mDocument != nullptr)
        gui_ToggleOverlay(mDocument, figure);
    else
        drawFigure(figure);
}

void GuiCanvas::drawEllipse(int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom) {
    claimClip();
    // One less than the size, since the curve runs through pixel centres: from 10 to 20 it spans
    // 10.5 to 19.5, the centres of the first and last pixels. An ellipse only one pixel wide or
    // high has no extent left and is not drawn.
    double width = static_cast<double>(inRight) - inLeft - 1;
    double height = static_cast<double>(inBottom) - inTop - 1;
    // An ellipse far beyond the surface is not drawn at all rather than misdrawn.
    wxRect2DDouble box = visible(0.0);
    if (width <= 0 || height <= 0 || inLeft > box.GetRight() || inTop > box.GetBottom() ||
        inRight < box.m_x || inBottom < box.m_y || width > 1e5 || height > 1e5)
        return;
    wxBrush brush = mBrush == kNoColor ? *wxTRANSPARENT_BRUSH : wxBrush(colour(mBrush));
    wxPen pen = mPen == kNoColor ? *wxTRANSPARENT_PEN : canvas_Pen(colour(mPen), mPenWidth);
    if (mGc != nullptr) {
        mGc->SetPen(pen);
        mGc->SetBrush(brush);
        mGc->DrawEllipse(inLeft + 0.5, inTop + 0.5, width, height);
    } else {
        mDc.SetPen(pen);
        mDc.SetBrush(brush);
        mDc.DrawEllipse(inLeft, inTop, inRight - inLeft, inBottom - inTop);
    }
    touched(inLeft, inTop, inRight, inBottom);
}

// inPoints holds inCount pairs, x before y. The last point is joined to the first, so the caller
// need not repeat it.
void GuiCanvas::drawPolygon(const int32_t *inPoints, int32_t inCount) {
    claimClip();
    if (inCount < 2)
        return;
    wxRect2DDouble box = visible(0.0);
    double far = 1e5;
    double left = inPoints[0], top = inPoints[1], right = left, bottom = top;
    for (int32_t i = 0; i < inCount; i++) {
        // A single vertex too far from the drawable area drops the whole polygon: clamping it
        // would change the slope of its edges.
        if (std::fabs(inPoints[2 * i] - box.m_x) > far ||
            std::fabs(inPoints[2 * i + 1] - box.m_y) > far)
            return;
        left = std::min(left, static_cast<double>(inPoints[2 * i]));
        right = std::max(right, static_cast<double>(inPoints[2 * i]));
        top = std::min(top, static_cast<double>(inPoints[2 * i + 1]));
        bottom = std::max(bottom, static_cast<double>(inPoints[2 * i + 1]));
    }
    wxBrush brush = mBrush == kNoColor ? *wxTRANSPARENT_BRUSH : wxBrush(colour(mBrush));
    wxPen pen = mPen == kNoColor ? *wxTRANSPARENT_PEN : canvas_Pen(colour(mPen), mPenWidth);
    if (mGc != nullptr) {
        wxGraphicsPath path = mGc->CreatePath();
        path.MoveToPoint(inPoints[0] + 0.5, inPoints[1] + 0.5);
        for (int32_t i = 1; i < inCount; i++)
            path.AddLineToPoint(inPoints[2 * i] + 0.5, inPoints[2 * i + 1] + 0.5);
        path.CloseSubpath();
        mGc->SetPen(pen);
        mGc->SetBrush(brush);
        mGc->DrawPath(path);
    } else {
        std::vector<wxPoint> points;
        for (int32_t i = 0; i < inCount; i++)
            points.emplace_back(inPoints[2 * i], inPoints[2 * i + 1]);
        mDc.SetPen(pen);
        mDc.SetBrush(brush);
        mDc.DrawPolygon(static_cast<int>(points.size()), points.data());
    }
    // The bounds are those of the vertices themselves, so one is added to make right and bottom
    // exclusive.
    touched(left, top, right + 1, bottom + 1);
}

void GuiCanvas::getTextExtent(const char *inText, int32_t &outWidth, int32_t &outHeight) {
    wxCoord width = 0, height = 0;
    mDc.SetFont(mFont);
    mDc.GetTextExtent(wxString::FromUTF8(inText), &width, &height);
    outWidth = width;
    outHeight = height;
}

void GuiCanvas::drawText(int32_t inX, int32_t inY, const char *inText) {
    wxString text = wxString::FromUTF8(inText);
    mDc.SetFont(mFont);
    wxCoord width = 0, height = 0, descent = 0;
    mDc.GetTextExtent(text, &width, &height, &descent);
    // In this mode the text starts at the current position, and inX and inY are ignored.
    bool update = (mAlign & kAlignUpdatePosition) != 0;
    double x = update ? mX : inX, y = update ? mY : inY;
    // kAlignCenter serves as the mask for all horizontal alignments, so the result is compared as
    // a whole and not bit by bit.
    int32_t horizontal = mAlign & kAlignCenter;
    if (horizontal == kAlignCenter)
        x -= width / 2;
    else if (horizontal == kAlignRight)
        x -= width;
    // DrawText takes the top of the text. With a height of 16 and a descent of 3, the top goes 13
    // above y and the baseline falls on y. Baseline is tested before bottom, so that only one of
    // them applies.
    if ((mAlign & kAlignBaseline) == kAlignBaseline)
        y -= height - descent;
    else if (mAlign & kAlignBottom)
        y -= height;
    // Done before the visibility test, so that text outside the clip still moves the position for
    // the text that follows. Right-aligned text moves it left, centred text leaves it.
    if (update && horizontal != kAlignCenter)
        mX += horizontal == kAlignRight ? -width : width;
    wxRect2DDouble box = visible(0.0);
    if (x + width < box.m_x || x > box.GetRight() || y + height < box.m_y || y > box.GetBottom())
        return;
    claimClip();
    mDc.SetTextForeground(colour(mTextColor));
    mDc.DrawText(text, static_cast<int>(x), static_cast<int>(y));
    touched(x, y, x + width, y + height);
}

int gui_FontExists(const char *inFamily) {
    // Answers are kept for the life of the program, as setFont asks on every call and a fontconfig
    // lookup is slow. A font installed or removed after the first question for its name is not
    // noticed.
    static std::map<std::string, int> sKnown;
    auto known = sKnown.find(inFamily);
    if (known != sKnown.end())
        return known->second;
    // A family exists when it is installed or when fontconfig's aliases for it (what it adds
    // beyond the defaults any unknown name gets) name an installed family.
    int exists = canvas_FamilyInstalled(inFamily) ? 1 : 0;
    if (!exists) {
        // Fontconfig appends its fallback families to every name. A made-up name shows which ones
        // those are; without taking them out, nearly any name would seem to exist.
        std::set<std::string> defaults = canvas_SubstitutedFamilies("korva-no-such-family");
        for (const std::string &family : canvas_SubstitutedFamilies(inFamily))
            if (defaults.count(family) == 0 && canvas_FamilyInstalled(family))
                exists = 1;
    }
    sKnown[inFamily] = exists;
    return exists;
}

// This and the entries below pass straight on to the canvas. The pointers they turn into
// references must not be null.
int gui_SetFont(void *inCanvas, const T_FontSpec *inFont) {
    return canvasOf(inCanvas)->setFont(*inFont);
}

void gui_SetPen(void *inCanvas, uint32_t inColor, int32_t inWidth, int inDotted) {
    canvasOf(inCanvas)->setPen(inColor, inWidth, inDotted);
}

void gui_SetBrush(void *inCanvas, uint32_t inColor) {
    canvasOf(inCanvas)->setBrush(inColor);
}

void gui_SetTextColor(void *inCanvas, uint32_t inColor) {
    canvasOf(inCanvas)->setTextColor(inColor);
}

void gui_SetTextAlign(void *inCanvas, int32_t inAlign) {
    canvasOf(inCanvas)->setTextAlign(inAlign);
}

void gui_GetTextMetrics(void *inCanvas, T_TextMetrics *outMetrics) {
    canvasOf(inCanvas)->getTextMetrics(*outMetrics);
}

void gui_SetXorMode(void *inCanvas, int inOn) {
    canvasOf(inCanvas)->setXorMode(inOn);
}

// Here a null rectangle is allowed and removes the clip.
void gui_SetClip(void *inCanvas, const T_Rect *inRect) {
    canvasOf(inCanvas)->setClip(inRect);
}

void gui_MoveTo(void *inCanvas, int32_t inX, int32_t inY) {
    canvasOf(inCanvas)->moveTo(inX, inY);
}

void gui_LineTo(void *inCanvas, int32_t inX, int32_t inY) {
    canvasOf(inCanvas)->lineTo(inX, inY);
}

void gui_GetCurrentPosition(void *inCanvas, int32_t *outX, int32_t *outY) {
    canvasOf(inCanvas)->getCurrentPosition(*outX, *outY);
}

void gui_DrawRectangle(void *inCanvas, int32_t inLeft, int32_t inTop, int32_t inRight,
                       int32_t inBottom) {
    canvasOf(inCanvas)->drawRectangle(inLeft, inTop, inRight, inBottom);
}

void gui_DrawEllipse(void *inCanvas, int32_t inLeft, int32_t inTop, int32_t inRight,
                     int32_t inBottom) {
    canvasOf(inCanvas)->drawEllipse(inLeft, inTop, inRight, inBottom);
}

void gui_DrawPolygon(void *inCanvas, const int32_t *inPoints, int32_t inCount) {
    canvasOf(inCanvas)->drawPolygon(inPoints, inCount);
}

void gui_FillRect(void *inCanvas, const T_Rect *inRect, uint32_t inColor) {
    canvasOf(inCanvas)->fillRect(*inRect, inColor);
}

void gui_InvertRect(void *inCanvas, const T_Rect *inRect) {
    canvasOf(inCanvas)->invertRect(*inRect);
}

void gui_DrawText(void *inSurface, int32_t inX, int32_t inY, const char *inText) {
    canvasOf(inSurface)->drawText(inX, inY, inText);
}

void gui_GetTextExtent(void *inSurface, const char *inText, int32_t *outWidth, int32_t *outHeight) {
    canvasOf(inSurface)->getTextExtent(inText, *outWidth, *outHeight);
}

void gui_DrawFrame(void *inSurface, int32_t inLeft, int32_t inTop, int32_t inRight,
                   int32_t inBottom) {
    canvasOf(inSurface)->drawFrame(inLeft, inTop, inRight, inBottom);
}
