/*
 * Builds the option editor's window and keeps its tree in step with the option record. The event
 * table routes tools, controls and the tree to handlers by window number, and tree items carry the
 * panel and option number to show when selected. The constructor creates the panels first, then
 * the record, then the tree, because items look up panels by number and take their texts from the
 * record. BuildOptionTree makes the whole tree anew, while rebuildItems refreshes the children of
 * one branch found by its option number. Closing goes through onClose, which may save the record
 * before the window is destroyed.
 */
#include "config_frame.h"
#include "wx_text.h"

#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

namespace {

// A tool's window number with its help text, which is translated when the tool bar is built and
// serves as both the short and the long help.
struct T_Tool {
    int mNumber;
    const char *mHelp;
};

// The order matters: createToolBar numbers the pictures by position, so these four take pictures 0
// to 3.
const T_Tool kFileTools[] = {
    {ID_NEW, "Create a new configuration file"},
    {ID_OPEN, "Open a configuration file"},
    {ID_SAVE, "Save the configuration file"},
    {ID_SAVE_AS, "Save the options in a new configuration file"},
};
// These continue the picture numbers with 4 and 5, which leaves 6 for Generate. A tool added to
// either table shifts the numbers after it.
const T_Tool kTreeTools[] = {
    {ID_EXPAND, "Expand a selected node"},
    {ID_COLLAPSE, "Collapse a selected node"},
};

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(ConfigFrame, wxFrame)
    EVT_CLOSE(ConfigFrame::onClose)
    EVT_TREE_SEL_CHANGED(ID_OPTION_TREE, ConfigFrame::onSelectionChanged)
    EVT_TOOL(ID_NEW, ConfigFrame::onNew)
    EVT_TOOL(ID_OPEN, ConfigFrame::onOpen)
    EVT_TOOL(ID_SAVE, ConfigFrame::onSave)
    EVT_TOOL(ID_SAVE_AS, ConfigFrame::onSaveAs)
    EVT_TOOL(ID_EXPAND, ConfigFrame::onExpand)
    EVT_TOOL(ID_COLLAPSE, ConfigFrame::onCollapse)
    EVT_TOOL(ID_GENERATE, ConfigFrame::onGenerate)
    EVT_CHECKBOX(ID_SPICE, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_VERILOG, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_VHDL, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_FLAT, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_FLAT_BUSSES, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_ADD_GLOBAL, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_ADD_DC_SOURCES, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_OPEN_CONFIG_DIALOG, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_CREATE_BACKUP_FILE, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_SHOW_NSX, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_SHOW_PAT, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_RUN_KORVA, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_SHOW_IN_KORVA, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_ADD_ALWAYS_PREFIX, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_ADD_UNIT, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_ADD_MOS_MULTI_PREFIX, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_GLOBAL_NET_AS_SUPPLY, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_USE_DEFINE_TIMESCALE, ConfigFrame::onCheckBox)
    EVT_CHECKBOX(ID_USE_DEFINE_CAPACITOR, ConfigFrame::onCheckBox)
    EVT_RADIOBOX(ID_DEFAULT_LANGUAGE, ConfigFrame::onRadioBox)
    EVT_RADIOBOX(ID_CONNECTIVITY, ConfigFrame::onRadioBox)
    EVT_RADIOBOX(ID_LEXICAL, ConfigFrame::onRadioBox)
    EVT_LISTBOX(ID_LIBRARY_LIST, ConfigFrame::onLibrarySelected)
    EVT_BUTTON(ID_ADD_PATH, ConfigFrame::onLibraryButton)
    EVT_BUTTON(ID_ADD_FILE, ConfigFrame::onLibraryButton)
    EVT_BUTTON(ID_REMOVE_PATH, ConfigFrame::onLibraryButton)
    EVT_BUTTON(ID_SAVE_DEFINITION, ConfigFrame::onSaveDefinition)
    EVT_BUTTON(ID_REMOVE_DEFINITION, ConfigFrame::onRemoveDefinition)
    EVT_TEXT(ID_BACKUP_EXTENSION, ConfigFrame::onText)
    EVT_TEXT(ID_SUPPLY1, ConfigFrame::onText)
    EVT_TEXT(ID_SUPPLY0, ConfigFrame::onText)
    EVT_TEXT(ID_NET_TYPE, ConfigFrame::onText)
    EVT_TEXT(ID_BUS_TYPE, ConfigFrame::onText)
    EVT_TEXT(ID_ARCHI_NAME, ConfigFrame::onText)
    EVT_TEXT(ID_CONFIG_PREFIX, ConfigFrame::onText)
    EVT_TEXT(ID_USE_LIB_SECTION, ConfigFrame::onText)
    EVT_TEXT(ID_TIMESCALE_UNIT, ConfigFrame::onText)
    EVT_TEXT(ID_TIMESCALE_PRECISION, ConfigFrame::onText)
    EVT_TEXT(ID_CAPACITOR_SCALE, ConfigFrame::onText)
    EVT_TEXT(ID_CAPACITOR_DELAY_COEFFICIENT, ConfigFrame::onText)
    EVT_GRID_CMD_CELL_CHANGED(wxID_ANY, ConfigFrame::onGridCellChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    ConfigFrame::ConfigFrame(wxWindow *inParent, const wxString &inTitle, const wxPoint &inPosition,
                             const wxSize &inSize)
    : wxFrame(inParent, wxID_ANY, inTitle, inPosition, inSize, wxDEFAULT_FRAME_STYLE) {
    // The numbers in the welcome text are joined with dots and the suffix is empty, so it reads
    // "5.5.0 - Welcome!".
    createToolBar();
    CreateStatusBar(1);
    SetStatusText(
        wxString::Format("KORVA netlist configuration tool %d.%d.%d%s - Welcome!", 5, 5, 0, ""), 0);

    wxPanel *client = new wxPanel(this);
    wxBoxSizer *clientSizer = new wxBoxSizer(wxVERTICAL);
    wxSplitterWindow *splitter = new wxSplitterWindow(client, ID_SPLITTER, wxDefaultPosition,
                                                      wxDefaultSize, wxSP_3D, "splitter");
    // A minimum above zero keeps the user from dragging the sash until one side disappears.
    splitter->SetMinimumPaneSize(5);
    wxPanel *left = new wxPanel(splitter);
    wxPanel *right = new wxPanel(splitter);
    mTree = new wxTreeCtrl(left, ID_OPTION_TREE, wxDefaultPosition, wxDefaultSize,
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxBORDER_NONE);
    wxBoxSizer *leftSizer = new wxBoxSizer(wxVERTICAL);
    leftSizer->Add(mTree, 1, wxEXPAND);
    left->SetSizer(leftSizer);
    wxPanel *container = new wxPanel(right, ID_PANEL_CONTAINER);
    wxBoxSizer *rightSizer = new wxBoxSizer(wxVERTICAL);
    rightSizer->Add(container, 1, wxEXPAND);
    right->SetSizer(rightSizer);
    splitter->SplitVertically(left, right);
    clientSizer->Add(splitter, 1, wxEXPAND | wxALL, 5);
    client->SetSizer(clientSizer);

    // The panels must exist before the tree is built, since addItem stores the pointer FindWindow
    // returns for a panel number. The record must exist too, because the item texts and branches
    // are read from it.
    createPanels(container);
    mOptions = std::make_unique<NetlistOptions>();
    BuildOptionTree();

    // A one-cell grid whose row and column both grow, so what is placed in it can fill the
    // container.
    mPanelSizer = new wxFlexGridSizer(1, 1, 0, 0);
    mPanelSizer->AddGrowableRow(0);
    mPanelSizer->AddGrowableCol(0);
    container->SetSizer(mPanelSizer);
    ShowOptionPanel(nullptr, 0);
    ShowOptionPanel(FindWindow(PANEL_WELCOME), 0);
    ClearDefinitionEditor();

    wxIcon icon;
    icon.CopyFromBitmap(WelcomePicture());
    SetIcon(icon);
}

ConfigFrame::~ConfigFrame() {
    // The tree's item data points at panels: empty it before the panels go.
    mTree->DeleteAllItems();
}

void ConfigFrame::createToolBar() {
    wxToolBar *bar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxBORDER_NONE);
    bar->SetToolBitmapSize(wxSize(24, 24));
    // One counter runs through both tables, so pictures follow the order of the tools and Generate
    // gets the number after the last tree tool.
    int picture = 0;
    for (const T_Tool &tool : kFileTools) {
        bar->AddTool(tool.mNumber, wxEmptyString, ToolPicture(picture++), _(tool.mHelp));
        bar->SetToolLongHelp(tool.mNumber, _(tool.mHelp));
    }
    bar->AddSeparator();
    for (const T_Tool &tool : kTreeTools) {
        bar->AddTool(tool.mNumber, wxEmptyString, ToolPicture(picture++), _(tool.mHelp));
        bar->SetToolLongHelp(tool.mNumber, _(tool.mHelp));
    }
    bar->AddSeparator();
    bar->AddTool(ID_GENERATE, wxEmptyString, ToolPicture(picture), _("Generate the netlist"));
    bar->SetToolLongHelp(ID_GENERATE, _("Generate the netlist"));
    // Generate starts disabled; StartConfigurationTool enables it when a file was named on the
    // command line.
    bar->EnableTool(ID_GENERATE, false);
    // Realize has to follow the adding of the tools, or they would not be laid out and shown.
    bar->Realize();
}

// The status bar was created with a single field, hence field 0.
void ConfigFrame::setStatus(const wxString &inText) {
    SetStatusText(inText, 0);
}

// ---- Option tree ----------------------------------------------------------------------------

wxTreeItemId ConfigFrame::addItem(const wxTreeItemId &inParent, const wxString &inText, int inPanel,
                                  int inOption) {
    // The tree owns the data object and deletes it with the item, but the panel inside is only
    // pointed at and belongs to the window. The two -1 values mean that the item has no pictures.
    return mTree->AppendItem(inParent, inText, -1, -1,
                             new OptionItemData(FindWindow(inPanel), inOption));
}

// The text is taken from the record at this moment; a later change of the option does not reach
// the item by itself.
wxTreeItemId ConfigFrame::addOptionItem(const wxTreeItemId &inParent, int inPanel, int inOption) {
    return addItem(inParent, ToWx(OptionItemText(*mOptions, inOption)), inPanel, inOption);
}

// Can be called again at any time after the panels and the record exist. Deleting the items also
// deletes their data, so item ids kept from before the call are no longer valid.
void ConfigFrame::BuildOptionTree() {
    mTree->DeleteAllItems();
    wxTreeItemId root = mTree->AddRoot(ToWx(mOptions->configName), -1, -1,
                                       new OptionItemData(FindWindow(PANEL_WELCOME), 0));
    // This heading and "Language" below carry no item data, so code that reads the data of an item
    // must allow for null.
    wxTreeItemId netlister = mTree->AppendItem(root, "Netlister");
    AddNetlistItems(netlister);
    AddPatternItems(netlister);
    AddCommonItems(netlister);
    mTree->Expand(netlister);
    wxTreeItemId language = mTree->AppendItem(root, "Language");
    AddSpiceItems(language);
    AddVerilogItems(language);
    AddVhdlItems(language);
    mTree->Expand(language);
    mTree->Expand(root);
}

void ConfigFrame::AddNetlistItems(const wxTreeItemId &inParent) {
    wxTreeItemId netlist = addItem(inParent, "Netlist", PANEL_NETLIST, 0);
    wxTreeItemId type = addItem(netlist, "Netlist type", PANEL_NETLIST, ITEM_NETLIST_TYPE);
    // The item must be made first and filled afterwards, as the same function later refreshes it
    // through rebuildItems. Expanding follows the filling, because an item without children has
    // nothing to open.
    RebuildLanguageItems(type);
    mTree->Expand(type);
    // strchr also finds the terminating zero of "ADV", so a value of 0 would pass the first test
    // and needs its own. Thus 'D' stays, while 'X' and 0 both become 'A'. This happens before the
    // item below takes its text from the value.
    if (strchr("ADV", mOptions->default_korvatype) == nullptr || mOptions->default_korvatype == 0)
        mOptions->default_korvatype = 'A';
    addOptionItem(netlist, PANEL_NETLIST, ITEM_DEFAULT_KORVATYPE);
    addOptionItem(netlist, PANEL_NETLIST, ITEM_FLAT);
    addOptionItem(netlist, PANEL_NETLIST, ITEM_FLAT_BUSSES);
}

void ConfigFrame::AddPatternItems(const wxTreeItemId &inParent) {
    wxTreeItemId pattern = addItem(inParent, "Pattern", PANEL_PATTERN, 0);
    addOptionItem(pattern, PANEL_PATTERN, ITEM_ADD_GLOBAL);
    addOptionItem(pattern, PANEL_PATTERN, ITEM_ADD_DC_SOURCES);
    // The option number of this item is what lets rebuildItems find it again when the list of
    // paths changes.
    wxTreeItemId libraries = addItem(pattern, "Libraries", PANEL_PATTERN, ITEM_LIBRARIES);
    RebuildLibraryPathItems(libraries);
    mTree->Expand(libraries);
}

void ConfigFrame::AddCommonItems(const wxTreeItemId &inParent) {
    wxTreeItemId common = addItem(inParent, "Common", PANEL_COMMON, 0);
    addOptionItem(common, PANEL_COMMON, ITEM_OPEN_CONFIG_DIALOG);
    // The extension hangs below the backup option it belongs to, and the display option below the
    // run option in the same way. Both are present whatever the parent's setting is.
    wxTreeItemId backup = addOptionItem(common, PANEL_COMMON, ITEM_CREATE_BACKUP_FILE);
    addOptionItem(backup, PANEL_COMMON, ITEM_BACKUP_EXTENSION);
    mTree->Expand(backup);
    addOptionItem(common, PANEL_COMMON, ITEM_SHOW_NSX);
    addOptionItem(common, PANEL_COMMON, ITEM_SHOW_PAT);
    wxTreeItemId run = addOptionItem(common, PANEL_COMMON, ITEM_RUN_KORVA);
    addOptionItem(run, PANEL_COMMON, ITEM_SHOW_IN_KORVA);
    mTree->Expand(run);
}

void ConfigFrame::AddSpiceItems(const wxTreeItemId &inParent) {
    wxTreeItemId spice = addItem(inParent, "Spice", PANEL_SPICE, 0);
    addOptionItem(spice, PANEL_SPICE, ITEM_ADD_ALWAYS_PREFIX);
    addOptionItem(spice, PANEL_SPICE, ITEM_ADD_UNIT);
    addOptionItem(spice, PANEL_SPICE, ITEM_ADD_MOS_MULTI_PREFIX);
}

void ConfigFrame::AddVerilogItems(const wxTreeItemId &inParent) {
    wxTreeItemId verilog = addItem(inParent, "Verilog", PANEL_VERILOG, 0);
    addOptionItem(verilog, PANEL_VERILOG, ITEM_USE_NAMED_PORT);
    addOptionItem(verilog, PANEL_VERILOG, ITEM_CASE);
    // The two supply names are children of this option and are added whether or not it is set,
    // unlike the children of the two directives below.
    wxTreeItemId global = addOptionItem(verilog, PANEL_VERILOG, ITEM_GLOBAL_NET_AS_SUPPLY);
    addOptionItem(global, PANEL_VERILOG, ITEM_SUPPLY1);
    addOptionItem(global, PANEL_VERILOG, ITEM_SUPPLY0);
    mTree->Expand(global);
    // Both directives sit in the Verilog branch but open the panel of directives. The inner call
    // creates the item and returns its id, which the outer call then fills.
    RebuildTimeScaleItems(addOptionItem(verilog, PANEL_DIRECTIVES, ITEM_TIMESCALE));
    RebuildCapacitorItems(addOptionItem(verilog, PANEL_DIRECTIVES, ITEM_CAPACITOR));
}

void ConfigFrame::AddVhdlItems(const wxTreeItemId &inParent) {
    wxTreeItemId vhdl = addItem(inParent, "VHDL / VHDL-AMS", PANEL_VHDL, 0);
    // Option number 0 marks a plain section, so this item cannot be told from other sections by
    // its number.
    wxTreeItemId options = addItem(vhdl, "Options", PANEL_VHDL, 0);
    for (int option :
         {ITEM_NET_TYPE, ITEM_BUS_TYPE, ITEM_ARCHI_NAME, ITEM_CONFIG_PREFIX, ITEM_USE_LIB_SECTION})
        addOptionItem(options, PANEL_VHDL, option);
    mTree->Expand(options);
    // The branch is not expanded here because RebuildDefinitionItems does that itself.
    RebuildDefinitionItems(
        addItem(vhdl, "Library Definitions", PANEL_DEFINITIONS, ITEM_DEFINITIONS));
}

// Refreshes one branch after its part of the record changed, without rebuilding the tree, so item
// ids outside the branch stay valid. An option without a case below keeps its children and is just
// expanded.
void ConfigFrame::rebuildItems(int inOption) {
    wxTreeItemId item = FindItemById(mTree->GetRootItem(), inOption);
    // Nothing to refresh if the tree holds no item with this number.
    if (!item.IsOk())
        return;
    switch (inOption) {
    case ITEM_NETLIST_TYPE:
        RebuildLanguageItems(item);
        break;
    case ITEM_LIBRARIES:
        RebuildLibraryPathItems(item);
        break;
    case ITEM_TIMESCALE:
        RebuildTimeScaleItems(item);
        break;
    case ITEM_CAPACITOR:
        RebuildCapacitorItems(item);
        break;
    case ITEM_DEFINITIONS:
        RebuildDefinitionItems(item);
        break;
    }
    mTree->Expand(item);
}

// Serves both the first build and later refreshes: the old children go first, so a repeated call
// gives no duplicates. With Spice and VHDL set, for example, the item gets two children in that
// order.
void ConfigFrame::RebuildLanguageItems(const wxTreeItemId &inItem) {
    mTree->Collapse(inItem);
    mTree->DeleteChildren(inItem);
    if (mOptions->spice)
        addItem(inItem, "Spice", PANEL_NETLIST, ITEM_TYPE_SPICE);
    if (mOptions->verilog)
        addItem(inItem, "Verilog", PANEL_NETLIST, ITEM_TYPE_VERILOG);
    if (mOptions->vhdl)
        addItem(inItem, "VHDL", PANEL_NETLIST, ITEM_TYPE_VHDL);
}

// The paths appear in the record's order. They get option number 0, so a search by number cannot
// reach a particular path; the parent has to be rebuilt instead.
void ConfigFrame::RebuildLibraryPathItems(const wxTreeItemId &inItem) {
    mTree->Collapse(inItem);
    mTree->DeleteChildren(inItem);
    for (const std::string &path : mOptions->libraryPaths)
        addItem(inItem, ToWx(path), PANEL_PATTERN, 0);
}

// A directive that is switched off has no children, even if its texts are filled in. When it is
// on, a value without text is left out: a unit with no precision gives one child.
void ConfigFrame::RebuildTimeScaleItems(const wxTreeItemId &inItem) {
    mTree->Collapse(inItem);
    mTree->DeleteChildren(inItem);
    if (!mOptions->use_define_timescale)
        return;
    if (HasText(mOptions->timescale_unit))
        addOptionItem(inItem, PANEL_DIRECTIVES, ITEM_TIMESCALE_UNIT);
    if (HasText(mOptions->timescale_precision))
        addOptionItem(inItem, PANEL_DIRECTIVES, ITEM_TIMESCALE_PRECISION);
}

// Follows the same rule as the time scale: no children while the directive is off, then one for
// each of the two values that has text.
void ConfigFrame::RebuildCapacitorItems(const wxTreeItemId &inItem) {
    mTree->Collapse(inItem);
    mTree->DeleteChildren(inItem);
    if (!mOptions->use_define_capacitor)
        return;
    if (HasText(mOptions->capacitor_scale))
        addOptionItem(inItem, PANEL_DIRECTIVES, ITEM_CAPACITOR_SCALE);
    if (HasText(mOptions->capacitor_delay_coefficient))
        addOptionItem(inItem, PANEL_DIRECTIVES, ITEM_CAPACITOR_DELAY_COEFFICIENT);
}

void ConfigFrame::RebuildDefinitionItems(const wxTreeItemId &inItem) {
    mTree->Collapse(inItem);
    mTree->DeleteChildren(inItem);
    // Points at the name of the last group started, inside the record's list. That holds because
    // the list is not changed during the loop; null means that no group exists yet.
    const std::string *lastName = nullptr;
    wxTreeItemId nameItem;
    for (const T_DefinitionLine &node : mOptions->libraryDefinitions) {
        // Neighbouring lines with the same name share one name item, so the grouping depends on
        // the order of the list. Names A, A, B give two name items, with two lines under the
        // first; A, B, A would give three.
        if (lastName == nullptr || node.mName != *lastName) {
            nameItem = addItem(inItem, ToWx(node.mName), PANEL_DEFINITIONS, ITEM_DEFINITION);
            lastName = &node.mName;
        }
        // Lines carry the same option number as their name item, so a search for that number stops
        // at the first name.
        addItem(nameItem, ToWx(node.mLine), PANEL_DEFINITIONS, ITEM_DEFINITION);
    }
    mTree->Expand(inItem);
}

// Searches depth first below the start item and returns the first match in display order, or an
// invalid id. The start item itself is not tested, so a search from the root never returns the
// root.
wxTreeItemId ConfigFrame::FindItemById(const wxTreeItemId &inStart, int inOption) const {
    if (!inStart.IsOk())
        return wxTreeItemId();
    // The cookie holds the position among the children of one item; every level of the recursion
    // needs its own.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = mTree->GetFirstChild(inStart, cookie); child.IsOk();
         child = mTree->GetNextChild(inStart, cookie)) {
        // The cast relies on this tree's items carrying OptionItemData or nothing, so another data
        // type must not be attached to them.
        auto *data = static_cast<OptionItemData *>(mTree->GetItemData(child));
        if (data != nullptr && data->mOption == inOption)
            return child;
        // The child's whole subtree is searched before its next sibling.
        wxTreeItemId found = FindItemById(child, inOption);
        if (found.IsOk())
            return found;
    }
    return wxTreeItemId();
}

