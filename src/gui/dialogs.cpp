// Dialogs built from the kernel's control tables. Every control keeps the table's id as its
// window id, so the kernel names controls as its dialogs always did; OK (1) is the affirmative
// button, and the escape key and the close box press Cancel (2) whether or not it is shown.
// The geometry is ours: rows of controls per group or panel, their columns lined up.
#include <wx/wx.h>

#include <wx/artprov.h>
#include <wx/bmpbndl.h>
#include <wx/colordlg.h>
#include <wx/dcbuffer.h>
#include <wx/fontdlg.h>
#include <wx/gbsizer.h>
#include <wx/hyperlink.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "gui/canvas.h"
#include "gui/gui.h"

namespace {

// Pixels between grid cells and around groups and buttons. The main grid gets twice this, 8, as
// its outer border.
constexpr int kDialogGap = 4;

// Any number other than 321 and 403 gets the warning picture, and that includes the 0 atoi returns
// for text that is not a number.
wxBitmap dialogs_Icon(int inNumber) {
    switch (inNumber) {
    case 321:
        return wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX, wxSize(16, 16));
    case 403:
        return wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_MESSAGE_BOX, wxSize(16, 16));
    default:
        return wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX, wxSize(16, 16));
    }
}

// A table size of zero or less means none was given, so the caller's default is used, each
// dimension on its own. A default of -1 leaves that dimension to the toolkit's best size.
wxSize dialogs_Size(const T_DialogControl &inControl, int inWidth, int inHeight) {
    return wxSize(inControl.mWidth > 0 ? inControl.mWidth : inWidth,
                  inControl.mHeight > 0 ? inControl.mHeight : inHeight);
}

// Controls that take the room their row gives them.
bool dialogs_Stretches(const T_DialogControl &inControl) {
    // The answer is used twice: place() turns it into wxEXPAND for the control, and finish() lets
    // the control's column grow. Any other kind stretches only when the table sets kLayoutStretch.
    switch (inControl.mKind) {
    case kControlEdit:
    case kControlList:
    case kControlMultiList:
    case kControlDropDown:
    case kControlNote:
    case kControlGroup:
    case kControlPanel:
    case kControlScrollBar:
        return true;
    default:
        return (inControl.mFlags & kLayoutStretch) != 0;
    }
}

// Declared early because the button keeps a pointer to its dialog. The button methods that call
// into the dialog are defined after the KorvaDialog class, where it is complete.
class KorvaDialog;

// A button the kernel paints: a canvas over the control for its mDrawItem, and the clicks of a
// push button.
class OwnerDrawnButton : public wxControl {
public:
    // The parent may be a group box or a panel rather than the dialog, so the dialog that receives
    // paint requests and clicks is passed separately.
    OwnerDrawnButton(wxWindow *inParent, KorvaDialog *inDialog, int32_t inId, const wxSize &inSize)
        : wxControl(inParent, inId, wxDefaultPosition, inSize, wxBORDER_NONE | wxWANTS_CHARS),
          mDialog(inDialog) {
        // wxAutoBufferedPaintDC in onPaint needs this background style, which also stops the
        // toolkit from erasing the area before each paint.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetMinSize(inSize);
        Bind(wxEVT_PAINT, &OwnerDrawnButton::onPaint, this);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent &) {
            SetFocus();
            mPressed = true;
            // With the mouse captured, the release reaches this button even when the pointer has
            // left it, so mPressed cannot stay set after a drag away.
            CaptureMouse();
            Refresh();
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent &inEvent) {
            // The capture may already have been lost, and ReleaseMouse() must not be called
            // without holding it.
            if (HasCapture())
                ReleaseMouse();
            // A click needs both halves: a press that began here and a release inside the button.
            // Dragging off before letting go cancels it.
            bool click = mPressed && GetClientRect().Contains(inEvent.GetPosition());
            mPressed = false;
            Refresh();
            // The kernel hears of the click last, once the capture is gone and the pressed state
            // is cleared, since its reply may be to end the dialog.
            if (click)
                clicked();
        });
        // The toolkit requires a window that captures the mouse to handle losing it. Clearing
        // mPressed means a later release does not count as a click.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent &) { mPressed = false; });
        // Space clicks as the key goes down, without a pressed state. Other keys are skipped so
        // that normal handling, such as Tab moving the focus, goes on.
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent &inEvent) {
            if (inEvent.GetKeyCode() == WXK_SPACE)
                clicked();
            else
                inEvent.Skip();
        });
        // The focus is part of the state handed to the kernel's painter, so gaining or losing it
        // needs a repaint.
        Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent &inEvent) {
            Refresh();
            inEvent.Skip();
        });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent &inEvent) {
            Refresh();
            inEvent.Skip();
        });
    }

    // A disabled button is passed over when the focus moves.
    bool AcceptsFocus() const override { return IsEnabled(); }

protected:
    // The button has no content the toolkit could measure, so the size from the table, set as the
    // minimum in the constructor, also serves as the best size.
    wxSize DoGetBestSize() const override { return GetMinSize(); }

private:
    void onPaint(wxPaintEvent &);
    void clicked();

    KorvaDialog *mDialog;
    bool mPressed = false;
};

