// The toolkit side of the main window: start-up on a display, the frame with its menu bar,
// accelerators and status bar, and the message loops with their 10 ms timer.
#include <wx/wx.h>

#include <wx/artprov.h>
#include <wx/bmpbndl.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/imagpng.h>

#include <glib-unix.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gui/canvas.h"
#include "gui/gui.h"

namespace {

const T_WindowEvents *sEvents = nullptr;

class KorvaApp : public wxApp {
public:
    bool OnInit() override {
        SetExitOnFrameDelete(false);
        return true;
    }
};

// The toolkit's own bar repaints the whole main window at once for each new text, and a run
// writes its progress text every percent: the text is shown at the next message instead (a run
// looks at its messages every millisecond).
class PromptBar : public wxStatusBar {
public:
    using wxStatusBar::wxStatusBar;

protected:
    void DoUpdateStatusText(int inField) override {
        wxRect part;
        if (GetFieldRect(inField, part))
            Refresh(true, &part);
    }
};

class MainFrame;

// Files dropped on the main window or its client area go to the kernel one by one.
class FileDropTarget : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString &inNames) override {
        if (sEvents->mDropFile == nullptr)
            return false;
        for (const wxString &name : inNames)
            sEvents->mDropFile(name.utf8_str());
        return true;
    }
};
MainFrame *sFrame = nullptr;

// The frame keeps its accelerators itself: they are looked at before the toolkit's own key
// handling, so Alt+F is "Add Formula Trace" and not the File menu's mnemonic.
class MainFrame : public wxFrame {
public:
    MainFrame(const char *inTitle, const T_Placement &inPlacement)
        : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(inTitle),
                  wxPoint(inPlacement.mLeft, inPlacement.mTop),
                  wxSize(inPlacement.mRight - inPlacement.mLeft,
                         inPlacement.mBottom - inPlacement.mTop)) {
        mNormal = GetRect();
        Bind(wxEVT_CLOSE_WINDOW, &MainFrame::onClose, this);
        Bind(wxEVT_SIZE, &MainFrame::onMoveOrSize<wxSizeEvent>, this);
        Bind(wxEVT_MOVE, &MainFrame::onMoveOrSize<wxMoveEvent>, this);
        Bind(wxEVT_CHAR_HOOK, &MainFrame::onKey, this);
        Bind(wxEVT_MENU, [](wxCommandEvent &inEvent) {
            if (!gui_ChooseListedDocument(inEvent.GetId()))
                sEvents->mCommand(inEvent.GetId());
        });
        Bind(wxEVT_MENU_OPEN, [](wxMenuEvent &inEvent) {
            sEvents->mMenuOpening();
            inEvent.Skip();
        });
        // The kernel writes the item's help into the prompt bar in place of the frame's own.
        Bind(wxEVT_MENU_HIGHLIGHT, [](wxMenuEvent &inEvent) {
            sEvents->mMenuHighlight(inEvent.GetMenuId() > 0 ? inEvent.GetMenuId() : 0);
        });
        // The two toolbars above the client area that holds the document windows.
        auto *column = new wxBoxSizer(wxVERTICAL);
        for (wxToolBar *&toolbar : mToolbars) {
            toolbar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
            toolbar->SetToolBitmapSize(wxSize(16, 16));
            // The button under the pointer says what it does in the prompt bar, as its menu
            // item does.
            toolbar->Bind(wxEVT_TOOL_ENTER, [](wxCommandEvent &inEvent) {
                sEvents->mMenuHighlight(inEvent.GetSelection() > 0 ? inEvent.GetSelection() : 0);
            });
            column->Add(toolbar, 0, wxEXPAND);
        }
        wxWindow *client = gui_CreateDocumentClient(this);
        column->Add(client, 1, wxEXPAND);
        SetDropTarget(new FileDropTarget);
        client->SetDropTarget(new FileDropTarget);
        SetSizer(column);
        CreateStatusBar(3);
        int widths[] = {-1, 150, 120};
        GetStatusBar()->SetStatusWidths(3, widths);
        // The progress bar lives in the status bar's second part, hidden until a run shows it.
        mProgress = new wxGauge(GetStatusBar(), wxID_ANY, 100, wxDefaultPosition, wxDefaultSize,
                                wxGA_HORIZONTAL | wxGA_SMOOTH);
        mProgress->Hide();
        GetStatusBar()->Bind(wxEVT_SIZE, [this](wxSizeEvent &inEvent) {
            placeProgress();
            inEvent.Skip();
        });
    }

    void placeProgress() {
        wxRect part;
        if (GetStatusBar()->GetFieldRect(1, part))
            mProgress->SetSize(part.Deflate(1));
    }

    ~MainFrame() override;

    wxStatusBar *OnCreateStatusBar(int inFields, long inStyle, wxWindowID inId,
                                   const wxString &inName) override {
        auto *bar = new PromptBar(this, inId, inStyle, inName);
        bar->SetFieldsCount(inFields);
        return bar;
    }

    std::vector<T_Accelerator> mAccelerators;
    // The rectangle of the normal state, which a restart shows also after a maximised session.
    wxRect mNormal;
    wxToolBar *mToolbars[2];
    wxGauge *mProgress;

