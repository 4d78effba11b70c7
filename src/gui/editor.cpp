// Source editors: a document window whose client area is the toolkit's styled text control.
// Text goes in and out as bytes; the kernel's own lexers (netlists, logs, operating-point
// listings) are the control's container lexing, styled line by line by the kernel's classifier.
#include <wx/wx.h>

#include <wx/stc/stc.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/canvas.h"
#include "gui/gui.h"

namespace {

// Wraps a styled text control as a document window's client and turns its notifications into
// kernel callbacks, while the free functions below let the kernel drive the control through a
// window handle. Each function taking a handle first resolves it with editorOf and does nothing,
// or returns an empty result, when the window holds no such control. Callbacks need mDocument,
// which gui_CreateEditor sets once the document exists. For the kernel's lexers,
// gui_EditorApplyStyle picks the lexer and styleNeeded later calls the kernel for the styles.
// Positions and lengths are byte offsets, not characters.
class EditorControl : public wxStyledTextCtrl {
public:
    EditorControl(wxWindow *inParent, const T_EditorEvents &inEvents)
        : wxStyledTextCtrl(inParent, wxID_ANY), mEvents(inEvents) {
        // The kernel shows its own context menu.
        UsePopUp(wxSTC_POPUP_NEVER);
        // The save point is reached when the text is back in its last saved state, also through
        // undo, and left at the first change away from it: 1 means unmodified, 0 modified.
        Bind(wxEVT_STC_SAVEPOINTREACHED, [this](wxStyledTextEvent &) { savePoint(1); });
        Bind(wxEVT_STC_SAVEPOINTLEFT, [this](wxStyledTextEvent &) { savePoint(0); });
        Bind(wxEVT_STC_ROMODIFYATTEMPT, [this](wxStyledTextEvent &) {
            if (mDocument != nullptr && mEvents.mReadOnlyAttempt != nullptr)
                mEvents.mReadOnlyAttempt(mDocument);
        });
        Bind(wxEVT_STC_UPDATEUI, [this](wxStyledTextEvent &) {
            if (mDocument != nullptr && mEvents.mUpdate != nullptr)
                mEvents.mUpdate(mDocument);
        });
        Bind(wxEVT_STC_MODIFIED, [this](wxStyledTextEvent &inEvent) {
            // The count is negative when lines are removed, so the test is for non-zero; typing
            // within a line reports nothing.
            if (inEvent.GetLinesAdded() != 0 && mDocument != nullptr &&
                mEvents.mLinesChanged != nullptr)
                mEvents.mLinesChanged(mDocument);
        });
        // The reference is opened once the click is over, so that the new window keeps the
        // focus and no selection follows the button.
        Bind(wxEVT_STC_HOTSPOT_RELEASE_CLICK, [this](wxStyledTextEvent &inEvent) {
            int position = inEvent.GetPosition();
            // The position is copied because the event no longer exists when the deferred call
            // runs. The document and the callback are therefore tested there and not at the click.
            CallAfter([this, position] {
                if (mDocument != nullptr && mEvents.mHotSpot != nullptr)
                    mEvents.mHotSpot(mDocument, position);
            });
        });
        Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent &inEvent) {
            // A menu asked for from the keyboard carries no position and opens at the caret. A
            // mouse position arrives in screen coordinates and is converted, so the kernel gets
            // client coordinates either way.
            wxPoint point = inEvent.GetPosition() == wxDefaultPosition
                                ? PointFromPosition(GetCurrentPos())
                                : ScreenToClient(inEvent.GetPosition());
            CallAfter([this, point] {
                if (mDocument != nullptr && mEvents.mContextMenu != nullptr)
                    mEvents.mContextMenu(mDocument, point.x, point.y);
            });
        });
        Bind(wxEVT_STC_STYLENEEDED, &EditorControl::styleNeeded, this);
    }

    // The handle passed to each callback. While it is null, notifications are dropped.
    void *mDocument = nullptr;
    // The kernel's lexer when the control lexes for the container, else 0.
    int32_t mContainerLexer = 0;

