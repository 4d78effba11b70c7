// Document windows inside the main window's client area. The toolkit's own multiple-document
// frame is tabbed on this platform, so the client manages its children itself: each has a
// caption with its title and a close box, is moved by its caption and sized by its border, and
// shows an image of its client area that the kernel draws at any time, plus the XOR figures.
#include <wx/wx.h>

#include <wx/dcbuffer.h>
#include <wx/scrolwin.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "gui/canvas.h"
#include "gui/gui.h"

namespace {

// Sizes in pixels. The client area starts one border in from the left and one border plus the
// caption down, so a 200 by 150 window without scroll bars leaves 200 - 6 = 194 by 150 - 6 - 20 =
// 124 for the view.
constexpr int kDocumentBorder = 3;
constexpr int kDocumentCaption = 20;
constexpr int kDocumentCloseBox = 14;
// Applied to width and height at creation, while a border is dragged and in gui_SetDocumentRect.
// Arranging and zooming size the windows from the client area without it.
constexpr int kDocumentMinimum = 60;

// Parent of the documents and the same window as sScrolledClient. Null before
// gui_CreateDocumentClient and again once the window is destroyed, so the functions that create or
// arrange documents test it first.
wxWindow *sClient = nullptr;
// The client scrolls when documents reach beyond it, so that every caption stays in reach.
wxScrolled<wxPanel> *sScrolledClient = nullptr;
// Bottom to top.
std::vector<GuiDocument *> sDocuments;
// In the order they were made: the Windows menu lists them so.
std::vector<GuiDocument *> sMade;
// The Windows menu's list of documents: the toolkit keeps 4999 to 5999 for its own ids.
constexpr int kDocumentListFirst = 0x7000;
// Nine entries take the ids 0x7000 to 0x7008 and the digits 1 to 9 as their menu keys. Documents
// beyond the ninth are left out of the menu.
constexpr int kDocumentListCount = 9;
// Zero-based place in the main frame's menu bar. With seven menus or fewer there is no such menu,
// and gui_ListDocuments does nothing.
constexpr size_t kDocumentWindowsMenu = 7;
// Null while no document is active. activate() and forget() are the two places that change it, and
// both tell the kernel through mActivate.
GuiDocument *sActive = nullptr;
// The shape every document shows, made once the toolkit runs.
wxStockCursor sCursor = wxCURSOR_ARROW;

// Turns the toolkit's key codes into Win32 virtual-key numbers for the kernel's mKey. Zero means
// the key has no number here, and onViewKey then leaves the event to the toolkit.
int32_t document_VirtualKey(const wxKeyEvent &inEvent) {
    int code = inEvent.GetKeyCode();
    // Function keys are consecutive in both numberings, so an offset is enough: F5 gives 112 + 4 =
    // 116.
    if (code >= WXK_F1 && code <= WXK_F24)
        return 112 + (code - WXK_F1);
    // These keys are matched before the plain range below. The toolkit's code for Delete is 127,
    // which would otherwise pass the test for codes under 0x80 and go out unchanged instead of as
    // 46.
    switch (code) {
    case WXK_LEFT:
        return 37;
    case WXK_UP:
        return 38;
    case WXK_RIGHT:
        return 39;
    case WXK_DOWN:
        return 40;
    case WXK_PAGEUP:
        return 33;
    case WXK_PAGEDOWN:
        return 34;
    case WXK_END:
        return 35;
    case WXK_HOME:
        return 36;
    case WXK_INSERT:
        return 45;
    case WXK_DELETE:
        return 46;
    case WXK_SHIFT:
        return 16;
    case WXK_CONTROL:
        return 17;
    case WXK_ALT:
        return 18;
    default:
        break;
    }
    // Virtual keys know no letter case: 'w' and 'W' both give 87, which is what the Ctrl+W test in
    // onViewKey compares with.
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 'A';
    // Enter (13), Escape (27), the space and the digits have the same number on both sides.
    // Toolkit codes from 0x80 up that were not matched above give 0.
    return code < 0x80 ? code : 0;
}

// Packs buttons and modifier keys into the kernel's flag bits. A toolkit mouse event is itself a
// mouse state, so the handlers pass their event directly. The middle button has no bit.
int32_t document_MouseFlags(const wxMouseState &inState) {
    return (inState.LeftIsDown() ? kMouseFlagLeft : 0) |
           (inState.RightIsDown() ? kMouseFlagRight : 0) |
           (inState.ShiftDown() ? kMouseFlagShift : 0) |
           (inState.ControlDown() ? kMouseFlagControl : 0);
}

} // namespace

// Declared ahead because a document keeps a list of its open canvases, while the canvas class
// needs the complete document.
class DocumentCanvas;

