// The toolbar's further forms: the list of added signals, and the Monte Carlo and sweep set-ups
// of the loaded circuit. Each is a tool window shown below the toolbar and hidden on close.
#include "toolbar_windows.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace {

// There is no resize border, so the user can't change a form's size. wxFRAME_FLOAT_ON_PARENT needs
// a parent, which is why each form is created with the toolbar as its own.
constexpr long kToolWindow =
    wxCAPTION | wxCLOSE_BOX | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;
// The forms open this far below the toolbar's top.
constexpr int kBelowToolbar = 80;
constexpr int kSignalFormHeight = 294;
constexpr int kSweepHelpContext = 2003;
constexpr int kMonteCarloHelpContext = 2004;
// Ordinary text in the edits, not a hint: onApply passes it on like a typed value if the user
// leaves it there.
const char *const kNoValue = "No value defined";

// Strings outside the forms are UTF-8. Bytes that are not valid UTF-8 come out as an empty string.
wxString toWx(const std::string &inText) {
    return wxString::FromUTF8(inText);
}

std::string fromWx(const wxString &inText) {
    return std::string(inText.utf8_str());
}

// Closing hides; F1 opens the form's help page.
void keepOnClose(wxFrame *inForm, ToolbarFrame *inToolbar, int inHelpContext) {
    inForm->Bind(wxEVT_CLOSE_WINDOW, [inForm](wxCloseEvent &ioEvent) {
        // A forced close can't be vetoed. Skipping the event leaves it to the default handler,
        // which destroys the form.
        if (!ioEvent.CanVeto()) {
            ioEvent.Skip();
            return;
        }
        // The veto keeps the default handler from destroying the form, so its controls and their
        // contents are still there at the next show.
        ioEvent.Veto();
        inForm->Hide();
    });
    // The accelerator turns F1 into a menu command with wxID_HELP, which the binding below
    // answers; the form needs no menu for that.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
    inForm->SetAcceleratorTable(wxAcceleratorTable(1, &help));
    inForm->Bind(
        wxEVT_MENU,
        [inToolbar, inHelpContext](wxCommandEvent &) { inToolbar->ShowHelp(inHelpContext); },
        wxID_HELP);
}

// Reads the toolbar's position at the time of the call, so it belongs in each show and not in the
// constructor, or the form would open where the toolbar used to be.
void placeBelow(wxFrame *inForm, ToolbarFrame *inToolbar) {
    inForm->SetPosition(inToolbar->GetPosition() + wxPoint(0, kBelowToolbar));
}

} // namespace

SignalForm::SignalForm(ToolbarFrame *inToolbar)
    : wxFrame(inToolbar, wxID_ANY, "Selected signals list", wxDefaultPosition, wxDefaultSize,
              kToolWindow),
      mToolbar(inToolbar) {
    // The panel has no sizer, so the tree has no useful size until ShowSignals sets one.
    wxPanel *panel = new wxPanel(this);
    mTree = new wxTreeCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT);
    mTree->SetIndent(19);
    keepOnClose(this, inToolbar, 1);
}

// Rebuilds the tree from scratch on each call, one top-level entry for each group with its signals
// below. With false it leaves the tree empty and hides the form.
void SignalForm::ShowSignals(bool inShow, const T_SignalTree &inSignals) {
    mTree->DeleteAllItems();
    if (!inShow) {
        Hide();
        return;
    }
    // wxTreeCtrl needs a single root; wxTR_HIDE_ROOT keeps it out of sight, so the groups look
    // like the top level.
    const wxTreeItemId root = mTree->AddRoot("");
    for (const auto &[title, names] : inSignals) {
        const wxTreeItemId group = mTree->AppendItem(root, toWx(title));
        for (const std::string &name : names)
            mTree->AppendItem(group, toWx(name));
    }
    const wxSize size(mToolbar->GetSize().GetWidth(), kSignalFormHeight);
    SetPosition(mToolbar->GetPosition() + wxPoint(0, kBelowToolbar));
    SetSize(size);
    // Leaves room for the frame's border and caption: of the form's height of 294 the tree gets
    // 264.
    mTree->SetSize(size.GetWidth() - 12, size.GetHeight() - 30);
    Show();
    // Comes after the items are in, since it opens just the groups that exist by then.
    mTree->ExpandAll();
}