// A dialog that reports to the kernel through a table of callbacks. The constructor builds all
// controls, the kernel's init callback then fills them in, and prepare() fixes the size before the
// dialog is shown. Most callbacks receive this object's address, which is also the handle the gui_
// functions take.
class KorvaDialog : public wxDialog {
public:
    // Walks the control table once, keeping a stack of open containers. Only the address of
    // inEvents is kept, so the callback table must stay valid until forget() has run.
    KorvaDialog(const T_DialogResource &inResource, const T_DialogEvents &inEvents, bool inModal)
        : wxDialog(dialogs_Owner(), wxID_ANY, wxString::FromUTF8(inResource.mCaption),
                   wxDefaultPosition, wxDefaultSize,
                   (inResource.mStyle & kDialogSplash) != 0
                       ? wxBORDER_SIMPLE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR
                       : wxDEFAULT_DIALOG_STYLE),
          mEvents(&inEvents), mModal(inModal), mSplash((inResource.mStyle & kDialogSplash) != 0) {
        auto *column = new wxBoxSizer(wxVERTICAL);
        auto *buttons = new wxBoxSizer(wxHORIZONTAL);
        // The root container stays at the bottom of the stack for the whole walk, so a stack size
        // of 1 means the walk is at the dialog's top level.
        mContainers.push_back(Container{this, new wxGridBagSizer(kDialogGap, kDialogGap)});
        // The control that follows an icon joins the icon's row even without the same-row flag,
        // which puts a message beside its picture.
        bool afterIcon = false;
        // Tells whether the previous control was a radio button. The first of a run starts a new
        // exclusive set, so with radio, radio, edit, radio the last one stands in a set of its
        // own.
        bool afterRadio = false;
        for (int32_t i = 0; i < inResource.mCount; i++) {
            const T_DialogControl &control = inResource.mControls[i];
            // An end entry closes the innermost group or panel. One too many is ignored, because
            // the root container must stay.
            if (control.mKind == kControlEnd) {
                if (mContainers.size() > 1)
                    closeContainer();
                afterRadio = false;
                continue;
            }
            bool sameRow = afterIcon || (control.mFlags & kLayoutSameRow) != 0;
            // This reference goes stale as soon as another container is pushed below, so place()
            // has to finish with it first.
            Container &container = mContainers.back();
            // Top-level push buttons leave the grid for a right-aligned row at the bottom. Those
            // in a group or panel, on a splash, flagged for the same row or right after an icon
            // stay in the grid.
            if (control.mKind == kControlButton && mContainers.size() == 1 && !sameRow &&
                !mSplash) {
                buttons->Add(createControl(control, this, false), 0, wxALL, kDialogGap);
                afterIcon = afterRadio = false;
                continue;
            }
            wxWindow *window = createControl(control, container.mParent,
                                             control.mKind == kControlRadio && !afterRadio);
            place(container, window, control, sameRow);
            afterIcon = control.mKind == kControlIcon;
            afterRadio = control.mKind == kControlRadio;
            // A group's controls are children of its static box and sit in a grid inside the box's
            // sizer. That sizer joins the outer grid only when the group is closed.
            if (control.mKind == kControlGroup) {
                auto *box = static_cast<wxStaticBox *>(window);
                auto *grid = new wxGridBagSizer(kDialogGap, kDialogGap);
                auto *boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
                boxSizer->Add(grid, 1, wxEXPAND | wxALL, kDialogGap);
                mContainers.push_back(Container{box, grid, boxSizer});
                afterRadio = false;
            } else if (control.mKind == kControlPanel) {
                // A panel is an ordinary window that place() has already put in the outer grid, so
                // its inner grid simply becomes its own sizer.
                auto *grid = new wxGridBagSizer(kDialogGap, kDialogGap);
                window->SetSizer(grid);
                mContainers.push_back(Container{window, grid});
                afterRadio = false;
            }
        }
        // Groups and panels the table left open are closed here, so the missing end entries at the
        // end of a table do no harm.
        while (mContainers.size() > 1)
            closeContainer();
        finish(mContainers.back());
        column->Add(mContainers.back().mGrid, 1, wxEXPAND | wxALL, 2 * kDialogGap);
        // Only a button row that holds something is handed to the column sizer, which then owns
        // it. An empty one has no owner and is deleted.
        if (!buttons->IsEmpty())
            column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kDialogGap);
        else
            delete buttons;
        // Sized once the kernel has initialised it (prepare): a pane it hides takes no room.
        SetSizer(column);
        SetAffirmativeId(1);
        SetEscapeId(2);
        // The control with id 1 may be absent or of another kind, such as one the kernel paints,
        // and then there is no default button.
        if (auto *ok = dynamic_cast<wxButton *>(FindWindow(1)))
            ok->SetDefault();
        // The hook sees keys before the focused control does, which lets Escape and the kernel's
        // key callback come first.
        Bind(wxEVT_CHAR_HOOK, &KorvaDialog::onCharHook, this);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent &inEvent) {
            // The kernel decides, as after a press on Cancel.
            inEvent.Veto();
            notify(2, kNotifyClick);
        });
        // This comes after all controls exist, because the presses are bound on each child found
        // at this moment.
        if (mSplash)
            notifyPresses(this);
    }

    ~KorvaDialog() override { forget(); }

    // Tells the kernel once that the dialog is gone and cuts the link. gui_EndDialog calls this
    // early for a modeless dialog; the destructor's second call then finds mEvents null and does
    // nothing.
    void forget() {
        if (mEvents != nullptr)
            mEvents->mDestroyed(this);
        mEvents = nullptr;
    }

    bool isModal() const { return mModal; }
    bool isSplash() const { return mSplash; }

    // All control events pass through here. After forget() they are dropped, so a dialog waiting
    // to be deleted can no longer call the kernel.
    void notify(int32_t inId, int32_t inCode) {
        if (mEvents != nullptr)
            mEvents->mCommand(this, inId, inCode);
    }

    // Wraps the paint context in a canvas of the button's client size for the kernel to draw on.
    // Without a mDrawItem callback nothing is drawn.
    void draw(OwnerDrawnButton *inButton, wxDC &ioDc, int32_t inState) {
        wxSize size = inButton->GetClientSize();
        GuiCanvas canvas(ioDc, size.x, size.y, nullptr);
        if (mEvents != nullptr && mEvents->mDrawItem != nullptr)
            mEvents->mDrawItem(this, inButton->GetId(), &canvas, size.x, size.y, inState);
    }

    // Looks up the flags createControl() saved from the table, because the toolkit's lists are
    // made without a sort style and gui_ListInsert does the ordering itself.
    bool sorted(int32_t inId) const {
        auto found = mFlags.find(inId);
        return found != mFlags.end() && (found->second & kControlSorted) != 0;
    }

    // Records the state and moves the bar to match. An id that is not a scroll bar of this dialog
    // is ignored and leaves no record.
    void setScroll(int32_t inId, const T_ScrollState &inState) {
        auto *bar = dynamic_cast<wxScrollBar *>(FindWindow(inId));
        if (bar == nullptr)
            return;
        mScroll[inId] = inState;
        gui_SetScrollBar(bar, inState);
    }

    // Returns 0 and leaves outState alone when no scroll bar has this id. The answer is the last
    // state set, not what the bar shows during a drag.
    int getScroll(int32_t inId, T_ScrollState &outState) const {
        auto found = mScroll.find(inId);
        if (found == mScroll.end())
            return 0;
        outState = found->second;
        return 1;
    }

    // A group shown or hidden (a collapsible pane): a dialog on the screen fits what it then
    // shows, keeping its width when it narrows; one not shown yet is sized when it is prepared.
    void showGroup(wxStaticBox *ioBox, bool inShow) {
        ioBox->Show(inShow);
        // The box's containing sizer is the frame around its grid. Hiding that, found recursively
        // from the dialog's sizer, gives up the group's room as well as the box.
        if (wxSizer *frame = ioBox->GetContainingSizer(); frame != nullptr && GetSizer() != nullptr)
            GetSizer()->Show(frame, inShow, true);
        if (!IsShown()) {
            Layout();
            return;
        }
        InvalidateBestSize();
        // The old minimum belongs to the earlier layout, so it is dropped before the new best size
        // is measured and made the minimum.
        SetMinSize(wxDefaultSize);
        wxSize best = GetBestSize();
        SetMinSize(best);
        // The width only grows while the height follows the content. With a best size of 300 by
        // 200, a dialog of 400 by 350 becomes 400 by 200.
        SetSize(std::max(best.x, GetSize().x), best.y);
    }

    // The size of what the dialog shows once initialised, before it is shown.
    void prepare() { GetSizer()->SetSizeHints(this); }

    // A control whose content changed size: the dialog grows when it no longer fits.
    void relayout() {
        // Unlike showGroup(), this never shrinks the dialog. With a best size of 320 by 180, a
        // dialog of 300 by 200 becomes 320 by 200.
        Layout();
        wxSize best = GetBestSize();
        wxSize size = GetSize();
        if (best.x > size.x || best.y > size.y)
            SetSize(std::max(best.x, size.x), std::max(best.y, size.y));
    }

