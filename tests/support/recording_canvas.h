// A window layer for tests that records what the kernel draws: document windows of a size the
// test chooses and canvases that write one line per drawing call (with the pen, brush and
// text colour in force), so that a test can check the figures a drawing routine made; printed
// pages and clipboard pictures draw on such canvases too.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/windowing.h"

// A document window as the layer keeps it. Its address is the window handle that the table's
// functions receive, which doc() casts back. The members up to mScroll are filled by position in
// createDocument, so the two have to change together.
struct RecordedDocument {
    std::string mTitle;
    T_Rect mRect;
    int32_t mScrollBars;
    T_DocumentEvents mEvents;
    void *mUserData;
    int32_t mClientWidth;
    int32_t mClientHeight;
    // One state per bar, indexed by the bar number; kept and handed back whole, without clamping.
    T_ScrollState mScroll[2];
    int mCloseEnabled = 1;
    // Set instead of deleting the object, so a test can still inspect a closed window through its
    // pointer.
    int mDestroyed = 0;
    // An editor's control: its bytes, selection, saved state, settings and lexer.
    bool mEditor = false;
    // Copied from the caller at creation; of these events the layer itself raises only mSavePoint,
    // from setModified.
    T_EditorEvents mEditorEvents = {};
    std::string mText = {};
    // Byte offsets into mText; equal values mean a bare caret.
    int32_t mSelectionStart = 0;
    int32_t mSelectionEnd = 0;
    // Changed only through setModified, so that the save-point event goes with each change.
    bool mModified = false;
    bool mReadOnly = false;
    int32_t mMargins[2] = {0, 0};
    int32_t mViews[3] = {0, 0, 0}; // white space, line ends, indentation guides
    int32_t mLexer = 0;
};

// The drawing state in force, with no pixels behind it. Setting it records nothing: it shows only
// in the lines written by later drawing calls.
struct RecordingCanvas {
    uint32_t mPen = 0;
    int32_t mPenWidth = 1;
    int mDotted = 0;
    uint32_t mBrush = 0xFFFFFF;
    uint32_t mTextColor = 0;
    int32_t mAlign = kAlignTop;
    int mXor = 0;
    // The current position, moved by mMoveTo, by mLineTo and by text drawn with
    // kAlignUpdatePosition.
    int32_t mX = 0;
    int32_t mY = 0;
    // mClip counts only while this is nonzero. Clipping is only remembered: figures outside the
    // rectangle are recorded all the same.
    int mClipped = 0;
    T_Rect mClip = {};
    std::string mFamily = "Arial";
    // Kept for tests to look at; text measures the same whatever the height.
    int32_t mFontHeight = 13;
};

// Every call is recorded as a line of words, colours as rrggbb; fonts have fixed metrics: each
// character is kRecordedCharWidth wide, a line kRecordedAscent + kRecordedDescent high.
constexpr int32_t kRecordedCharWidth = 7;
// With these figures "abc" measures 21 by 13 in any font.
constexpr int32_t kRecordedAscent = 10;
constexpr int32_t kRecordedDescent = 3;

