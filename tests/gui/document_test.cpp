// Document windows of the toolkit library on a virtual display: what the kernel draws into a
// window's image is probed on the screen, and the window's close and abort paths are driven by
// xdotool. Runs on a virtual display (on_display.sh).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/windowing.h"

namespace {

// A cut-out of the screen taken by grab(), with its top left corner at the document's client
// origin, so that tests probe it with the same coordinates the drawing calls use. Pixels are three
// bytes each, red first, row after row without padding.
struct Screen {
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<unsigned char> mPixels;

    // The colour at a point of the document's client area, as rrggbb.
    uint32_t at(int inX, int inY) const {
        // The index is not checked, so probes must stay inside the grabbed size. In a grab 390
        // wide, point (2, 1) starts at byte (390 + 2) * 3 = 1176.
        size_t i = (static_cast<size_t>(inY) * mWidth + inX) * 3;
        return static_cast<uint32_t>(mPixels[i] << 16 | mPixels[i + 1] << 8 | mPixels[i + 2]);
    }
};

// Runs for at least the given time even when no event is waiting, since the display's events
// arrive from another process. Each round empties the queue, then sleeps briefly instead of
// spinning.
void pumpFor(int inMilliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(inMilliseconds);
    while (std::chrono::steady_clock::now() < end) {
        while (platform_PumpOneMessage()) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Pumps until the condition holds, at most three seconds: a loaded machine delivers the
// display's events late.
template <typename T_Condition> void pumpUntil(T_Condition inCondition) {
    // Running out of time is not reported here, so callers check the awaited state again
    // afterwards. The condition is tested before the first pump and may itself pump or move the
    // pointer.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!inCondition() && std::chrono::steady_clock::now() < end)
        pumpFor(20);
}

void run(const std::string &inCommand) {
    // A fatal assertion in a helper returns from the helper alone: after a failed command the test
    // is marked as failed but carries on.
    ASSERT_EQ(system(inCommand.c_str()), 0) << inCommand;
}

// The document's client origin on the screen, found by putting the pointer on a known point.
void clientOrigin(void *inDocument, int &outX, int &outY) {
    // The point lies inside the 760 by 600 main window placed at the screen's corner. The real
    // pointer moves, so this must not be called while a button is held for a drag.
    run("xdotool mousemove 500 400");
    pumpFor(50);
    int32_t x = 0, y = 0;
    platform_GetMousePosition(inDocument, x, y);
    // The document reports the pointer relative to its client area, so the difference is the
    // origin: a reported (480, 350) gives (20, 50).
    outX = 500 - x;
    outY = 400 - y;
}

Screen grab(void *inDocument, int inWidth, int inHeight) {
    Screen screen;
    clientOrigin(inDocument, screen.mLeft, screen.mTop);
    screen.mWidth = inWidth;
    screen.mHeight = inHeight;
    // Captures the root window, not the document's own image, so the probes see what reached the
    // display. Anything that covers the document would be captured too.
    std::string command = "import -window root -crop " + std::to_string(inWidth) + "x" +
                          std::to_string(inHeight) + "+" + std::to_string(screen.mLeft) + "+" +
                          std::to_string(screen.mTop) + " -depth 8 rgb:-";
    FILE *pipe = popen(command.c_str(), "r");
    // No failure is recorded on this path. The empty pixel vector is the sign, and the caller must
    // check it before calling at().
    if (pipe == nullptr)
        return screen;
    // The buffer starts as zeros, so after a short read the missing pixels look black; the size
    // check below makes that visible as a failure.
    screen.mPixels.resize(static_cast<size_t>(inWidth) * inHeight * 3);
    size_t read = fread(screen.mPixels.data(), 1, screen.mPixels.size(), pipe);
    pclose(pipe);
    EXPECT_EQ(read, screen.mPixels.size()) << command;
    return screen;
}

// Shared between a test and the callbacks of its document: the test passes its address when
// creating the document and the callbacks get it back as the document's data. It must therefore
// outlive the window. Tests also steer the callbacks through it, with mDraw and mAllowClose.
struct DocumentLog {
    int mPaints = 0;
    // Button events: kind, x, y, flags.
    std::vector<std::array<int32_t, 4>> mMouse;
    // Keys with their modifiers above bit 16.
    std::vector<int32_t> mKeys;
    int32_t mWidth = 0;
    // Counts how often the window asked whether it may close, including the times it was refused,
    // while mDestroyed counts windows that really went.
    int mConfirms = 0;
    int mAllowClose = 1;
    int mDestroyed = 0;
    void (*mDraw)(void *inCanvas) = nullptr;
};

// The entries are matched by position, so their order must follow the fields of T_DocumentEvents,
// with nullptr for the events left unhandled. The lambdas capture nothing, which lets them become
// plain function pointers; all state comes through the document's data.
const T_DocumentEvents kLoggedEvents = {
    [](void *inWindow, void *inCanvas, const T_Rect *) {
        auto *log = static_cast<DocumentLog *>(platform_GetDocumentData(inWindow));
        log->mPaints++;
        if (log->mDraw != nullptr)
            log->mDraw(inCanvas);
    },
    [](void *inWindow, int32_t inWidth, int32_t) {
        static_cast<DocumentLog *>(platform_GetDocumentData(inWindow))->mWidth = inWidth;
    },
    [](void *inWindow, int32_t inKey, int32_t inModifiers) {
        static_cast<DocumentLog *>(platform_GetDocumentData(inWindow))
            ->mKeys.push_back(inKey | inModifiers << 16);
        return 0;
    },
    [](void *inWindow, int32_t inEvent, int32_t inX, int32_t inY, int32_t inFlags) {
        // Moves are left out because their number depends on how the display delivers pointer
        // motion, which would break the exact comparison of button events.
        if (inEvent != kMouseMove)
            static_cast<DocumentLog *>(platform_GetDocumentData(inWindow))
                ->mMouse.push_back({inEvent, inX, inY, inFlags});
    },
    nullptr,
    [](void *inWindow) {
        auto *log = static_cast<DocumentLog *>(platform_GetDocumentData(inWindow));
        log->mConfirms++;
        // Zero refuses the close and the window stays; one lets it go on to the destroy callback.
        return log->mAllowClose;
    },
    nullptr,
    [](void *inWindow) {
        static_cast<DocumentLog *>(platform_GetDocumentData(inWindow))->mDestroyed++;
    },
    nullptr,
};

// Counted by the tick callback for the whole suite. A test that runs a message loop sets it to
// zero first.
int sTicks = 0;

class DocumentWindowTest : public testing::Test {
protected:
    // Runs once for the suite: the tests share one main window and leave it open for the next,
    // except the last one, which closes it.
    static void SetUpTestSuite() {
        // Ticks end a loop after 200 ms.
        static const T_WindowEvents events = {[](int32_t) {},
                                              [] { return 1; },
                                              [] {
                                                  // Equality makes this fire once per count. Past 20,
                                                  // further ticks end no loop until the counter is set
                                                  // back.
                                                  if (++sTicks == 20)
                                                      platform_EndMessageLoop();
                                              },
                                              [] {},
                                              [](int32_t) {},
                                              nullptr};
        std::string error;
        ASSERT_EQ(platform_OpenWindowing(KORVA_GUI_LIBRARY, events, error), 1) << error;
        // Eight menus, the last the Windows menu that lists the documents.
        static const T_MenuEntry menu[] = {
            {kMenuPopup, "&File"},    {101, "&Quit"},  {kMenuPopupEnd, ""},
            {kMenuPopup, "&B"},       {102, "B"},      {kMenuPopupEnd, ""},
            {kMenuPopup, "&C"},       {103, "C"},      {kMenuPopupEnd, ""},
            {kMenuPopup, "&D"},       {104, "D"},      {kMenuPopupEnd, ""},
            {kMenuPopup, "&E"},       {105, "E"},      {kMenuPopupEnd, ""},
            {kMenuPopup, "&G"},       {106, "G"},      {kMenuPopupEnd, ""},
            {kMenuPopup, "&H"},       {107, "H"},      {kMenuPopupEnd, ""},
            {kMenuPopup, "W&indows"}, {434, "Cl&ose"}, {kMenuPopupEnd, ""}};
        ASSERT_EQ(platform_CreateMainWindow("Documents", T_Placement{0, 0, 760, 600, 0}, menu,
                                            static_cast<int32_t>(std::size(menu)), nullptr, 0),
                  1);
        pumpFor(300);
    }
};

// Far coordinates reach the screen clipped, not lost; lines leave out their end pixel.
void drawFigures(void *inCanvas) {
    // Canvas colours hold blue in the high byte and red in the low one, the reverse of
    // Screen::at(): this 0x0000FF pen is red and is read back as 0xFF0000.
    platform_SetPen(inCanvas, 0x0000FF, 1, 0);
    platform_MoveTo(inCanvas, 10, 20);
    platform_LineTo(inCanvas, 200, 20);
    // The last argument selects a dotted pen, which lights every other pixel: 10, 12, 14 and so
    // on.
    platform_SetPen(inCanvas, 0xFFFFFF, 1, 1);
    platform_MoveTo(inCanvas, 10, 10);
    platform_LineTo(inCanvas, 60, 10);
    platform_SetPen(inCanvas, 0x00FF00, 1, 0);
    platform_MoveTo(inCanvas, 0, 40);
    // The slope is 2000000 / 10000000 = 0.2, so at x = 100 the line is at y = 40 + 20 = 60.
    // Clipping must keep that slope even though the end lies far beyond the window.
    platform_LineTo(inCanvas, 10000000, 2000040);
    platform_SetPen(inCanvas, 0xFF0000, 1, 0);
    platform_SetBrush(inCanvas, 0x00FFFF);
    // The right and bottom edges are exclusive: the blue outline's last pixel is (299, 149), and
    // the brush fills the inside with yellow.
    platform_DrawRectangle(inCanvas, 250, 100, 300, 150);
    platform_SetTextColor(inCanvas, 0xFFFFFF);
    EXPECT_EQ(platform_SetFont(inCanvas, T_FontSpec{"Arial", 24, 700, 0}), 1);
    platform_DrawText(inCanvas, 50, 200, "KORVA");
}

TEST_F(DocumentWindowTest, ShowsWhatTheKernelDrawsInPaintAndLater) {
    DocumentLog log;
    log.mDraw = drawFigures;
    void *document =
        platform_CreateDocument("Drawn", T_Rect{10, 10, 430, 330},
                                kScrollBarHorizontal | kScrollBarVertical, kLoggedEvents, &log);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(platform_GetActiveDocument(), document);
    // The first paint has to happen before the drawing below, which combines with the figures that
    // drawFigures leaves in the image.
    pumpFor(300);
    EXPECT_GE(log.mPaints, 1);
    // Drawn outside a paint, in XOR mode: a rectangle drawn twice is gone, lines once stay.
    void *canvas = platform_GetDocumentCanvas(document);
    ASSERT_NE(canvas, nullptr);
    platform_SetXorMode(canvas, 1);
    platform_SetPen(canvas, 0xFFFFFF, 1, 0);
    platform_DrawRectangle(canvas, 200, 240, 300, 270);
    platform_DrawRectangle(canvas, 200, 240, 300, 270);
    platform_MoveTo(canvas, 20, 250);
    platform_LineTo(canvas, 120, 250);
    platform_MoveTo(canvas, 150, 15);
    platform_LineTo(canvas, 150, 25);
    // Text placed at the current position moves it by its width.
    int32_t width = 0, height = 0, x = 0, y = 0;
    platform_GetTextExtent(canvas, "KO", width, height);
    platform_SetTextAlign(canvas, kAlignUpdatePosition | kAlignBaseline);
    platform_MoveTo(canvas, 300, 200);
    // With kAlignUpdatePosition the text starts at the current position, (300, 200), and the
    // coordinates passed here are ignored.
    platform_DrawText(canvas, 0, 0, "KO");
    platform_GetCurrentPosition(canvas, x, y);
    EXPECT_EQ(x, 300 + width);
    EXPECT_EQ(y, 200);
    // Inverted pixels: once inside the filled rectangle, twice (back as they were) over its
    // corner, and only inside the clip at its right.
    platform_SetXorMode(canvas, 0);
    platform_InvertRect(canvas, T_Rect{260, 110, 270, 120});
    platform_InvertRect(canvas, T_Rect{245, 95, 255, 105});
    platform_InvertRect(canvas, T_Rect{245, 95, 255, 105});
    T_Rect clip = {0, 0, 295, 330};
    platform_SetClip(canvas, &clip);
    platform_InvertRect(canvas, T_Rect{285, 130, 305, 140});
    platform_SetClip(canvas, nullptr);
    platform_ReleaseCanvas(canvas);
    // The top band moves right by 5 pixels; what it uncovers is filled.
    platform_ScrollDocumentImage(document, 5, 0, T_Rect{0, 0, 390, 30}, 0x808080);
    pumpFor(200);

    Screen screen = grab(document, 390, 270);
    ASSERT_FALSE(screen.mPixels.empty());
    // The band above y = 30 has moved by 5, so the red line drawn from 10 up to but not including
    // 200 now covers 15 to 204. Pixel 205 is the excluded end, and x = 2 lies in the uncovered
    // strip.
    EXPECT_EQ(screen.at(15, 20), 0xFF0000u);
    EXPECT_EQ(screen.at(204, 20), 0xFF0000u);
    EXPECT_EQ(screen.at(205, 20), 0x000000u);
    EXPECT_EQ(screen.at(100, 21), 0x000000u);
    EXPECT_EQ(screen.at(2, 20), 0x808080u);
    // The dots moved with the band: the lit pixels 10 and 12 are now at 15 and 17, with the gap at
    // 16.
    EXPECT_EQ(screen.at(15, 10), 0xFFFFFFu);
    EXPECT_EQ(screen.at(16, 10), 0x000000u);
    EXPECT_EQ(screen.at(17, 10), 0xFFFFFFu);
    // The far line passes (100, 60), within a pixel.
    bool sloped = false;
    for (int y = 59; y <= 61; y++)
        sloped = sloped || screen.at(100, y) == 0x00FF00u;
    EXPECT_TRUE(sloped);
    EXPECT_EQ(screen.at(250, 100), 0x0000FFu);
    EXPECT_EQ(screen.at(299, 149), 0x0000FFu);
    EXPECT_EQ(screen.at(300, 150), 0x000000u);
    EXPECT_EQ(screen.at(275, 125), 0xFFFF00u);
    // Yellow inverted once gives blue. The same holds at (290, 135) inside the clip, while (296,
    // 135), beyond the clip's edge at 295, keeps its yellow.
    EXPECT_EQ(screen.at(265, 115), 0x0000FFu);
    EXPECT_EQ(screen.at(250, 100), 0x0000FFu);
    EXPECT_EQ(screen.at(246, 96), 0x000000u);
    EXPECT_EQ(screen.at(290, 135), 0x0000FFu);
    EXPECT_EQ(screen.at(296, 135), 0xFFFF00u);
    EXPECT_EQ(screen.at(302, 135), 0x000000u);
    int light = 0;
    // Glyph edges are smoothed and shapes depend on the installed font, so no exact pixel is
    // checked. A pixel counts as light when each channel is at least 128, and more than 50 must
    // be.
    for (int y = 200; y < 230; y++)
        for (int x = 50; x < 160; x++)
            light += (screen.at(x, y) & 0x808080) == 0x808080 ? 1 : 0;
    EXPECT_GT(light, 50);
    EXPECT_EQ(screen.at(200, 240), 0x000000u);
    EXPECT_EQ(screen.at(70, 250), 0xFFFFFFu);
    // Over the red line the white XOR pen leaves its complement.
    EXPECT_EQ(screen.at(150, 20), 0x00FFFFu);
    EXPECT_EQ(screen.at(150, 18), 0xFFFFFFu);
    // The log is a local of this test, so the window has to go before it does.
    platform_DestroyDocument(document);
    EXPECT_EQ(log.mDestroyed, 1);
}

TEST_F(DocumentWindowTest, FontsResolveThroughAliases) {
    EXPECT_EQ(platform_FontExists("Arial"), 1);
    EXPECT_EQ(platform_FontExists("Courier New"), 1);
    EXPECT_EQ(platform_FontExists("Monospace"), 1);
    // A substitute must not count as the font itself: a lookup that settled for a fallback face
    // would answer 1 here.
    EXPECT_EQ(platform_FontExists("Korva No Such Face"), 0);
}

// A clipboard picture's surface takes the same calls as a document's canvas.
TEST_F(DocumentWindowTest, ClipboardPicturesDrawThroughCanvases) {
    // Filled by the callback with the picture's width, its height and the measured width of the
    // text.
    int32_t size[3] = {0, 0, 0};
    T_DrawSurface draw = [](void *inSurface, int32_t inWidth, int32_t inHeight, void *inData) {
        auto *seen = static_cast<int32_t *>(inData);
        seen[0] = inWidth;
        seen[1] = inHeight;
        platform_SetPen(inSurface, 0x0000FF, 1, 0);
        platform_MoveTo(inSurface, 0, 0);
        platform_LineTo(inSurface, 2147483647, 1000);
        platform_DrawFrame(inSurface, 0, 0, inWidth, inHeight);
        // The text's height has no slot of its own, so it lands in seen[0] for a moment and the
        // next line puts the picture's width back.
        platform_GetTextExtent(inSurface, "KORVA", seen[2], seen[0]);
        seen[0] = inWidth;
        platform_DrawText(inSurface, 5, 5, "KORVA");
    };
    EXPECT_EQ(platform_CopyPicture(120, 80, draw, size), 1);
    EXPECT_EQ(size[0], 120);
    EXPECT_EQ(size[1], 80);
    EXPECT_GT(size[2], 20);
}

TEST_F(DocumentWindowTest, ARefusedCloseKeepsTheWindow) {
    DocumentLog log;
    log.mAllowClose = 0;
    void *document =
        platform_CreateDocument("Kept", T_Rect{40, 40, 340, 240}, 0, kLoggedEvents, &log);
    ASSERT_NE(document, nullptr);
    pumpFor(200);
    int x = 0, y = 0;
    clientOrigin(document, x, y);
    // The click comes first, in the client area, and the close shortcut follows in the same
    // command. The refused close must leave the document active.
    run("xdotool mousemove " + std::to_string(x + 50) + " " + std::to_string(y + 50) +
        " click 1 key ctrl+w");
    pumpFor(200);
    EXPECT_EQ(log.mMouse,
              (std::vector<std::array<int32_t, 4>>{{kMouseLeftDown, 50, 50, kMouseFlagLeft},
                                                   {kMouseLeftUp, 50, 50, 0}}));
    EXPECT_EQ(log.mConfirms, 1);
    EXPECT_EQ(log.mDestroyed, 0);
    EXPECT_EQ(platform_GetActiveDocument(), document);
    // A right click or Escape asks a long drawing to stop, once.
    run("xdotool click 3");
    int aborted = 0;
    // Polls for up to half a second because the click may arrive after xdotool has returned.
    // Messages are not pumped here: platform_CheckAbort() has to notice the click by itself, as it
    // would during a long drawing.
    for (int i = 0; i < 50 && !aborted; i++) {
        aborted = platform_CheckAbort();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(aborted, 1);
    // The first positive answer uses up the request, so one click does not stop the next drawing
    // as well.
    EXPECT_EQ(platform_CheckAbort(), 0);
    // The earlier shortcut may have logged keys of its own; without this the exact comparison
    // below could fail.
    log.mKeys.clear();
    run("xdotool key Escape shift+a");
    aborted = 0;
    for (int i = 0; i < 50 && !aborted; i++) {
        aborted = platform_CheckAbort();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(aborted, 1);
    pumpUntil([&] { return log.mKeys.size() >= 3; });
    // Escape is still delivered as a key after it has raised the abort. Shift reports its own
    // press, code 16, with its modifier already set, and the letter arrives as a capital.
    EXPECT_EQ(log.mKeys, (std::vector<int32_t>{27, 16 | kKeyShift << 16, 'A' | kKeyShift << 16}));
    log.mAllowClose = 1;
    run("xdotool key ctrl+w");
    pumpFor(200);
    EXPECT_EQ(log.mConfirms, 2);
    EXPECT_EQ(log.mDestroyed, 1);
    EXPECT_EQ(platform_GetActiveDocument(), nullptr);
}

TEST_F(DocumentWindowTest, WindowCommandsArrangeCycleAndClose) {
    DocumentLog first, second;
    void *a = platform_CreateDocument("A", T_Rect{0, 0, 200, 150}, 0, kLoggedEvents, &first);
    void *b = platform_CreateDocument("B", T_Rect{30, 30, 230, 180}, 0, kLoggedEvents, &second);
    ASSERT_NE(b, nullptr);
    T_Rect area = {}, clientA = {}, clientB = {};
    ASSERT_EQ(platform_GetDocumentArea(area), 1);
    platform_ArrangeDocuments(kArrangeTileVertically);
    pumpFor(100);
    platform_GetDocumentClientRect(a, clientA);
    platform_GetDocumentClientRect(b, clientB);
    // Tiled side by side, each window gets half the area less a 3 pixel border on both sides: an
    // area 751 wide gives 375 - 6 = 369. The tolerance covers the odd pixel.
    EXPECT_NEAR(clientA.mRight, area.mRight / 2 - 2 * 3, 1);
    EXPECT_NEAR(clientB.mRight, area.mRight / 2 - 2 * 3, 1);
    EXPECT_EQ(clientA.mBottom, area.mBottom - 2 * 3 - platform_GetCaptionHeight());
    // With two documents, both argument values lead to the other one, so these calls check that
    // the activation switches, not in which direction.
    platform_ActivateNextDocument(1);
    EXPECT_EQ(platform_GetActiveDocument(), a);
    platform_ActivateNextDocument(0);
    EXPECT_EQ(platform_GetActiveDocument(), b);
    // The Windows menu lists them: its first entry is A.
    run("xdotool mousemove 300 300 key alt+i");
    pumpFor(200);
    // B is active at this point, so A becoming active shows that the menu's choice took effect.
    run("xdotool key 1");
    pumpFor(200);
    EXPECT_EQ(platform_GetActiveDocument(), a);
    platform_RaiseDocument(b);
    second.mAllowClose = 0;
    EXPECT_EQ(platform_CloseDocument(b), 0);
    EXPECT_EQ(platform_GetActiveDocument(), b);
    second.mAllowClose = 1;
    EXPECT_EQ(platform_CloseDocument(b), 1);
    EXPECT_EQ(platform_GetActiveDocument(), a);
    // A drawing that outlives its window ends without harm.
    void *canvas = platform_GetDocumentCanvas(a);
    // The canvas is still held here. It must stay usable until platform_ReleaseCanvas(), although
    // its window is already gone.
    EXPECT_EQ(platform_CloseDocument(a), 1);
    EXPECT_EQ(first.mDestroyed + second.mDestroyed, 2);
    platform_LineTo(canvas, 10, 10);
    platform_ReleaseCanvas(canvas);
    pumpFor(50);
}

// A press, a move and a release, each handled before the next, as a hand makes them.
void drag(int inX, int inY, int inDx, int inDy) {
    run("xdotool mousemove --sync " + std::to_string(inX) + " " + std::to_string(inY) +
        " mousedown 1");
    pumpFor(300);
    run("xdotool mousemove --sync " + std::to_string(inX + inDx) + " " +
        std::to_string(inY + inDy));
    pumpFor(300);
    run("xdotool mouseup 1");
    pumpFor(100);
}

TEST_F(DocumentWindowTest, MovesByItsCaptionAndSizesByItsBorder) {
    DocumentLog log;
    void *document =
        platform_CreateDocument("Moved", T_Rect{100, 100, 300, 250}, 0, kLoggedEvents, &log);
    ASSERT_NE(document, nullptr);
    pumpFor(100);
    int x = 0, y = 0, movedX = 0, movedY = 0;
    clientOrigin(document, x, y);
    // Ten pixels above the client origin is on the caption, so this drag moves the window without
    // resizing it.
    drag(x + 20, y - 10, 40, 30);
    pumpUntil([&] {
        clientOrigin(document, movedX, movedY);
        return movedX != x;
    });
    EXPECT_EQ(movedX, x + 40);
    EXPECT_EQ(movedY, y + 30);
    T_Rect client = {};
    platform_GetDocumentClientRect(document, client);
    // Taken before the drag, so that a higher count proves the resize caused a repaint and not
    // just a size event.
    int paints = log.mPaints;
    // One pixel past the client's right edge falls on the 3 pixel border, and 50 down keeps clear
    // of the corners, so only the width changes: 194 would become 254.
    drag(movedX + client.mRight + 1, movedY + 50, 60, 0);
    pumpUntil([&] { return log.mWidth == client.mRight + 60 && log.mPaints > paints; });
    EXPECT_EQ(log.mWidth, client.mRight + 60);
    EXPECT_GT(log.mPaints, paints);
    platform_DestroyDocument(document);
}

// Last: the main window goes, and its documents with it.
TEST_F(DocumentWindowTest, ClosingTheMainWindowDestroysItsDocuments) {
    DocumentLog log;
    void *document =
        platform_CreateDocument("Left open", T_Rect{0, 0, 200, 150}, 0, kLoggedEvents, &log);
    ASSERT_NE(document, nullptr);
    platform_CloseMainWindow();
    // The toolkit destroys a closed main window when its loop is idle: a loop of a few ticks.
    sTicks = 0;
    // Returns when the tick callback has counted to 20 and ended the loop, which leaves idle time
    // for the destruction. The checks on the log are valid only after that.
    platform_RunMessageLoop();
    EXPECT_EQ(log.mDestroyed, 1);
    EXPECT_EQ(platform_GetActiveDocument(), nullptr);
}

} // namespace