private:
    template <typename T_Event> void onMoveOrSize(T_Event &inEvent) {
        if (!IsMaximized() && !IsIconized() && IsShown())
            mNormal = GetRect();
        inEvent.Skip();
    }

    void onClose(wxCloseEvent &inEvent) {
        if (inEvent.CanVeto() && !sEvents->mConfirmClose()) {
            inEvent.Veto();
            return;
        }
        // Nothing reaches the frame once it is on its way out.
        sFrame = nullptr;
        Destroy();
    }

    void onKey(wxKeyEvent &inEvent) {
        int modifiers = (inEvent.ControlDown() ? kKeyControl : 0) |
                        (inEvent.AltDown() ? kKeyAlt : 0) | (inEvent.ShiftDown() ? kKeyShift : 0);
        int32_t key = keyOf(inEvent);
        for (const T_Accelerator &accelerator : mAccelerators) {
            // A character typed with Shift ("*", "<") matches whatever Shift took to type it.
            int wanted = accelerator.mModifiers;
            bool shiftFree = accelerator.mKey < 0x100 && !isalnum(accelerator.mKey);
            int held = shiftFree ? modifiers & ~kKeyShift : modifiers;
            if (accelerator.mKey == key && wanted == held) {
                sEvents->mCommand(accelerator.mId);
                return;
            }
        }
        inEvent.Skip();
    }

    static int32_t keyOf(const wxKeyEvent &inEvent) {
        switch (inEvent.GetKeyCode()) {
        case WXK_DELETE:
            return kKeyDelete;
        case WXK_PAUSE:
            return kKeyPause;
        case WXK_CANCEL:
            return kKeyBreak;
        case WXK_F1:
            return kKeyF1;
        case WXK_F3:
            return kKeyF3;
        case WXK_NUMPAD_ADD:
            return '+';
        case WXK_NUMPAD_SUBTRACT:
            return '-';
        case WXK_NUMPAD_MULTIPLY:
            return '*';
        default:
            break;
        }
        // The unicode key is the key's own character ("=" for Shift+"="); the toolkit's key
        // value is what Shift made of it ("+"), which the accelerators name.
        wxChar typed = inEvent.GetUnicodeKey();
        uint32_t value = inEvent.GetRawKeyCode();
        if (value > 0x20 && value < 0x7F && !isalnum(static_cast<int>(value)))
            typed = static_cast<wxChar>(value);
        if (typed == WXK_NONE || typed >= 0x100)
            return -1;
        return toupper(static_cast<int>(typed));
    }
};

MainFrame::~MainFrame() {
    if (sFrame == this)
        sFrame = nullptr;
}

std::vector<wxGUIEventLoop *> sLoops;

} // namespace

