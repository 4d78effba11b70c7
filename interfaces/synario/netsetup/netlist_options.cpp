/*
 * Keeps the option record's two lists in order and turns single option values into the labels of
 * the tree. Definition lines sit in one flat vector sorted by name, so a definition is simply the
 * run of neighbouring entries that share a name, and adding through AddDefinitionLine is what
 * keeps that run together. The label code reads the record without changing it, so a caller has to
 * store a new value before asking for its text.
 */
#include "netlist_options.h"

#include <algorithm>

// The two lines come out in this order because the second is inserted behind the first of the same
// name. ReadConfiguration clears the definitions before filling them, so these defaults do not mix
// with those of a file.
NetlistOptions::NetlistOptions() {
    AddDefinitionLine("Generic", "LIBRARY ieee;");
    AddDefinitionLine("Generic", "USE ieee.std_logic_1164.ALL;");
}

void NetlistOptions::AddLibraryPath(const std::string &inPath) {
    // The comparison is on plain text, so "/lib" and "/lib/" count as two entries. New paths go to
    // the end, and the list order becomes the path0, path1 numbering in the option file.
    if (std::find(libraryPaths.begin(), libraryPaths.end(), inPath) == libraryPaths.end())
        libraryPaths.push_back(inPath);
}

void NetlistOptions::RemoveLibraryPath(const std::string &inPath) {
    auto found = std::find(libraryPaths.begin(), libraryPaths.end(), inPath);
    // Erasing at end() is undefined, so an unknown path has to be skipped here.
    if (found != libraryPaths.end())
        libraryPaths.erase(found);
}

void NetlistOptions::AddDefinitionLine(const std::string &inName, const std::string &inLine) {
    // Finds the first strictly greater name and inserts before it. With lines named A, B, B, C, a
    // new B goes to index 3, behind the existing B lines. Testing with >= would put it ahead of
    // them and reverse the order of a definition's lines. When no name is greater, the line is
    // appended.
    auto after =
        std::find_if(libraryDefinitions.begin(), libraryDefinitions.end(),
                     [&](const T_DefinitionLine &inNode) { return inNode.mName > inName; });
    libraryDefinitions.insert(after, {inName, inLine});
}

void NetlistOptions::RemoveDefinition(const std::string &inName) {
    std::erase_if(libraryDefinitions,
                  [&](const T_DefinitionLine &inNode) { return inNode.mName == inName; });
}

bool NetlistOptions::HasDefinition(const std::string &inName) const {
    return std::any_of(libraryDefinitions.begin(), libraryDefinitions.end(),
                       [&](const T_DefinitionLine &inNode) { return inNode.mName == inName; });
}

bool HasText(const T_OptionText &inText) {
    return inText && !inText->empty();
}

namespace {

std::string yesNo(bool inValue) {
    return inValue ? "Yes" : "No";
}

// Unset and empty options look the same in the tree, although the record and the option file keep
// them apart.
std::string textOrUndefined(const T_OptionText &inText) {
    return HasText(inText) ? *inText : "Undefined";
}

std::string definedOrDefault(bool inDefined) {
    return inDefined ? "Use defined" : "Use default value";
}

// Any letter but D and V reads as Spice, including the record's initial 'A'.
std::string languageName(char inLetter) {
    switch (inLetter) {
    case 'D':
        return "Verilog";
    case 'V':
        return "VHDL";
    default:
        return "Spice";
    }
}

std::string caseName(char inLetter) {
    switch (inLetter) {
    case 'U':
        return "Upper case";
    case 'L':
        return "Lower case";
    default:
        return "No change case";
    }
}

} // namespace

std::string OptionItemText(const NetlistOptions &inOptions, int inOptionNumber) {
    const NetlistOptions &o = inOptions;
    switch (inOptionNumber) {
    case ITEM_OPEN_CONFIG_DIALOG:
        return "Open configuration tool: " + yesNo(o.open_config_dialog);
    case ITEM_CREATE_BACKUP_FILE:
        return "Backup netlist: " + yesNo(o.create_backup_file);
    case ITEM_BACKUP_EXTENSION:
        // Tests whether the option is set instead of using HasText, so an empty extension shows as
        // a pair of quotes and only an unset one as "Undefined".
        return "Backup extention: " +
               (o.backup_extension ? "\"" + *o.backup_extension + "\"" : "\"Undefined\"");
    case ITEM_SHOW_NSX:
        return "Show netlist: " + yesNo(o.show_nsx);
    case ITEM_SHOW_PAT:
        return "Show pattern: " + yesNo(o.show_pat);
    case ITEM_RUN_KORVA:
        return "Run KORVA: " + yesNo(o.run_korva);
    case ITEM_SHOW_IN_KORVA:
        return "Load circuit: " + yesNo(o.show_in_korva);
    case ITEM_DEFAULT_KORVATYPE:
        return "Default language: " + languageName(o.default_korvatype);
    case ITEM_FLAT:
        return "Flatten netlist: " + yesNo(o.flat);
    case ITEM_FLAT_BUSSES:
        return "Flatten busses: " + yesNo(o.flat_busses);
    case ITEM_ADD_GLOBAL:
        return "Add .GLOBAL directive: " + yesNo(o.add_global);
    case ITEM_ADD_DC_SOURCES:
        return "Add DC sources: " + yesNo(o.add_dc_sources);
    case ITEM_ADD_ALWAYS_PREFIX:
        return "Add prefix: " + yesNo(o.add_always_prefix);
    case ITEM_ADD_UNIT:
        return "Add units: " + yesNo(o.add_unit);
    case ITEM_ADD_MOS_MULTI_PREFIX:
        return "Add MOS factors: " + yesNo(o.add_mos_multi_prefix);
    case ITEM_USE_NAMED_PORT:
        return std::string("Connectivity: ") + (o.use_named_port ? "Named port" : "Ordered port");
    case ITEM_CASE:
        return "Lexical: " + caseName(o.case_);
    case ITEM_GLOBAL_NET_AS_SUPPLY:
        return "Use global net: " + yesNo(o.global_net_as_supply);
    case ITEM_SUPPLY1:
        return "Supply 1: " + textOrUndefined(o.supply1);
    case ITEM_SUPPLY0:
        return "Supply 0: " + textOrUndefined(o.supply0);
    case ITEM_TIMESCALE:
        return "Time scale: " + definedOrDefault(o.use_define_timescale);
    case ITEM_TIMESCALE_UNIT:
        // An unset unit leaves the bare label, the same as an empty one.
        return "Unit: " + o.timescale_unit.value_or("");
    case ITEM_TIMESCALE_PRECISION:
        return "Precision: " + o.timescale_precision.value_or("");
    case ITEM_CAPACITOR:
        return "Capacitor: " + definedOrDefault(o.use_define_capacitor);
    case ITEM_CAPACITOR_SCALE:
        return "Scale: " + o.capacitor_scale.value_or("");
    case ITEM_CAPACITOR_DELAY_COEFFICIENT:
        return "Delais coefficient: " + o.capacitor_delay_coefficient.value_or("");
    case ITEM_NET_TYPE:
        return "Net type: " + textOrUndefined(o.net_type);
    case ITEM_BUS_TYPE:
        return "Net bus: " + textOrUndefined(o.bus_type);
    case ITEM_ARCHI_NAME:
        return "Architecture name: " + textOrUndefined(o.archi_name);
    case ITEM_CONFIG_PREFIX:
        return "Configuration Prefix Name: " + textOrUndefined(o.config_prefix);
    case ITEM_USE_LIB_SECTION:
        return "Active Library: " + textOrUndefined(o.use_lib_section);
    default:
        return "";
    }
}