private:
    // One open level of the layout: the window that parents its controls, and the grid that places
    // them. mBox stays null for the root and for panels, and closeContainer() tells groups apart
    // by it.
    struct Container {
        wxWindow *mParent;
        wxGridBagSizer *mGrid;
        wxStaticBoxSizer *mBox = nullptr; // the group's frame around the grid
        // Starts at -1, so the first control opens row 0 even when it is flagged to share a row.
        int mRow = -1;
        int mColumn = 0;
        // Per row, its items and whether each one stretches.
        std::vector<std::vector<std::pair<wxGBSizerItem *, bool>>> mRows = {};
    };

    // Prefers the top-level window of whatever is active, so a dialog opened from another dialog
    // sits above it. It is static because it runs while the base class is being built, before the
    // members exist.
    static wxWindow *dialogs_Owner() {
        wxWindow *active = wxGetActiveWindow();
        return active != nullptr ? wxGetTopLevelParent(active) : gui_MainFrame();
    }

    // Puts a control in the next cell: one column on for a shared row, otherwise column 0 of a new
    // row. A group only reserves its cell here, with a null item that closeContainer() fills in.
    void place(Container &ioContainer, wxWindow *inWindow, const T_DialogControl &inControl,
               bool inSameRow) {
        if (!inSameRow || ioContainer.mRow < 0) {
            ioContainer.mRow++;
            ioContainer.mColumn = 0;
            ioContainer.mRows.emplace_back();
        } else {
            ioContainer.mColumn++;
        }
        bool stretches = dialogs_Stretches(inControl);
        int flags =
            stretches ? static_cast<int>(wxEXPAND) : static_cast<int>(wxALIGN_CENTER_VERTICAL);
        wxGBSizerItem *item =
            inControl.mKind == kControlGroup
                ? nullptr
                : static_cast<wxGBSizerItem *>(ioContainer.mGrid->Add(
                      inWindow, wxGBPosition(ioContainer.mRow, ioContainer.mColumn), wxDefaultSpan,
                      flags));
        // A group's frame takes its place once its controls are in.
        if (inControl.mKind == kControlGroup)
            mPendingGroups.push_back(
                {&ioContainer - mContainers.data(), ioContainer.mRow, ioContainer.mColumn});
        ioContainer.mRows.back().push_back({item, stretches});
    }

    // Closes the innermost container. It works on a copy, because the stack entry is gone after
    // the pop while the grid it points to lives on.
    void closeContainer() {
        Container closed = mContainers.back();
        mContainers.pop_back();
        finish(closed);
        // A panel was added to the outer grid when it was created, so nothing is left to place.
        if (closed.mBox == nullptr)
            return;
        // The group's frame goes where the group stood in the container around it.
        T_PendingGroup pending = mPendingGroups.back();
        // Groups nest, so the last one pending is always the one being closed.
        mPendingGroups.pop_back();
        Container &outer = mContainers[static_cast<size_t>(pending.mContainer)];
        auto *item = static_cast<wxGBSizerItem *>(outer.mGrid->Add(
            closed.mBox, wxGBPosition(pending.mRow, pending.mColumn), wxDefaultSpan, wxEXPAND));
        // Groups further left in the row are already closed and have their items, so the first
        // null entry belongs to this group. Filling it before the outer container is finished lets
        // finish() span a group that stands alone.
        for (auto &entry : outer.mRows[static_cast<size_t>(pending.mRow)])
            if (entry.first == nullptr) {
                entry.first = item;
                break;
            }
    }

    // A row's lone control spans the widest row; the columns of stretching controls grow.
    static void finish(Container &ioContainer) {
        // Needs all rows of the container to be complete, since the widest row sets the number of
        // columns. No row is made growable, so spare height is not shared out among the rows.
        size_t columns = 1;
        for (const auto &row : ioContainer.mRows)
            columns = std::max(columns, row.size());
        std::vector<bool> growable(columns, false);
        for (auto &row : ioContainer.mRows) {
            // With a lone edit above a label and an edit, there are two columns: the lone edit
            // spans both, and only column 1 grows, for the second edit. A spanning control does
            // not make a column grow itself, or the label's column would widen too.
            if (row.size() == 1 && columns > 1 && row[0].first != nullptr)
                row[0].first->SetSpan(wxGBSpan(1, static_cast<int>(columns)));
            else
                for (size_t column = 0; column < row.size(); column++)
                    growable[column] = growable[column] || row[column].second;
        }
        for (size_t column = 0; column < columns; column++)
            if (growable[column])
                ioContainer.mGrid->AddGrowableCol(column);
    }

    // Creates the control and ties its events to notify(), with the id copied into each handler.
    // Placing it is left to the caller. The parent owns the returned window.
    wxWindow *createControl(const T_DialogControl &inControl, wxWindow *inParent,
                            bool inFirstRadio) {
        wxString text = wxString::FromUTF8(inControl.mText != nullptr ? inControl.mText : "");
        int32_t id = inControl.mId;
        // Kept for sorted(). If two controls share an id, the flags of the later one win.
        mFlags[id] = inControl.mFlags;
        switch (inControl.mKind) {
        case kControlEdit: {
            auto *edit = new wxTextCtrl(inParent, id, text, wxDefaultPosition,
                                        dialogs_Size(inControl, -1, -1));
            // Bound after creation, so the initial text from the table is not reported to the
            // kernel as a change.
            edit->Bind(wxEVT_TEXT, [this, id](wxCommandEvent &) { notify(id, kNotifyChange); });
            // The focus events are skipped after the report because the native edit control needs
            // them too, for its caret among other things.
            edit->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent &inEvent) {
                notify(id, kNotifyFocus);
                inEvent.Skip();
            });
            edit->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent &inEvent) {
                notify(id, kNotifyBlur);
                inEvent.Skip();
            });
            return edit;
        }
        case kControlButton: {
            auto *button = new wxButton(inParent, id, text, wxDefaultPosition,
                                        dialogs_Size(inControl, -1, -1));
            // The event is not skipped, so it never reaches wxDialog, whose own handling would end
            // the dialog for ids 1 and 2. Closing is left to the kernel.
            button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent &) { notify(id, kNotifyClick); });
            return button;
        }
        case kControlCheck: {
            auto *check = new wxCheckBox(inParent, id, text);
            check->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent &) { notify(id, kNotifyClick); });
            return check;
        }
        case kControlRadio: {
            // wxRB_GROUP starts a new exclusive set, and the radio buttons created after it
            // without the style belong to that set.
            auto *radio = new wxRadioButton(inParent, id, text, wxDefaultPosition, wxDefaultSize,
                                            inFirstRadio ? wxRB_GROUP : 0);
            radio->Bind(wxEVT_RADIOBUTTON,
                        [this, id](wxCommandEvent &) { notify(id, kNotifyClick); });
            return radio;
        }
        case kControlList:
        case kControlMultiList: {
            long style = inControl.mKind == kControlList ? wxLB_SINGLE : wxLB_EXTENDED;
            // The list starts empty; the kernel fills it through gui_SetListItems or
            // gui_ListInsert. Without a height in the table it is 120 pixels high.
            auto *list =
                new wxListBox(inParent, id, wxDefaultPosition, dialogs_Size(inControl, -1, 120), 0,
                              nullptr, style | wxLB_HSCROLL);
            list->Bind(wxEVT_LISTBOX, [this, id](wxCommandEvent &) { notify(id, kNotifySelect); });
            list->Bind(wxEVT_LISTBOX_DCLICK,
                       [this, id](wxCommandEvent &) { notify(id, kNotifyDoubleClick); });
            return list;
        }
        case kControlDropDown: {
            auto *choice =
                new wxChoice(inParent, id, wxDefaultPosition, dialogs_Size(inControl, -1, -1));
            choice->Bind(wxEVT_CHOICE, [this, id](wxCommandEvent &) { notify(id, kNotifySelect); });
            return choice;
        }
        case kControlIcon:
            // An icon's text is its number in decimal and is read directly, so the table must
            // supply it.
            return new wxStaticBitmap(inParent, id, dialogs_Icon(atoi(inControl.mText)));
        case kControlGroup:
            return new wxStaticBox(inParent, id, text);
        case kControlPanel:
            return new wxPanel(inParent, id);
        case kControlScrollBar: {
            bool vertical = (inControl.mFlags & kControlVertical) != 0;
            auto *bar =
                new wxScrollBar(inParent, id, wxDefaultPosition, dialogs_Size(inControl, -1, -1),
                                vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL);
            gui_BindScrollRequests(bar, [this, id](int32_t inRequest, int32_t inThumb) {
                onScroll(id, inRequest, inThumb);
            });
            // A starting state is recorded at once, so getScroll() succeeds before the kernel has
            // set anything. setScroll() can already find the bar, which became a child of the
            // dialog when it was created.
            mScroll[id] = T_ScrollState{0, 0, 1, 0};
            setScroll(id, mScroll[id]);
            return bar;
        }
        case kControlOwnerDraw:
            // 40 by 20 is used when the table gives no size, since the content is known only to
            // the kernel's painter.
            return new OwnerDrawnButton(inParent, this, id, dialogs_Size(inControl, 40, 20));
        case kControlNote:
            // A read-only text box that reports no events. It is still a wxTextCtrl, so
            // gui_SetControlText and the edit selection functions work on it.
            return new wxTextCtrl(inParent, id, text, wxDefaultPosition,
                                  dialogs_Size(inControl, 360, 100),
                                  wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
        case kControlLink: {
            // The address is the kernel's: the control only reports the click.
            auto *link = new wxGenericHyperlinkCtrl(inParent, id, text, "about:blank");
            // Handling the event without skipping it also keeps the control from opening its
            // placeholder address in a browser.
            link->Bind(wxEVT_HYPERLINK,
                       [this, id](wxHyperlinkEvent &) { notify(id, kNotifyClick); });
            return link;
        }
        case kControlPicture: {
            // The text of a picture is its SVG source, drawn to fit this size, 64 by 64 unless the
            // table says otherwise.
            wxSize size = dialogs_Size(inControl, 64, 64);
            return new wxStaticBitmap(inParent, id, wxBitmapBundle::FromSVG(inControl.mText, size),
                                      wxDefaultPosition, size);
        }
        default:
            // Kinds without a case of their own become plain text.
            return new wxStaticText(inParent, id, text);
        }
    }

    // The kernel owns the position: the bar goes back to it (the thumb follows a drag), and the
    // kernel moves it.
    void onScroll(int32_t inId, int32_t inRequest, int32_t inThumb) {
        // A copy, because the kernel's callback may set a new state while the request is being
        // reported.
        const T_ScrollState state = mScroll[inId];
        // While the thumb is being dragged the bar is left alone, or it would jump back under the
        // user's pointer.
        if (inRequest != kScrollThumbTrack)
            setScroll(inId, state);
        // The bar counts from 0 and the kernel from mMin, so a thumb at 5 with mMin 10 is reported
        // as 15.
        if (mEvents != nullptr && mEvents->mScroll != nullptr)
            mEvents->mScroll(this, inId, inRequest, inThumb + state.mMin);
    }

    // A splash reports any press, on it or on any of its controls.
    void notifyPresses(wxWindow *inWindow) {
        // Presses are reported under id 0, whichever control was hit, and with any of the three
        // buttons. They are not skipped, so the report takes the place of the control's usual
        // response.
        for (const wxEventTypeTag<wxMouseEvent> &type :
             {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN})
            inWindow->Bind(type, [this](wxMouseEvent &) { notify(0, kNotifyClick); });
        for (wxWindow *child : inWindow->GetChildren())
            notifyPresses(child);
    }

    // Escape presses Cancel; a printable key that no edit box takes goes to the dialog's key
    // callback first.
    void onCharHook(wxKeyEvent &inEvent) {
        if (inEvent.GetKeyCode() == WXK_ESCAPE) {
            notify(2, kNotifyClick);
            return;
        }
        // GetUnicodeKey() gives 0 for keys without a character, such as the arrows, so the test
        // for 32 or more leaves them out along with the control characters.
        wxChar key = inEvent.GetUnicodeKey();
        bool inEdit = dynamic_cast<wxTextCtrl *>(FindFocus()) != nullptr;
        // HasAnyModifiers() counts Shift as well, so shifted keys take the normal route. The key
        // callback is asked last, and only a nonzero answer from it consumes the key.
        if (!inEdit && key >= 32 && key != WXK_DELETE && !inEvent.HasAnyModifiers() &&
            mEvents != nullptr && mEvents->mKey(this, static_cast<int32_t>(key)))
            return;
        inEvent.Skip();
    }

    // The cell a group will fill once it is closed. The container is held as an index because
    // pushing onto mContainers can move its entries and would leave a pointer dangling.
    struct T_PendingGroup {
        ptrdiff_t mContainer;
        int mRow;
        int mColumn;
    };

    // Not owned. Null once forget() has run, so whatever calls the kernel checks it first.
    const T_DialogEvents *mEvents;
    bool mModal;
    bool mSplash;
    // Used only while the constructor runs. Afterwards just the root container is left, and no
    // group is pending.
    std::vector<Container> mContainers;
    std::vector<T_PendingGroup> mPendingGroups;
    std::map<int32_t, int32_t> mFlags;
    // The scroll states as the kernel last set them. They, not the bars, are what counts.
    std::map<int32_t, T_ScrollState> mScroll;
};

