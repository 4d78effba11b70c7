// The main form: a status bar over one row of flat buttons, most of them with a menu behind a
// small arrow, kept in front of the schematic editor.
#include "toolbar_windows.h"

#include <cstdio>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "korva/plugin.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

constexpr int kWidth = 275;
constexpr int kStatusHeight = 18;
constexpr int kRowHeight = 34;
constexpr int kButtonSize = 25;
constexpr int kArrowWidth = 12;
constexpr int kButtonTop = 5;
// The help routine's button row: the lowest pixels of the window.
constexpr int kHelpRowHeight = 24;
constexpr int kMainHelpContext = 1;
// Left edges of the buttons, their arrows following them; the gaps hold the separators.
constexpr int kButtonLeft[] = {2, 41, 76, 113, 150, 189, 235};
// Starting above wxID_HIGHEST keeps the action ids apart from stock ids such as wxID_HELP, which
// the same menu handler receives.
constexpr int kActionBase = wxID_HIGHEST + 100;

// Buttons, menu items and accelerators share this id, and the menu handler subtracts the base to
// get the action back: ACTION_TRANSIENT_RUN, the ninth value, becomes base + 8.
wxWindowID actionId(T_ToolbarAction inAction) {
    return kActionBase + inAction;
}

// A button's picture: its short name on the button face.
wxBitmap buttonPicture(const char *inText) {
    wxBitmap bitmap(kButtonSize - 4, kButtonSize - 4);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, kButtonSize - 4, kButtonSize - 4);
    wxFont font(wxFontInfo(7).Family(wxFONTFAMILY_SWISS).Bold());
    dc.SetFont(font);
    wxSize extent = dc.GetTextExtent(inText);
    dc.DrawText(inText, (kButtonSize - 4 - extent.x) / 2, (kButtonSize - 4 - extent.y) / 2);
    // The bitmap has to leave the drawing context before it is handed on, as wxWidgets does not
    // allow a selected bitmap to be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Read by button position, like kButtonLeft, so both need an entry for each row of
// toolbar_Buttons() in the same order.
const char *const kPictureTexts[] = {"NET", "SIM", "TR", "AC", "NO", "DC", "PRB"};

} // namespace

// The view callbacks are set first but touch the widgets only when called, so nothing may call
// them until the status bar, buttons and forms exist. The connection is made after that, when a
// failure can already be shown.
ToolbarFrame::ToolbarFrame(const std::string &inProgramDir)
    : wxFrame(nullptr, wxID_ANY, "KORVA PowerLogic Interface", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP) {
    mToolbar.mProgramDir = inProgramDir;
    mView.mStatus = [this](const std::string &inText) { ShowStatus(inText); };
    mView.mHint = [this](const std::string &inText) { mStatusBar->SetToolTip(inText); };
    mView.mPanels = [this](const std::string &inLeft, const std::string &inRight) {
        showPanels(inLeft, inRight);
    };
    mView.mSignalForm = [this](bool inShow, const T_SignalTree &inSignals) {
        mSignalForm->ShowSignals(inShow, inSignals);
    };
    mView.mEnable = [this](T_ToolbarAction inAction, bool inEnabled) {
        enable(inAction, inEnabled);
    };
    mView.mToTop = [this] { Raise(); };
    mView.mPause = [](int inMilliseconds) { wxMilliSleep(inMilliseconds); };

    wxPanel *panel = new wxPanel(this);
    wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
    mStatusBar = new wxStatusBar(panel, wxID_ANY, 0);
    mStatusBar->SetMinSize(wxSize(kWidth, kStatusHeight));
    column->Add(mStatusBar, 0, wxEXPAND);
    wxPanel *row = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kRowHeight));
    column->Add(row, 1, wxEXPAND);
    panel->SetSizer(column);
    buildButtons(row);

    mMonteCarloForm = new MonteCarloForm(this);
    mSweepForm = new SweepForm(this);
    mSignalForm = new SignalForm(this);

    // The keys also stand as mKey in the action table, so a changed key has to be changed in both
    // places.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'B', actionId(ACTION_TOOLS_OP)},
        {wxACCEL_CTRL, 'T', actionId(ACTION_TRANSIENT_RUN)},
        {wxACCEL_CTRL, 'Y', actionId(ACTION_AC_RUN)},
        {wxACCEL_CTRL, 'D', actionId(ACTION_DC_RUN)},
        {wxACCEL_NORMAL, WXK_F1, wxID_HELP},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
    // Pop-up choices and accelerators both arrive here. Ids outside the action range are ignored,
    // so the cast gets a valid enum value.
    Bind(wxEVT_MENU, [this](wxCommandEvent &ioEvent) {
        if (ioEvent.GetId() == wxID_HELP) {
            onHelpKey();
            return;
        }
        const int action = ioEvent.GetId() - kActionBase;
        if (action >= 0 && action < ACTION_COUNT)
            runAction(static_cast<T_ToolbarAction>(action));
    });
    Bind(wxEVT_CLOSE_WINDOW, &ToolbarFrame::onClose, this);
    // The toolbar comes back in front of the simulator's windows, unless one of its own forms
    // is being used.
    Bind(wxEVT_IDLE, [this](wxIdleEvent &ioEvent) {
        if (IsShown() && !mMonteCarloForm->IsShown() && !mSweepForm->IsShown())
            Raise();
        ioEvent.Skip();
    });

    ShowStatus("Press F1 to call the contextual help");
    SetClientSize(kWidth, kStatusHeight + kRowHeight);
    Guarded([this] { toolbar_ConnectPowerLogic(mToolbar); });
    // Has to follow buildButtons, because enable() changes just the controls it finds in the maps
    // and menus.
    toolbar_SetAnalysisGroup(mView, false);
    SetTitle(wxString::Format("KORVA PowerLogic Interface - %d.%d.%d", KORVA_RELEASE_MAJOR,
                              KORVA_RELEASE_MINOR, KORVA_RELEASE_BUILD));
}