void gui_AppendMenuEntries(wxMenu *inTarget, wxMenuBar *inBar, const T_MenuEntry *inEntries,
                           int32_t inCount) {
    std::vector<std::pair<wxMenu *, wxString>> open;
    if (inTarget != nullptr)
        open.emplace_back(inTarget, wxString());
    // The toolkit does not know every key a label names ("Alt *"); the frame handles them.
    wxLogNull quiet;
    for (int32_t i = 0; i < inCount; i++) {
        const T_MenuEntry &entry = inEntries[i];
        wxString text = wxString::FromUTF8(entry.mText != nullptr ? entry.mText : "");
        if (entry.mId == kMenuPopup) {
            open.emplace_back(new wxMenu, text);
        } else if (entry.mId == kMenuPopupEnd) {
            if (open.empty() || open.back().first == inTarget)
                continue;
            auto [menu, title] = open.back();
            open.pop_back();
            if (open.empty())
                inBar->Append(menu, title);
            else
                open.back().first->AppendSubMenu(menu, title);
        } else if (open.empty()) {
            continue;
        } else if (entry.mId == 0) {
            open.back().first->AppendSeparator();
        } else {
            bool checkable = entry.mText != nullptr && entry.mText[0] == '\v';
            if (checkable)
                text = text.Mid(1);
            wxMenuItem *item = open.back().first->Append(entry.mId, text, wxEmptyString,
                                                         checkable ? wxITEM_CHECK : wxITEM_NORMAL);
            if (checkable && (entry.mState & kMenuItemChecked) != 0)
                item->Check(true);
            if ((entry.mState & kMenuItemGrey) != 0)
                item->Enable(false);
        }
    }
}

int32_t gui_TrackPopupMenu(void *inWindow, const T_MenuEntry *inEntries, int32_t inCount,
                           int32_t inX, int32_t inY) {
    wxWindow *owner = inWindow != nullptr ? gui_DocumentView(inWindow) : gui_DocumentArea();
    if (owner == nullptr)
        return 0;
    wxMenu menu;
    gui_AppendMenuEntries(&menu, nullptr, inEntries, inCount);
    int chosen = owner->GetPopupMenuSelectionFromUser(menu, wxPoint(inX, inY));
    return chosen == wxID_NONE ? 0 : chosen;
}