// The image's device context, made before the canvas that draws through it.
class GuiDocument : public wxWindow {
public:
    // inMakeClient, when given, makes the window that fills the client area in place of the
    // image (an editor's control).
    GuiDocument(const char *inTitle, const T_Rect &inRect, int32_t inScrollBars,
                const T_DocumentEvents &inEvents, void *inUserData,
                const std::function<wxWindow *(wxWindow *)> &inMakeClient = nullptr)
        : wxWindow(sClient, wxID_ANY, wxPoint(inRect.mLeft, inRect.mTop),
                   wxSize(std::max(inRect.mRight - inRect.mLeft, kDocumentMinimum),
                          std::max(inRect.mBottom - inRect.mTop, kDocumentMinimum)),
                   wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE),
          mTitle(wxString::FromUTF8(inTitle)), mEvents(inEvents), mUserData(inUserData) {
        // The toolkit then erases nothing before a paint event, which avoids flicker but obliges
        // the paint handler to cover the whole window. onFramePaint does so with its first
        // rectangle.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        // A document takes one of two forms for its whole life. With a window from inMakeClient it
        // has no image, so invalidate() finds nothing to paint and gui_GetDocumentCanvas returns
        // null.
        if (inMakeClient) {
            mView = inMakeClient(this);
            mOwnClient = true;
        } else {
            // wxWANTS_CHARS brings Tab, Enter and the arrow keys to onViewKey, which the toolkit
            // would otherwise use for moving between controls.
            mView = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
            mView->SetBackgroundStyle(wxBG_STYLE_PAINT);
            mView->SetCursor(wxCursor(sCursor));
        }
        // A bar that was not asked for stays null in mBars. layout() then gives it no room, and
        // setScrollState() ignores calls for it.
        for (int bar = 0; bar < 2; bar++) {
            if (!(inScrollBars &
                  (bar == kScrollHorizontal ? kScrollBarHorizontal : kScrollBarVertical)))
                continue;
            mBars[bar] =
                new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                bar == kScrollHorizontal ? wxSB_HORIZONTAL : wxSB_VERTICAL);
            // The handler keeps a plain pointer to this document. The bar is a child window and
            // goes with the document, so it sends no requests after it.
            gui_BindScrollRequests(mBars[bar], [this, bar](int32_t inRequest, int32_t inThumb) {
                onScroll(bar, inRequest, inThumb);
            });
            // Sets mScroll and the bar together, so that the two agree before the kernel sends its
            // first state.
            setScrollState(bar, T_ScrollState{0, 0, 1, 0});
        }
        // Both lists must hold the window before resizeImage() below calls the kernel: activate(),
        // paintDue() and the canvas functions turn away a document they don't find in sDocuments.
        sDocuments.push_back(this);
        sMade.push_back(this);
        Bind(wxEVT_PAINT, &GuiDocument::onFramePaint, this);
        Bind(wxEVT_SIZE, &GuiDocument::onFrameSize, this);
        // A moved document can reach beyond the client or come back inside it, which changes the
        // area to scroll.
        Bind(wxEVT_MOVE, [](wxMoveEvent &inEvent) {
            gui_UpdateClientExtent();
            inEvent.Skip();
        });
        Bind(wxEVT_LEFT_DOWN, &GuiDocument::onFrameDown, this);
        Bind(wxEVT_LEFT_UP, &GuiDocument::onFrameUp, this);
        Bind(wxEVT_MOTION, &GuiDocument::onFrameMotion, this);
        // The toolkit requires a window that captures the mouse to handle the loss of the capture.
        // The drag ends there as it does on a button release, with the window where it was last
        // put.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent &) { endDrag(); });
        if (mOwnClient) {
            // The client handles its own input; taking the focus makes its window the active
            // one.
            mView->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent &inEvent) {
                // activate() sets sActive before it gives the view the focus, so the focus event
                // it causes fails this test and does not start a second activation.
                if (sActive != this)
                    activate(this);
                inEvent.Skip();
            });
            layout();
            return;
        }
        mView->Bind(wxEVT_PAINT, &GuiDocument::onViewPaint, this);
        mView->Bind(wxEVT_SIZE, &GuiDocument::onViewSize, this);
        mView->Bind(wxEVT_KEY_DOWN, &GuiDocument::onViewKey, this);
        mView->Bind(wxEVT_MOUSEWHEEL, &GuiDocument::onViewWheel, this);
        // Nothing to undo here: the view keeps no drag state of its own, and onViewMouse asks
        // HasCapture() before it releases. The handler must exist all the same, since the toolkit
        // asserts without one.
        mView->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent &) {});
        for (const wxEventTypeTag<wxMouseEvent> &type :
             {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
              wxEVT_LEFT_DCLICK})
            mView->Bind(type, &GuiDocument::onViewMouse, this);
        // layout() comes first because the image takes the size of the view. If the resulting size
        // event has already made the image, resizeImage() sees an equal size and does nothing.
        layout();
        // mSize is called from here, inside the constructor, so before gui_CreateDocument has
        // returned the new window. A handler must use the pointer it is given, not one its caller
        // has yet to store. mPaint waits for the next idle time.
        resizeImage();
    }

    // Covers windows that the toolkit deletes itself, such as the children of a closing main
    // window. After destroy() the document is already off the lists, and this does nothing.
    ~GuiDocument() override { forget(); }

    // Takes the window out of the client's list; the kernel hears of it once.
    void forget() {
        // Being in the list is the mark that the kernel has not yet been told. destroy() and the
        // destructor both come here, and the second finds nothing.
        auto found = std::find(sDocuments.begin(), sDocuments.end(), this);
        if (found == sDocuments.end())
            return;
        sDocuments.erase(found);
        // The two lists gain and lose the same windows and differ only in order, so the search
        // here succeeds whenever the one above did.
        sMade.erase(std::find(sMade.begin(), sMade.end(), this));
        // The kernel hears of the deactivation before the destruction. The window is already off
        // both lists at that point, so a handler that activates another one cannot pick this one.
        if (sActive == this) {
            sActive = nullptr;
            if (mEvents.mActivate != nullptr)
                mEvents.mActivate(this, 0);
        }
        if (mEvents.mDestroyed != nullptr)
            mEvents.mDestroyed(this);
        // While the main window goes, its documents go with it: none becomes active.
        if (sClient == nullptr || sClient->IsBeingDeleted())
            return;
        // The topmost of those that remain takes over: with A, B, C from bottom to top and C
        // closed, B becomes active. A window that a handler has made active meanwhile is kept.
        if (sActive == nullptr && !sDocuments.empty())
            activate(sDocuments.back());
        gui_ListDocuments();
        gui_UpdateClientExtent();
    }

    // The window goes at once for the kernel; the object stays while a canvas still draws on its
    // image.
    void destroy() {
        Hide();
        forget();
        // Set after forget(), so that a canvas released inside its callbacks does not schedule the
        // deletion. The test below does it then.
        mGone = true;
        // Deletion waits until the toolkit is idle, because the call may come from one of this
        // window's own event handlers. With a canvas still open, the destructor of the last
        // DocumentCanvas schedules it instead.
        if (mCanvases.empty())
            wxTheApp->ScheduleForDestruction(this);
    }

    // The polite way to close, taken by the close box, Ctrl+W and gui_CloseDocument. Without an
    // mConfirmClose handler the answer counts as yes; false means that the window stays.
    // gui_DestroyDocument goes to destroy() without asking.
    bool requestClose() {
        if (mEvents.mConfirmClose != nullptr && !mEvents.mConfirmClose(this))
            return false;
        destroy();
        return true;
    }

    // Brings a document to the top and makes it the active one. The old window's mActivate(0)
    // comes before the new one's mActivate(1). A pointer that is not in the list is compared but
    // not followed.
    static void activate(GuiDocument *inDocument) {
        auto found = std::find(sDocuments.begin(), sDocuments.end(), inDocument);
        if (found == sDocuments.end())
            return;
        // The order is updated even for the window that is already active, since the end of
        // sDocuments stands for the top of the stack. Activating A in A, B, C gives B, C, A.
        sDocuments.erase(found);
        sDocuments.push_back(inDocument);
        inDocument->Raise();
        GuiDocument *previous = sActive;
        if (previous == inDocument)
            return;
        // Changed before any callback or focus change, so that gui_GetActiveDocument and the
        // repainted captions already give the new window.
        sActive = inDocument;
        if (previous != nullptr) {
            // A caption's colour depends on sActive, so the old window and the new one are both
            // painted again.
            previous->Refresh();
            if (previous->mEvents.mActivate != nullptr)
                previous->mEvents.mActivate(previous, 0);
        }
        inDocument->Refresh();
        // An image document gets the keyboard focus elsewhere, from onViewMouse on a click and
        // from the functions that create it.
        if (inDocument->mOwnClient && !inDocument->mView->HasFocus())
            inDocument->mView->SetFocus();
        gui_ListDocuments();
        if (inDocument->mEvents.mActivate != nullptr)
            inDocument->mEvents.mActivate(inDocument, 1);
    }

    // The part of the image to paint again; the kernel's mPaint runs at the next message.
    void invalidate(const T_Rect *inRect) {
        // Without an image this is empty, which makes the intersection below empty and the call a
        // no-op.
        wxRect all(wxPoint(0, 0), mImage.IsOk() ? mImage.GetSize() : wxSize(0, 0));
        // A T_Rect excludes its right and bottom edges, while a wxRect made from two corners
        // includes both. Left 10 and right 20 thus become columns 10 to 19, a width of 10.
        wxRect rect = inRect != nullptr ? wxRect(wxPoint(inRect->mLeft, inRect->mTop),
                                                 wxPoint(inRect->mRight - 1, inRect->mBottom - 1))
                                        : all;
        rect.Intersect(all);
        if (rect.IsEmpty())
            return;
        // One box holds all that is due. Two small parts in opposite corners therefore have the
        // kernel paint everything between them as well.
        mDirty = mDirty.IsEmpty() ? rect : mDirty.Union(rect);
        // The painting is done in the client's idle handler, and without this call no idle event
        // would come until some other event arrived.
        wxWakeUpIdle();
    }

    // Runs the kernel's paint when it is due; false when the window went away meanwhile.
    bool paintDue();

    // The part of the image shown again at the next message: the drawing of a run adds to it
    // many times between two messages.
    void drawn(const wxRect &inRect) {
        // The first addition since the last show() wakes the idle handler; later ones only enlarge
        // the box.
        if (mShown.IsEmpty())
            wxWakeUpIdle();
        mShown = mShown.IsEmpty() ? inRect : mShown.Union(inRect);
    }
    void drawn() { drawn(wxRect(mView->GetClientSize())); }
    void show() {
        if (mShown.IsEmpty())
            return;
        // The view covers itself when it paints, so no erasing is asked for. Clearing mShown
        // afterwards lets the next drawing wake the idle handler again.
        mView->RefreshRect(mShown, false);
        mShown = wxRect();
    }

    // Adding a figure a second time removes it, just as an XOR pen erases its own line. Shape and
    // end points decide whether two figures are the same; width and colour are not compared.
    void toggleOverlay(const T_OverlayFigure &inFigure) {
        auto same = std::find_if(mOverlay.begin(), mOverlay.end(), [&](const T_OverlayFigure &f) {
            return f.mRectangle == inFigure.mRectangle && f.mX0 == inFigure.mX0 &&
                   f.mY0 == inFigure.mY0 && f.mX1 == inFigure.mX1 && f.mY1 == inFigure.mY1;
        });
        if (same != mOverlay.end())
            mOverlay.erase(same);
        else
            mOverlay.push_back(inFigure);
        wxRect bounds(
            wxPoint(std::min(inFigure.mX0, inFigure.mX1), std::min(inFigure.mY0, inFigure.mY1)),
            wxPoint(std::max(inFigure.mX0, inFigure.mX1), std::max(inFigure.mY0, inFigure.mY1)));
        // The ends may come in either order, and the pen spreads beyond the line, hence the
        // margin. A figure from x 10 to 50 of width 1 has columns 7 to 53 shown again. This is
        // needed for removal as much as for adding.
        drawn(bounds.Inflate(inFigure.mWidth + 2));
    }

    void setScrollState(int32_t inBar, const T_ScrollState &inState) {
        wxScrollBar *bar = mBars[inBar];
        if (bar == nullptr)
            return;
        // Kept in the kernel's own units, because the toolkit's bar counts from zero.
        // gui_GetScrollState hands this copy back.
        mScroll[inBar] = inState;
        gui_SetScrollBar(bar, inState);
        // Both ends belong to the range, hence the 1. From 0 to 99 with a page of 100 there is
        // nothing to scroll and the bar is greyed; with a page of 25 it works.
        bar->Enable(inState.mPage < inState.mMax - inState.mMin + 1);
    }

    void scrollImage(int32_t inDx, int32_t inDy, const T_Rect &inArea, uint32_t inFill) {
        wxRect area(wxPoint(inArea.mLeft, inArea.mTop),
                    wxPoint(inArea.mRight - 1, inArea.mBottom - 1));
        // Pixels outside the image cannot be copied, so the area is cut to it first.
        area.Intersect(wxRect(mImage.GetSize()));
        if (area.IsEmpty())
            return;
        // Source and target overlap in the same bitmap, so the pixels are copied out before
        // anything is drawn over them.
        wxBitmap moved = mImage.GetSubBitmap(area);
        {
            wxMemoryDC dc(mImage);
            // Keeps what moves out of the area from landing on the rest of the image.
            dc.SetClippingRegion(area);
            dc.SetPen(*wxTRANSPARENT_PEN);
            // The whole area is filled, then the copy is laid over it, which leaves the fill just
            // where nothing moved in. With an area 100 wide and inDx of -10, columns 90 to 99 show
            // the fill.
            dc.SetBrush(wxBrush(canvas_Colour(inFill)));
            dc.DrawRectangle(area);
            dc.DrawBitmap(moved, area.x + inDx, area.y + inDy);
        }
        drawn();
    }

    wxString mTitle;
    T_DocumentEvents mEvents;
    // Kept for the kernel and returned by gui_GetDocumentData. Nothing here reads or frees it.
    void *mUserData;
    // The window inside the frame, whichever form the document has. It is a child, so the toolkit
    // deletes it along with the document.
    wxWindow *mView;
    // The client area is a window of its own (an editor), not the kernel's image.
    bool mOwnClient = false;
    // The place a zoomed window had, empty when it is not zoomed.
    wxRect mNormalRect;
    // Indexed by kScrollHorizontal and kScrollVertical, as is mScroll.
    wxScrollBar *mBars[2] = {nullptr, nullptr};
    T_ScrollState mScroll[2] = {};
    bool mCloseEnabled = true;
    wxBitmap mImage;
    // Not owned: each canvas adds and removes itself. Whether the list is empty decides how
    // onViewPaint reads the image, when mImageDc is let go and when a closed document may be
    // deleted.
    std::vector<DocumentCanvas *> mCanvases;
    // The open canvases draw through one device context on the image: two would each write
    // their own copy back, the last one released over the other's drawing.
    std::unique_ptr<wxMemoryDC> mImageDc;
    // Every canvas of the document receives the address of this one field, as they all draw
    // through the same device context.
    GuiCanvas *mClipOwner = nullptr;
    bool mGone = false;

