// The pictures of the tools and of the welcome page, drawn from a few shapes on the background
// colour that the bitmaps take as transparent.
#include "config_frame.h"

#include <wx/bitmap.h>
#include <wx/image.h>

namespace {

// Paints small square images from filled rectangles and turns them into bitmaps with a transparent
// background. ToolPicture and WelcomePicture each start a Picture, which is filled with
// kTransparent, draw shapes on it and finish with bitmap(). Later shapes cover earlier ones, so
// the order of the drawing calls matters.
struct T_Colour {
    unsigned char mRed, mGreen, mBlue;
};

// No shape may use this exact colour, or its pixels would turn transparent too.
constexpr T_Colour kTransparent = {236, 233, 216};
constexpr T_Colour kInk = {40, 40, 40};
constexpr T_Colour kPaper = {255, 255, 255};
constexpr T_Colour kFolder = {230, 190, 60};
constexpr T_Colour kDisk = {50, 90, 170};
constexpr T_Colour kLabel = {220, 220, 220};
constexpr T_Colour kGo = {40, 150, 60};
constexpr T_Colour kChip = {70, 70, 90};
constexpr T_Colour kPin = {200, 170, 60};

class Picture {
public:
    explicit Picture(int inSize) : mImage(inSize, inSize) {
        fill(0, 0, inSize, inSize, kTransparent);
    }
    // Right and bottom are exclusive: fill(8, 7, 16, 8) paints eight pixels in one row. Nothing is
    // clipped here, so callers keep within the image.
    void fill(int inLeft, int inTop, int inRight, int inBottom, T_Colour inColour) {
        for (int y = inTop; y < inBottom; y++)
            for (int x = inLeft; x < inRight; x++)
                mImage.SetRGB(x, y, inColour.mRed, inColour.mGreen, inColour.mBlue);
    }
    // The lines lie inside the rectangle, hence the 1 taken off at the right and bottom.
    void frame(int inLeft, int inTop, int inRight, int inBottom, T_Colour inColour) {
        fill(inLeft, inTop, inRight, inTop + 1, inColour);
        fill(inLeft, inBottom - 1, inRight, inBottom, inColour);
        fill(inLeft, inTop, inLeft + 1, inBottom, inColour);
        fill(inRight - 1, inTop, inRight, inBottom, inColour);
    }
    // The frame comes second, as the fill would cover it.
    void box(int inLeft, int inTop, int inRight, int inBottom, T_Colour inColour) {
        fill(inLeft, inTop, inRight, inBottom, inColour);
        frame(inLeft, inTop, inRight, inBottom, kInk);
    }
    wxBitmap bitmap() {
        // Must precede the conversion, which takes the mask over into the bitmap.
        mImage.SetMaskColour(kTransparent.mRed, kTransparent.mGreen, kTransparent.mBlue);
        return wxBitmap(mImage);
    }

private:
    wxImage mImage;
};

void drawPage(Picture &ioPicture) {
    ioPicture.box(5, 2, 19, 22, kPaper);
    for (int line = 7; line < 19; line += 3)
        ioPicture.fill(8, line, 16, line + 1, kInk);
}

// The body's top edge falls on row 8, the same row as the tab's bottom edge, so the two join in
// one line.
void drawFolder(Picture &ioPicture) {
    ioPicture.box(2, 5, 11, 9, kFolder);
    ioPicture.box(2, 8, 22, 20, kFolder);
}

void drawDisk(Picture &ioPicture) {
    ioPicture.box(3, 3, 21, 21, kDisk);
    ioPicture.box(7, 3, 17, 10, kLabel);
    ioPicture.box(6, 13, 18, 21, kPaper);
}

} // namespace

// Any index other than 0 to 5 gives the Generate picture.
wxBitmap ToolPicture(int inIndex) {
    Picture picture(24);
    switch (inIndex) {
    case 0: // New
        drawPage(picture);
        break;
    case 1: // Open
        drawFolder(picture);
        break;
    case 2: // Save
        drawDisk(picture);
        break;
    case 3: // Save As: a disk and a new page
        drawDisk(picture);
        picture.box(13, 11, 23, 23, kPaper);
        break;
    case 4: // Expand
        picture.box(4, 4, 20, 20, kPaper);
        picture.fill(7, 11, 17, 13, kInk);
        picture.fill(11, 7, 13, 17, kInk);
        break;
    case 5: // Collapse
        picture.box(4, 4, 20, 20, kPaper);
        picture.fill(7, 11, 17, 13, kInk);
        break;
    default: // Generate: go
        // A triangle pointing right, one column per step: column 6 spans rows 4 to 19, and column
        // 19 only rows 11 and 12, since 13 * 8 / 14 is 7. Multiplying first matters, because 8 /
        // 14 alone is 0 in integers.
        for (int x = 0; x < 14; x++)
            picture.fill(6 + x, 4 + x * 8 / 14, 7 + x, 20 - x * 8 / 14, kGo);
        break;
    }
    return picture.bitmap();
}

wxBitmap WelcomePicture() {
    Picture picture(32);
    picture.box(8, 8, 24, 24, kChip);
    // Pins start at 10, 14, 18 and 22 on each side and end where the chip's box begins.
    for (int pin = 10; pin < 23; pin += 4) {
        picture.fill(pin, 3, pin + 2, 8, kPin);
        picture.fill(pin, 24, pin + 2, 29, kPin);
        picture.fill(3, pin, 8, pin + 2, kPin);
        picture.fill(24, pin, 29, pin + 2, kPin);
    }
    return picture.bitmap();
}