namespace {

int createMainWindow(const char *inTitle, const T_Placement *inPlacement, const T_MenuEntry *inMenu,
                     int32_t inMenuCount, const T_Accelerator *inAccelerators,
                     int32_t inAcceleratorCount) {
    if (sFrame != nullptr)
        return 0;
    sFrame = new MainFrame(inTitle, *inPlacement);
    sFrame->mAccelerators.assign(inAccelerators, inAccelerators + inAcceleratorCount);
    auto *bar = new wxMenuBar;
    gui_AppendMenuEntries(nullptr, bar, inMenu, inMenuCount);
    sFrame->SetMenuBar(bar);
    if (inPlacement->mMaximized)
        sFrame->Maximize();
    sFrame->Show();
    return 1;
}

int getMainWindowPlacement(T_Placement *outPlacement) {
    if (sFrame == nullptr)
        return 0;
    wxRect normal = sFrame->IsMaximized() ? sFrame->mNormal : sFrame->GetRect();
    outPlacement->mLeft = normal.x;
    outPlacement->mTop = normal.y;
    outPlacement->mRight = normal.x + normal.width;
    outPlacement->mBottom = normal.y + normal.height;
    outPlacement->mMaximized = sFrame->IsMaximized() ? 1 : 0;
    return 1;
}

void closeMainWindow() {
    if (sFrame != nullptr)
        sFrame->Close();
}

void raiseMainWindow() {
    if (sFrame != nullptr)
        sFrame->Raise();
}

int getWorkArea(T_Placement *outArea) {
    wxRect area = wxGetClientDisplayRect();
    outArea->mLeft = area.x;
    outArea->mTop = area.y;
    outArea->mRight = area.x + area.width;
    outArea->mBottom = area.y + area.height;
    outArea->mMaximized = 0;
    return area.width > 0 && area.height > 0;
}

void paintNow() {
    gui_PaintDocuments();
    for (wxWindow *window : wxTopLevelWindows)
        window->Update();
}

wxMenuItem *findItem(int32_t inId) {
    if (sFrame == nullptr || sFrame->GetMenuBar() == nullptr)
        return nullptr;
    return sFrame->GetMenuBar()->FindItem(inId);
}

void setMenuItemState(int32_t inId, int inEnabled, int inChecked) {
    wxMenuItem *item = findItem(inId);
    if (item == nullptr)
        return;
    if (item->IsEnabled() != (inEnabled != 0))
        item->Enable(inEnabled != 0);
    if (item->IsCheckable() && item->IsChecked() != (inChecked != 0))
        item->Check(inChecked != 0);
    for (wxToolBar *toolbar : sFrame->mToolbars)
        if (toolbar->FindById(inId) != nullptr)
            toolbar->EnableTool(inId, inEnabled != 0);
}

// A toolbar picture: one of the desktop's standard images, or an SVG glyph of our own, at 16
// by 16 pixels; made once per picture. Menus show none: GTK 3 keeps images out of menus, the
// case of a platform without menu icons.
const wxBitmapBundle &frame_ToolImage(const char *inPicture) {
    static std::map<std::string, wxBitmapBundle> sImages;
    std::string picture = inPicture != nullptr ? inPicture : "";
    auto found = sImages.find(picture);
    if (found != sImages.end())
        return found->second;
    static const std::map<std::string, wxArtID> kArt = {
        {"open", wxART_FILE_OPEN},
        {"save", wxART_FILE_SAVE},
        {"print", wxART_PRINT},
        {"cut", wxART_CUT},
        {"copy", wxART_COPY},
        {"paste", wxART_PASTE},
        {"delete", wxART_DELETE},
        {"undo", wxART_UNDO},
        {"redo", wxART_REDO},
        {"find", wxART_FIND},
        {"find-replace", wxART_FIND_AND_REPLACE},
        {"new", wxART_NEW},
        {"close", wxART_CLOSE},
        {"quit", wxART_QUIT},
        {"help", wxART_HELP},
        {"tip", wxART_TIP},
        {"go-back", wxART_GO_BACK},
        {"go-forward", wxART_GO_FORWARD},
    };
    const wxSize size(16, 16);
    wxBitmapBundle image;
    if (picture.rfind("art:", 0) == 0) {
        auto art = kArt.find(picture.substr(4));
        if (art != kArt.end())
            image = wxArtProvider::GetBitmapBundle(art->second, wxART_TOOLBAR, size);
    } else if (!picture.empty()) {
        image = wxBitmapBundle::FromSVG(picture.c_str(), size);
    }
    if (!image.IsOk()) {
        // An empty button: nothing drawn.
        wxImage blank(size);
        blank.InitAlpha();
        memset(blank.GetAlpha(), 0, static_cast<size_t>(size.x * size.y));
        image = wxBitmapBundle(wxBitmap(blank));
    }
    return sImages.emplace(picture, image).first->second;
}

void setToolbar(int32_t inWhich, const T_ToolSlot *inSlots, int32_t inCount) {
    if (sFrame == nullptr || inWhich < 0 || inWhich > 1)
        return;
    wxToolBar *toolbar = sFrame->mToolbars[inWhich];
    toolbar->ClearTools();
    for (int32_t i = 0; i < inCount; i++) {
        if (inSlots[i].mImage < 0) {
            toolbar->AddSeparator();
            continue;
        }
        // The tooltip is the menu item's text as the menu holds it.
        wxMenuItem *item = findItem(inSlots[i].mCommand);
        wxString text = item != nullptr ? item->GetItemLabel() : wxString();
        int id = inSlots[i].mCommand != 0 ? inSlots[i].mCommand : wxID_ANY;
        toolbar->AddTool(id, text, frame_ToolImage(inSlots[i].mPicture), text);
        if (inSlots[i].mCommand == 0)
            toolbar->EnableTool(toolbar->GetToolByPos(toolbar->GetToolsCount() - 1)->GetId(),
                                false);
    }
    toolbar->Realize();
    sFrame->Layout();
}

void setProgress(int32_t inRange, int32_t inPosition) {
    if (sFrame == nullptr)
        return;
    wxGauge *progress = sFrame->mProgress;
    if (inPosition < 0) {
        progress->Hide();
        return;
    }
    progress->SetRange(inRange > 0 ? inRange : 1);
    progress->SetValue(inPosition < inRange ? inPosition : inRange);
    sFrame->placeProgress();
    progress->Show();
}

void setMainWindowTitle(const char *inTitle) {
    if (sFrame != nullptr)
        sFrame->SetTitle(wxString::FromUTF8(inTitle));
}

void enableMainWindow(int inEnabled) {
    if (sFrame != nullptr)
        sFrame->Enable(inEnabled != 0);
}

int appendMenuEntries(int32_t inPopup, const T_MenuEntry *inEntries, int32_t inCount) {
    wxMenuBar *bar = sFrame != nullptr ? sFrame->GetMenuBar() : nullptr;
    if (bar == nullptr || inPopup < 0 || static_cast<size_t>(inPopup) >= bar->GetMenuCount())
        return 0;
    gui_AppendMenuEntries(bar->GetMenu(static_cast<size_t>(inPopup)), nullptr, inEntries, inCount);
    return 1;
}

void setMenuItemText(int32_t inId, const char *inText) {
    wxMenuItem *item = findItem(inId);
    if (item != nullptr)
        item->SetItemLabel(wxString::FromUTF8(inText));
}

void setStatusText(int32_t inPart, const char *inText) {
    if (sFrame != nullptr && inPart >= 0 && inPart < sFrame->GetStatusBar()->GetFieldsCount())
        sFrame->SetStatusText(wxString::FromUTF8(inText), inPart);
}

// Each loop has its own timer, started and stopped by that loop.
void runMessageLoop() {
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [](wxTimerEvent &) { sEvents->mTick(); });
    timer.Start(10);
    sLoops.push_back(&loop);
    loop.Run();
    sLoops.pop_back();
    timer.Stop();
}

