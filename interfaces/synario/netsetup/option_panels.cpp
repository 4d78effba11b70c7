// The option panels of the right pane: their controls, the switch that shows one of them, and
// the refresh that sets a panel's controls from the record.
#include "config_frame.h"
#include "wx_text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Creates every option panel once, then swaps them in and out of one sizer.
// ConfigFrame::createPanels hands a new wxPanel to each fill function, and these build controls
// under fixed window numbers without keeping pointers. Later code finds a control again through
// its number, so the numbers are the only link between layout and refresh. A tree item leads
// through showItemPanel to ShowOptionPanel, which takes all panels out, refreshes the wanted one
// from mOptions and puts it back. mRefreshing and mTidyingGrid mark the spans in which the code
// itself, not the user, changes controls or grid rows.
wxStaticBoxSizer *addGroup(wxWindow *inPanel, wxSizer *inColumn, const char *inTitle,
                           int inOrientation = wxVERTICAL) {
    auto *group = new wxStaticBoxSizer(inOrientation, inPanel, _(inTitle));
    inColumn->Add(group, 0, wxEXPAND | wxALL, 5);
    return group;
}

// With no indent the box goes straight into inSizer. Otherwise it is wrapped in a horizontal line
// behind a spacer, as for ID_SHOW_IN_KORVA, which passes 5. The panel owns the check box as its
// parent, while the sizers only place it.
wxCheckBox *addCheck(wxWindow *inPanel, wxSizer *inSizer, int inNumber, const char *inText,
                     const char *inTip, int inIndent = 0) {
    auto *check = new wxCheckBox(inPanel, inNumber, _(inText));
    check->SetToolTip(_(inTip));
    if (inIndent == 0) {
        inSizer->Add(check, 0, wxALL, 5);
        return check;
    }
    auto *line = new wxBoxSizer(wxHORIZONTAL);
    line->AddSpacer(inIndent);
    line->Add(check, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    inSizer->Add(line);
    return check;
}

// A control below its static text, both indented.
void addIndented(wxSizer *inSizer, int inIndent, wxWindow *inControl) {
    auto *line = new wxBoxSizer(wxHORIZONTAL);
    line->AddSpacer(inIndent);
    line->Add(inControl);
    inSizer->Add(line);
}

wxStaticText *staticText(wxWindow *inPanel, const char *inText) {
    return new wxStaticText(inPanel, ID_STATIC_TEXT, _(inText));
}

// The box is editable, because wxCB_DROPDOWN comes without the read-only style, so a user can type
// a value that is not in the list. The preset is only offered as a choice and the text itself
// starts empty. A null preset gives an empty list and a null tip gives no tool tip.
wxComboBox *dropDown(wxWindow *inPanel, int inNumber, int inWidth, const char *inPreset,
                     const char *inTip) {
    wxArrayString choices;
    if (inPreset != nullptr)
        choices.Add(_(inPreset));
    auto *box = new wxComboBox(inPanel, inNumber, wxEmptyString, wxDefaultPosition,
                               wxSize(inWidth, -1), choices, wxCB_DROPDOWN);
    if (inTip != nullptr)
        box->SetToolTip(_(inTip));
    return box;
}

wxTextCtrl *textBox(wxWindow *inPanel, int inNumber, int inWidth, const char *inTip) {
    auto *box =
        new wxTextCtrl(inPanel, inNumber, wxEmptyString, wxDefaultPosition, wxSize(inWidth, -1));
    box->SetToolTip(_(inTip));
    return box;
}

// The order of inChoices fixes the selection indices, counted from 0, on which RefreshOptionPanel
// relies. The 1 with wxRA_SPECIFY_COLS puts all choices in a single column.
wxRadioBox *radioBox(wxWindow *inPanel, int inNumber, const char *inTitle,
                     std::initializer_list<const char *> inChoices, const char *inTip) {
    wxArrayString choices;
    for (const char *choice : inChoices)
        choices.Add(_(choice));
    auto *box = new wxRadioBox(inPanel, inNumber, _(inTitle), wxDefaultPosition, wxDefaultSize,
                               choices, 1, wxRA_SPECIFY_COLS);
    box->SetToolTip(_(inTip));
    return box;
}

// SetSizer hands the sizer to the panel, which deletes it, so callers may fill the returned
// pointer but must not free it.
wxBoxSizer *column(wxWindow *inPanel) {
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    inPanel->SetSizer(sizer);
    return sizer;
}

void createWelcomePage(wxWindow *inPanel) {
    // Cells are filled row by row in the order of the Add calls: picture and title, then spacer
    // and hint. The growable indices count from 0, so the second column and the second row take
    // the spare room.
    auto *grid = new wxFlexGridSizer(2, 2, 10, 0);
    grid->AddGrowableCol(1);
    grid->AddGrowableRow(1);
    grid->Add(new wxStaticBitmap(inPanel, ID_WELCOME_PICTURE, WelcomePicture()), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto *title = new wxStaticText(
        inPanel, ID_STATIC_TEXT, _("Welcome to the KORVA") + "\n" + _("netlist configuration tool"),
        wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    title->SetFont(wxFont(16, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    grid->Add(title, 0, wxEXPAND | wxALL, 5);
    // Takes the cell under the picture; without it the hint would slide into the first column.
    grid->Add(20, 10);
    auto *hint = new wxStaticText(inPanel, ID_STATIC_TEXT,
                                  _("To change the configuration, ") + "\n" +
                                      _("select a option in the tree.") + "\n\n" +
                                      _("Selected option appears in this panel."),
                                  wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    grid->Add(hint, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    inPanel->SetSizer(grid);
}

void CreateNetlistPanel(wxWindow *inPanel) {
    wxBoxSizer *sizer = column(inPanel);
    wxStaticBoxSizer *type = addGroup(inPanel, sizer, "Netlist type");
    addCheck(inPanel, type, ID_SPICE, "SPICE", "Select SPICE as allowed netlisting language");
    addCheck(inPanel, type, ID_VERILOG, "Verilog", "Select Verilog as allowed netlisting language");
    addCheck(inPanel, type, ID_VHDL, "VHDL / VHDL-AMS",
             "Select VHDL / VHDL-AMS as allowed netlisting language");
    // The choices must stay in the order of the letters "ADV" that RefreshOptionPanel passes to
    // selectLetter: index 0 for A, 1 for D and 2 for V.
    type->Add(radioBox(inPanel, ID_DEFAULT_LANGUAGE, "Default language",
                       {"Spice", "Verilog", "VHDL / VHDL-AMS"},
                       "Select the default language used when the KORVATYPE  attribute is not "
                       "specified on a model"),
              0, wxALL, 5);
    wxStaticBoxSizer *options = addGroup(inPanel, sizer, "Netlist options");
    addCheck(inPanel, options, ID_FLAT, "Flatten netlist (Verilog only)",
             "Netlist with no hierarchy and produce flat netlist");
    addCheck(inPanel, options, ID_FLAT_BUSSES, "Flatten busses",
             "Expand busses without using parentheses in net names");
}

void CreatePatternPanel(wxWindow *inPanel) {
    wxBoxSizer *sizer = column(inPanel);
    wxStaticBoxSizer *pattern = addGroup(inPanel, sizer, "Pattern Options");
    addCheck(inPanel, pattern, ID_ADD_GLOBAL, "Add .GLOBAL directive",
             "Add global nets in the .GLOBAL directive");
    addCheck(inPanel, pattern, ID_ADD_DC_SOURCES, "Add DC sources",
             "Add voltage DC sources on unconnected IO pins");
    wxStaticBoxSizer *libraries = addGroup(inPanel, sizer, "Process Libraries Path / File");
    // Created empty, since RefreshOptionPanel fills it from libraryPaths each time the panel is
    // shown.
    libraries->Add(new wxListBox(inPanel, ID_LIBRARY_LIST, wxDefaultPosition, wxSize(80, 160), 0,
                                 nullptr, wxLB_SINGLE | wxLB_NEEDED_SB),
                   1, wxEXPAND | wxALL, 5);
    // Three buttons in a grid of two columns leave the last cell empty and put Remove under Add
    // Path.
    auto *buttons = new wxGridSizer(2, 2, 0, 0);
    buttons->Add(new wxButton(inPanel, ID_ADD_PATH, _("Add Path")), 0, wxALL, 5);
    buttons->Add(new wxButton(inPanel, ID_ADD_FILE, _("Add File")), 0, wxALL, 5);
    buttons->Add(new wxButton(inPanel, ID_REMOVE_PATH, _("Remove")), 0, wxALL, 5);
    libraries->Add(buttons);
}

void CreateCommonPanel(wxWindow *inPanel) {
    wxBoxSizer *sizer = column(inPanel);
    wxStaticBoxSizer *before = addGroup(inPanel, sizer, "Before netlisting");
    addCheck(inPanel, before, ID_OPEN_CONFIG_DIALOG, "Open KorvaNet configuration",
             "Open this configuration manager before each netlist generation");
    addCheck(inPanel, before, ID_CREATE_BACKUP_FILE, "Backup existing netlist",
             "Backup existing netlist & pattern files with the defined extension");
    addIndented(before, 5, staticText(inPanel, "Defined extension"));
    // The refresh enables this box only while create_backup_file is set.
    addIndented(before, 4, dropDown(inPanel, ID_BACKUP_EXTENSION, 100, ".bak", nullptr));
    wxStaticBoxSizer *after = addGroup(inPanel, sizer, "After netlisting");
    addCheck(inPanel, after, ID_SHOW_NSX, "Show netlist file (.nsx) ",
             "Open the netlist file with the default text editor after netlisting");
    addCheck(inPanel, after, ID_SHOW_PAT, "Show pattern file (.pat)",
             "Open the pattern file with the default text editor after netlisting");
    addCheck(inPanel, after, ID_RUN_KORVA, "Run KORVA", "Run KORVA after netlisting");
    // Indented because it depends on the box above: the refresh enables it only while run_korva is
    // set.
    addCheck(inPanel, after, ID_SHOW_IN_KORVA, "Load circuit",
             "Load circuit and show netlist & pattern files", 5);
}

void CreateSpicePanel(wxWindow *inPanel) {
    wxBoxSizer *sizer = column(inPanel);
    wxStaticBoxSizer *spice = addGroup(inPanel, sizer, "Spice Options");
    addCheck(inPanel, spice, ID_ADD_ALWAYS_PREFIX,
             "Always add primitive prefix in front of instance name",
             "Add the primitive prefix even if the instance name  already starts with this "
             "prefix");
    addCheck(inPanel, spice, ID_ADD_UNIT, "Add unit after primitive value",
             "Add unit for transistor parameters values (L, W, AS, AD, PS, PD)");
    addCheck(inPanel, spice, ID_ADD_MOS_MULTI_PREFIX, "Add MOS multiplicator factor",
             "Indicate that transistors are connected in parallel so the effective  widths are "
             "multiplied by the multiplicity M");
}

// Each table row becomes a static text with a drop-down below it. A further row also needs its own
// line under PANEL_VHDL in RefreshOptionPanel, or its box would never show the recorded value.
void CreateVhdlPanel(wxWindow *inPanel) {
    wxBoxSizer *sizer = column(inPanel);
    wxStaticBoxSizer *vhdl = addGroup(inPanel, sizer, "VHDL Options");
    struct Box {
        int mNumber;
        const char *mLabel;
        const char *mPreset;
        const char *mTip;
    } boxes[] = {
        {ID_NET_TYPE, "Net type", "std_logic", "Define the default signal declaration type"},
        {ID_BUS_TYPE, "Bus type", "std_logic_vector()", "Define the default bus declaration type"},
        {ID_ARCHI_NAME, "Architecture name", "SCHEMATIC", "Define the default architecture name"},
        {ID_CONFIG_PREFIX, "Configuration prefix name", "CFG",
         "Define the default configuration prefix"},
        {ID_USE_LIB_SECTION, "Select library specification", nullptr,
         "Define the library specifications (use clauses)"},
    };
    for (const Box &box : boxes) {
        // The text has no bottom margin and the box below has no top margin, so the two read as a
        // pair while the pairs stay apart.
        vhdl->Add(staticText(inPanel, box.mLabel), 0, wxLEFT | wxRIGHT | wxTOP, 5);
        vhdl->Add(dropDown(inPanel, box.mNumber, 150, box.mPreset, box.mTip), 0,
                  wxLEFT | wxRIGHT | wxBOTTOM, 5);
    }
}

void CreateVerilogPanel(wxWindow *inPanel) {
    wxBoxSizer *sizer = column(inPanel);
    // Index 0 stands for use_named_port being true and index 1 for false, as the refresh sets it.
    sizer->Add(radioBox(inPanel, ID_CONNECTIVITY, "Connectivity",
                        {"Use Named Port", "Use Ordered Port"},
                        "Generate model instance with named port/ordered connection"),
               0, wxEXPAND | wxALL, 5);
    // Must keep the order of the letters "ULA" given to selectLetter: U selects index 0, L index 1
    // and A index 2.
    sizer->Add(radioBox(inPanel, ID_LEXICAL, "Lexical",
                        {"Upper Case (Mixed)", "Lower Case", "No change"},
                        "Generate identifier names in upper/lower/without change case (mandatory "
                        "for mixed language interfaces nodes)"),
               0, wxEXPAND | wxALL, 5);
    wxStaticBoxSizer *global = addGroup(inPanel, sizer, "Global net");
    // Usable only while both supply lists below have text; updateSupplyCheck enforces this.
    addCheck(inPanel, global, ID_GLOBAL_NET_AS_SUPPLY, "Generate global nets as supply",
             "Generate global nets as supplies in module descriptions if they match with the "
             "following names");
    addIndented(global, 20, staticText(inPanel, "Supply 1 names"));
    addIndented(global, 20,
                textBox(inPanel, ID_SUPPLY1, 150,
                        "List of global nets witch must be declared as supply 1"));
    addIndented(global, 20, staticText(inPanel, "Supply 0 names"));
    addIndented(global, 20,
                textBox(inPanel, ID_SUPPLY0, 150,
                        "List of global nets witch must be declared as supply 0"));
}

void CreateDirectivesPanel(wxWindow *inPanel) {
    wxBoxSizer *sizer = column(inPanel);
    wxStaticBoxSizer *directives = addGroup(inPanel, sizer, "Directives");
    // Nine cells filled row by row: the check box, a spacer and the "Default" heading, then a row
    // each for unit and precision. The last column shows the defaults as fixed text and is not
    // read from the record.
    auto *grid = new wxFlexGridSizer(3, 3, 0, 0);
    auto *timescale = new wxCheckBox(inPanel, ID_USE_DEFINE_TIMESCALE, _("Time scale"));
    timescale->SetToolTip(_("Add `timescale directive before module descriptions"));
    grid->Add(timescale, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Keeps the heading above the third column, where the default values stand.
    grid->Add(20, 20);
    grid->Add(staticText(inPanel, "Default"), 0, wxALL, 5);
    grid->Add(staticText(inPanel, "Unit"), 0, wxALL, 5);
    grid->Add(
        textBox(inPanel, ID_TIMESCALE_UNIT, 80, "Define the unit of the `timescale directive"), 0,
        wxALL, 5);
    grid->Add(staticText(inPanel, "1ns"), 0, wxALL, 5);
    grid->Add(staticText(inPanel, "Precision"), 0, wxALL, 5);
    grid->Add(textBox(inPanel, ID_TIMESCALE_PRECISION, 80,
                      "Define the precision of the `timescale directive"),
              0, wxALL, 5);
    grid->Add(staticText(inPanel, "1ps"), 0, wxALL, 5);
    directives->Add(grid);
    addCheck(inPanel, directives, ID_USE_DEFINE_CAPACITOR, "Capacitor",
             "Add the global directive when using capacitor");
    addIndented(directives, 20, staticText(inPanel, "Scale"));
    addIndented(
        directives, 20,
        textBox(inPanel, ID_CAPACITOR_SCALE, 120, "Define the `scale_capacitor directive value"));
    addIndented(directives, 20, staticText(inPanel, "Delay coefficient"));
    addIndented(directives, 20,
                textBox(inPanel, ID_CAPACITOR_DELAY_COEFFICIENT, 120,
                        "Define the `scale_marginal_delay_coefficient directive value"));
}

void CreateDefinitionsPanel(wxWindow *inPanel) {
    wxBoxSizer *sizer = column(inPanel);
    wxStaticBoxSizer *definition = addGroup(inPanel, sizer, "Library Definition");
    definition->Add(staticText(inPanel, "Name"), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    auto *name = new wxTextCtrl(inPanel, ID_DEFINITION_NAME, wxEmptyString, wxDefaultPosition,
                                wxSize(120, -1));
    name->SetToolTip(_("Define a new <Library specification name>"));
    definition->Add(name, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    definition->Add(20, 10);
    definition->Add(staticText(inPanel, "Description"), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    // wxWANTS_CHARS lets the grid receive keys such as Tab and Enter, which would otherwise be
    // taken for moving between controls.
    auto *grid =
        new wxGrid(inPanel, ID_DEFINITION_GRID, wxDefaultPosition, wxSize(200, 160), wxWANTS_CHARS);
    // The table must exist before rows are added, deleted or written. Its single column holds one
    // line of a definition per row.
    grid->CreateGrid(1, 1, wxGrid::wxGridSelectRows);
    grid->SetToolTip(_("Library definition"));
    definition->Add(grid, 1, wxEXPAND | wxALL, 5);
    wxStaticBoxSizer *management = addGroup(inPanel, sizer, "Library Management", wxHORIZONTAL);
    management->Add(new wxButton(inPanel, ID_SAVE_DEFINITION, _("Save")), 0, wxALL, 5);
    management->Add(new wxButton(inPanel, ID_REMOVE_DEFINITION, _("Remove")), 0, wxALL, 5);
}

} // namespace

// The panels belong to inContainer and no pointer is stored here; ShowOptionPanel finds them again
// by number. They are created visible, and stay so until ShowOptionPanel hides them.
void ConfigFrame::createPanels(wxWindow *inContainer) {
    struct Panel {
        int mNumber;
        void (*mFill)(wxWindow *);
    } panels[] = {
        {PANEL_WELCOME, createWelcomePage},
        {PANEL_NETLIST, CreateNetlistPanel},
        {PANEL_PATTERN, CreatePatternPanel},
        {PANEL_COMMON, CreateCommonPanel},
        {PANEL_SPICE, CreateSpicePanel},
        {PANEL_VHDL, CreateVhdlPanel},
        {PANEL_VERILOG, CreateVerilogPanel},
        {PANEL_DIRECTIVES, CreateDirectivesPanel},
        {PANEL_DEFINITIONS, CreateDefinitionsPanel},
    };
    for (const Panel &panel : panels)
        panel.mFill(new wxPanel(inContainer, panel.mNumber, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxBORDER_NONE));
}

// Passing null for inPanel empties the pane. inOption matters only to the definitions panel, where
// it tells whether a definition is to be loaded.
void ConfigFrame::ShowOptionPanel(wxWindow *inPanel, int inOption) {
    if (mPanelSizer == nullptr)
        return;
    // Relies on PANEL_NETLIST being the lowest panel number and PANEL_WELCOME the highest. A panel
    // numbered outside this range would never be hidden. A number without a window is skipped.
    for (int number = PANEL_NETLIST; number <= PANEL_WELCOME; number++) {
        if (wxWindow *panel = FindWindow(number)) {
            panel->Hide();
            // Detach takes the panel out of the sizer without destroying it, so it can be shown
            // again. It does no harm for a panel that is not in the sizer. Detaching all of them
            // first also ensures that the panel added below is not already in it.
            mPanelSizer->Detach(panel);
        }
    }
    if (inPanel != nullptr) {
        // Refreshed while still hidden, so that the values of an earlier visit do not flash up.
        RefreshOptionPanel(inPanel, inOption);
        inPanel->Show();
        mPanelSizer->Add(inPanel, 1, wxEXPAND);
    }
    // Needed after the changes in either case, since Hide, Show and Add do not by themselves place
    // the windows anew.
    mPanelSizer->Layout();
}

// Brings the shown panel in line with the record again without a change of selection.
void ConfigFrame::ReshowSelectedItem() {
    wxTreeItemId item = mTree->GetSelection();
    if (!item.IsOk())
        return;
    mTree->SelectItem(item);
    // Called directly because selecting an item that is already selected need not raise a
    // selection event.
    showItemPanel(item);
}

// The item's panel, or none for an item without data.
void ConfigFrame::showItemPanel(const wxTreeItemId &inItem) {
    // The cast is unchecked, so any data attached to an item of this tree must be an
    // OptionItemData. A null pointer stays null and leads to the empty pane.
    auto *data =
        inItem.IsOk() ? static_cast<OptionItemData *>(mTree->GetItemData(inItem)) : nullptr;
    if (data != nullptr)
        ShowOptionPanel(data->mPanel, data->mOption);
    else
        ShowOptionPanel(nullptr, 0);
}

namespace {

// Gives null both when no window has the number and when the window is of another class, so
// callers need a single test. The search runs through all descendants of the frame, hidden panels
// included, which is why control numbers must be unique across panels and not just within one.
template <typename T> T *control(wxWindow *inFrame, int inNumber) {
    return wxDynamicCast(inFrame->FindWindow(inNumber), T);
}

void setCheck(wxWindow *inFrame, int inNumber, bool inValue) {
    if (auto *check = control<wxCheckBox>(inFrame, inNumber))
        check->SetValue(inValue);
}

// An unset option leaves the box's text as it was.
void setText(wxWindow *inFrame, int inNumber, const T_OptionText &inText) {
    // Both wxTextCtrl and wxComboBox derive from wxTextEntry, so one function serves the two.
    // wxTextEntry is no wxObject, hence the C++ cast in place of control(). ChangeValue, unlike
    // SetValue, raises no text event.
    if (auto *box = dynamic_cast<wxTextEntry *>(inFrame->FindWindow(inNumber)); box && inText)
        box->ChangeValue(ToWx(*inText));
}

void enable(wxWindow *inFrame, int inNumber, bool inEnabled) {
    if (wxWindow *window = inFrame->FindWindow(inNumber))
        window->Enable(inEnabled);
}

// The position of the letter in inLetters is the index of the choice: with "ADV", the letter D is
// found at offset 1 and selects the second button. inLetters therefore needs one letter per
// choice, in the same order. A letter that is not listed leaves the selection as it was.
void selectLetter(wxWindow *inFrame, int inNumber, const char *inLetters, char inLetter) {
    auto *box = control<wxRadioBox>(inFrame, inNumber);
    // Zero is excluded because strchr would find the terminating null, giving offset 3 for "ADV",
    // one past the last choice.
    const char *found = inLetter != 0 ? strchr(inLetters, inLetter) : nullptr;
    if (box != nullptr && found != nullptr)
        box->SetSelection(static_cast<int>(found - inLetters));
}

} // namespace

// Not only a display update: when either supply list lacks text, the option is switched off in the
// record as well. Filling the list again enables the box but does not bring the old setting back.
void ConfigFrame::updateSupplyCheck() {
    NetlistOptions &o = *mOptions;
    bool supplies = HasText(o.supply1) && HasText(o.supply0);
    if (!supplies)
        o.global_net_as_supply = false;
    // The record is corrected even if the check box cannot be found.
    if (auto *check = control<wxCheckBox>(this, ID_GLOBAL_NET_AS_SUPPLY)) {
        check->Enable(supplies);
        check->SetValue(o.global_net_as_supply);
    }
}

// Copies the record into the controls of one panel, chosen by the panel's window number. Most
// cases only read the record, but the VHDL and Verilog cases may also drop a setting that no
// longer holds, through FillLibrarySpecificationChoices and updateSupplyCheck.
void ConfigFrame::RefreshOptionPanel(wxWindow *inPanel, int inOption) {
    NetlistOptions &o = *mOptions;
    // Setting the controls raises their own events, which are no user's edits.
    mRefreshing = true;
    switch (inPanel->GetId()) {
    case PANEL_NETLIST:
        setCheck(this, ID_SPICE, o.spice);
        setCheck(this, ID_VERILOG, o.verilog);
        setCheck(this, ID_VHDL, o.vhdl);
        selectLetter(this, ID_DEFAULT_LANGUAGE, "ADV", o.default_korvatype);
        setCheck(this, ID_FLAT, o.flat);
        setCheck(this, ID_FLAT_BUSSES, o.flat_busses);
        break;
    case PANEL_PATTERN:
        setCheck(this, ID_ADD_GLOBAL, o.add_global);
        setCheck(this, ID_ADD_DC_SOURCES, o.add_dc_sources);
        if (auto *list = control<wxListBox>(this, ID_LIBRARY_LIST)) {
            // Without this, each visit to the panel would append the paths once more.
            list->Clear();
            for (const std::string &path : o.libraryPaths)
                list->Append(ToWx(path));
        }
        break;
    case PANEL_COMMON:
        setCheck(this, ID_OPEN_CONFIG_DIALOG, o.open_config_dialog);
        setCheck(this, ID_CREATE_BACKUP_FILE, o.create_backup_file);
        if (auto *box = control<wxComboBox>(this, ID_BACKUP_EXTENSION)) {
            // Unlike setText, this empties the box when no extension is set.
            box->ChangeValue(ToWx(o.backup_extension.value_or("")));
            box->Enable(o.create_backup_file);
        }
        setCheck(this, ID_SHOW_NSX, o.show_nsx);
        setCheck(this, ID_SHOW_PAT, o.show_pat);
        setCheck(this, ID_RUN_KORVA, o.run_korva);
        setCheck(this, ID_SHOW_IN_KORVA, o.show_in_korva);
        enable(this, ID_SHOW_IN_KORVA, o.run_korva);
        break;
    case PANEL_SPICE:
        setCheck(this, ID_ADD_ALWAYS_PREFIX, o.add_always_prefix);
        setCheck(this, ID_ADD_UNIT, o.add_unit);
        setCheck(this, ID_ADD_MOS_MULTI_PREFIX, o.add_mos_multi_prefix);
        break;
    case PANEL_VHDL:
        setText(this, ID_NET_TYPE, o.net_type);
        setText(this, ID_BUS_TYPE, o.bus_type);
        setText(this, ID_ARCHI_NAME, o.archi_name);
        setText(this, ID_CONFIG_PREFIX, o.config_prefix);
        // Runs with mRefreshing already set, and restores it to that value rather than clearing
        // it.
        FillLibrarySpecificationChoices();
        break;
    case PANEL_VERILOG:
        if (auto *box = control<wxRadioBox>(this, ID_CONNECTIVITY))
            box->SetSelection(o.use_named_port ? 0 : 1);
        selectLetter(this, ID_LEXICAL, "ULA", o.case_);
        updateSupplyCheck();
        setText(this, ID_SUPPLY1, o.supply1);
        setText(this, ID_SUPPLY0, o.supply0);
        break;
    case PANEL_DIRECTIVES:
        setCheck(this, ID_USE_DEFINE_TIMESCALE, o.use_define_timescale);
        setText(this, ID_TIMESCALE_UNIT, o.timescale_unit);
        setText(this, ID_TIMESCALE_PRECISION, o.timescale_precision);
        // Unit and precision stay visible but cannot be edited while the directive is off; their
        // recorded values are kept.
        enable(this, ID_TIMESCALE_UNIT, o.use_define_timescale);
        enable(this, ID_TIMESCALE_PRECISION, o.use_define_timescale);
        setCheck(this, ID_USE_DEFINE_CAPACITOR, o.use_define_capacitor);
        setText(this, ID_CAPACITOR_SCALE, o.capacitor_scale);
        setText(this, ID_CAPACITOR_DELAY_COEFFICIENT, o.capacitor_delay_coefficient);
        enable(this, ID_CAPACITOR_SCALE, o.use_define_capacitor);
        enable(this, ID_CAPACITOR_DELAY_COEFFICIENT, o.use_define_capacitor);
        break;
    case PANEL_DEFINITIONS:
        // Always starts from an empty editor, so any item other than ITEM_DEFINITION leaves it
        // ready for a new definition.
        ClearDefinitionEditor();
        if (inOption == ITEM_DEFINITION)
            showDefinition();
        break;
    }
    // Each case must reach this point; a return from inside the switch would leave the flag set.
    mRefreshing = false;
}

// The definition of the selected name item, or of the line item's parent, in the editor.
void ConfigFrame::showDefinition() {
    wxTreeItemId item = mTree->GetSelection();
    auto *grid = control<wxGrid>(this, ID_DEFINITION_GRID);
    auto *name = control<wxTextCtrl>(this, ID_DEFINITION_NAME);
    if (!item.IsOk() || grid == nullptr || name == nullptr)
        return;
    // An item with children is taken as the definition's name, and one without as a line below it,
    // whose parent carries the name.
    if (!mTree->ItemHasChildren(item))
        item = mTree->GetItemParent(item);
    // The item's text is the search key, so it must equal mName exactly, in UTF-8.
    std::string definition(mTree->GetItemText(item).utf8_str());
    mTidyingGrid = true;
    // ClearDefinitionEditor leaves one empty row, which would otherwise stay above the first line.
    if (grid->GetNumberRows() > 0)
        grid->DeleteRows(0, grid->GetNumberRows());
    name->ChangeValue(ToWx(definition));
    // Lines of all definitions share one list, so the whole list is scanned and the matching lines
    // keep their order.
    for (const T_DefinitionLine &node : mOptions->libraryDefinitions) {
        if (node.mName != definition)
            continue;
        grid->AppendRows(1);
        // The row just appended is the last one: with the first line the count is 1 and the index
        // 0.
        grid->SetCellValue(grid->GetNumberRows() - 1, 0, ToWx(node.mLine));
    }
    // Leaves an empty row at the end for a further line, so a definition of two lines shows three
    // rows.
    grid->AppendRows(1);
    mTidyingGrid = false;
}

// Rebuilds the list of names, then checks that the recorded choice still exists among them. A
// choice whose definition is gone is cleared in the box and in the record, and the tree item is
// brought up to date last.
void ConfigFrame::FillLibrarySpecificationChoices() {
    auto *box = control<wxComboBox>(this, ID_USE_LIB_SECTION);
    if (box == nullptr)
        return;
    // The old value is kept because the call may come from within RefreshOptionPanel, where
    // clearing the flag at the end would stop the marking too early.
    bool refreshing = mRefreshing;
    mRefreshing = true;
    NetlistOptions &o = *mOptions;
    box->Set(wxArrayString());
    const std::string *lastName = nullptr;
    bool matched = false;
    for (const T_DefinitionLine &node : o.libraryDefinitions) {
        // Compares with the previous name only, so lines of one definition must be neighbours: A,
        // A, B gives A and B, but A, B, A would list A twice.
        if (lastName == nullptr || node.mName != *lastName) {
            box->Append(ToWx(node.mName));
            // Points into the list itself, which is sound only as long as the loop does not change
            // libraryDefinitions.
            lastName = &node.mName;
        }
        matched = matched || node.mName == o.use_lib_section.value_or("");
    }
    if (matched) {
        box->ChangeValue(ToWx(*o.use_lib_section));
    } else {
        box->ChangeValue(wxEmptyString);
        o.use_lib_section.reset();
    }
    mRefreshing = refreshing;
    // Comes after the check above because the item's text is made from the record, where the
    // choice may just have been reset.
    wxTreeItemId item = FindItemById(mTree->GetRootItem(), ITEM_USE_LIB_SECTION);
    if (item.IsOk()) {
        mTree->SetItemText(item, ToWx(OptionItemText(o, ITEM_USE_LIB_SECTION)));
        mTree->Expand(item);
    }
}

// Leaves an empty name and a grid with one empty row. showDefinition builds on this state when a
// definition is to be loaded.
void ConfigFrame::ClearDefinitionEditor() {
    if (auto *name = control<wxTextCtrl>(this, ID_DEFINITION_NAME))
        name->ChangeValue(wxEmptyString);
    auto *grid = control<wxGrid>(this, ID_DEFINITION_GRID);
    if (grid == nullptr)
        return;
    mTidyingGrid = true;
    // A size of 0 hides the row and column labels, so only the lines themselves are seen.
    grid->SetRowLabelSize(0);
    grid->SetColLabelSize(0);
    // Fits the only column to the grid, less 5 pixels: a width of 200 gives 195. The lower bound
    // of 10 covers a grid that has no real size yet, where the difference could be negative.
    grid->SetColSize(0, std::max(grid->GetSize().GetWidth() - 5, 10));
    // DeleteRows is called only when there is something to delete.
    if (grid->GetNumberRows() > 0)
        grid->DeleteRows(0, grid->GetNumberRows());
    grid->AppendRows(1);
    mTidyingGrid = false;
}
