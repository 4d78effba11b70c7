// What the option controls do when the user changes them: the record takes the new state, the
// configuration counts as changed, and the option's tree item shows the new value.
#include "config_frame.h"
#include "option_file.h"
#include "wx_text.h"

#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace {

// Ties a check box to the record's field through a member pointer, so onCheckBox needs no case per
// option. A further check box handled there needs a row in the table.
struct T_CheckOption {
    int mControl;
    bool NetlistOptions::*mField;
    int mOption;
    // The panel is shown again, so the controls that depend on this one follow it.
    bool mReshow;
};

// The three netlist type boxes share one tree item number, which makes optionChanged rebuild that
// branch instead of setting a single label.
const T_CheckOption kCheckOptions[] = {
    {ID_OPEN_CONFIG_DIALOG, &NetlistOptions::open_config_dialog, ITEM_OPEN_CONFIG_DIALOG, false},
    {ID_CREATE_BACKUP_FILE, &NetlistOptions::create_backup_file, ITEM_CREATE_BACKUP_FILE, true},
    {ID_SHOW_NSX, &NetlistOptions::show_nsx, ITEM_SHOW_NSX, false},
    {ID_SHOW_PAT, &NetlistOptions::show_pat, ITEM_SHOW_PAT, false},
    {ID_RUN_KORVA, &NetlistOptions::run_korva, ITEM_RUN_KORVA, true},
    {ID_SHOW_IN_KORVA, &NetlistOptions::show_in_korva, ITEM_SHOW_IN_KORVA, false},
    {ID_SPICE, &NetlistOptions::spice, ITEM_NETLIST_TYPE, false},
    {ID_VERILOG, &NetlistOptions::verilog, ITEM_NETLIST_TYPE, false},
    {ID_VHDL, &NetlistOptions::vhdl, ITEM_NETLIST_TYPE, false},
    {ID_FLAT, &NetlistOptions::flat, ITEM_FLAT, false},
    {ID_FLAT_BUSSES, &NetlistOptions::flat_busses, ITEM_FLAT_BUSSES, false},
    {ID_ADD_GLOBAL, &NetlistOptions::add_global, ITEM_ADD_GLOBAL, false},
    {ID_ADD_DC_SOURCES, &NetlistOptions::add_dc_sources, ITEM_ADD_DC_SOURCES, false},
    {ID_ADD_ALWAYS_PREFIX, &NetlistOptions::add_always_prefix, ITEM_ADD_ALWAYS_PREFIX, false},
    {ID_ADD_UNIT, &NetlistOptions::add_unit, ITEM_ADD_UNIT, false},
    {ID_ADD_MOS_MULTI_PREFIX, &NetlistOptions::add_mos_multi_prefix, ITEM_ADD_MOS_MULTI_PREFIX,
     false},
    {ID_GLOBAL_NET_AS_SUPPLY, &NetlistOptions::global_net_as_supply, ITEM_GLOBAL_NET_AS_SUPPLY,
     true},
    {ID_USE_DEFINE_TIMESCALE, &NetlistOptions::use_define_timescale, ITEM_TIMESCALE, true},
    {ID_USE_DEFINE_CAPACITOR, &NetlistOptions::use_define_capacitor, ITEM_CAPACITOR, true},
};

struct T_TextOption {
    int mControl;
    T_OptionText NetlistOptions::*mField;
    int mOption;
};

// The timescale and capacitor texts name their parent item instead of their own, because
// optionChanged rebuilds the branch below those two parents.
const T_TextOption kTextOptions[] = {
    {ID_BACKUP_EXTENSION, &NetlistOptions::backup_extension, ITEM_BACKUP_EXTENSION},
    {ID_SUPPLY1, &NetlistOptions::supply1, ITEM_SUPPLY1},
    {ID_SUPPLY0, &NetlistOptions::supply0, ITEM_SUPPLY0},
    {ID_TIMESCALE_UNIT, &NetlistOptions::timescale_unit, ITEM_TIMESCALE},
    {ID_TIMESCALE_PRECISION, &NetlistOptions::timescale_precision, ITEM_TIMESCALE},
    {ID_CAPACITOR_SCALE, &NetlistOptions::capacitor_scale, ITEM_CAPACITOR},
    {ID_CAPACITOR_DELAY_COEFFICIENT, &NetlistOptions::capacitor_delay_coefficient, ITEM_CAPACITOR},
    {ID_NET_TYPE, &NetlistOptions::net_type, ITEM_NET_TYPE},
    {ID_BUS_TYPE, &NetlistOptions::bus_type, ITEM_BUS_TYPE},
    {ID_ARCHI_NAME, &NetlistOptions::archi_name, ITEM_ARCHI_NAME},
    {ID_CONFIG_PREFIX, &NetlistOptions::config_prefix, ITEM_CONFIG_PREFIX},
    {ID_USE_LIB_SECTION, &NetlistOptions::use_lib_section, ITEM_USE_LIB_SECTION},
};

} // namespace