void OwnerDrawnButton::onPaint(wxPaintEvent &) {
    wxAutoBufferedPaintDC dc(this);
    // The state is a set of bits, so a button can be both pressed and focused. It is worked out
    // afresh for each paint, which is why changes elsewhere only need a Refresh().
    int32_t state = (mPressed ? kDrawPressed : 0) | (HasFocus() ? kDrawFocus : 0) |
                    (IsEnabled() ? 0 : kDrawDisabled);
    mDialog->draw(this, dc, state);
}

// Mouse and space key both end here, and a disabled button reports nothing.
void OwnerDrawnButton::clicked() {
    if (IsEnabled())
        mDialog->notify(GetId(), kNotifyClick);
}

void dialogs_Centre(wxDialog *ioDialog) {
    wxFrame *frame = gui_MainFrame();
    if (frame == nullptr) {
        ioDialog->CentreOnScreen();
        return;
    }
    // With the frame at 100, 50 and 800 by 600 in size, a dialog of 400 by 300 goes to 300, 200.
    // One 1200 wide would start at -100 and is moved to 0.
    wxRect area = frame->GetRect();
    wxSize size = ioDialog->GetSize();
    // A dialog taller or wider than the main window keeps its caption on the screen.
    ioDialog->Move(std::max(area.x + (area.width - size.x) / 2, 0),
                   std::max(area.y + (area.height - size.y) / 2, 0));
}

