// The option editor's window: a tool bar of commands, an option tree on the left and the panel
// of the selected option on the right, over the option record it owns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/treectrl.h>

#include "netlist_options.h"

class wxCommandEvent;
class wxFlexGridSizer;
class wxGridEvent;
class wxCloseEvent;

// Window numbers: controls are found by number inside the frame.
enum T_WindowNumber {
    PANEL_NETLIST = 5000,
    PANEL_PATTERN = 5001,
    PANEL_COMMON = 5002,
    PANEL_SPICE = 5003,
    PANEL_VHDL = 5004,
    PANEL_VERILOG = 5005,
    PANEL_DIRECTIVES = 5006,
    PANEL_DEFINITIONS = 5007,
    PANEL_WELCOME = 5008,
    ID_SPLITTER = 10000,
    ID_OPTION_TREE = 10001,
    ID_PANEL_CONTAINER = 10002,
    ID_SPICE = 10003,
    ID_VERILOG = 10004,
    ID_VHDL = 10005,
    ID_DEFAULT_LANGUAGE = 10006,
    ID_FLAT = 10007,
    ID_FLAT_BUSSES = 10008,
    ID_ADD_GLOBAL = 10009,
    ID_ADD_DC_SOURCES = 10010,
    ID_LIBRARY_LIST = 10011,
    ID_ADD_PATH = 10012,
    ID_ADD_FILE = 10013,
    ID_REMOVE_PATH = 10014,
    ID_OPEN_CONFIG_DIALOG = 10015,
    ID_CREATE_BACKUP_FILE = 10016,
    ID_STATIC_TEXT = 10017,
    ID_BACKUP_EXTENSION = 10018,
    ID_SHOW_NSX = 10019,
    ID_SHOW_PAT = 10020,
    ID_RUN_KORVA = 10021,
    ID_SHOW_IN_KORVA = 10022,
    ID_ADD_ALWAYS_PREFIX = 10023,
    ID_ADD_UNIT = 10024,
    ID_ADD_MOS_MULTI_PREFIX = 10025,
    ID_CONNECTIVITY = 10026,
    ID_LEXICAL = 10027,
    ID_GLOBAL_NET_AS_SUPPLY = 10028,
    ID_SUPPLY1 = 10029,
    ID_SUPPLY0 = 10030,
    ID_NET_TYPE = 10031,
    ID_BUS_TYPE = 10032,
    ID_ARCHI_NAME = 10033,
    ID_CONFIG_PREFIX = 10034,
    ID_USE_LIB_SECTION = 10035,
    ID_USE_DEFINE_TIMESCALE = 10036,
    ID_TIMESCALE_UNIT = 10037,
    ID_TIMESCALE_PRECISION = 10038,
    ID_USE_DEFINE_CAPACITOR = 10039,
    ID_CAPACITOR_SCALE = 10040,
    ID_CAPACITOR_DELAY_COEFFICIENT = 10041,
    ID_DEFINITION_NAME = 10042,
    ID_DEFINITION_GRID = 10043,
    ID_SAVE_DEFINITION = 10044,
    ID_REMOVE_DEFINITION = 10045,
    ID_WELCOME_PICTURE = 10046,
    ID_NEW = 10047,
    ID_OPEN = 10048,
    ID_SAVE = 10049,
    ID_SAVE_AS = 10050,
    ID_EXPAND = 10051,
    ID_COLLAPSE = 10052,
    ID_GENERATE = 10053,
};

// What a tree item shows when selected: a panel and the option number (0 for a section).
class OptionItemData : public wxTreeItemData {
public:
    OptionItemData(wxWindow *inPanel, int inOption) : mPanel(inPanel), mOption(inOption) {}
    wxWindow *mPanel;
    int mOption;
};

class ConfigFrame : public wxFrame {
public:
    ConfigFrame(wxWindow *inParent, const wxString &inTitle, const wxPoint &inPosition,
                const wxSize &inSize);
    ~ConfigFrame() override;