ToolbarFrame::~ToolbarFrame() {
    toolbar_DisconnectPowerLogic(mToolbar);
    toolbar_DropSimulator(mToolbar);
}

// Index i ties together toolbar_Buttons(), the pictures, the left edges and mMenus. The handlers
// keep references to the button and action rows, which works because those tables last as long as
// the program.
void ToolbarFrame::buildButtons(wxWindow *inRow) {
    const std::vector<T_ToolbarButton> &buttons = toolbar_Buttons();
    for (size_t i = 0; i < buttons.size(); i++) {
        const T_ToolbarButton &button = buttons[i];
        const T_ToolbarActionInfo &action = toolbar_Action(button.mAction);
        wxBitmapButton *face = new wxBitmapButton(
            inRow, actionId(button.mAction), buttonPicture(kPictureTexts[i]),
            wxPoint(kButtonLeft[i], kButtonTop), wxSize(kButtonSize, kButtonSize), wxBORDER_NONE);
        face->SetName(button.mName);
        face->SetToolTip(action.mHint);
        mButtons[button.mAction] = face;
        face->Bind(wxEVT_ENTER_WINDOW, [this, &action](wxMouseEvent &ioEvent) {
            showHint(action.mHint);
            ioEvent.Skip();
        });
        wxMenu *menu = nullptr;
        if (!button.mMenu.empty()) {
            menu = new wxMenu;
            for (T_ToolbarAction item : button.mMenu)
                menu->Append(actionId(item), toolbar_Action(item).mCaption,
                             toolbar_Action(item).mHint);
            // A pop-up menu's highlight goes to the menu alone.
            menu->Bind(wxEVT_MENU_HIGHLIGHT, [this](wxMenuEvent &ioEvent) {
                const int item = ioEvent.GetMenuId() - kActionBase;
                if (item >= 0 && item < ACTION_COUNT)
                    showHint(toolbar_Action(static_cast<T_ToolbarAction>(item)).mHint);
                ioEvent.Skip();
            });
        }
        // A button without a menu still adds a null entry, so that mMenus keeps the same index as
        // toolbar_Buttons().
        mMenus.push_back(menu);
        if (button.mDropDown) {
            face->Bind(wxEVT_BUTTON,
                       [this, &button](wxCommandEvent &) { runAction(button.mAction); });
            wxButton *arrow =
                new wxButton(inRow, wxID_ANY, wxString::FromUTF8("\u25BE"),
                             wxPoint(kButtonLeft[i] + kButtonSize, kButtonTop),
                             wxSize(kArrowWidth, kButtonSize), wxBORDER_NONE | wxBU_EXACTFIT);
            arrow->SetName(std::string(button.mName) + "Menu");
            arrow->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent &) { popUp(i); });
            mArrows[button.mAction] = arrow;
        } else {
            // The parameters button opens its menu, the Monte Carlo and sweep items set first.
            face->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent &) { popUp(i); });
        }
    }
}