// Opens the item and then everything below it; the recursion goes no deeper than the tree.
void ConfigFrame::ExpandSubtree(const wxTreeItemId &inItem) {
    mTree->Expand(inItem);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = mTree->GetFirstChild(inItem, cookie); child.IsOk();
         child = mTree->GetNextChild(inItem, cookie))
        ExpandSubtree(child);
}

// Descendants are closed as well, so opening the item again shows its children collapsed.
void ConfigFrame::CollapseSubtree(const wxTreeItemId &inItem) {
    mTree->Collapse(inItem);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = mTree->GetFirstChild(inItem, cookie); child.IsOk();
         child = mTree->GetNextChild(inItem, cookie))
        CollapseSubtree(child);
}

void ConfigFrame::onSelectionChanged(wxTreeEvent &inEvent) {
    showItemPanel(inEvent.GetItem());
}

void ConfigFrame::onExpand(wxCommandEvent &) {
    // The selection may be empty, for instance after the tree was rebuilt; then the status bar
    // asks for one.
    wxTreeItemId item = mTree->GetSelection();
    if (item.IsOk())
        ExpandSubtree(item);
    else
        setStatus("Select a node to expand it");
}

void ConfigFrame::onCollapse(wxCommandEvent &) {
    wxTreeItemId item = mTree->GetSelection();
    if (item.IsOk())
        CollapseSubtree(item);
    else
        setStatus("Select a node to collapse it");
}