// The handle must be a KorvaDialog pointer turned directly into void *. A base class pointer to
// the same dialog need not hold the same address.
KorvaDialog *dialogs_Of(void *inDialog) {
    return static_cast<KorvaDialog *>(inDialog);
}

// Searches the dialog's children at any depth, so controls inside groups and panels are found too.
// Gives null when no window has the id.
wxWindow *dialogs_Control(void *inDialog, int32_t inId) {
    return dialogs_Of(inDialog)->FindWindow(inId);
}

// Lists and drop-downs alike.
wxItemContainer *dialogs_Items(void *inDialog, int32_t inId) {
    // The list classes inherit from wxItemContainer beside wxWindow, so the cast goes across and
    // has to be dynamic. A missing control or one of another kind gives null.
    return dynamic_cast<wxItemContainer *>(dialogs_Control(inDialog, inId));
}

} // namespace

// Builds the dialog, lets the kernel initialise it, then blocks in ShowModal() until gui_EndDialog
// supplies the result. If the init callback refuses, the dialog is never shown and the result is
// 0.
int32_t gui_RunModalDialog(const T_DialogResource *inResource, const T_DialogEvents *inEvents,
                           int inCentre) {
    auto *dialog = new KorvaDialog(*inResource, *inEvents, true);
    int32_t result = 0;
    if (inEvents->mInit(dialog)) {
        // Sizing follows the init callback, which may set texts or hide groups, and comes before
        // centring, which needs the final size.
        dialog->prepare();
        if (inCentre)
            dialogs_Centre(dialog);
        result = dialog->ShowModal();
    }
    // Not Destroy(): its delay would leave the kernel's record of it on the stack.
    delete dialog;
    return result;
}