MonteCarloForm::MonteCarloForm(ToolbarFrame *inToolbar)
    : wxFrame(inToolbar, wxID_ANY, "MonteCarlo Parameters", wxDefaultPosition, wxDefaultSize,
              kToolWindow),
      mToolbar(inToolbar) {
    wxPanel *panel = new wxPanel(this);
    wxStaticBoxSizer *group =
        new wxStaticBoxSizer(wxHORIZONTAL, panel, " Number of MonteCarlo runs ");
    mRuns = new wxTextCtrl(group->GetStaticBox(), wxID_ANY, "10");
    mRuns->SetName("nbrun");
    wxButton *apply = new wxButton(group->GetStaticBox(), wxID_APPLY, "Apply");
    group->Add(mRuns, 1, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    group->Add(apply, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(group, 1, wxEXPAND | wxALL, 8);
    panel->SetSizer(outer);
    // Fits the frame to its contents and makes that its smallest size.
    outer->SetSizeHints(this);
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent &) {
        mToolbar->Guarded([this] {
            // The count stays text and is not checked here. The status line is built before the
            // set-up is applied, so an exception while building it leaves the circuit's runs as
            // they were.
            const std::string runs = fromWx(mRuns->GetValue());
            mToolbar->ShowStatus(toolbar_MonteCarloLine(runs));
            toolbar_ApplyMonteCarlo(mToolbar->Toolbar(), runs);
        });
    });
    keepOnClose(this, inToolbar, kMonteCarloHelpContext);
}

SweepForm::SweepForm(ToolbarFrame *inToolbar)
    : wxFrame(inToolbar, wxID_ANY, "Sweep Parameters", wxDefaultPosition, wxDefaultSize,
              kToolWindow),
      mToolbar(inToolbar) {
    wxPanel *panel = new wxPanel(this);
    // Two columns filled row by row: the headings, then the component list beside the sweep's type
    // and values, then an empty cell beside Apply. The order of the Add calls is the layout.
    wxFlexGridSizer *grid = new wxFlexGridSizer(2, 6, 8);
    grid->Add(new wxStaticText(panel, wxID_ANY, "Component:"));
    wxBoxSizer *nominal = new wxBoxSizer(wxHORIZONTAL);
    nominal->Add(new wxStaticText(panel, wxID_ANY, "Nominal Value"), 0, wxRIGHT, 6);
    mNominal = new wxStaticText(panel, wxID_ANY, "");
    mNominal->SetName("nomvalue");
    nominal->Add(mNominal);
    grid->Add(nominal);

    mList = new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxSize(110, 150), 0, nullptr,
                          wxLB_SINGLE);
    mList->SetName("ListComponents");
    grid->Add(mList, 1, wxEXPAND);

    wxBoxSizer *right = new wxBoxSizer(wxVERTICAL);
    const wxString types[] = {kLinearSweep, kLogSweep, kListSweep};
    // The prompt is not one of the three choices, so it can't be picked again from the list. The
    // box is editable, which is why typed text is handled too.
    mType =
        new wxComboBox(panel, wxID_ANY, kSelectType, wxDefaultPosition, wxDefaultSize, 3, types);
    mType->SetName("typesweep");
    right->Add(mType, 0, wxEXPAND | wxBOTTOM, 6);
    mPages = new wxSimplebook(panel);
    mPages->SetName("PageControl1");

    wxPanel *linlog = new wxPanel(mPages);
    wxBoxSizer *edits = new wxBoxSizer(wxVERTICAL);
    // Adds a label and its edit to the linear and logarithmic page and returns the edit. The three
    // calls below set the order from top to bottom.
    auto edit = [&](const char *inLabel, const char *inName) {
        edits->Add(new wxStaticText(linlog, wxID_ANY, inLabel));
        wxTextCtrl *control = new wxTextCtrl(linlog, wxID_ANY, kNoValue);
        control->SetName(inName);
        edits->Add(control, 0, wxEXPAND | wxBOTTOM, 4);
        return control;
    };
    mStart = edit("Start Value", "startvalue");
    mEnd = edit("End Value", "endvalue");
    mStep = edit("Step Value", "stepvalue");
    linlog->SetSizer(edits);
    mLinLogPage = linlog;

    wxPanel *list = new wxPanel(mPages);
    wxBoxSizer *listColumn = new wxBoxSizer(wxVERTICAL);
    listColumn->Add(new wxStaticText(list, wxID_ANY, "Define list:"));
    mValues = new wxTextCtrl(list, wxID_ANY, "");
    mValues->SetName("listvalue");
    mValues->SetToolTip("Syntax: Value1 Value2 ...");
    listColumn->Add(mValues, 0, wxEXPAND);
    list->SetSizer(listColumn);
    mListPage = list;

    wxPanel *empty = new wxPanel(mPages);
    wxBoxSizer *emptyColumn = new wxBoxSizer(wxVERTICAL);
    mInformation = new wxStaticText(empty, wxID_ANY, "");
    mInformation->SetName("LabInformation");
    emptyColumn->Add(mInformation, 1, wxEXPAND);
    empty->SetSizer(emptyColumn);
    mEmptyPage = empty;

    // wxSimplebook shows no tabs, so these titles stay unseen and the pages are switched by
    // showPage alone.
    mPages->AddPage(mLinLogPage, "Tablinlog");
    mPages->AddPage(mListPage, "Tablist");
    mPages->AddPage(mEmptyPage, "Tabempty");
    right->Add(mPages, 1, wxEXPAND);
    grid->Add(right, 1, wxEXPAND);

    // Fills the left cell of the last row, so that Apply lands under the right column.
    grid->AddSpacer(0);
    wxButton *apply = new wxButton(panel, wxID_APPLY, "Apply");
    grid->Add(apply, 0, wxALIGN_RIGHT);
    wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 1, wxEXPAND | wxALL, 8);
    panel->SetSizer(outer);
    outer->SetSizeHints(this);
    SetSize(wxSize(std::max(GetSize().GetWidth(), 300), GetSize().GetHeight()));

    mList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent &) { onParameter(); });
    mType->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent &) { onType(); });
    // Picking an entry may send this event as well as the one above. onType just chooses a page,
    // so running it twice changes nothing.
    mType->Bind(wxEVT_TEXT, [this](wxCommandEvent &) { onType(); });
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent &) { onApply(); });
    // Catches the hiding here rather than in the close handler, so the lists are dropped whichever
    // way the form is hidden.
    Bind(wxEVT_SHOW, [this](wxShowEvent &ioEvent) {
        if (!ioEvent.IsShown())
            onHide();
        ioEvent.Skip();
    });
    keepOnClose(this, inToolbar, kSweepHelpContext);
}