// An option without an item in the tree is passed over silently; the record already holds its
// value.
void ConfigFrame::setItemText(int inOption) {
    wxTreeItemId item = FindItemById(mTree->GetRootItem(), inOption);
    if (item.IsOk())
        mTree->SetItemText(item, ToWx(OptionItemText(*mOptions, inOption)));
}

// Callers store the new value first, since the label is made from the record as it stands at this
// call.
void ConfigFrame::optionChanged(int inOption) {
    mOptions->saved = false;
    // OptionItemText has no text for this number, so going on to setItemText would blank the
    // item's label.
    if (inOption == ITEM_NETLIST_TYPE) {
        rebuildItems(ITEM_NETLIST_TYPE);
        return;
    }
    setItemText(inOption);
    // These two items take both steps: their own label shows defined or default, and the rebuild
    // brings the items beneath them up to date.
    if (inOption == ITEM_TIMESCALE || inOption == ITEM_CAPACITOR)
        rebuildItems(inOption);
}

void ConfigFrame::onCheckBox(wxCommandEvent &inEvent) {
    // Events that arrive while mRefreshing is set are dropped, so filling the controls does not
    // mark the configuration as changed.
    if (mRefreshing)
        return;
    for (const T_CheckOption &check : kCheckOptions) {
        if (check.mControl != inEvent.GetId())
            continue;
        (*mOptions).*check.mField = inEvent.IsChecked();
        optionChanged(check.mOption);
        // Comes after the field is stored, so the panel is shown again from the new state.
        if (check.mReshow)
            ReshowSelectedItem();
        return;
    }
}

void ConfigFrame::onRadioBox(wxCommandEvent &inEvent) {
    if (mRefreshing)
        return;
    int selection = inEvent.GetSelection();
    NetlistOptions &o = *mOptions;
    switch (inEvent.GetId()) {
    case ID_DEFAULT_LANGUAGE:
        // The string lists the letters in button order: selection 1 gives 'D', which the tree
        // shows as Verilog. The clamp keeps the index inside the string, so a selection of -1
        // gives 'A'.
        o.default_korvatype = "ADV"[std::clamp(selection, 0, 2)];
        optionChanged(ITEM_DEFAULT_KORVATYPE);
        break;
    case ID_CONNECTIVITY:
        // The first button means named ports; any other selection means ordered ports.
        o.use_named_port = selection == 0;
        optionChanged(ITEM_USE_NAMED_PORT);
        break;
    case ID_LEXICAL:
        // Button order again: 0 is upper case, 1 lower case and 2 no change. These letters must
        // stay among those ReadConfiguration accepts for the key, or a saved choice would be read
        // back as 'U'.
        o.case_ = "ULA"[std::clamp(selection, 0, 2)];
        optionChanged(ITEM_CASE);
        break;
    }
}

// Clearing a box stores an empty text, not an unset option, so WriteConfiguration still writes a
// line for the key.
void ConfigFrame::onText(wxCommandEvent &inEvent) {
    if (mRefreshing)
        return;
    for (const T_TextOption &text : kTextOptions) {
        if (text.mControl != inEvent.GetId())
            continue;
        (*mOptions).*text.mField = FromWx(inEvent.GetString());
        optionChanged(text.mOption);
        // The supply names also bear on the global net option, so its check is updated first and
        // its label is then made from the record as that call leaves it.
        if (text.mOption == ITEM_SUPPLY1 || text.mOption == ITEM_SUPPLY0) {
            updateSupplyCheck();
            setItemText(ITEM_GLOBAL_NET_AS_SUPPLY);
        }
        return;
    }
}

// ---- Library paths --------------------------------------------------------------------------

void ConfigFrame::onLibrarySelected(wxCommandEvent &inEvent) {
    setStatus(inEvent.GetString());
    mOptions->saved = false;
}