// Fills a table of window functions and installs it for its own lifetime. The functions capture
// nothing and find the object through sActive, so only one layer may exist at a time: a second
// would take over the recording, and the end of either would clear sActive for both.
class RecordingWindowLayer {
public:
    RecordingWindowLayer() {
        sActive = this;
        mTable.mSetMenuItemState = [](int32_t, int, int) {};
        mTable.mSetMenuItemText = [](int32_t, const char *) {};
        mTable.mPumpOneMessage = []() { return 0; };
        // Only part 0, the prompt, is kept; texts for other parts are dropped.
        mTable.mSetStatusText = [](int32_t inPart, const char *inText) {
            if (inPart == 0)
                sActive->mPrompt = inText;
        };
        // The range comes first in the call but last in the text: range 10, position 3 reads
        // "3/10".
        mTable.mSetProgress = [](int32_t inRange, int32_t inPosition) {
            sActive->mProgress = std::to_string(inPosition) + "/" + std::to_string(inRange);
        };
        mTable.mCreateDocument = createDocument;
        mTable.mDestroyDocument = destroyDocument;
        mTable.mGetDocumentData = [](void *inWindow) { return doc(inWindow)->mUserData; };
        mTable.mSetDocumentTitle = [](void *inWindow, const char *inTitle) {
            doc(inWindow)->mTitle = inTitle;
        };
        mTable.mGetDocumentArea = [](T_Rect *outArea) {
            *outArea = sActive->mArea;
            return 1;
        };
        mTable.mGetCaptionHeight = []() { return int32_t{20}; };
        // The client size is a field of its own, not derived from mRect, so a test can change it
        // on the document to act as a resize.
        mTable.mGetDocumentClientRect = [](void *inWindow, T_Rect *outRect) {
            *outRect = {0, 0, doc(inWindow)->mClientWidth, doc(inWindow)->mClientHeight};
        };
        mTable.mRaiseDocument = [](void *inWindow) { sActive->mActive = inWindow; };
        mTable.mGetActiveDocument = []() { return sActive->mActive; };
        mTable.mEnableDocumentClose = [](void *inWindow, int inEnabled) {
            doc(inWindow)->mCloseEnabled = inEnabled;
        };
        // Only the request is recorded, without its rectangle. No painting follows, so a test that
        // wants the figures has to call the drawing itself.
        mTable.mInvalidateDocument = [](void *inWindow, const T_Rect *) {
            sActive->record("invalidate " + doc(inWindow)->mTitle);
        };
        mTable.mScrollDocumentImage = [](void *, int32_t inDx, int32_t inDy, const T_Rect *,
                                         uint32_t) {
            sActive->record("scrollimage " + std::to_string(inDx) + " " + std::to_string(inDy));
        };
        mTable.mSetScrollState = [](void *inWindow, int32_t inBar, const T_ScrollState *inState) {
            doc(inWindow)->mScroll[inBar] = *inState;
        };
        mTable.mGetScrollState = [](void *inWindow, int32_t inBar, T_ScrollState *outState) {
            *outState = doc(inWindow)->mScroll[inBar];
            return 1;
        };
        mTable.mSetCursorShape = [](int32_t inShape) { sActive->mCursor = inShape; };
        mTable.mGetMousePosition = [](void *, int32_t *outX, int32_t *outY) {
            *outX = sActive->mMouseX;
            *outY = sActive->mMouseY;
        };
        mTable.mIsLeftButtonDown = []() { return 0; };
        mTable.mCheckAbort = []() { return sActive->mAbort; };
        // Each call gives a new canvas with default pen, brush and font, so state set on one does
        // not reach the next. The caller owns it until mReleaseCanvas deletes it.
        mTable.mGetDocumentCanvas = [](void *) -> void * { return new RecordingCanvas; };
        mTable.mReleaseCanvas = [](void *inCanvas) { delete canvas(inCanvas); };
        mTable.mSetPen = [](void *inCanvas, uint32_t inColor, int32_t inWidth, int inDotted) {
            canvas(inCanvas)->mPen = inColor;
            canvas(inCanvas)->mPenWidth = inWidth;
            canvas(inCanvas)->mDotted = inDotted;
        };
        mTable.mSetBrush = [](void *inCanvas, uint32_t inColor) {
            canvas(inCanvas)->mBrush = inColor;
        };
        mTable.mSetTextColor = [](void *inCanvas, uint32_t inColor) {
            canvas(inCanvas)->mTextColor = inColor;
        };
        mTable.mSetTextAlign = [](void *inCanvas, int32_t inAlign) {
            canvas(inCanvas)->mAlign = inAlign;
        };
        // An unknown family returns 0 and leaves the former family and height in force.
        mTable.mSetFont = [](void *inCanvas, const T_FontSpec *inFont) {
            if (!fontExists(inFont->mFamily))
                return 0;
            canvas(inCanvas)->mFamily = inFont->mFamily;
            canvas(inCanvas)->mFontHeight = inFont->mHeight;
            return 1;
        };
        mTable.mFontExists = fontExists;
        mTable.mGetTextMetrics = [](void *, T_TextMetrics *outMetrics) {
            *outMetrics = {kRecordedAscent, kRecordedDescent, kRecordedAscent + kRecordedDescent,
                           kRecordedCharWidth};
        };
        mTable.mSetXorMode = [](void *inCanvas, int inOn) { canvas(inCanvas)->mXor = inOn; };
        // A null rectangle lifts the clip; the old one stays in mClip but no longer counts.
        mTable.mSetClip = [](void *inCanvas, const T_Rect *inRect) {
            canvas(inCanvas)->mClipped = inRect != nullptr;
            if (inRect != nullptr)
                canvas(inCanvas)->mClip = *inRect;
        };
        mTable.mMoveTo = [](void *inCanvas, int32_t inX, int32_t inY) {
            canvas(inCanvas)->mX = inX;
            canvas(inCanvas)->mY = inY;
        };
        // Pen 0x0000FF from 1,2 to 30,40 gives "line ff0000 1,2 30,40". The end then becomes the
        // current position, so successive calls draw a connected path.
        mTable.mLineTo = [](void *inCanvas, int32_t inX, int32_t inY) {
            RecordingCanvas *c = canvas(inCanvas);
            sActive->record(figure(c, "line", c->mPen) + " " + point(c->mX, c->mY) + " " +
                            point(inX, inY));
            c->mX = inX;
            c->mY = inY;
        };
        mTable.mGetCurrentPosition = [](void *inCanvas, int32_t *outX, int32_t *outY) {
            *outX = canvas(inCanvas)->mX;
            *outY = canvas(inCanvas)->mY;
        };
        // The pen's colour comes first and the brush's after "fill", which reads "fill none" for a
        // brush of kNoColor.
        mTable.mDrawRectangle = [](void *inCanvas, int32_t inLeft, int32_t inTop, int32_t inRight,
                                   int32_t inBottom) {
            RecordingCanvas *c = canvas(inCanvas);
            sActive->record(figure(c, "rect", c->mPen) + " " + point(inLeft, inTop) + " " +
                            point(inRight, inBottom) + " fill " + color(c->mBrush));
        };
        mTable.mDrawEllipse = [](void *inCanvas, int32_t inLeft, int32_t inTop, int32_t inRight,
                                 int32_t inBottom) {
            RecordingCanvas *c = canvas(inCanvas);
            sActive->record(figure(c, "ellipse", c->mPen) + " " + point(inLeft, inTop) + " " +
                            point(inRight, inBottom) + " fill " + color(c->mBrush));
        };
        // inCount counts points, not numbers: a triangle passes 3 and six coordinates, x before y.
        mTable.mDrawPolygon = [](void *inCanvas, const int32_t *inPoints, int32_t inCount) {
            RecordingCanvas *c = canvas(inCanvas);
            std::string line = figure(c, "polygon", c->mPen);
            for (int32_t i = 0; i < inCount; ++i)
                line += " " + point(inPoints[2 * i], inPoints[2 * i + 1]);
            sActive->record(line + " fill " + color(c->mBrush));
        };
        mTable.mInvertRect = [](void *, const T_Rect *inRect) {
            sActive->record("invert " + point(inRect->mLeft, inRect->mTop) + " " +
                            point(inRect->mRight, inRect->mBottom));
        };
        // Uses the colour passed in, not the canvas's brush, and leaves the brush as it was.
        mTable.mFillRect = [](void *inCanvas, const T_Rect *inRect, uint32_t inColor) {
            sActive->record(figure(canvas(inCanvas), "fill", inColor) + " " +
                            point(inRect->mLeft, inRect->mTop) + " " +
                            point(inRect->mRight, inRect->mBottom));
        };
        mTable.mDrawText = [](void *inCanvas, int32_t inX, int32_t inY, const char *inText) {
            RecordingCanvas *c = canvas(inCanvas);
            sActive->record(figure(c, "text", c->mTextColor) + " " + point(inX, inY) + " " +
                            inText);
            // "Hi" drawn at x 10 with this flag moves mX to 24. Only x advances; mY stays, and
            // without the flag the position does not change at all.
            if ((c->mAlign & kAlignUpdatePosition) != 0)
                c->mX = inX + kRecordedCharWidth * static_cast<int32_t>(strlen(inText));
        };
        // The width counts bytes, so a character of several bytes is as wide as that many
        // characters.
        mTable.mGetTextExtent = [](void *, const char *inText, int32_t *outWidth,
                                   int32_t *outHeight) {
            *outWidth = kRecordedCharWidth * static_cast<int32_t>(strlen(inText));
            *outHeight = kRecordedAscent + kRecordedDescent;
        };
        // mConfirmClose may refuse by returning 0; the window then stays open and the caller gets
        // 0. Without that event the window closes at once.
        mTable.mCloseDocument = [](void *inWindow) {
            RecordedDocument *document = doc(inWindow);
            if (document->mEvents.mConfirmClose != nullptr &&
                !document->mEvents.mConfirmClose(inWindow))
                return 0;
            destroyDocument(inWindow);
            return 1;
        };
        // A title longer than the buffer is cut to inSize - 1 bytes, and the result is still
        // terminated.
        mTable.mGetDocumentTitle = [](void *inWindow, char *outTitle, int32_t inSize) {
            snprintf(outTitle, inSize, "%s", doc(inWindow)->mTitle.c_str());
        };
        mTable.mDrawFrame = [](void *, int32_t inLeft, int32_t inTop, int32_t inRight,
                               int32_t inBottom) {
            sActive->record("frame " + point(inLeft, inTop) + " " + point(inRight, inBottom));
        };
        // Each page is recorded by the document's name and drawn; the set-up given is kept.
        mTable.mPrint = [](T_PageSetup *ioSetup, const T_PrintJob *inJob) {
            // Stored before the result is looked at, so a test sees the set-up even when the print
            // dialog is made to answer something else.
            sActive->mPrintSetup = *ioSetup;
            if (sActive->mPrintResult != kPrintDone)
                return sActive->mPrintResult;
            // One canvas serves the whole job: a pen or font set on one page is still in force on
            // the next.
            RecordingCanvas surface;
            int32_t first = 1;
            int32_t last = 9999;
            // mPrepare may narrow the range of pages, which otherwise runs from 1 until mPage
            // returns 0. A null name means there is nothing to print.
            const char *document = inJob->mPrepare(
                &surface, sActive->mPageWidth, sActive->mPageHeight, &first, &last, inJob->mData);
            if (document == nullptr)
                return kPrintNothing;
            for (int32_t page = first; page <= last; page++) {
                // Written before the page is drawn, so the page on which mPage returns 0 has its
                // line too: stopping on page 3 leaves three.
                sActive->record(std::string("page ") + document);
                if (!inJob->mPage(&surface, sActive->mPageWidth, sActive->mPageHeight, page,
                                  inJob->mData))
                    break;
            }
            return kPrintDone;
        };
        // The size is recorded first, then the picture is drawn at once on a temporary canvas, so
        // its figures follow the "picture" line.
        mTable.mCopyPicture = [](int32_t inWidth, int32_t inHeight, T_DrawSurface inDraw,
                                 void *inData) {
            sActive->record("picture " + point(inWidth, inHeight));
            sActive->drawSurface(inWidth, inHeight, inDraw, inData);
            return 1;
        };
        // Keeps the text alone; the other arguments are ignored and each box gets the same answer.
        mTable.mMessageBox = [](int32_t, const char *, const char *inText) {
            sActive->mBoxes.push_back(inText);
            return sActive->mBoxAnswer;
        };
        mTable.mBeep = []() { sActive->mBeeps++; };
        // A popup menu's items are kept as "id state" pairs; the user chooses mPopupAnswer.
        mTable.mTrackPopupMenu = [](void *, const T_MenuEntry *inEntries, int32_t inCount, int32_t,
                                    int32_t) {
            // Cleared first, so the list describes only the last menu shown.
            sActive->mPopup.clear();
            for (int32_t i = 0; i < inCount; i++)
                sActive->mPopup.push_back({inEntries[i].mId, inEntries[i].mState});
            return sActive->mPopupAnswer;
        };
        mTable.mCreateEditor = [](const char *inTitle, const T_Rect *inRect,
                                  const T_DocumentEvents *inEvents,
                                  const T_EditorEvents *inEditorEvents, void *inUserData) {
            // createDocument dereferences the rectangle, so a missing one is replaced by a default
            // here.
            T_Rect rect = inRect != nullptr ? *inRect : T_Rect{0, 0, 400, 300};
            auto *document = static_cast<RecordedDocument *>(
                createDocument(inTitle, &rect, 0, inEvents, inUserData));
            document->mEditor = true;
            document->mEditorEvents = *inEditorEvents;
            return static_cast<void *>(document);
        };
        mTable.mEditorQuery = editorQuery;
        mTable.mEditorCommand = editorCommand;
        // Takes exactly inLength bytes, zero bytes included, and puts the caret at the start. It
        // also writes to a read-only editor and marks the text as modified; kSciSetSavePoint
        // clears that mark.
        mTable.mEditorSetText = [](void *inWindow, const char *inBytes, int32_t inLength) {
            doc(inWindow)->mText.assign(inBytes, static_cast<size_t>(inLength));
            doc(inWindow)->mSelectionStart = doc(inWindow)->mSelectionEnd = 0;
            setModified(doc(inWindow), true);
        };
        // outBytes needs room for inEnd - inStart + 1 bytes. An end beyond the text is cut to it,
        // but a start beyond it makes substr throw.
        mTable.mEditorGetText = [](void *inWindow, int32_t inStart, int32_t inEnd, char *outBytes) {
            std::string part = doc(inWindow)->mText.substr(static_cast<size_t>(inStart),
                                                           static_cast<size_t>(inEnd - inStart));
            memcpy(outBytes, part.data(), part.size());
            outBytes[part.size()] = '\0';
            return static_cast<int32_t>(part.size());
        };
        // Stored unchecked: mEditorReplaceSelection relies on the start not exceeding the end and
        // on both lying within the text.
        mTable.mEditorSetSelection = [](void *inWindow, int32_t inStart, int32_t inEnd) {
            doc(inWindow)->mSelectionStart = inStart;
            doc(inWindow)->mSelectionEnd = inEnd;
        };
        mTable.mEditorReplaceSelection = [](void *inWindow, const char *inBytes) {
            RecordedDocument *d = doc(inWindow);
            if (d->mReadOnly)
                return;
            d->mText.replace(static_cast<size_t>(d->mSelectionStart),
                             static_cast<size_t>(d->mSelectionEnd - d->mSelectionStart), inBytes);
            // The caret lands behind the inserted bytes: in "abcdef" with 1 to 3 selected, "XYZ"
            // gives "aXYZdef" and a caret at 4.
            d->mSelectionStart = d->mSelectionEnd =
                d->mSelectionStart + static_cast<int32_t>(strlen(inBytes));
            setModified(d, true);
        };
        // Plain substring search, without regard to case unless asked, whole words when asked.
        mTable.mEditorFind = [](void *inWindow, const char *inText, int32_t inFlags,
                                int32_t inStart, int32_t inEnd, int32_t *outEnd) {
            const std::string &text = doc(inWindow)->mText;
            size_t length = strlen(inText);
            // Reads length bytes from inAt without a bounds check; the loop below stays within
            // inEnd, which must not exceed the text's size.
            auto same = [&](size_t inAt) {
                for (size_t k = 0; k < length; k++) {
                    char a = text[inAt + k], b = inText[k];
                    if ((inFlags & kEditorFindMatchCase) ? a != b : tolower(a) != tolower(b))
                        return false;
                }
                auto word = [](char inChar) { return isalnum(static_cast<unsigned char>(inChar)); };
                // A whole word has no letter or digit on either side, and the ends of the text
                // count as borders. An underscore is a border as well, so "foo" is found in
                // "foo_bar".
                return !(inFlags & kEditorFindWholeWord) ||
                       ((inAt == 0 || !word(text[inAt - 1])) &&
                        (inAt + length >= text.size() || !word(text[inAt + length])));
            };
            // Searches forward only and needs the whole match to end by inEnd; a start behind the
            // end finds nothing and gives -1.
            for (int32_t at = inStart; at + static_cast<int32_t>(length) <= inEnd; at++)
                if (same(static_cast<size_t>(at))) {
                    *outEnd = at + static_cast<int32_t>(length);
                    return at;
                }
            return int32_t{-1};
        };
        // Of the styling only the lexer is kept; the rest has no effect here.
        mTable.mEditorApplyStyle = [](void *inWindow, const T_EditorStyling *inStyling) {
            doc(inWindow)->mLexer = inStyling->mLexer;
        };
        mTable.mEditorTextWidth = [](const T_FontSpec *, const char *inText) {
            return kRecordedCharWidth * static_cast<int32_t>(strlen(inText));
        };
        // Installed last, when the entries above are filled in.
        platform_UseWindowBackEnd(&mTable);
    }
    // The back end is taken out first, so nothing is called on the layer while it goes. The
    // documents are then deleted without their mDestroyed event, and pointers to them become
    // invalid.
    ~RecordingWindowLayer() {
        platform_UseWindowBackEnd(nullptr);
        for (RecordedDocument *document : mDocuments)
            delete document;
        sActive = nullptr;
    }
    RecordingWindowLayer(const RecordingWindowLayer &) = delete;
    RecordingWindowLayer &operator=(const RecordingWindowLayer &) = delete;