private:
    // Bits, so that a corner combines two edges: the lower right one is 4 + 16 = 20. kDragMove
    // stands alone and is not combined with an edge.
    enum { kDragMove = 1, kDragLeft = 2, kDragRight = 4, kDragTop = 8, kDragBottom = 16 };

    // Places the view and the scroll bars inside the border and below the caption. In a 300 by 200
    // window with both bars 15 thick, the view is 279 by 159 and the horizontal bar lies at y 23 +
    // 159 = 182.
    void layout() {
        wxSize size = GetClientSize();
        int barHeight =
            mBars[kScrollHorizontal] != nullptr ? mBars[kScrollHorizontal]->GetBestSize().y : 0;
        int barWidth =
            mBars[kScrollVertical] != nullptr ? mBars[kScrollVertical]->GetBestSize().x : 0;
        // Kept at 1 or more, because a small window could otherwise give the child a negative
        // size.
        int width = std::max(size.x - 2 * kDocumentBorder - barWidth, 1);
        int height = std::max(size.y - 2 * kDocumentBorder - kDocumentCaption - barHeight, 1);
        int top = kDocumentBorder + kDocumentCaption;
        mView->SetSize(kDocumentBorder, top, width, height);
        if (barHeight > 0)
            mBars[kScrollHorizontal]->SetSize(kDocumentBorder, top + height, width, barHeight);
        if (barWidth > 0)
            mBars[kScrollVertical]->SetSize(kDocumentBorder + width, top, barWidth, height);
    }

    // Worked out from the current width each time, so that painting and clicking agree after a
    // resize. In a window 200 wide the box starts at x 180 and y 6.
    wxRect closeBox() const {
        int right = GetClientSize().x - kDocumentBorder - 3;
        int top = kDocumentBorder + (kDocumentCaption - kDocumentCloseBox) / 2;
        return wxRect(right - kDocumentCloseBox, top, kDocumentCloseBox, kDocumentCloseBox);
    }

    void onFramePaint(wxPaintEvent &) {
        wxPaintDC dc(this);
        bool active = sActive == this;
        // The theme's caption colours are often one grey: the active window is marked plainly.
        wxColour caption = active ? wxColour(0, 84, 166) : wxColour(191, 191, 191);
        wxSize size = GetClientSize();
        // Painted from back to front: the whole frame in the caption colour with a dark outline,
        // the area below the caption, then the title and the close box over it.
        dc.SetPen(wxPen(wxColour(96, 96, 96)));
        dc.SetBrush(wxBrush(caption));
        dc.DrawRectangle(0, 0, size.x, size.y);
        // The corner between the two scroll bars.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(kDocumentBorder, kDocumentBorder + kDocumentCaption,
                         size.x - 2 * kDocumentBorder,
                         size.y - 2 * kDocumentBorder - kDocumentCaption);
        dc.SetTextForeground(active ? *wxWHITE : wxColour(32, 32, 32));
        dc.SetFont(GetFont().Bold());
        wxRect box = closeBox();
        // Cuts a long title off 4 pixels before the close box. In a very narrow window the width
        // is held at zero.
        dc.SetClippingRegion(kDocumentBorder + 4, kDocumentBorder,
                             std::max(box.x - kDocumentBorder - 8, 0), kDocumentCaption);
        wxSize text = dc.GetTextExtent(mTitle);
        dc.DrawText(mTitle, kDocumentBorder + 4, kDocumentBorder + (kDocumentCaption - text.y) / 2);
        dc.DestroyClippingRegion();
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.SetPen(wxPen(wxColour(64, 64, 64)));
        dc.DrawRectangle(box);
        dc.SetPen(wxPen(mCloseEnabled ? *wxBLACK : wxColour(160, 160, 160), 2));
        box.Deflate(4);
        // A line stops short of its end point, so the ends go one pixel further for the cross to
        // fill its square.
        dc.DrawLine(box.GetLeft(), box.GetTop(), box.GetRight() + 1, box.GetBottom() + 1);
        dc.DrawLine(box.GetLeft(), box.GetBottom() + 1, box.GetRight() + 1, box.GetTop());
    }

    void onFrameSize(wxSizeEvent &inEvent) {
        // Resizing the view here leads to onViewSize, which makes the new image unless a border is
        // being dragged.
        layout();
        gui_UpdateClientExtent();
        Refresh();
        inEvent.Skip();
    }

    // Clears mDrag first and then makes the image that onViewSize held back. After a plain move or
    // a click the size has not changed, and no new image is made.
    void endDrag() {
        mDrag = 0;
        resizeImage();
    }

    int edgesAt(const wxPoint &inPoint) const {
        wxSize size = GetClientSize();
        // Two pixels wider than the drawn border, to make it easier to catch. The edges win over
        // the caption: in a window 200 by 150, the point (2, 2) gives left plus top, and (100, 10)
        // gives kDragMove.
        int grip = kDocumentBorder + 2;
        int edges =
            (inPoint.x < grip ? kDragLeft : 0) | (inPoint.x >= size.x - grip ? kDragRight : 0) |
            (inPoint.y < grip ? kDragTop : 0) | (inPoint.y >= size.y - grip ? kDragBottom : 0);
        if (edges == 0 && inPoint.y < kDocumentBorder + kDocumentCaption)
            return kDragMove;
        return edges;
    }

    void onFrameDown(wxMouseEvent &inEvent) {
        activate(this);
        // The close box lies inside the caption, so it is tested before the drag. A press only
        // arms it; onFrameUp closes the window if the button goes up inside it too.
        if (closeBox().Contains(inEvent.GetPosition())) {
            mClosePressed = mCloseEnabled;
            return;
        }
        mDrag = edgesAt(inEvent.GetPosition());
        if (mDrag == 0)
            return;
        // Screen coordinates, because the window moves under the pointer during the drag and its
        // own coordinates would shift with it.
        mDragStart = wxGetMousePosition();
        // Each motion starts again from this rectangle and the whole distance, so that stopping at
        // a limit leaves no error behind when the pointer comes back.
        mDragRect = GetRect();
        CaptureMouse();
    }

    void onFrameUp(wxMouseEvent &inEvent) {
        if (HasCapture())
            ReleaseMouse();
        endDrag();
        bool close = mClosePressed && closeBox().Contains(inEvent.GetPosition());
        // Cleared before requestClose(), so the press is used up whatever the kernel answers.
        mClosePressed = false;
        if (close)
            requestClose();
    }

    void onFrameMotion(wxMouseEvent &inEvent) {
        if (mDrag == 0) {
            int edges = edgesAt(inEvent.GetPosition());
            // With no drag in progress, motion only picks the pointer's shape to show what a press
            // at that point would do.
            bool horizontal = edges & (kDragLeft | kDragRight);
            bool vertical = edges & (kDragTop | kDragBottom);
            SetCursor(horizontal && vertical ? wxCursor(wxCURSOR_SIZING)
                      : horizontal           ? wxCursor(wxCURSOR_SIZEWE)
                      : vertical             ? wxCursor(wxCURSOR_SIZENS)
                                             : wxCursor(wxCURSOR_ARROW));
            return;
        }
        wxPoint delta = wxGetMousePosition() - mDragStart;
        wxRect rect = mDragRect;
        if (mDrag == kDragMove) {
            rect.Offset(delta);
            // The caption cannot leave the client's top or left edge: it could not be reached.
            wxPoint origin = sScrolledClient->CalcScrolledPosition(wxPoint(0, 0));
            // Child positions count from the visible corner. With the client scrolled 40 pixels to
            // the right, its left edge is at -40, and that is the limit rather than 0.
            rect.x = std::max(rect.x, origin.x);
            rect.y = std::max(rect.y, origin.y);
        } else {
            if (mDrag & kDragLeft)
                rect.SetLeft(std::min(rect.x + delta.x, rect.GetRight() - kDocumentMinimum));
            // The limit applies to the result, not to the distance: a window 200 wide dragged by
            // -180 stops at 60.
            if (mDrag & kDragRight)
                rect.width = std::max(rect.width + delta.x, kDocumentMinimum);
            if (mDrag & kDragTop)
                rect.SetTop(std::min(rect.y + delta.y, rect.GetBottom() - kDocumentMinimum));
            if (mDrag & kDragBottom)
                rect.height = std::max(rect.height + delta.y, kDocumentMinimum);
        }
        // Raises the move and size events whose handlers lay out the children and bring the scroll
        // area up to date.
        SetSize(rect);
    }

    void onViewPaint(wxPaintEvent &);
    void showOverlay(wxDC &inDc);

    // While the window is dragged to a new size, the image follows once, at the end.
    void onViewSize(wxSizeEvent &inEvent) {
        // A move leaves the size alone, so it counts as no drag here.
        if (mDrag == 0 || mDrag == kDragMove)
            resizeImage();
        inEvent.Skip();
    }

    // A new image for a new client size: the kernel hears of the size and paints it all.
    void resizeImage() {
        wxSize size = mView->GetClientSize();
        // A view without any area keeps the image it has, and an unchanged size does not cost a
        // repaint. gui_ZoomDocument, gui_SetDocumentRect and border drags all end up here.
        if (size.x > 0 && size.y > 0 && (!mImage.IsOk() || mImage.GetSize() != size)) {
            wxBitmap image(size, 24);
            {
                // The inner block lets the context go before the bitmap becomes the document's
                // image.
                wxMemoryDC dc(image);
                dc.SetBackground(*wxBLACK_BRUSH);
                dc.Clear();
            }
            mImage = image;
            // The old dirty part referred to the old image. mSize comes before the invalidation,
            // so that the kernel already knows the new size when mPaint asks for the whole of it.
            mDirty = wxRect();
            if (mEvents.mSize != nullptr)
                mEvents.mSize(this, size.x, size.y);
            invalidate(nullptr);
        }
    }

    void onViewKey(wxKeyEvent &inEvent) {
        int modifiers = (inEvent.ControlDown() ? kKeyControl : 0) |
                        (inEvent.AltDown() ? kKeyAlt : 0) | (inEvent.ShiftDown() ? kKeyShift : 0);
        int32_t key = document_VirtualKey(inEvent);
        // Ctrl+W closes the window before the kernel sees the key. The test is for exactly Ctrl,
        // so with Shift or Alt added the key goes on to mKey.
        if (modifiers == kKeyControl && key == 'W') {
            requestClose();
            return;
        }
        // A non-zero answer from mKey means that the key is used up. Otherwise the event is passed
        // on, and the toolkit can still make a character or a menu command of it.
        if (key == 0 || mEvents.mKey == nullptr || !mEvents.mKey(this, key, modifiers))
            inEvent.Skip();
    }

    // The kernel's wheel handling, else one line of vertical scrolling per notch.
    void onViewWheel(wxMouseEvent &inEvent) {
        // The kernel receives the rotation as the toolkit reports it; without mWheel just its sign
        // matters. Horizontal wheels are ignored.
        int32_t distance = inEvent.GetWheelRotation();
        if (inEvent.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || distance == 0)
            return;
        if (mEvents.mWheel != nullptr) {
            mEvents.mWheel(this, distance, document_MouseFlags(inEvent));
            return;
        }
        if (mBars[kScrollVertical] != nullptr && mEvents.mScroll != nullptr)
            mEvents.mScroll(this, kScrollVertical, distance < 0 ? kScrollLineDown : kScrollLineUp,
                            0);
    }

    void onViewMouse(wxMouseEvent &inEvent) {
        wxEventType type = inEvent.GetEventType();
        int32_t kind = type == wxEVT_LEFT_DOWN     ? kMouseLeftDown
                       : type == wxEVT_LEFT_UP     ? kMouseLeftUp
                       : type == wxEVT_RIGHT_DOWN  ? kMouseRightDown
                       : type == wxEVT_RIGHT_UP    ? kMouseRightUp
                       : type == wxEVT_LEFT_DCLICK ? kMouseLeftDoubleClick
                                                   : kMouseMove;
        // Runs ahead of mMouse below, so the kernel has this window as the active one when it
        // hears of the press.
        if (kind == kMouseLeftDown || kind == kMouseRightDown || kind == kMouseLeftDoubleClick) {
            activate(this);
            mView->SetFocus();
        }
        // A drag keeps reporting outside the window until the button goes up.
        if (kind == kMouseLeftDown && !mView->HasCapture())
            mView->CaptureMouse();
        // Asked first because the capture may have been lost already, and releasing a capture the
        // window does not have is an error in the toolkit.
        if (kind == kMouseLeftUp && mView->HasCapture())
            mView->ReleaseMouse();
        // The button of a press is down and that of a release up, as Win32 reports them.
        int32_t flags = document_MouseFlags(inEvent);
        if (kind == kMouseLeftDown || kind == kMouseLeftDoubleClick)
            flags |= kMouseFlagLeft;
        else if (kind == kMouseLeftUp)
            flags &= ~kMouseFlagLeft;
        else if (kind == kMouseRightDown)
            flags |= kMouseFlagRight;
        else if (kind == kMouseRightUp)
            flags &= ~kMouseFlagRight;
        if (mEvents.mMouse != nullptr)
            mEvents.mMouse(this, kind, inEvent.GetX(), inEvent.GetY(), flags);
        // Passed on for presses and releases, so that the toolkit's own handling follows; moves
        // end here.
        inEvent.Skip(kind != kMouseMove);
    }

    void onScroll(int32_t inBar, int32_t inRequest, int32_t inThumb) {
        // The bar counts from zero and the kernel from mMin: with a minimum of 10, thumb 5 is
        // position 15. The kernel gets the place asked for even though the bar is put back below.
        int32_t position = inThumb + mScroll[inBar].mMin;
        // The bar moves only when the kernel sets it, as on Win32; the thumb follows a drag.
        if (inRequest != kScrollThumbTrack)
            setScrollState(inBar, mScroll[inBar]);
        if (mEvents.mScroll != nullptr)
            mEvents.mScroll(this, inBar, inRequest, position);
    }

    // Two stages in image pixels: mDirty is what the kernel has yet to draw into the image, and
    // mShown is what the view has yet to copy from it to the screen. paintDue() deals with them in
    // that order.
    wxRect mDirty;
    wxRect mShown;
    // These figures are not part of mImage. They are laid over it at each paint, which is why
    // taking one away needs no drawing by the kernel.
    std::vector<T_OverlayFigure> mOverlay;
    // Zero when no drag is under way; mDragStart and mDragRect have a meaning only while it is not
    // zero.
    int mDrag = 0;
    wxPoint mDragStart;
    wxRect mDragRect;
    bool mClosePressed = false;
};

