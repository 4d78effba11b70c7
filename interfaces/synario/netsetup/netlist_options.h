// The option editor's record of one netlister option file: a field per key, the library paths,
// the VHDL library definitions, and the editor's own fields (where the file lives, whether the
// record changed since its last save, whether Generate was asked for).
#pragma once

#include <optional>
#include <string>
#include <vector>

// A text option: unset until it was read from a file or edited, which is not the same as empty.
using T_OptionText = std::optional<std::string>;

struct T_DefinitionLine {
    std::string mName;
    std::string mLine;
};

struct NetlistOptions {
    // A new configuration.
    NetlistOptions();

    // Appends the path unless the list holds it already (exact comparison).
    void AddLibraryPath(const std::string &inPath);
    // Removes the first entry equal to the path.
    void RemoveLibraryPath(const std::string &inPath);
    // Inserts the line after every line of the same or a smaller name (byte order), so the
    // definitions stay sorted by name and each keeps its lines in order.
    void AddDefinitionLine(const std::string &inName, const std::string &inLine);
    // Removes every line of the definition.
    void RemoveDefinition(const std::string &inName);
    bool HasDefinition(const std::string &inName) const;

    std::string configPath;
    std::string configName = "Configuration";
    bool saved = true;

    bool open_config_dialog = false;
    bool create_backup_file = false;
    T_OptionText backup_extension = ".bak";
    bool show_nsx = false;
    bool show_pat = false;
    bool run_korva = true;
    bool show_in_korva = true;
    bool generateRequested = false;
    bool spice = true;
    bool verilog = false;
    bool vhdl = false;
    char default_korvatype = 'A';
    bool flat = false;
    bool flat_busses = false;
    bool add_global = false;
    bool add_dc_sources = false;
    std::vector<std::string> libraryPaths;

    bool add_always_prefix = false;
    bool add_unit = false;
    bool add_mos_multi_prefix = false;
    bool use_spice_primitive = false;

    bool use_named_port = false;
    // The option "case", a keyword of the language.
    char case_ = 'A';
    bool global_net_as_supply = false;
    T_OptionText supply1;
    T_OptionText supply0;
    bool use_define_timescale = false;
    T_OptionText timescale_unit;
    T_OptionText timescale_precision;
    bool use_define_capacitor = false;
    T_OptionText capacitor_scale;
    T_OptionText capacitor_delay_coefficient;

    T_OptionText net_type;
    T_OptionText bus_type;
    T_OptionText archi_name;
    T_OptionText config_prefix;
    T_OptionText use_lib_section;

    std::vector<T_DefinitionLine> libraryDefinitions;
};

// True when the option holds a non-empty text.
bool HasText(const T_OptionText &inText);

// Option numbers: the tree items that show an option carry them, and the option handlers find
// their item by them.
enum T_OptionNumber {
    ITEM_OPEN_CONFIG_DIALOG = 6000,
    ITEM_CREATE_BACKUP_FILE = 6001,
    ITEM_BACKUP_EXTENSION = 6002,
    ITEM_SHOW_NSX = 6003,
    ITEM_SHOW_PAT = 6004,
    ITEM_RUN_KORVA = 6005,
    ITEM_SHOW_IN_KORVA = 6006,
    ITEM_NETLIST_TYPE = 6007,
    ITEM_TYPE_SPICE = 6008,
    ITEM_TYPE_VERILOG = 6009,
    ITEM_TYPE_VHDL = 6010,
    ITEM_DEFAULT_KORVATYPE = 6011,
    ITEM_FLAT = 6012,
    ITEM_FLAT_BUSSES = 6013,
    ITEM_ADD_GLOBAL = 6014,
    ITEM_ADD_DC_SOURCES = 6015,
    ITEM_LIBRARIES = 6016,
    ITEM_ADD_ALWAYS_PREFIX = 6017,
    ITEM_ADD_UNIT = 6018,
    ITEM_ADD_MOS_MULTI_PREFIX = 6019,
    ITEM_USE_NAMED_PORT = 6021,
    ITEM_CASE = 6022,
    ITEM_GLOBAL_NET_AS_SUPPLY = 6023,
    ITEM_SUPPLY1 = 6024,
    ITEM_SUPPLY0 = 6025,
    ITEM_TIMESCALE = 6026,
    ITEM_TIMESCALE_UNIT = 6027,
    ITEM_TIMESCALE_PRECISION = 6028,
    ITEM_CAPACITOR = 6029,
    ITEM_CAPACITOR_SCALE = 6030,
    ITEM_CAPACITOR_DELAY_COEFFICIENT = 6031,
    ITEM_NET_TYPE = 6032,
    ITEM_BUS_TYPE = 6033,
    ITEM_ARCHI_NAME = 6034,
    ITEM_CONFIG_PREFIX = 6035,
    ITEM_USE_LIB_SECTION = 6036,
    ITEM_DEFINITIONS = 6037,
    ITEM_DEFINITION = 6038,
};

// The tree text of an option item ("Flatten netlist: Yes"); the same text when the tree is
// built and when the option changes. Empty for a number that shows no option value.
std::string OptionItemText(const NetlistOptions &inOptions, int inOptionNumber);