    // The lines recorded so far, and those that begin with a word.
    std::vector<std::string> mCalls;
    // The space belongs to the comparison: "scroll" does not find "scrollimage 0 5", and a line
    // consisting of the word alone is not found either.
    std::vector<std::string> callsOf(const std::string &inWord) const {
        std::vector<std::string> found;
        for (const std::string &call : mCalls)
            if (call.compare(0, inWord.size() + 1, inWord + " ") == 0)
                found.push_back(call);
        return found;
    }
    // A canvas that is not a document's, for drawing routines called directly.
    void *newCanvas() { return new RecordingCanvas; }

    // The client size that new documents get, and the client area that holds them.
    int32_t mClientWidth = 640;
    // Read when a document is created; a later change affects only documents still to come.
    int32_t mClientHeight = 480;
    T_Rect mArea = {0, 0, 1024, 768};
    // Owned by the layer, in order of creation, closed ones included: look at mDestroyed to tell
    // which are still open.
    std::vector<RecordedDocument *> mDocuments;
    // Set by creating or raising a document; null before the first one and again after the last
    // open one closes.
    void *mActive = nullptr;
    int32_t mCursor = kCursorArrow;
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    int mAbort = 0;
    // A printed page's size in screen pixels, and what the print dialog answers.
    int32_t mPageWidth = 800;
    int32_t mPageHeight = 600;
    // Any value but kPrintDone is returned by mPrint before the job's functions are called, so no
    // page is recorded.
    int32_t mPrintResult = kPrintDone;
    T_PageSetup mPrintSetup = {};
    // The prompt bar's text and the progress bar as "position/range".
    std::string mPrompt;
    std::string mProgress;
    // The texts of the message boxes shown, the answer they all get, and the beeps.
    std::vector<std::string> mBoxes;
    int32_t mBoxAnswer = kAnswerOk;
    int mBeeps = 0;
    // The last popup menu's items (id and kMenuItem* state) and the command chosen in it.
    std::vector<std::pair<int32_t, int32_t>> mPopup;
    int32_t mPopupAnswer = 0;
    T_WindowBackEnd mTable = {};