// A canvas on a document's image, with the device context it draws through.
class DocumentCanvas : public GuiCanvas {
public:
    // The shared context is needed for the base class, before mDocument is set. That is why
    // sharedImageDc() is static and takes the document as an argument.
    explicit DocumentCanvas(GuiDocument &inDocument)
        : GuiCanvas(sharedImageDc(inDocument), inDocument.mImage.GetWidth(),
                    inDocument.mImage.GetHeight(), &inDocument, &inDocument.mClipOwner),
          mDocument(inDocument) {
        mDocument.mCanvases.push_back(this);
    }
    // The last canvas to close lets go of the context, which makes the image readable directly
    // again. If the document was closed meanwhile, its deletion, put off by destroy(), is
    // scheduled here.
    ~DocumentCanvas() {
        auto &open = mDocument.mCanvases;
        open.erase(std::find(open.begin(), open.end(), this));
        if (open.empty())
            mDocument.mImageDc.reset();
        if (mDocument.mGone && open.empty())
            wxTheApp->ScheduleForDestruction(&mDocument);
    }
    // Valid while at least one canvas is open; onViewPaint checks mCanvases before it calls this.
    wxMemoryDC &imageDc() { return *mDocument.mImageDc; }

private:
    static wxMemoryDC &sharedImageDc(GuiDocument &inDocument) {
        // Made for the first canvas and used by those that open while it exists.
        if (inDocument.mImageDc == nullptr)
            inDocument.mImageDc = std::make_unique<wxMemoryDC>(inDocument.mImage);
        return *inDocument.mImageDc;
    }