// Finds the page by its window, so the order of the AddPage calls doesn't matter. inPage must be
// one of those added: FindPage answers -1 for others, which the cast would turn into a huge index.
void SweepForm::showPage(wxWindow *inPage) {
    mPages->SetSelection(static_cast<size_t>(mPages->FindPage(inPage)));
}

// Starts afresh on each call: no component chosen, the prompt page up, and the parameters read
// again from the loaded circuit. Raise brings the form forward when it was already open.
void SweepForm::ShowParameters() {
    showPage(mEmptyPage);
    mInformation->SetLabel("Select a component to see sweep parameters that are defined");
    mInformation->Wrap(140);
    mList->Clear();
    mChosen.clear();
    mParameters = toolbar_SweepParameters(mToolbar->Toolbar());
    // The list box must keep the order of mParameters, because onParameter uses the row as index
    // into it. Sorting the box would pair rows with the wrong names.
    for (const std::string &name : mParameters)
        mList->Append(toWx(name));
    placeBelow(this, mToolbar);
    Show();
    Raise();
}

void SweepForm::onHide() {
    mList->Clear();
    mParameters.clear();
}

void SweepForm::onParameter() {
    const int chosen = mList->GetSelection();
    // GetSelection gives -1 when no row is selected; the upper bound guards against a row without
    // an entry in mParameters.
    if (chosen < 0 || static_cast<size_t>(chosen) >= mParameters.size())
        return;
    mChosen = mParameters[static_cast<size_t>(chosen)];
    mToolbar->Guarded([this, chosen] {
        // Asks by position as well as by name, so the position has to be the one in the list that
        // toolbar_SweepParameters returned.
        const T_SweepShown shown = toolbar_SweepOf(mToolbar->Toolbar(), chosen, mChosen);
        mNominal->SetLabel(toWx(shown.mNominal));
        if (!shown.mDefined) {
            // ChangeValue, unlike SetValue, sends no text event. With SetValue onType would run
            // and bring up the page for linear and logarithmic sweeps.
            mType->ChangeValue(kSelectType);
            showPage(mEmptyPage);
            mInformation->SetLabel("No sweep defined for this component.             Select a "
                                   "type to define a new sweep");
            // SetLabel replaces the text along with its line breaks, so it has to be wrapped again
            // after each change.
            mInformation->Wrap(140);
            for (wxTextCtrl *edit : {mStart, mEnd, mStep})
                edit->ChangeValue(kNoValue);
            return;
        }
        mType->ChangeValue(toolbar_SweepTypeName(shown.mStyle));
        // Style 2 is the list sweep, which has one text of values; the other styles fill start,
        // end and step.
        if (shown.mStyle == 2) {
            showPage(mListPage);
            mValues->ChangeValue(toWx(shown.mList));
        } else {
            showPage(mLinLogPage);
            mStart->ChangeValue(toWx(shown.mStart));
            mEnd->ChangeValue(toWx(shown.mStop));
            mStep->ChangeValue(toWx(shown.mStep));
        }
    });
}

void SweepForm::onType() {
    // Just the exact name of the list sweep brings up the list page. Other text, the prompt or a
    // half-typed name included, brings up the start, end and step edits.
    showPage(fromWx(mType->GetValue()) == kListSweep ? mListPage : mLinLogPage);
}

// Hands over the fields of both pages whichever is up, with the type's text beside them to tell
// the sweeps apart. mChosen is empty until a component has been picked, and is passed on like
// that.
void SweepForm::onApply() {
    mToolbar->Guarded([this] {
        toolbar_ApplySweep(mToolbar->Toolbar(), fromWx(mType->GetValue()), mChosen,
                           fromWx(mStart->GetValue()), fromWx(mEnd->GetValue()),
                           fromWx(mStep->GetValue()), fromWx(mValues->GetValue()));
    });
}