// Returns while the dialog is still open, so the callback table must outlive this call. Returns
// null if the init callback refuses.
void *gui_CreateModelessDialog(const T_DialogResource *inResource, const T_DialogEvents *inEvents) {
    auto *dialog = new KorvaDialog(*inResource, *inEvents, false);
    if (!inEvents->mInit(dialog)) {
        dialog->Destroy();
        return nullptr;
    }
    dialog->prepare();
    // Only a splash is placed here; others go where the system puts them unless gui_PlaceDialog
    // moves them.
    if (dialog->isSplash())
        dialog->CentreOnScreen();
    dialog->Show();
    return dialog;
}

// For a modal dialog this only ends the loop in gui_RunModalDialog, which then deletes it. A
// modeless one is given up here: inResult is not used, and the handle must not be used again.
void gui_EndDialog(void *inDialog, int32_t inResult) {
    KorvaDialog *dialog = dialogs_Of(inDialog);
    // EndModal hides a modal dialog itself (hiding it first would end it as cancelled).
    if (dialog->isModal()) {
        dialog->EndModal(inResult);
        return;
    }
    dialog->Hide();
    // Its record leaves the stack now, not when the toolkit gets round to deleting it.
    dialog->forget();
    dialog->Destroy();
}

void gui_GetDialogSize(void *inDialog, int32_t *outWidth, int32_t *outHeight) {
    wxSize size = dialogs_Of(inDialog)->GetSize();
    *outWidth = size.x;
    *outHeight = size.y;
}

void gui_PlaceDialog(void *inDialog, int32_t inLeft, int32_t inTop) {
    dialogs_Of(inDialog)->Move(gui_ClientToScreen(inLeft, inTop));
}

void gui_RaiseDialog(void *inDialog) {
    KorvaDialog *dialog = dialogs_Of(inDialog);
    dialog->Raise();
    dialog->SetFocus();
}

void gui_SetControlText(void *inDialog, int32_t inId, const char *inText) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    wxString text = wxString::FromUTF8(inText);
    if (auto *edit = dynamic_cast<wxTextCtrl *>(control)) {
        // ChangeValue() sends no text event, so text set by the kernel does not come back to it as
        // kNotifyChange.
        edit->ChangeValue(text);
        return;
    }
    if (control == nullptr)
        return;
    control->SetLabel(text);
    // The cached best size belongs to the old label. Without dropping it, relayout() could measure
    // the dialog as if nothing had changed.
    control->InvalidateBestSize();
    dialogs_Of(inDialog)->relayout();
}

// Returns the full UTF-8 length in bytes, or -1 for a missing control. A result of inSize or more
// means the text was cut: with inSize 4, a six-byte text leaves 3 bytes and the terminator but
// still returns 6.
int32_t gui_GetControlText(void *inDialog, int32_t inId, char *outText, int32_t inSize) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    if (control == nullptr)
        return -1;
    wxString value;
    if (auto *edit = dynamic_cast<wxTextCtrl *>(control))
        value = edit->GetValue();
    else if (auto *choice = dynamic_cast<wxChoice *>(control))
        value = choice->GetStringSelection();
    else
        value = control->GetLabel();
    // The buffer may point into value, so value has to stay alive and unchanged until the copy is
    // made.
    wxScopedCharBuffer text = value.utf8_str();
    snprintf(outText, static_cast<size_t>(inSize), "%s", text.data());
    return static_cast<int32_t>(text.length());
}