private:
    void savePoint(int inReached) {
        if (mDocument != nullptr && mEvents.mSavePoint != nullptr)
            mEvents.mSavePoint(mDocument, inReached);
    }

    // Whole lines from the first one not styled up to the one holding the position asked for.
    void styleNeeded(wxStyledTextEvent &inEvent) {
        // Styling may have stopped in the middle of a line, but the classifier needs whole lines,
        // so the start goes back to the beginning of that line.
        int start = PositionFromLine(LineFromPosition(GetEndStyled()));
        int lastLine = LineFromPosition(std::min(inEvent.GetPosition(), GetLength()));
        // The last line has no following line to take a start from, so the end of the text closes
        // the range.
        int end = lastLine + 1 < GetLineCount() ? PositionFromLine(lastLine + 1) : GetLength();
        if (end <= start)
            return;
        wxCharBuffer text = GetTextRangeRaw(start, end);
        const char *bytes = text.data();
        // Filled with style 0, which line-end bytes keep, as does all the text when there is no
        // kernel lexer or callback.
        std::vector<char> styles(static_cast<size_t>(end - start), 0);
        int32_t length = end - start;
        for (int32_t lineStart = 0; lineStart < length;) {
            int32_t lineEnd = lineStart;
            while (lineEnd < length && bytes[lineEnd] != '\n' && bytes[lineEnd] != '\r')
                lineEnd++;
            if (mContainerLexer != 0 && mEvents.mStyleLine != nullptr)
                mEvents.mStyleLine(mContainerLexer, bytes + lineStart, lineEnd - lineStart,
                                   reinterpret_cast<unsigned char *>(styles.data() + lineStart));
            // A run of line-end bytes is skipped as one. For "ab\r\n\r\ncd" the classifier gets
            // bytes 0 to 2, then 6 to 8, and never sees the empty line between; only a range that
            // begins with a line end gives it a line of length 0.
            lineStart = lineEnd;
            while (lineStart < length && (bytes[lineStart] == '\n' || bytes[lineStart] == '\r'))
                lineStart++;
        }
        // Writing the styles also moves the styled end forward. This has to happen even when all
        // are 0, or the control would ask for the same range again.
        StartStyling(start);
        SetStyleBytes(length, styles.data());
    }

    T_EditorEvents mEvents;
};

// The dynamic cast gives null for a document whose client is another kind of window.
EditorControl *editorOf(void *inWindow) {
    return inWindow != nullptr ? dynamic_cast<EditorControl *>(gui_DocumentClient(inWindow))
                               : nullptr;
}

// Red is in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
wxColour editorColour(uint32_t inColor) {
    return wxColour(inColor & 0xFF, (inColor >> 8) & 0xFF, (inColor >> 16) & 0xFF);
}

} // namespace

// The factory has to run before gui_CreateClientDocument returns, since it captures local
// variables by reference. The handle is known only afterwards, so notifications during creation
// reach no callback. The control keeps its own copy of inEditorEvents.
void *gui_CreateEditor(const char *inTitle, const T_Rect *inRect,
                       const T_DocumentEvents *inDocumentEvents,
                       const T_EditorEvents *inEditorEvents, void *inUserData) {
    EditorControl *control = nullptr;
    void *document = gui_CreateClientDocument(
        inTitle, inRect, inDocumentEvents, inUserData, [&](wxWindow *inParent) -> wxWindow * {
            control = new EditorControl(inParent, *inEditorEvents);
            return control;
        });
    if (control != nullptr)
        control->mDocument = document;
    return document;
}

int32_t gui_EditorQuery(void *inWindow, int32_t inMessage, int32_t inArgument) {
    EditorControl *control = editorOf(inWindow);
    if (control == nullptr)
        return 0;
    // The control asks the clipboard whether it holds text, which waits for the clipboard's
    // owner in a loop of its own: the menus, updated on every caret move, would re-enter it.
    // A writable text can be pasted into; pasting an empty clipboard does nothing.
    if (inMessage == kSciCanPaste)
        return control->GetReadOnly() ? 0 : 1;
    return static_cast<int32_t>(control->SendMsg(inMessage, inArgument, 0));
}

void gui_EditorCommand(void *inWindow, int32_t inMessage, int32_t inFirst, int32_t inSecond) {
    if (EditorControl *control = editorOf(inWindow))
        control->SendMsg(inMessage, inFirst, inSecond);
}

void gui_EditorSetText(void *inWindow, const char *inBytes, int32_t inLength) {
    EditorControl *control = editorOf(inWindow);
    if (control == nullptr)
        return;
    // A read-only control refuses every change, also the kernel's own.
    bool readOnly = control->GetReadOnly();
    control->SetReadOnly(false);
    // Clearing and appending are ordinary changes to the control, so mLinesChanged and mSavePoint
    // can be called before this function returns.
    control->ClearAll();
    if (inLength > 0)
        control->AppendTextRaw(inBytes, inLength);
    control->SetReadOnly(readOnly);
}

// The buffer needs room for the bytes and a closing zero. With 10 bytes of text, a range of 6 to
// 50 is cut to 6 to 10: four bytes and the zero are written and 4 is returned. An empty range
// returns 0 and leaves the buffer untouched.
int32_t gui_EditorGetText(void *inWindow, int32_t inStart, int32_t inEnd, char *outBytes) {
    EditorControl *control = editorOf(inWindow);
    if (control == nullptr)
        return 0;
    int32_t end = std::min(inEnd, control->GetLength());
    if (end <= inStart)
        return 0;
    wxCharBuffer text = control->GetTextRangeRaw(inStart, end);
    int32_t length = end - inStart;
    std::copy(text.data(), text.data() + length, outBytes);
    outBytes[length] = '\0';
    return length;
}