void ToolbarFrame::popUp(size_t inButton) {
    const T_ToolbarButton &button = toolbar_Buttons()[inButton];
    // Checking the button's own action closes the whole menu while that action is disabled, even
    // if its items are not disabled themselves.
    if (mMenus[inButton] == nullptr || !isEnabled(button.mAction))
        return;
    if (button.mAction == ACTION_PROBE_DYNAMIC) {
        mToolbar.mSignals.clear();
        mSignalForm->ShowSignals(false, mToolbar.mSignals);
    } else if (button.mAction != ACTION_NETLIST_RUN) {
        // The sweep rules are applied just before the menu shows. A failure here becomes a status
        // text and the menu opens all the same.
        Guarded([this] { toolbar_ApplySweepRules(mToolbar, mView); });
    }
    wxWindow *face = mButtons[button.mAction];
    face->PopupMenu(mMenus[inButton], 0, kButtonSize);
}

// Commands run through here so that a std::exception ends as a status text instead of reaching the
// event loop. The two specific failures are caught first and each gives up its own connection.
void ToolbarFrame::Guarded(const std::function<void()> &inCommand) {
    try {
        inCommand();
    } catch (const PowerLogicFailure &failure) {
        toolbar_DisconnectPowerLogic(mToolbar);
        ShowStatus(failure.what());
    } catch (const SimulatorFailure &failure) {
        toolbar_DropSimulator(mToolbar);
        ShowStatus(failure.what());
    } catch (const std::exception &failure) {
        ShowStatus(failure.what());
    }
}

void ToolbarFrame::ShowStatus(const std::string &inText) {
    // An earlier showPanels may have left two fields, so the bar goes back to one before the text
    // is set.
    if (mStatusBar->GetFieldsCount() != 1)
        mStatusBar->SetFieldsCount(1);
    mStatusBar->SetStatusText(wxString::FromUTF8(inText));
    // Update paints the bar at once; a long command would otherwise hold up the painting until it
    // returns.
    mStatusBar->Update();
    // What the status bar says is also the program's output, a line each.
    printf("%s\n", inText.c_str());
    fflush(stdout);
}

void ToolbarFrame::showPanels(const std::string &inLeft, const std::string &inRight) {
    // The left field gets half the frame's width and -1 gives the right one the rest: a width of
    // 275 makes the left one 137.
    const int widths[] = {GetSize().GetWidth() / 2, -1};
    mStatusBar->SetFieldsCount(2, widths);
    mStatusBar->SetStatusText(wxString::FromUTF8(inLeft), 0);
    mStatusBar->SetStatusText(wxString::FromUTF8(inRight), 1);
    mStatusBar->Update();
    printf("%s | %s\n", inLeft.c_str(), inRight.c_str());
    fflush(stdout);
}

// A hint of fewer than two characters leaves the bar as it is, but the commands are still
// refreshed. The hint itself is not printed, unlike a text given to ShowStatus.
void ToolbarFrame::showHint(const std::string &inHint) {
    if (inHint.size() > 1) {
        mStatusBar->SetFieldsCount(1);
        mStatusBar->SetStatusText(wxString::FromUTF8(inHint));
        mStatusBar->SetToolTip(wxString::FromUTF8(inHint));
    }
    if (!mToolbar.mClosing)
        toolbar_RefreshCommands(mToolbar, mView);
}

// mEnabled holds the state that runAction and popUp check; the controls merely show it. An action
// without a button, such as ACTION_AC_SWEEP, is still recorded and greyed in its menu.
void ToolbarFrame::enable(T_ToolbarAction inAction, bool inEnabled) {
    mEnabled[inAction] = inEnabled;
    auto button = mButtons.find(inAction);
    if (button != mButtons.end())
        button->second->Enable(inEnabled);
    auto arrow = mArrows.find(inAction);
    if (arrow != mArrows.end())
        arrow->second->Enable(inEnabled);
    for (wxMenu *menu : mMenus)
        if (menu != nullptr && menu->FindItem(actionId(inAction)) != nullptr)
            menu->Enable(actionId(inAction), inEnabled);
}