    GuiDocument &mDocument;
};

bool GuiDocument::paintDue() {
    if (!mDirty.IsEmpty() && mImage.IsOk()) {
        // Back to the kernel's form, in which the right and bottom edges lie outside the
        // rectangle.
        T_Rect dirty = {mDirty.x, mDirty.y, mDirty.GetRight() + 1, mDirty.GetBottom() + 1};
        // Cleared before mPaint runs, so that what the kernel invalidates while it paints is kept
        // for the next idle time.
        mDirty = wxRect();
        // Lives to the end of this block and so is closed before show(). While it is open, a
        // document closed by mPaint is not deleted, which keeps the members used below valid.
        DocumentCanvas canvas(*this);
        canvas.setBaseClip(dirty);
        canvas.fillRect(dirty, 0);
        if (mEvents.mPaint != nullptr)
            mEvents.mPaint(this, static_cast<GuiCanvas *>(&canvas), &dirty);
    }
    // mPaint may have closed the window. The object still exists then, but there is nothing left
    // to show.
    if (std::find(sDocuments.begin(), sDocuments.end(), this) == sDocuments.end())
        return false;
    show();
    return true;
}

void GuiDocument::onViewPaint(wxPaintEvent &) {
    // Made before the first return, since the toolkit expects a paint handler to create one even
    // when it draws nothing.
    wxPaintDC dc(mView);
    if (!mImage.IsOk())
        return;
    // While the kernel draws, the image is read through its drawing's own context, and only
    // the part to show is copied.
    wxRect part = mView->GetUpdateRegion().GetBox().Intersect(wxRect(mImage.GetSize()));
    if (!mCanvases.empty())
        dc.Blit(part.x, part.y, part.width, part.height, &mCanvases.back()->imageDc(), part.x,
                part.y);
    else
        dc.DrawBitmap(mImage, 0, 0);
    // Beyond a smaller image (while the window is being sized) the window is black.
    wxSize size = mView->GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    if (size.x > mImage.GetWidth())
        dc.DrawRectangle(mImage.GetWidth(), 0, size.x - mImage.GetWidth(), size.y);
    if (size.y > mImage.GetHeight())
        dc.DrawRectangle(0, mImage.GetHeight(), size.x, size.y - mImage.GetHeight());
    if (mOverlay.empty())
        return;
    // showOverlay() reads mImage itself, which is possible when no canvas has its context on it.
    if (!mCanvases.empty()) {
        // The image is busy: the figures are shown in their pens' colours.
        GuiCanvas overlay(dc, mImage.GetWidth(), mImage.GetHeight(), nullptr);
        for (const T_OverlayFigure &figure : mOverlay)
            overlay.drawFigure(figure);
        return;
    }
    showOverlay(dc);
}