void gui_EditorSetSelection(void *inWindow, int32_t inStart, int32_t inEnd) {
    if (EditorControl *control = editorOf(inWindow))
        control->SetSelection(inStart, inEnd);
}

// With nothing selected the bytes go in at the caret, and an empty string deletes the selection.
// Unlike gui_EditorSetText this does not lift the read-only state, so a read-only text stays
// unchanged.
void gui_EditorReplaceSelection(void *inWindow, const char *inBytes) {
    if (EditorControl *control = editorOf(inWindow))
        control->ReplaceSelectionRaw(inBytes);
}

int32_t gui_EditorFind(void *inWindow, const char *inText, int32_t inFlags, int32_t inStart,
                       int32_t inEnd, int32_t *outEnd) {
    *outEnd = -1;
    EditorControl *control = editorOf(inWindow);
    if (control == nullptr)
        return -1;
    // A start greater than the end searches backwards.
    control->SetTargetRange(inStart, inEnd);
    control->SetSearchFlags(inFlags);
    // The bytes as they are: the text may hold bytes that are no UTF-8.
    constexpr int kSciSearchInTarget = 2197;
    int32_t found = static_cast<int32_t>(control->SendMsg(kSciSearchInTarget,
                                                          static_cast<wxUIntPtr>(strlen(inText)),
                                                          reinterpret_cast<wxIntPtr>(inText)));
    // A successful search moves the target onto the match. Its end is read from there because a
    // regular expression can match a length other than that of inText.
    if (found >= 0)
        *outEnd = control->GetTargetEnd();
    return found;
}

void gui_EditorApplyStyle(void *inWindow, const T_EditorStyling *inStyling) {
    EditorControl *control = editorOf(inWindow);
    if (control == nullptr)
        return;
    // The font's size in points from its height in pixels, at the screen's resolution.
    int ppi = wxScreenDC().GetPPI().y;
    // A height of 16 pixels at 96 pixels per inch gives 16 * 72 / 96 = 12 points. The lower bound
    // of 1 keeps a tiny height from rounding down to size 0.
    int points = std::max(1, inStyling->mFont.mHeight * 72 / (ppi > 0 ? ppi : 96));
    if (inStyling->mFont.mFamily != nullptr)
        control->StyleSetFaceName(wxSTC_STYLE_DEFAULT,
                                  wxString::FromUTF8(inStyling->mFont.mFamily));
    control->StyleSetSize(wxSTC_STYLE_DEFAULT, points);
    control->StyleSetBold(wxSTC_STYLE_DEFAULT, inStyling->mFont.mWeight >= 600);
    control->StyleSetItalic(wxSTC_STYLE_DEFAULT, inStyling->mFont.mItalic != 0);
    control->StyleSetBackground(wxSTC_STYLE_DEFAULT,
                                wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    control->StyleSetForeground(wxSTC_STYLE_DEFAULT,
                                wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    // Copies the default style to all the others, so it must follow the default's settings and
    // precede the colours and hot spots below, which it would wipe out. It also removes those of
    // an earlier call.
    control->StyleClearAll();
    int32_t lexer = inStyling->mLexer;
    bool container = lexer >= kEditorLexerNetlist && lexer <= kEditorLexerOperatingPoint;
    // Set before Colourise, which in container mode makes the control ask styleNeeded for styles.
    control->mContainerLexer = container ? lexer : 0;
    // Values outside the kernel's range, other than kEditorLexerNone, are passed on as the
    // control's own lexer numbers.
    control->SetLexer(container                   ? wxSTC_LEX_CONTAINER
                      : lexer == kEditorLexerNone ? wxSTC_LEX_NULL
                                                  : lexer);
    // A null list becomes an empty one, so that keywords from an earlier call do not linger.
    control->SetKeyWords(
        0, wxString::FromUTF8(inStyling->mKeywords != nullptr ? inStyling->mKeywords : ""));
    bool hotSpots = false;
    for (int32_t i = 0; i < inStyling->mColorCount; i++) {
        const T_EditorStyleColor &style = inStyling->mColors[i];
        control->StyleSetForeground(style.mStyle, editorColour(style.mColor));
        if (style.mHotSpot) {
            control->StyleSetHotSpot(style.mStyle, true);
            hotSpots = true;
        }
    }
    if (hotSpots)
        control->SetHotspotActiveUnderline(true);
    // Restyles from the first byte to the end, which -1 stands for, since text already styled
    // would otherwise keep the previous lexer's styles.
    control->Colourise(0, -1);
}

// Needs no editor: the text is measured on a screen canvas, whose 1 by 1 size does not matter
// because nothing is drawn. A font that cannot be set gives 0.
int32_t gui_EditorTextWidth(const T_FontSpec *inFont, const char *inText) {
    wxScreenDC dc;
    GuiCanvas canvas(dc, 1, 1, nullptr);
    if (!canvas.setFont(*inFont))
        return 0;
    int32_t width = 0, height = 0;
    canvas.getTextExtent(inText, width, height);
    return width;
}