void gui_SetControlState(void *inDialog, int32_t inId, int32_t inState, int32_t inValue) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    if (control == nullptr)
        return;
    switch (inState) {
    case kStateEnabled:
        control->Enable(inValue != 0);
        // A link keeps its colours when disabled: it shows grey instead.
        if (auto *link = dynamic_cast<wxGenericHyperlinkCtrl *>(control))
            link->SetNormalColour(inValue != 0 ? wxColour(0, 0, 255) : wxColour(128, 128, 128));
        break;
    case kStateShown:
        // A group needs its frame hidden too and the dialog fitted again, which showGroup() does.
        // Other controls only cause a new layout at the same dialog size.
        if (auto *box = dynamic_cast<wxStaticBox *>(control)) {
            dialogs_Of(inDialog)->showGroup(box, inValue != 0);
            break;
        }
        control->Show(inValue != 0);
        dialogs_Of(inDialog)->Layout();
        break;
    case kStateChecked:
        // Setting the value from code sends no event, so the kernel gets no click notice for its
        // own change.
        if (auto *check = dynamic_cast<wxCheckBox *>(control))
            check->SetValue(inValue != 0);
        else if (auto *radio = dynamic_cast<wxRadioButton *>(control))
            radio->SetValue(inValue != 0);
        break;
    case kStateFocus:
        control->SetFocus();
        break;
    case kStateSelection:
        if (auto *items = dynamic_cast<wxItemContainerImmutable *>(control)) {
            // An index outside the list, such as -1, clears the selection.
            if (inValue >= 0 && inValue < static_cast<int32_t>(items->GetCount()))
                items->SetSelection(inValue);
            else
                items->SetSelection(wxNOT_FOUND);
        }
        break;
    case kStateIcon:
        if (auto *icon = dynamic_cast<wxStaticBitmap *>(control))
            icon->SetBitmap(dialogs_Icon(inValue));
        break;
    case kStateRedraw:
        // Freeze() calls nest, so the IsFrozen() tests keep repeated requests from piling up: one
        // request to redraw undoes any number of requests to stop.
        if (inValue == 0 && !control->IsFrozen()) {
            control->Freeze();
        } else if (inValue != 0 && control->IsFrozen()) {
            control->Thaw();
            control->Refresh();
        }
        break;
    case kStateRepaint:
        // Refresh() only marks the area for painting; Update() paints it before returning, without
        // waiting for the event loop.
        control->Refresh(true);
        control->Update();
        break;
    default:
        break;
    }
}

int32_t gui_GetControlState(void *inDialog, int32_t inId, int32_t inState) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    // Index 0 is a real selection, so a missing control answers -1 there and 0 for the other
    // states.
    if (control == nullptr)
        return inState == kStateSelection ? -1 : 0;
    switch (inState) {
    case kStateEnabled:
        // IsEnabled() also takes the parents into account, while IsShown() below tells only the
        // control's own setting. A control can thus count as shown inside a hidden group.
        return control->IsEnabled();
    case kStateShown:
        return control->IsShown();
    case kStateChecked:
        if (auto *check = dynamic_cast<wxCheckBox *>(control))
            return check->GetValue();
        if (auto *radio = dynamic_cast<wxRadioButton *>(control))
            return radio->GetValue();
        return 0;
    case kStateSelection: {
        auto *items = dynamic_cast<wxItemContainerImmutable *>(control);
        return items != nullptr ? items->GetSelection() : -1;
    }
    default:
        return 0;
    }
}

void gui_SetControlFont(void *inDialog, int32_t inId, const T_FontSpec *inFont) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    if (control == nullptr)
        return;
    // The height is in pixels, and a width of 0 lets the system choose the width that goes with
    // it.
    wxFont font(wxFontInfo(wxSize(0, inFont->mHeight))
                    .FaceName(wxString::FromUTF8(inFont->mFamily))
                    .Weight(inFont->mWeight)
                    .Italic(inFont->mItalic != 0));
    control->SetFont(font);
    // A new font changes the room the text needs, so the dialog is measured again and grows if it
    // must.
    control->InvalidateBestSize();
    dialogs_Of(inDialog)->relayout();
}

void gui_SetListItems(void *inDialog, int32_t inId, const char *const *inItems, int32_t inCount) {
    wxItemContainer *items = dialogs_Items(inDialog, inId);
    if (items == nullptr)
        return;
    // The old entries go first, then each new one passes through gui_ListInsert, so a sorted list
    // comes out in order whatever the order of inItems.
    items->Clear();
    for (int32_t i = 0; i < inCount; i++)
        gui_ListInsert(inDialog, inId, -1, inItems[i]);
}

int32_t gui_ListInsert(void *inDialog, int32_t inId, int32_t inIndex, const char *inText) {
    wxItemContainer *items = dialogs_Items(inDialog, inId);
    if (items == nullptr)
        return -1;
    wxString text = wxString::FromUTF8(inText);
    int32_t count = static_cast<int32_t>(items->GetCount());
    // An index that is negative or past the end appends.
    int32_t at = inIndex >= 0 && inIndex <= count ? inIndex : count;
    if (dialogs_Of(inDialog)->sorted(inId)) {
        at = 0;
        // In a sorted list inIndex is ignored, and a new entry goes after its equals. Adding
        // "banana" to apple, Banana, cherry passes the first two and lands at 2. This relies on
        // the entries already being in order.
        while (at < count && items->GetString(static_cast<unsigned>(at)).CmpNoCase(text) <= 0)
            at++;
    }
    return items->Insert(text, static_cast<unsigned>(at));
}

int gui_ListDelete(void *inDialog, int32_t inId, int32_t inIndex) {
    wxItemContainer *items = dialogs_Items(inDialog, inId);
    if (items == nullptr || inIndex < 0 || inIndex >= static_cast<int32_t>(items->GetCount()))
        return 0;
    items->Delete(static_cast<unsigned>(inIndex));
    return 1;
}

int32_t gui_ListCount(void *inDialog, int32_t inId) {
    wxItemContainer *items = dialogs_Items(inDialog, inId);
    return items != nullptr ? static_cast<int32_t>(items->GetCount()) : -1;
}

int32_t gui_ListGetText(void *inDialog, int32_t inId, int32_t inIndex, char *outText,
                        int32_t inSize) {
    wxItemContainer *items = dialogs_Items(inDialog, inId);
    // A bad index or a control without entries gives -1, which keeps it apart from an empty entry,
    // whose length is 0.
    if (items == nullptr || inIndex < 0 || inIndex >= static_cast<int32_t>(items->GetCount()))
        return -1;
    // The buffer may point into the string: the string lives as long as it.
    wxString entry = items->GetString(static_cast<unsigned>(inIndex));
    wxScopedCharBuffer text = entry.utf8_str();
    snprintf(outText, static_cast<size_t>(inSize), "%s", text.data());
    return static_cast<int32_t>(text.length());
}