// The figures combine with the image as XOR pens do (each pixel they cover XORed with the pen's
// colour), inside the box that holds them.
void GuiDocument::showOverlay(wxDC &inDc) {
    wxRect image(mImage.GetSize());
    wxRect box;
    for (const T_OverlayFigure &figure : mOverlay) {
        // Figures may reach far beyond the image, so their ends are brought close to its edge
        // before a rectangle is made of them. With a width of 1 and an image 400 wide, x 100000
        // becomes 402.
        int32_t grow = figure.mWidth + 1;
        auto clamp = [&](int32_t inValue, int32_t inLow, int32_t inHigh) {
            return static_cast<int>(std::clamp(inValue, inLow - grow, inHigh + grow));
        };
        wxRect bounds(wxPoint(clamp(std::min(figure.mX0, figure.mX1), 0, image.width),
                              clamp(std::min(figure.mY0, figure.mY1), 0, image.height)),
                      wxPoint(clamp(std::max(figure.mX0, figure.mX1), 0, image.width),
                              clamp(std::max(figure.mY0, figure.mY1), 0, image.height)));
        bounds.Inflate(grow);
        box = box.IsEmpty() ? bounds : box.Union(bounds);
    }
    box.Intersect(image);
    if (box.IsEmpty())
        return;
    // Starts black, which is zero in each colour: where no pen draws, the XOR below leaves the
    // image as it is.
    wxBitmap mask(box.GetSize(), 24);
    {
        wxMemoryDC maskDc(mask);
        maskDc.SetBackground(*wxBLACK_BRUSH);
        maskDc.Clear();
        // Figures use image coordinates while the mask covers just the box, so the box's corner is
        // moved to the mask's corner.
        maskDc.SetDeviceOrigin(-box.x, -box.y);
        GuiCanvas figures(maskDc, image.width, image.height, nullptr);
        for (const T_OverlayFigure &figure : mOverlay)
            figures.drawFigure(figure);
    }
    wxImage shown = mImage.GetSubBitmap(box).ConvertToImage();
    wxImage pens = mask.ConvertToImage();
    unsigned char *pixel = shown.GetData();
    const unsigned char *pen = pens.GetData();
    // An image of this toolkit holds three bytes per pixel with no padding between rows, so both
    // buffers can be walked as one run.
    size_t bytes = static_cast<size_t>(box.width) * box.height * 3;
    // A white pen turns 200 into 255 - 200 = 55. The result goes to the window alone, and mImage
    // keeps its pixels.
    for (size_t i = 0; i < bytes; i++)
        pixel[i] ^= pen[i];
    inDc.DrawBitmap(wxBitmap(shown), box.x, box.y);
}

namespace {

// The kernel's handles are these pointers without their type. There is no check, so callers must
// pass a document that still exists.
GuiDocument *documentOf(void *inWindow) {
    return static_cast<GuiDocument *>(inWindow);
}

} // namespace

// Must run before any document is created, since each one becomes a child of this window. Its idle
// handler drives all later painting, and its size handler keeps the scroll area current.
wxWindow *gui_CreateDocumentClient(wxWindow *inParent) {
    sScrolledClient = new wxScrolled<wxPanel>(inParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                              wxHSCROLL | wxVSCROLL);
    sScrolledClient->SetScrollRate(8, 8);
    // Scroll bars that show, as a multiple-document client's do, not only under the pointer.
    GtkWidget *widget = sScrolledClient->GetHandle();
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
    sClient = sScrolledClient;
    sClient->SetBackgroundColour(wxColour(171, 171, 171));
    sClient->Bind(wxEVT_SIZE, [](wxSizeEvent &inEvent) {
        gui_UpdateClientExtent();
        inEvent.Skip();
    });
    sClient->Bind(wxEVT_IDLE, [](wxIdleEvent &inEvent) {
        gui_PaintDocuments();
        inEvent.Skip();
    });
    sClient->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent &inEvent) {
        // Destroy events of child windows travel up to their parent, so a closing document arrives
        // here too. Only the client's own event may clear the pointers.
        if (inEvent.GetEventObject() == sClient) {
            sClient = nullptr;
            sScrolledClient = nullptr;
        }
        inEvent.Skip();
    });
    return sClient;
}