void ConfigFrame::onLibraryButton(wxCommandEvent &inEvent) {
    switch (inEvent.GetId()) {
    case ID_ADD_PATH: {
        wxDirDialog chooser(this, "Add a library path", wxEmptyString, 0);
        // A path that is already listed adds nothing, as AddLibraryPath drops exact duplicates.
        if (chooser.ShowModal() == wxID_OK && !chooser.GetPath().empty())
            mOptions->AddLibraryPath(FromWx(chooser.GetPath()));
        break;
    }
    case ID_ADD_FILE: {
        wxFileDialog chooser(this, "Add a library file", wxEmptyString, wxEmptyString,
                             "All files (*.*)|*.*", wxFD_OPEN);
        if (chooser.ShowModal() == wxID_OK && !chooser.GetPath().empty())
            mOptions->AddLibraryPath(FromWx(chooser.GetPath()));
        break;
    }
    case ID_REMOVE_PATH: {
        // The list shows the record's paths in order: the entry's own bytes, not its shown text.
        auto *list = wxDynamicCast(FindWindow(ID_LIBRARY_LIST), wxListBox);
        int selected = list != nullptr ? list->GetSelection() : wxNOT_FOUND;
        // A missing list or no selection gives wxNOT_FOUND, and the size test keeps the index
        // within the record. The path is passed as a copy because RemoveLibraryPath takes a
        // reference and erases from the very vector the text comes from.
        if (selected != wxNOT_FOUND && size_t(selected) < mOptions->libraryPaths.size())
            mOptions->RemoveLibraryPath(std::string(mOptions->libraryPaths[size_t(selected)]));
        break;
    }
    }
    // The buttons share this tail, which brings the panel and the library branch of the tree in
    // line with the record.
    ReshowSelectedItem();
    mOptions->saved = false;
    rebuildItems(ITEM_LIBRARIES);
}

// ---- Library definitions --------------------------------------------------------------------

namespace {

// The name in the editor, or empty after the box that says why it cannot be used.
std::string definitionName(wxWindow *inFrame, const char *inEmptyText) {
    // A missing name box counts as an empty name, so the user gets the caller's message for that
    // case. Names are checked here by the same rule OptionFileText applies, so a bad one is
    // reported before it enters the record.
    auto *box = wxDynamicCast(inFrame->FindWindow(ID_DEFINITION_NAME), wxTextCtrl);
    std::string name = box != nullptr ? FromWx(box->GetValue()) : "";
    std::string fault = name.empty() ? inEmptyText : DefinitionNameFault(name);
    if (fault.empty())
        return name;
    wxMessageBox(ToWx(fault), "VHDL Library Definition", wxOK | wxICON_WARNING, inFrame);
    return "";
}

} // namespace

void ConfigFrame::onSaveDefinition(wxCommandEvent &) {
    std::string name =
        definitionName(this, "A VHDL library definition without name can't be saved.");
    auto *grid = wxDynamicCast(FindWindow(ID_DEFINITION_GRID), wxGrid);
    if (name.empty() || grid == nullptr)
        return;
    // Text still being typed in an open cell editor is not yet in the grid's table; without this
    // call GetCellValue would return the cell's old content.
    grid->SaveEditControlValue();
    // Removing the old lines first makes the grid's content replace the definition instead of
    // adding to it. Empty rows are skipped, so rows "a", "" and "b" save as two lines, and a grid
    // with only empty rows leaves no definition of that name.
    mOptions->RemoveDefinition(name);
    for (int row = 0; row < grid->GetNumberRows(); row++) {
        wxString line = grid->GetCellValue(row, 0);
        if (!line.empty())
            mOptions->AddDefinitionLine(name, FromWx(line));
    }
    rebuildItems(ITEM_DEFINITIONS);
    // The definitions also feed the choices for the library specification, so these are filled
    // again once the record has changed.
    FillLibrarySpecificationChoices();
}

void ConfigFrame::onRemoveDefinition(wxCommandEvent &) {
    std::string name =
        definitionName(this, "A VHDL library definition without name can't be removed.");
    if (name.empty())
        return;
    mOptions->RemoveDefinition(name);
    setStatus("Definition removed");
    rebuildItems(ITEM_DEFINITIONS);
    // Looked up after the rebuild, so the id belongs to the tree as it now stands.
    wxTreeItemId definitions = FindItemById(mTree->GetRootItem(), ITEM_DEFINITIONS);
    if (definitions.IsOk())
        mTree->SelectItem(definitions);
    FillLibrarySpecificationChoices();
}

void ConfigFrame::onGridCellChanged(wxGridEvent &inEvent) {
    auto *grid = wxDynamicCast(inEvent.GetEventObject(), wxGrid);
    // The flag keeps cell changes raised by the tidying itself from starting another round.
    if (mTidyingGrid || grid == nullptr)
        return;
    mTidyingGrid = true;
    // Runs from the bottom up because deleting a row shifts the ones below it. Row 0 stays even
    // when empty. Rows "x", "", "y", "" lose rows 3 and 1, and the append then leaves "x", "y" and
    // one blank row for the next line, which onSaveDefinition skips if it stays empty.
    for (int row = grid->GetNumberRows() - 1; row >= 1; row--)
        if (grid->GetCellValue(row, 0).empty())
            grid->DeleteRows(row);
    grid->AppendRows(1);
    mTidyingGrid = false;
}