void endMessageLoop() {
    if (!sLoops.empty())
        sLoops.back()->Exit();
}

int pumpOneMessage() {
    gui_PaintDocuments();
    wxEventLoopBase *active = wxEventLoopBase::GetActive();
    if (active != nullptr)
        return active->Pending() && active->Dispatch() ? 1 : 0;
    // Outside every loop (a run started before the main loop): one of our own for the message.
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    return loop.Pending() && loop.Dispatch() ? 1 : 0;
}

// Escape and right clicks, noted on their way to any window for platform_CheckAbort.
class AbortFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent &inEvent) override {
        wxEventType type = inEvent.GetEventType();
        if (type == wxEVT_RIGHT_DOWN ||
            (type == wxEVT_CHAR_HOOK &&
             static_cast<wxKeyEvent &>(inEvent).GetKeyCode() == WXK_ESCAPE))
            mSeen = true;
        return Event_Skip;
    }
    bool mSeen = false;
};

// Never deleted: the toolkit keeps filters in a chain until the process ends.
AbortFilter *sAbortFilter = nullptr;

int checkAbort() {
    // Everything waiting is handled, without waiting for more.
    for (int i = 0; i < 1000 && pumpOneMessage(); i++) {
    }
    bool seen = sAbortFilter->mSeen;
    sAbortFilter->mSeen = false;
    return seen ? 1 : 0;
}

// The main context's sources of the watched descriptors. GLib runs a source's callback in
// every loop that iterates the main context (the toolkit's loops, modal dialogs, a single
// dispatch), and never inside that same callback: a handler that runs a nested loop is not
// called again for its descriptor until it returns.
struct DescriptorSource {
    guint mId;
    T_DescriptorHandler mHandler;
    void *mUser;
};
std::map<int32_t, DescriptorSource> sDescriptorSources;

gboolean onDescriptorReady(gint inDescriptor, GIOCondition, gpointer) {
    auto found = sDescriptorSources.find(inDescriptor);
    if (found != sDescriptorSources.end())
        found->second.mHandler(inDescriptor, found->second.mUser);
    return G_SOURCE_CONTINUE;
}

void watchDescriptor(int32_t inDescriptor, T_DescriptorHandler inHandler, void *inUser) {
    auto found = sDescriptorSources.find(inDescriptor);
    if (found != sDescriptorSources.end()) {
        g_source_remove(found->second.mId);
        sDescriptorSources.erase(found);
    }
    if (inHandler == nullptr)
        return;
    auto condition = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR);
    guint id = g_unix_fd_add(inDescriptor, condition, onDescriptorReady, nullptr);
    sDescriptorSources[inDescriptor] = {id, inHandler, inUser};
}