    // Families the fonts know: anything but "NoSuchFont".
    static int fontExists(const char *inFamily) {
        // A null family counts as unknown too.
        return inFamily != nullptr && strcmp(inFamily, "NoSuchFont") != 0;
    }

private:
    // Inline, so that the header can define it and still be included in several source files of
    // one program.
    inline static RecordingWindowLayer *sActive = nullptr;

    void record(const std::string &inLine) { mCalls.push_back(inLine); }
    // The canvas lives only for this call, so inDraw must not keep its address.
    void drawSurface(int32_t inWidth, int32_t inHeight, T_DrawSurface inDraw, void *inData) {
        RecordingCanvas surface;
        inDraw(&surface, inWidth, inHeight, inData);
    }
    static RecordedDocument *doc(void *inWindow) {
        return static_cast<RecordedDocument *>(inWindow);
    }
    static RecordingCanvas *canvas(void *inCanvas) {
        return static_cast<RecordingCanvas *>(inCanvas);
    }
    static std::string point(int32_t inX, int32_t inY) {
        return std::to_string(inX) + "," + std::to_string(inY);
    }
    // Colours hold red in the lowest byte, so 0x0000FF is written "ff0000". kNoColor is tested
    // first because it stands for no colour at all.
    static std::string color(uint32_t inColor) {
        if (inColor == kNoColor)
            return "none";
        char text[16];
        snprintf(text, sizeof text, "%02x%02x%02x", inColor & 0xFF, (inColor >> 8) & 0xFF,
                 (inColor >> 16) & 0xFF);
        return text;
    }
    // "line", "text" ... followed by the colour, then "xor" or "dotted" when so.
    static std::string figure(const RecordingCanvas *inCanvas, const char *inWord,
                              uint32_t inColor) {
        std::string line = std::string(inWord) + " " + color(inColor);
        bool penDrawn = strcmp(inWord, "text") != 0 && strcmp(inWord, "fill") != 0;
        if (penDrawn && inCanvas->mPenWidth > 1)
            line += " bold";
        if (penDrawn && inCanvas->mDotted)
            line += " dotted";
        if (inCanvas->mXor)
            line += " xor";
        return line;
    }
    // The rectangle and the events are copied, so the caller's need not outlive the call; both
    // pointers must not be null. The new document becomes the active one.
    static void *createDocument(const char *inTitle, const T_Rect *inRect, int32_t inScrollBars,
                                const T_DocumentEvents *inEvents, void *inUserData) {
        auto *document = new RecordedDocument{inTitle,
                                              *inRect,
                                              inScrollBars,
                                              *inEvents,
                                              inUserData,
                                              sActive->mClientWidth,
                                              sActive->mClientHeight,
                                              {}};
        sActive->mDocuments.push_back(document);
        sActive->mActive = document;
        return document;
    }
    // Raises mSavePoint only when the state really changes, with 0 on leaving the saved state and
    // 1 on returning to it. The flag is set before the event, so a handler that queries it sees
    // the new state.
    static void setModified(RecordedDocument *ioDocument, bool inModified) {
        if (ioDocument->mModified == inModified)
            return;
        ioDocument->mModified = inModified;
        if (ioDocument->mEditorEvents.mSavePoint != nullptr)
            ioDocument->mEditorEvents.mSavePoint(ioDocument, inModified ? 0 : 1);
    }
    // Lines end at "\n"; a line's end position excludes its "\r\n".
    static int32_t lineStart(const std::string &inText, int32_t inLine) {
        size_t at = 0;
        for (int32_t line = 0; line < inLine; line++) {
            at = inText.find('\n', at);
            if (at == std::string::npos)
                return static_cast<int32_t>(inText.size());
            at++;
        }
        return static_cast<int32_t>(at);
    }
    // Answers from the document's fields what the editor control would be asked; a message not
    // listed here gives 0.
    static int32_t editorQuery(void *inWindow, int32_t inMessage, int32_t inArgument) {
        RecordedDocument *d = doc(inWindow);
        const std::string &text = d->mText;
        switch (inMessage) {
        case kSciGetModify:
            return d->mModified ? 1 : 0;
        case kSciGetReadOnly:
            return d->mReadOnly ? 1 : 0;
        case kSciGetLength:
            return static_cast<int32_t>(text.size());
        case kSciGetSelectionStart:
            return d->mSelectionStart;
        case kSciGetSelectionEnd:
        // The caret is taken to be at the end of the selection, whichever way it was made.
        case kSciGetCurrentPos:
            return d->mSelectionEnd;
        case kSciGetLineCount:
            // One more than the line feeds, so an empty text has one line.
            return static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        case kSciLineFromPosition:
            // Counts the line feeds before the position; a position past the end is cut to the
            // text's size.
            return static_cast<int32_t>(std::count(
                text.begin(), text.begin() + std::min<size_t>(inArgument, text.size()), '\n'));
        case kSciPositionFromLine:
            return lineStart(text, inArgument);
        case kSciGetLineEndPosition: {
            size_t end = text.find('\n', static_cast<size_t>(lineStart(text, inArgument)));
            end = end == std::string::npos ? text.size() : end;
            if (end > 0 && end <= text.size() &&
                end > static_cast<size_t>(lineStart(text, inArgument)) && text[end - 1] == '\r')
                end--;
            return static_cast<int32_t>(end);
        }
        case kSciGetColumn:
            // Counted in bytes, so a tab is one column: position 3 of "a\nbc" is on the line
            // starting at 2 and gives 1.
            return inArgument -
                   lineStart(text, editorQuery(inWindow, kSciLineFromPosition, inArgument));
        case kSciGetMarginWidthN:
            // The mask keeps the index within the two slots, so margin 2 shares the slot of margin
            // 0.
            return d->mMargins[inArgument & 1];
        case kSciGetViewWs:
            return d->mViews[0];
        case kSciGetViewEol:
            return d->mViews[1];
        case kSciGetIndentationGuides:
            return d->mViews[2];
        default:
            return 0;
        }
    }
    // Changes the fields that editorQuery reads back. A message not listed here is ignored without
    // a trace.
    static void editorCommand(void *inWindow, int32_t inMessage, int32_t inFirst,
                              int32_t inSecond) {
        RecordedDocument *d = doc(inWindow);
        switch (inMessage) {
        case kSciSetSavePoint:
            // Goes through setModified, so a document with changes also gets its save-point event;
            // an unchanged one gets none.
            setModified(d, false);
            break;
        case kSciSetReadOnly:
            d->mReadOnly = inFirst != 0;
            break;
        case kSciSetMarginWidthN:
            d->mMargins[inFirst & 1] = inSecond;
            break;
        case kSciSetViewWs:
            d->mViews[0] = inFirst;
            break;
        case kSciSetViewEol:
            d->mViews[1] = inFirst;
            break;
        case kSciSetIndentationGuides:
            d->mViews[2] = inFirst;
            break;
        case kSciGotoPos:
            // Collapses the selection to a caret; the position is not cut to the text.
            d->mSelectionStart = d->mSelectionEnd = inFirst;
            break;
        case kSciGotoLine:
            d->mSelectionStart = d->mSelectionEnd = lineStart(d->mText, inFirst);
            break;
        case kSciSelectAll:
            d->mSelectionStart = 0;
            d->mSelectionEnd = static_cast<int32_t>(d->mText.size());
            break;
        default:
            break;
        }
    }
    static void destroyDocument(void *inWindow) {
        RecordedDocument *document = doc(inWindow);
        if (document->mDestroyed)
            return;
        // Set before the event below, so a handler that destroys the window again returns at once
        // and mDestroyed is raised only once.
        document->mDestroyed = 1;
        // As in the main window, the last document still open becomes the active one.
        if (sActive->mActive == inWindow) {
            sActive->mActive = nullptr;
            // Each open document overwrites the one before, so the latest created wins: with three
            // open, closing the active third activates the second. With none left it stays null.
            for (RecordedDocument *other : sActive->mDocuments)
                if (!other->mDestroyed)
                    sActive->mActive = other;
        }
        // Comes after the active document has changed, so the handler already sees the next one,
        // while the closed window's own data is still readable.
        if (document->mEvents.mDestroyed != nullptr)
            document->mEvents.mDestroyed(inWindow);
    }
};