// ---- Closing --------------------------------------------------------------------------------

void ConfigFrame::onClose(wxCloseEvent &inEvent) {
    if (!mOptions->saved) {
        int answer = wxMessageBox("Do you want save your configuration before close?", "Save",
                                  wxYES_NO | wxCANCEL, this);
        // Cancel keeps the window even on a request that may not be refused; so does a save
        // that failed to write, whose reason the status bar shows (a cancelled choice of file
        // still closes).
        if (answer == wxCANCEL || (answer == wxYES && SaveConfiguration() && !mOptions->saved)) {
            // Veto may be called only when the event allows it, as it does not after the
            // Close(true) of onGenerate. Returning without Destroy keeps the window open in both
            // cases.
            if (inEvent.CanVeto())
                inEvent.Veto();
            return;
        }
    }
    // wxWidgets deletes the frame itself, after pending events are handled, so no other code
    // should delete it.
    Destroy();
}

ConfigFrame *StartConfigurationTool(const std::vector<std::string> &inArguments) {
    // The frame has no parent and deletes itself through onClose; the returned pointer is valid
    // until then.
    ConfigFrame *frame = new ConfigFrame(nullptr, "KORVANET Configuration Tool", wxDefaultPosition,
                                         wxSize(520, 450));
    // The splitter is a local of the constructor, so it is fetched by its number; the cast depends
    // on that number belonging to a wxSplitterWindow.
    static_cast<wxSplitterWindow *>(frame->FindWindow(ID_SPLITTER))->SetSashPosition(180);
    frame->Show();
    if (!inArguments.empty()) {
        frame->LoadConfiguration(inArguments[0]);
        // The welcome panel is shown again after loading, whatever panel the loading left on
        // display.
        frame->ShowOptionPanel(frame->FindWindow(PANEL_WELCOME), 0);
        // Enabled even if the named file was not found; onGenerate checks the path again, and with
        // the path still empty it reports that and keeps the window open.
        frame->GetToolBar()->EnableTool(ID_GENERATE, true);
    }
    return frame;
}