constexpr T_WindowBackEnd kBackEnd = {
    createMainWindow,
    getMainWindowPlacement,
    closeMainWindow,
    raiseMainWindow,
    getWorkArea,
    paintNow,
    setMenuItemState,
    setMenuItemText,
    setStatusText,
    runMessageLoop,
    endMessageLoop,
    pumpOneMessage,
    gui_MessageBox,
    gui_Beep,
    gui_ChooseFile,
    gui_ChooseFolder,
    gui_RunModalDialog,
    gui_CreateModelessDialog,
    gui_EndDialog,
    gui_SetControlText,
    gui_GetControlText,
    gui_SetControlState,
    gui_GetControlState,
    setToolbar,
    setProgress,
    gui_SetListItems,
    gui_Print,
    gui_CopyPicture,
    gui_DrawText,
    gui_GetTextExtent,
    gui_DrawFrame,
    gui_CreateDocument,
    gui_DestroyDocument,
    gui_GetDocumentData,
    gui_SetDocumentTitle,
    gui_GetDocumentArea,
    gui_GetCaptionHeight,
    gui_GetDocumentClientRect,
    gui_RaiseDocument,
    gui_GetActiveDocument,
    gui_EnableDocumentClose,
    gui_InvalidateDocument,
    gui_ScrollDocumentImage,
    gui_SetScrollState,
    gui_GetScrollState,
    gui_SetCursorShape,
    gui_GetMousePosition,
    gui_IsLeftButtonDown,
    checkAbort,
    gui_GetDocumentCanvas,
    gui_ReleaseCanvas,
    gui_SetPen,
    gui_SetBrush,
    gui_SetTextColor,
    gui_SetTextAlign,
    gui_SetFont,
    gui_FontExists,
    gui_GetTextMetrics,
    gui_SetXorMode,
    gui_SetClip,
    gui_MoveTo,
    gui_LineTo,
    gui_GetCurrentPosition,
    gui_DrawRectangle,
    gui_DrawEllipse,
    gui_DrawPolygon,
    gui_FillRect,
    gui_CloseDocument,
    gui_ActivateNextDocument,
    gui_ArrangeDocuments,
    gui_GetDocumentTitle,
    setMainWindowTitle,
    enableMainWindow,
    appendMenuEntries,
    gui_SetControlFont,
    gui_ListInsert,
    gui_ListDelete,
    gui_ListCount,
    gui_ListGetText,
    gui_ListSelect,
    gui_ListIsSelected,
    gui_GetEditSelection,
    gui_SelectEditText,
    gui_SetControlScroll,
    gui_GetControlScroll,
    gui_ChooseColor,
    gui_ChooseFont,
    gui_RunPageSetup,
    gui_TrackPopupMenu,
    gui_CreateEditor,
    gui_EditorQuery,
    gui_EditorCommand,
    gui_EditorSetText,
    gui_EditorGetText,
    gui_EditorSetSelection,
    gui_EditorReplaceSelection,
    gui_EditorFind,
    gui_EditorApplyStyle,
    gui_EditorTextWidth,
    gui_ZoomDocument,
    gui_InvertRect,
    gui_GetDocumentRect,
    gui_SetDocumentRect,
    gui_GetDialogSize,
    gui_PlaceDialog,
    gui_RaiseDialog,
    gui_CopyImagePixels,
    gui_WaitForClick,
    watchDescriptor,
};

} // namespace

wxFrame *gui_MainFrame() {
    return sFrame;
}

extern "C" __attribute__((visibility("default"))) const T_WindowBackEnd *
GUI_Open(const T_WindowEvents *inEvents, char *outReason, int32_t inSize) {
    if (wxTheApp != nullptr) {
        sEvents = inEvents;
        return &kBackEnd;
    }
    wxApp::SetInstance(new KorvaApp);
    static int sArgc = 1;
    static char sName[] = "korva";
    static char *sArgv[] = {sName, nullptr};
    // The toolkit's log would open a window of its own for its start-up errors.
    wxLog::EnableLogging(false);
    bool started = wxEntryStart(sArgc, sArgv) && wxTheApp->CallOnInit();
    wxLog::EnableLogging(true);
    // Numbers are written and read with "." whatever the user's language: the toolkit's start-up
    // must not leave the process a locale of its own.
    setlocale(LC_NUMERIC, "C");
    if (!started) {
        snprintf(outReason, static_cast<size_t>(inSize), "unable to open display '%s'",
                 getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "");
        return nullptr;
    }
    sEvents = inEvents;
    // The clipboard hands pictures on as PNG.
    wxImage::AddHandler(new wxPNGHandler);
    sAbortFilter = new AbortFilter;
    wxEvtHandler::AddFilter(sAbortFilter);
    return &kBackEnd;
}