bool ToolbarFrame::isEnabled(T_ToolbarAction inAction) const {
    // An action that enable() has not yet been called for counts as enabled.
    auto enabled = mEnabled.find(inAction);
    return enabled == mEnabled.end() || enabled->second;
}

// Face buttons, menu items and accelerators end here. The check matters most for the keys, which
// do not pass through a control that could be greyed.
void ToolbarFrame::runAction(T_ToolbarAction inAction) {
    if (!isEnabled(inAction))
        return;
    wxBusyCursor busy;
    Guarded([this, inAction] {
        switch (inAction) {
        case ACTION_NETLIST_RUN:
            toolbar_NetlistCommand(mToolbar, mView);
            break;
        case ACTION_NETLIST_BACK_ANNOTATE:
            toolbar_BackAnnotateCommand(mToolbar, mView);
            break;
        case ACTION_NETLIST_UPDATE_ANALOG_SOURCES:
            UpdateAnalogSourcesFromPattern(mToolbar);
            break;
        // The explicit case keeps this action out of the default branch, which would send it to
        // the simulator; its button opens a menu instead.
        case ACTION_TOOLS_LIST:
            break;
        case ACTION_TOOLS_SWEEP:
            mSweepForm->ShowParameters();
            break;
        case ACTION_TOOLS_MONTE_CARLO:
            mMonteCarloForm->SetPosition(GetPosition() + wxPoint(0, 80));
            mMonteCarloForm->Show();
            mMonteCarloForm->Raise();
            break;
        case ACTION_PROBE_DYNAMIC:
            toolbar_ProbeCommand(mToolbar, mView);
            break;
        case ACTION_PROBE_DIFF_VOLTAGE:
            toolbar_DifferentialVoltageCommand(mToolbar, mView);
            break;
        case ACTION_PROBE_ALL_SELECTED_CURRENTS:
            toolbar_AddCurrentsCommand(mToolbar, mView);
            break;
        case ACTION_PROBE_ALL_SELECTED_VOLTAGE:
            toolbar_AddVoltagesCommand(mToolbar, mView);
            break;
        case ACTION_PROBE_ALL_SELECTED:
            toolbar_AddSelectedCommand(mToolbar, mView);
            break;
        // What is left are the actions whose kind in the action table is not ACTION_OWN. A new
        // ACTION_OWN action needs its own case above, or it would end up here.
        default:
            toolbar_SimulatorCommand(mToolbar, mView, inAction);
            break;
        }
    });
}

void ToolbarFrame::onHelpKey() {
    const wxPoint mouse = ScreenToClient(wxGetMousePosition());
    const wxSize size = GetClientSize();
    // The mouse position picks the page, not the focus. With a client height of 52 the row covers
    // y from 28 to 51; there an x of 80 gives context 3000, while a gap gives 0 and opens nothing.
    if (mouse.y >= size.GetHeight() - kHelpRowHeight && mouse.y < size.GetHeight() &&
        mouse.x >= 0 && mouse.x < size.GetWidth()) {
        const int context = toolbar_ButtonHelpContext(mouse.x);
        if (context != 0)
            ShowHelp(context);
        return;
    }
    ShowHelp(kMainHelpContext);
}

void ToolbarFrame::ShowHelp(int inContext) {
    const std::string page = platform_JoinPath(
        mToolbar.mProgramDir, "korva_toolbar_" + std::to_string(inContext) + ".html");
    // The file test comes first, so xdg-open is not started for a missing page. Context 3000 looks
    // for korva_toolbar_3000.html.
    if (!wxFileExists(wxString::FromUTF8(page)) || platform_SpawnDetached({"xdg-open", page}) != 0)
        ShowStatus("Help file not found !");
}

// The forms go before the frame they were created with. wxWidgets puts off deleting a frame until
// pending events are handled, so this handler finishes on a live object.
void ToolbarFrame::onClose(wxCloseEvent &) {
    toolbar_Close(mToolbar);
    mMonteCarloForm->Destroy();
    mSweepForm->Destroy();
    mSignalForm->Destroy();
    Destroy();
}