// Translates the toolkit's scroll events into the kernel's requests and passes on the bar's
// position, counted from zero. Each binding holds its own copy of the handler, so the caller's
// need not outlive the call.
void gui_BindScrollRequests(wxScrollBar *ioBar,
                            const std::function<void(int32_t, int32_t)> &inHandler) {
    for (const wxEventTypeTag<wxScrollEvent> &type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
          wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        ioBar->Bind(type, [inHandler](wxScrollEvent &inEvent) {
            wxEventType event = inEvent.GetEventType();
            int32_t request = event == wxEVT_SCROLL_LINEUP         ? kScrollLineUp
                              : event == wxEVT_SCROLL_LINEDOWN     ? kScrollLineDown
                              : event == wxEVT_SCROLL_PAGEUP       ? kScrollPageUp
                              : event == wxEVT_SCROLL_PAGEDOWN     ? kScrollPageDown
                              : event == wxEVT_SCROLL_THUMBRELEASE ? kScrollThumbPosition
                              : event == wxEVT_SCROLL_THUMBTRACK   ? kScrollThumbTrack
                              : event == wxEVT_SCROLL_TOP          ? kScrollTop
                              : event == wxEVT_SCROLL_BOTTOM       ? kScrollBottom
                                                                   : kScrollEnded;
            inHandler(request, inEvent.GetPosition());
        });
}

// Converts a range with both ends included into the toolkit's zero-based one. From 10 to 109 with
// a page of 25 and position 95, the range is 100 and the position 85, held to 100 - 25 = 75. The
// minimum of 1 keeps an empty range valid.
void gui_SetScrollBar(wxScrollBar *ioBar, const T_ScrollState &inState) {
    int range = std::max(inState.mMax - inState.mMin + 1, 1);
    int page = std::max(inState.mPage, 1);
    int position = std::clamp(inState.mPosition - inState.mMin, 0, std::max(range - page, 0));
    ioBar->SetScrollbar(position, page, range, page);
}

void gui_UpdateClientExtent() {
    // Setting the virtual size can show or hide the client's scroll bars, which changes its size
    // and leads back here through the size event. The flag ends that circle.
    static bool sUpdating = false;
    if (sScrolledClient == nullptr || sScrolledClient->IsBeingDeleted() || sUpdating)
        return;
    sUpdating = true;
    // The visible area, or the documents' extent where they reach further.
    wxSize extent = sScrolledClient->GetClientSize();
    for (GuiDocument *document : sDocuments) {
        if (!document->IsShown())
            continue;
        wxRect rect = document->GetRect();
        // Positions count from the visible corner, so the scrolled distance is added back: a
        // corner at 500 with the client scrolled by 40 lies at 540. The corner is the last pixel
        // inside, hence the 1 below.
        wxPoint corner = sScrolledClient->CalcUnscrolledPosition(rect.GetBottomRight());
        extent.x = std::max(extent.x, corner.x + 1);
        extent.y = std::max(extent.y, corner.y + 1);
    }
    sScrolledClient->SetVirtualSize(extent);
    sUpdating = false;
}

void gui_PaintDocuments() {
    // A paint may handle events, and an idle event among them would start a second round inside
    // the first.
    static bool sPainting = false;
    if (sPainting)
        return;
    sPainting = true;
    // A copy, because a paint can activate, open or close documents and so change the list. Each
    // one is looked up again before it is used.
    std::vector<GuiDocument *> documents = sDocuments;
    for (GuiDocument *document : documents)
        if (std::find(sDocuments.begin(), sDocuments.end(), document) != sDocuments.end())
            document->paintDue();
    sPainting = false;
}

void gui_DocumentDrawn(GuiDocument *inDocument, const wxRect &inRect) {
    inDocument->drawn(inRect);
}

void gui_ToggleOverlay(GuiDocument *inDocument, const T_OverlayFigure &inFigure) {
    inDocument->toggleOverlay(inFigure);
}

// Makes a document that shows an image, activates it and gives its view the focus. The event table
// is copied, so it may be temporary. inRect must not be null, and the result is null when there is
// no client.
void *gui_CreateDocument(const char *inTitle, const T_Rect *inRect, int32_t inScrollBars,
                         const T_DocumentEvents *inEvents, void *inUserData) {
    if (sClient == nullptr)
        return nullptr;
    auto *document = new GuiDocument(inTitle, *inRect, inScrollBars, *inEvents, inUserData);
    GuiDocument::activate(document);
    document->mView->SetFocus();
    return document;
}

// Makes a document around a window of the caller's, without scroll bars from here. A null inRect
// asks for a default place, counted from the client's own corner even when it is scrolled.
void *gui_CreateClientDocument(const char *inTitle, const T_Rect *inRect,
                               const T_DocumentEvents *inEvents, void *inUserData,
                               const std::function<wxWindow *(wxWindow *)> &inMakeClient) {
    if (sClient == nullptr)
        return nullptr;
    T_Rect rect;
    if (inRect != nullptr) {
        rect = *inRect;
    } else {
        // Each new window a caption lower and to the right of the last, two thirds of the area.
        wxSize area = sClient->GetClientSize();
        // With three documents open the next one starts at 23 * 3 = 69, and after eight the steps
        // begin again at 0.
        int step = (kDocumentCaption + kDocumentBorder) * static_cast<int>(sDocuments.size() % 8);
        wxPoint origin = sScrolledClient->CalcScrolledPosition(wxPoint(step, step));
        // An area of 1200 by 900 gives 800 by 600; a small one still gives 300 by 200.
        rect = T_Rect{origin.x, origin.y, origin.x + std::max(area.x * 2 / 3, 300),
                      origin.y + std::max(area.y * 2 / 3, 200)};
    }
    auto *document = new GuiDocument(inTitle, rect, 0, *inEvents, inUserData, inMakeClient);
    GuiDocument::activate(document);
    document->mView->SetFocus();
    gui_UpdateClientExtent();
    return document;
}

wxWindow *gui_DocumentView(void *inWindow) {
    return documentOf(inWindow)->mView;
}

wxWindow *gui_DocumentArea() {
    return sClient;
}

// Null for a document that shows an image, which lets a caller tell the two forms apart.
wxWindow *gui_DocumentClient(void *inWindow) {
    GuiDocument *document = documentOf(inWindow);
    return document->mOwnClient ? document->mView : nullptr;
}

void gui_DestroyDocument(void *inWindow) {
    documentOf(inWindow)->destroy();
}

void *gui_GetDocumentData(void *inWindow) {
    return documentOf(inWindow)->mUserData;
}

void gui_SetDocumentTitle(void *inWindow, const char *inTitle) {
    GuiDocument *document = documentOf(inWindow);
    document->mTitle = wxString::FromUTF8(inTitle);
    document->Refresh();
    // The Windows menu shows the title too, so it is built again.
    gui_ListDocuments();
}

// The title goes out as UTF-8 and is cut to fit inSize, which includes the closing zero.
void gui_GetDocumentTitle(void *inWindow, char *outTitle, int32_t inSize) {
    snprintf(outTitle, inSize, "%s", documentOf(inWindow)->mTitle.utf8_str().data());
}

// Builds the document part of the Windows menu anew whenever a document is activated, renamed or
// removed. The entries follow sMade, so their numbers do not jump about when another window comes
// to the front.
void gui_ListDocuments() {
    wxFrame *frame = gui_MainFrame();
    wxMenuBar *bar = frame != nullptr ? frame->GetMenuBar() : nullptr;
    if (bar == nullptr || bar->GetMenuCount() <= kDocumentWindowsMenu)
        return;
    wxMenu *menu = bar->GetMenu(kDocumentWindowsMenu);
    // The list and the separator before it go, then come back as the documents are now.
    size_t position = 0;
    // The separator is found through the first entry, so it has to go before the entries do.
    if (menu->FindChildItem(kDocumentListFirst, &position) != nullptr && position > 0 &&
        menu->FindItemByPosition(position - 1)->IsSeparator())
        menu->Destroy(menu->FindItemByPosition(position - 1));
    // All nine ids are tried, because fewer documents may be open now than when the list was made.
    for (int id = kDocumentListFirst; id < kDocumentListFirst + kDocumentListCount; id++)
        if (menu->FindChildItem(id) != nullptr)
            menu->Destroy(id);
    if (sMade.empty())
        return;
    menu->AppendSeparator();
    for (size_t i = 0; i < sMade.size() && i < kDocumentListCount; i++) {
        wxString title = sMade[i]->mTitle;
        // A single ampersand marks the menu key, so one in a title is doubled to be shown as
        // itself.
        title.Replace("&", "&&");
        wxMenuItem *item = menu->AppendCheckItem(kDocumentListFirst + static_cast<int>(i),
                                                 wxString::Format("&%zu %s", i + 1, title));
        item->Check(sMade[i] == sActive);
    }
}

// Answers a menu command: 0x7002 is index 2, the third document made. The result is 1 for any id
// of the list, even if no document is there, and 0 tells the caller that the command belongs to
// someone else.
int gui_ChooseListedDocument(int32_t inId) {
    size_t index = static_cast<size_t>(inId - kDocumentListFirst);
    if (inId < kDocumentListFirst || index >= kDocumentListCount)
        return 0;
    if (index < sMade.size())
        GuiDocument::activate(sMade[index]);
    return 1;
}

int gui_GetDocumentArea(T_Rect *outArea) {
    if (sClient == nullptr)
        return 0;
    wxSize size = sClient->GetClientSize();
    *outArea = T_Rect{0, 0, size.x, size.y};
    return 1;
}

int32_t gui_GetCaptionHeight() {
    return kDocumentCaption;
}

void gui_GetDocumentClientRect(void *inWindow, T_Rect *outRect) {
    wxSize size = documentOf(inWindow)->mView->GetClientSize();
    *outRect = T_Rect{0, 0, size.x, size.y};
}

void gui_RaiseDocument(void *inWindow) {
    GuiDocument::activate(documentOf(inWindow));
}

// A non-empty mNormalRect is what marks a window as zoomed. Asking for the state it already has
// returns 0, which also keeps a second zoom from overwriting the saved place.
int gui_ZoomDocument(void *inWindow, int inZoom) {
    GuiDocument *document = documentOf(inWindow);
    bool zoomed = !document->mNormalRect.IsEmpty();
    if ((inZoom != 0) == zoomed)
        return 0;
    if (inZoom) {
        document->mNormalRect = document->GetRect();
        // The window covers the visible part, so in a scrolled client its corner is not simply 0,
        // 0 in child coordinates.
        wxPoint origin = sScrolledClient->CalcScrolledPosition(wxPoint(0, 0));
        document->SetSize(wxRect(origin, sClient->GetClientSize()));
    } else {
        document->SetSize(document->mNormalRect);
        document->mNormalRect = wxRect();
    }
    gui_UpdateClientExtent();
    return 1;
}

int gui_GetDocumentRect(void *inWindow, T_Rect *outRect) {
    wxRect rect = documentOf(inWindow)->GetRect();
    *outRect = T_Rect{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    return 1;
}

void gui_SetDocumentRect(void *inWindow, const T_Rect *inRect) {
    GuiDocument *document = documentOf(inWindow);
    // A place set by the kernel ends the zoom, since going back to the older rectangle would undo
    // it.
    document->mNormalRect = wxRect();
    document->SetSize(wxRect(inRect->mLeft, inRect->mTop,
                             std::max(inRect->mRight - inRect->mLeft, kDocumentMinimum),
                             std::max(inRect->mBottom - inRect->mTop, kDocumentMinimum)));
    gui_UpdateClientExtent();
}

// The client area's point on the screen, where a top-level dialog is placed.
wxPoint gui_ClientToScreen(int32_t inLeft, int32_t inTop) {
    return sClient != nullptr ? sClient->ClientToScreen(wxPoint(inLeft, inTop))
                              : wxPoint(inLeft, inTop);
}

// Returns 0 when the kernel refused and the window stays.
int gui_CloseDocument(void *inWindow) {
    return documentOf(inWindow)->requestClose() ? 1 : 0;
}

// Steps through the stack. With A, B, C and C active, forward sends C to the bottom and activates
// B, giving C, A, B. Backward then takes the bottom one, C, and restores the old order.
void gui_ActivateNextDocument(int inForward) {
    if (sDocuments.size() < 2)
        return;
    GuiDocument *next = sDocuments.front();
    if (inForward) {
        // The active window goes behind all the others.
        GuiDocument *active = sDocuments.back();
        next = sDocuments[sDocuments.size() - 2];
        sDocuments.pop_back();
        sDocuments.insert(sDocuments.begin(), active);
        // Keeps the windows' real stacking equal to the list, which was changed just above.
        active->Lower();
    }
    GuiDocument::activate(next);
}

void gui_ArrangeDocuments(int32_t inHow) {
    if (sClient == nullptr || sDocuments.empty())
        return;
    wxSize area = sClient->GetClientSize();
    int count = static_cast<int>(sDocuments.size());
    if (inHow == kArrangeCascade) {
        // Back to front, each one a caption lower and to the right; the active one in front.
        int step = kDocumentCaption + kDocumentBorder;
        // All have one size, chosen so that the last still ends inside the area: four windows in
        // 1000 by 700 are 931 by 631. With many windows two thirds of the area is the limit, and
        // they may reach beyond it.
        wxSize size(std::max(area.x - (count - 1) * step, area.x * 2 / 3),
                    std::max(area.y - (count - 1) * step, area.y * 2 / 3));
        for (int i = 0; i < count; i++)
            sDocuments[i]->SetSize(i * step, i * step, size.x, size.y);
        return;
    }
    // A grid of near-square cells beyond three windows; up to three share one row or column.
    int lines = count <= 3 ? count : static_cast<int>(std::ceil(std::sqrt(count)));
    int across = (count + lines - 1) / lines;
    int columns = inHow == kArrangeTileVertically ? lines : across;
    int rows = inHow == kArrangeTileVertically ? across : lines;
    for (int i = 0; i < count; i++) {
        // Vertical tiling fills row by row, the other kind column by column. Cells that stay empty
        // are therefore at the end of the last row or column.
        int column = inHow == kArrangeTileVertically ? i % columns : i / rows;
        int row = inHow == kArrangeTileVertically ? i / columns : i % rows;
        // Each edge is computed from the whole area, so neighbours share it and rounding leaves no
        // gaps: 100 pixels in 3 columns split at 0, 33, 66 and 100.
        int left = area.x * column / columns, right = area.x * (column + 1) / columns;
        int top = area.y * row / rows, bottom = area.y * (row + 1) / rows;
        // The active window takes the first cell, as the others follow it.
        sDocuments[count - 1 - i]->SetSize(left, top, right - left, bottom - top);
    }
}

void *gui_GetActiveDocument() {
    return sActive;
}

// The flag greys the cross and keeps a press on the box from arming it; the repaint makes the
// change visible.
void gui_EnableDocumentClose(void *inWindow, int inEnabled) {
    GuiDocument *document = documentOf(inWindow);
    document->mCloseEnabled = inEnabled != 0;
    document->Refresh();
}

void gui_InvalidateDocument(void *inWindow, const T_Rect *inRect) {
    documentOf(inWindow)->invalidate(inRect);
}

void gui_ScrollDocumentImage(void *inWindow, int32_t inDx, int32_t inDy, const T_Rect *inArea,
                             uint32_t inFill) {
    documentOf(inWindow)->scrollImage(inDx, inDy, *inArea, inFill);
}

void gui_SetScrollState(void *inWindow, int32_t inBar, const T_ScrollState *inState) {
    // The number indexes arrays of two, so others are ignored.
    if (inBar == kScrollHorizontal || inBar == kScrollVertical)
        documentOf(inWindow)->setScrollState(inBar, *inState);
}

// The output is cleared first and so has defined contents even when the result is 0, for an
// unknown bar or one the document does not have.
int gui_GetScrollState(void *inWindow, int32_t inBar, T_ScrollState *outState) {
    GuiDocument *document = documentOf(inWindow);
    *outState = T_ScrollState{};
    if ((inBar != kScrollHorizontal && inBar != kScrollVertical) ||
        document->mBars[inBar] == nullptr)
        return 0;
    *outState = document->mScroll[inBar];
    return 1;
}

// The shape is an index into the table, and numbers outside it change nothing. sCursor keeps the
// choice for documents made later, while windows supplied by a caller keep their own pointer.
void gui_SetCursorShape(int32_t inShape) {
    static const wxStockCursor kShapes[] = {wxCURSOR_ARROW,     wxCURSOR_WAIT, wxCURSOR_CROSS,
                                            wxCURSOR_MAGNIFIER, wxCURSOR_HAND, wxCURSOR_SIZEWE,
                                            wxCURSOR_SIZENS};
    if (inShape < 0 || inShape >= static_cast<int32_t>(std::size(kShapes)))
        return;
    sCursor = kShapes[inShape];
    for (GuiDocument *document : sDocuments)
        if (!document->mOwnClient)
            document->mView->SetCursor(wxCursor(sCursor));
}

// Relative to the view's corner, so the values are negative or larger than its size when the
// pointer is outside.
void gui_GetMousePosition(void *inWindow, int32_t *outX, int32_t *outY) {
    wxPoint point = documentOf(inWindow)->mView->ScreenToClient(wxGetMousePosition());
    *outX = point.x;
    *outY = point.y;
}

int gui_IsLeftButtonDown() {
    return wxGetMouseState().LeftIsDown() ? 1 : 0;
}

// The pointer's buttons are read from the display itself: a modal dialog may be open, which
// keeps the document's own mouse events from it.
int gui_WaitForClick(void *inWindow, int32_t *outX, int32_t *outY) {
    GuiDocument *document = documentOf(inWindow);
    if (std::find(sDocuments.begin(), sDocuments.end(), document) == sDocuments.end())
        return 0;
    auto anyDown = [] {
        wxMouseState state = wxGetMouseState();
        return state.LeftIsDown() || state.RightIsDown() || state.MiddleIsDown();
    };
    // Three waits in a row: for buttons still held from before, for a press, and for its release.
    // The first keeps the click that led here from counting. The call blocks until then, and the
    // point is read after the release.
    while (anyDown())
        wxMilliSleep(5);
    while (!anyDown())
        wxMilliSleep(5);
    while (anyDown())
        wxMilliSleep(5);
    wxPoint point = document->mView->ScreenToClient(wxGetMousePosition());
    *outX = point.x;
    *outY = point.y;
    return 1;
}

// The caller owns the canvas and must give it to gui_ReleaseCanvas, as a closed document is not
// deleted while one is open. Null comes back for a closed document or one without an image.
void *gui_GetDocumentCanvas(void *inWindow) {
    GuiDocument *document = documentOf(inWindow);
    if (std::find(sDocuments.begin(), sDocuments.end(), document) == sDocuments.end() ||
        !document->mImage.IsOk())
        return nullptr;
    // Goes out as the base class pointer, the same form that mPaint receives. gui_ReleaseCanvas
    // takes the two casts back in reverse order.
    return static_cast<GuiCanvas *>(new DocumentCanvas(*document));
}

void gui_ReleaseCanvas(void *inCanvas) {
    delete static_cast<DocumentCanvas *>(static_cast<GuiCanvas *>(inCanvas));
}
