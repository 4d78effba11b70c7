// The canvas the kernel draws through: a device context with the state of a Win32 one (pen,
// brush, text colour and alignment, font, current position, clip, XOR mode). Documents' images,
// printed pages and clipboard pictures all draw through it.
#pragma once

#include <wx/dc.h>
#include <wx/graphics.h>

#include "platform/windowing.h"

class GuiDocument;

// A line or rectangle outline drawn in XOR mode: shown over a document's image, removed by
// drawing it again.
struct T_OverlayFigure {
    int mRectangle;
    int32_t mX0;
    int32_t mY0;
    int32_t mX1;
    int32_t mY1;
    uint32_t mColor;
    int32_t mWidth;
    int mDotted;
};

class GuiCanvas {
public:
    // inDocument (may be null) receives the XOR figures and is told of every drawing. Canvases
    // that share one device context share inClipOwner: the one that draws sets its clip again
    // when another canvas set the context's last.
    GuiCanvas(wxDC &inDc, int32_t inWidth, int32_t inHeight, GuiDocument *inDocument,
              GuiCanvas **inClipOwner = nullptr);
    ~GuiCanvas();
    GuiCanvas(const GuiCanvas &) = delete;
    GuiCanvas &operator=(const GuiCanvas &) = delete;

    // The limit every drawing keeps (a paint's dirty rectangle), under the kernel's own clip.
    void setBaseClip(const T_Rect &inRect);
    void setClip(const T_Rect *inRect);
    void setPen(uint32_t inColor, int32_t inWidth, int inDotted);
    void setBrush(uint32_t inColor) { mBrush = inColor; }
    void setTextColor(uint32_t inColor) { mTextColor = inColor; }
    void setTextAlign(int32_t inAlign) { mAlign = inAlign; }
    int setFont(const T_FontSpec &inFont);
    void getTextMetrics(T_TextMetrics &outMetrics);
    void setXorMode(int inOn) { mXor = inOn != 0; }
    void moveTo(int32_t inX, int32_t inY);
    void lineTo(int32_t inX, int32_t inY);
    void getCurrentPosition(int32_t &outX, int32_t &outY) const;
    void drawRectangle(int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom);
    void drawEllipse(int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom);
    void drawPolygon(const int32_t *inPoints, int32_t inCount);
    void fillRect(const T_Rect &inRect, uint32_t inColor);
    // Every channel of every pixel inside the rectangle and the clips becomes 255 minus itself.
    void invertRect(const T_Rect &inRect);
    // The pen's outline alone, right and bottom exclusive.
    void drawFrame(int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom);
    void drawText(int32_t inX, int32_t inY, const char *inText);
    void getTextExtent(const char *inText, int32_t &outWidth, int32_t &outHeight);
    // An overlay figure drawn as a plain figure (the document shows its overlay this way).
    void drawFigure(const T_OverlayFigure &inFigure);
    // Every colour drawn from now on becomes the grey of its luminance (a page printed without
    // colour).
    void setGreyscale(bool inGrey) { mGrey = inGrey; }

private:
    void segment(double inX0, double inY0, double inX1, double inY1, uint32_t inColor,
                 int32_t inWidth, int inDotted);
    void dots(double inX0, double inY0, double inStepX, double inStepY, double inSteps,
              double inClipX0, double inClipY0, double inClipX1, double inClipY1, uint32_t inColor,
              int32_t inWidth);
    void outline(int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom, uint32_t inColor,
                 int32_t inWidth, int inDotted);
    void claimClip();
    void touched(double inLeft, double inTop, double inRight, double inBottom);
    wxRect2DDouble visible(double inMargin) const;
    wxColour colour(uint32_t inColor) const;

    wxDC &mDc;
    wxFont mFont;
    wxGraphicsContext *mGc;
    int32_t mWidth;
    int32_t mHeight;
    GuiDocument *mDocument;
    GuiCanvas **mClipOwner;
    uint32_t mPen = 0;
    int32_t mPenWidth = 1;
    int mDotted = 0;
    uint32_t mBrush = 0xFFFFFF;
    uint32_t mTextColor = 0;
    int32_t mAlign = kAlignTop;
    bool mXor = false;
    bool mGrey = false;
    int32_t mX = 0;
    int32_t mY = 0;
    bool mHasBase = false;
    T_Rect mBase = {};
    bool mHasClip = false;
    T_Rect mClip = {};
    // The clip set and not yet given to the device context, and what was given last.
    bool mClipStale = true;
    bool mApplied = false;
    bool mAppliedClipped = false;
    wxRect mAppliedRect;
};

wxColour canvas_Colour(uint32_t inColor);

// What the document windows do with their canvases' drawing (document.cpp).
void gui_DocumentDrawn(GuiDocument *inDocument, const wxRect &inRect);
void gui_ToggleOverlay(GuiDocument *inDocument, const T_OverlayFigure &inFigure);

// The toolkit's entries for canvases (the surfaces of printing and the clipboard too).
int gui_SetFont(void *inCanvas, const T_FontSpec *inFont);
int gui_FontExists(const char *inFamily);
void gui_SetPen(void *inCanvas, uint32_t inColor, int32_t inWidth, int inDotted);
void gui_SetBrush(void *inCanvas, uint32_t inColor);
void gui_SetTextColor(void *inCanvas, uint32_t inColor);
void gui_SetTextAlign(void *inCanvas, int32_t inAlign);
void gui_GetTextMetrics(void *inCanvas, T_TextMetrics *outMetrics);
void gui_SetXorMode(void *inCanvas, int inOn);
void gui_SetClip(void *inCanvas, const T_Rect *inRect);
void gui_MoveTo(void *inCanvas, int32_t inX, int32_t inY);
void gui_LineTo(void *inCanvas, int32_t inX, int32_t inY);
void gui_GetCurrentPosition(void *inCanvas, int32_t *outX, int32_t *outY);
void gui_DrawRectangle(void *inCanvas, int32_t inLeft, int32_t inTop, int32_t inRight,
                       int32_t inBottom);
void gui_DrawEllipse(void *inCanvas, int32_t inLeft, int32_t inTop, int32_t inRight,
                     int32_t inBottom);
void gui_DrawPolygon(void *inCanvas, const int32_t *inPoints, int32_t inCount);
void gui_FillRect(void *inCanvas, const T_Rect *inRect, uint32_t inColor);
void gui_InvertRect(void *inCanvas, const T_Rect *inRect);