    NetlistOptions &Options() { return *mOptions; }
    wxTreeCtrl *Tree() const { return mTree; }

    // Configuration commands.
    bool LoadConfiguration(const std::string &inPath);
    bool SaveConfiguration();
    void NewConfiguration();

    // Option tree.
    void BuildOptionTree();
    wxTreeItemId FindItemById(const wxTreeItemId &inStart, int inOption) const;
    void ExpandSubtree(const wxTreeItemId &inItem);
    void CollapseSubtree(const wxTreeItemId &inItem);

    // Option panels.
    void ShowOptionPanel(wxWindow *inPanel, int inOption);
    void ReshowSelectedItem();
    void FillLibrarySpecificationChoices();
    void ClearDefinitionEditor();

private:
    void createToolBar();
    void readConfigurationFile();
    void createPanels(wxWindow *inContainer);

    void AddNetlistItems(const wxTreeItemId &inParent);
    void AddPatternItems(const wxTreeItemId &inParent);
    void AddCommonItems(const wxTreeItemId &inParent);
    void AddSpiceItems(const wxTreeItemId &inParent);
    void AddVerilogItems(const wxTreeItemId &inParent);
    void AddVhdlItems(const wxTreeItemId &inParent);
    wxTreeItemId addItem(const wxTreeItemId &inParent, const wxString &inText, int inPanel,
                         int inOption);
    wxTreeItemId addOptionItem(const wxTreeItemId &inParent, int inPanel, int inOption);
    void rebuildItems(int inOption);
    void RebuildLanguageItems(const wxTreeItemId &inItem);
    void RebuildLibraryPathItems(const wxTreeItemId &inItem);
    void RebuildTimeScaleItems(const wxTreeItemId &inItem);
    void RebuildCapacitorItems(const wxTreeItemId &inItem);
    void RebuildDefinitionItems(const wxTreeItemId &inItem);

    void showItemPanel(const wxTreeItemId &inItem);
    void RefreshOptionPanel(wxWindow *inPanel, int inOption);
    void showDefinition();
    void updateSupplyCheck();
    void setItemText(int inOption);
    void optionChanged(int inOption);
    void setStatus(const wxString &inText);

    void onClose(wxCloseEvent &inEvent);
    void onSelectionChanged(wxTreeEvent &inEvent);
    void onNew(wxCommandEvent &inEvent);
    void onOpen(wxCommandEvent &inEvent);
    void onSave(wxCommandEvent &inEvent);
    void onSaveAs(wxCommandEvent &inEvent);
    void onExpand(wxCommandEvent &inEvent);
    void onCollapse(wxCommandEvent &inEvent);
    void onGenerate(wxCommandEvent &inEvent);
    void onCheckBox(wxCommandEvent &inEvent);
    void onRadioBox(wxCommandEvent &inEvent);
    void onText(wxCommandEvent &inEvent);
    void onLibrarySelected(wxCommandEvent &inEvent);
    void onLibraryButton(wxCommandEvent &inEvent);
    void onSaveDefinition(wxCommandEvent &inEvent);
    void onRemoveDefinition(wxCommandEvent &inEvent);
    void onGridCellChanged(wxGridEvent &inEvent);

    std::unique_ptr<NetlistOptions> mOptions;
    wxTreeCtrl *mTree = nullptr;
    wxFlexGridSizer *mPanelSizer = nullptr;
    // Set while the definition grid tidies its own rows.
    bool mTidyingGrid = false;
    // Set while a panel's controls are set from the record.
    bool mRefreshing = false;

    wxDECLARE_EVENT_TABLE();
};

// The program's start on its arguments (the option file first): the window, shown, with the
// file loaded and Generate enabled when one is named.
ConfigFrame *StartConfigurationTool(const std::vector<std::string> &inArguments);

// Tool and welcome pictures: our own artwork, 24 by 24 (tools 0 to 6) and 32 by 32.
wxBitmap ToolPicture(int inIndex);
wxBitmap WelcomePicture();