void gui_ListSelect(void *inDialog, int32_t inId, int32_t inIndex, int inSelect) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    if (auto *list = dynamic_cast<wxListBox *>(control)) {
        // In a multiple list this changes one entry and leaves the others as they are; an index
        // out of range does nothing.
        if (inIndex >= 0 && inIndex < static_cast<int32_t>(list->GetCount()))
            list->SetSelection(inIndex, inSelect != 0);
    } else if (auto *choice = dynamic_cast<wxChoice *>(control)) {
        // A drop-down has one choice at most, so deselecting matters only when it names the
        // current entry. Any other entry leaves the choice alone.
        if (inSelect)
            choice->SetSelection(inIndex);
        else if (choice->GetSelection() == inIndex)
            choice->SetSelection(wxNOT_FOUND);
    }
}

int gui_ListIsSelected(void *inDialog, int32_t inId, int32_t inIndex) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    if (auto *list = dynamic_cast<wxListBox *>(control))
        return inIndex >= 0 && inIndex < static_cast<int32_t>(list->GetCount()) &&
               list->IsSelected(inIndex);
    // An empty choice reports -1, so the test for a negative index keeps -1 from counting as
    // selected.
    if (auto *choice = dynamic_cast<wxChoice *>(control))
        return inIndex >= 0 && choice->GetSelection() == inIndex;
    return 0;
}

void gui_GetEditSelection(void *inDialog, int32_t inId, int32_t *outStart, int32_t *outEnd) {
    auto *edit = dynamic_cast<wxTextCtrl *>(dialogs_Control(inDialog, inId));
    // The outputs are left untouched when the control is not a text box, so the caller should set
    // them beforehand.
    if (edit == nullptr)
        return;
    long start = 0;
    long end = 0;
    edit->GetSelection(&start, &end);
    *outStart = static_cast<int32_t>(start);
    *outEnd = static_cast<int32_t>(end);
}

void gui_SelectEditText(void *inDialog, int32_t inId, int32_t inStart, int32_t inEnd) {
    auto *edit = dynamic_cast<wxTextCtrl *>(dialogs_Control(inDialog, inId));
    if (edit == nullptr)
        return;
    // The focus comes first because gaining it can change the selection on some platforms. A
    // negative end means the end of the text, so 0 and -1 select everything.
    edit->SetFocus();
    edit->SetSelection(inStart, inEnd < 0 ? edit->GetLastPosition() : inEnd);
}

void gui_SetControlScroll(void *inDialog, int32_t inId, const T_ScrollState *inState) {
    dialogs_Of(inDialog)->setScroll(inId, *inState);
}

int gui_GetControlScroll(void *inDialog, int32_t inId, T_ScrollState *outState) {
    return dialogs_Of(inDialog)->getScroll(inId, *outState);
}

// Returns 1 when the user accepts. On cancel it returns 0 and writes nothing, not even to the
// custom colours.
int gui_ChooseColor(uint32_t inColor, uint32_t *ioCustom, uint32_t *outColor) {
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(canvas_Colour(inColor));
    // ioCustom may be null; otherwise it must hold 16 colours, which are read here and updated
    // below.
    for (int i = 0; i < 16 && ioCustom != nullptr; i++)
        data.SetCustomColour(i, canvas_Colour(ioCustom[i]));
    wxWindow *active = wxGetActiveWindow();
    wxColourDialog dialog(active != nullptr ? wxGetTopLevelParent(active) : gui_MainFrame(), &data);
    dialog.CentreOnParent();
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    // Packs red in the lowest byte, then green, then blue. Red 255, green 128 and blue 0 give 255
    // + 128 * 256 = 33023.
    auto value = [](const wxColour &inColour) {
        return static_cast<uint32_t>(inColour.Red()) |
               static_cast<uint32_t>(inColour.Green()) << 8 |
               static_cast<uint32_t>(inColour.Blue()) << 16;
    };
    const wxColourData &chosen = dialog.GetColourData();
    *outColor = value(chosen.GetColour());
    // Slots without a valid colour keep the caller's value.
    for (int i = 0; i < 16 && ioCustom != nullptr; i++)
        if (chosen.GetCustomColour(i).IsOk())
            ioCustom[i] = value(chosen.GetCustomColour(i));
    return 1;
}

int gui_ChooseFont(T_FontChoice *ioFont) {
    wxFontData data;
    // A height below 1 is raised to 1, as a font cannot be made from a pixel height of zero.
    data.SetInitialFont(wxFont(wxFontInfo(wxSize(0, std::max(ioFont->mHeight, 1)))
                                   .FaceName(wxString::FromUTF8(ioFont->mFamily))
                                   .Weight(ioFont->mWeight)
                                   .Italic(ioFont->mItalic != 0)));
    // Effects such as underline and colour are hidden, because none of them is written back to
    // ioFont.
    data.EnableEffects(false);
    data.SetAllowSymbols(false);
    wxWindow *active = wxGetActiveWindow();
    wxFontDialog dialog(active != nullptr ? wxGetTopLevelParent(active) : gui_MainFrame(), data);
    dialog.CentreOnParent();
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    wxFont font = dialog.GetFontData().GetChosenFont();
    if (!font.IsOk())
        return 0;
    // A family name too long for the field is cut to fit, with its terminator. The height goes
    // back in pixels, the unit it came in.
    snprintf(ioFont->mFamily, sizeof ioFont->mFamily, "%s", font.GetFaceName().utf8_str().data());
    ioFont->mHeight = font.GetPixelSize().y;
    ioFont->mWeight = font.GetNumericWeight();
    // Slanted counts as italic too, since any style but normal sets the flag.
    ioFont->mItalic = font.GetStyle() != wxFONTSTYLE_NORMAL;
    return 1;
}
