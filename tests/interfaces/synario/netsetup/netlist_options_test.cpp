/*
 * Checks the option set that the configuration editor holds in memory, without touching a file:
 * the library path list, the definition lines kept as one flat sorted list, and the text shown for
 * an option item. Each test starts from a fresh NetlistOptions, changes it through its methods or
 * its public fields, and compares complete lists or strings, so an extra or misplaced entry fails
 * as surely as a wrong one.
 */
#include "netlist_options.h"

#include <gtest/gtest.h>

namespace {

// Joins name and line into one string per entry, so a single comparison covers both the order of
// the names and the order of the lines under a name.
std::vector<std::string> definitionText(const NetlistOptions &inOptions) {
    std::vector<std::string> text;
    for (const T_DefinitionLine &node : inOptions.libraryDefinitions)
        text.push_back(node.mName + ": " + node.mLine);
    return text;
}

TEST(NetlistOptions, LibraryPathsAreListedOnce) {
    NetlistOptions options;
    options.AddLibraryPath("/lib/a");
    options.AddLibraryPath("/lib/b");
    options.AddLibraryPath("/lib/a");
    // Paths are compared with their case: the second "/lib/a" is dropped and the first keeps its
    // place, while "/LIB/a" is a new entry.
    options.AddLibraryPath("/LIB/a");
    EXPECT_EQ(options.libraryPaths, (std::vector<std::string>{"/lib/a", "/lib/b", "/LIB/a"}));
    // Removing a path that isn't listed changes nothing.
    options.RemoveLibraryPath("/lib/c");
    options.RemoveLibraryPath("/lib/a");
    EXPECT_EQ(options.libraryPaths, (std::vector<std::string>{"/lib/b", "/LIB/a"}));
}

TEST(NetlistOptions, DefinitionsSortedByNameWithTheirLinesInOrder) {
    NetlistOptions options;
    options.AddDefinitionLine("alpha", "a1");
    options.AddDefinitionLine("Zeta", "z1");
    options.AddDefinitionLine("alpha", "a2");
    options.AddDefinitionLine("Generic", "g3");
    // A fresh set already holds two Generic lines, so "g3" comes third. Names sort by byte, which
    // puts "Zeta" before "alpha".
    EXPECT_EQ(
        definitionText(options),
        (std::vector<std::string>{"Generic: LIBRARY ieee;", "Generic: USE ieee.std_logic_1164.ALL;",
                                  "Generic: g3", "Zeta: z1", "alpha: a1", "alpha: a2"}));
    options.RemoveDefinition("alpha");
    // Definition names match by case too, so "generic" leaves Generic alone, while "alpha" above
    // loses both its lines.
    options.RemoveDefinition("generic");
    options.RemoveDefinition("missing");
    EXPECT_EQ(
        definitionText(options),
        (std::vector<std::string>{"Generic: LIBRARY ieee;", "Generic: USE ieee.std_logic_1164.ALL;",
                                  "Generic: g3", "Zeta: z1"}));
}

TEST(NetlistOptions, TreeTexts) {
    NetlistOptions options;
    struct Case {
        int mOption;
        const char *mText;
    } fresh[] = {
        {ITEM_OPEN_CONFIG_DIALOG, "Open configuration tool: No"},
        {ITEM_BACKUP_EXTENSION, "Backup extention: \".bak\""},
        {ITEM_RUN_KORVA, "Run KORVA: Yes"},
        {ITEM_SHOW_IN_KORVA, "Load circuit: Yes"},
        {ITEM_DEFAULT_KORVATYPE, "Default language: Spice"},
        {ITEM_FLAT, "Flatten netlist: No"},
        {ITEM_ADD_GLOBAL, "Add .GLOBAL directive: No"},
        {ITEM_USE_NAMED_PORT, "Connectivity: Ordered port"},
        {ITEM_CASE, "Lexical: No change case"},
        {ITEM_GLOBAL_NET_AS_SUPPLY, "Use global net: No"},
        {ITEM_SUPPLY1, "Supply 1: Undefined"},
        {ITEM_TIMESCALE, "Time scale: Use default value"},
        {ITEM_CAPACITOR, "Capacitor: Use default value"},
        {ITEM_NET_TYPE, "Net type: Undefined"},
        {ITEM_BUS_TYPE, "Net bus: Undefined"},
        {ITEM_CONFIG_PREFIX, "Configuration Prefix Name: Undefined"},
        {ITEM_USE_LIB_SECTION, "Active Library: Undefined"},
    };
    for (const Case &c : fresh)
        EXPECT_EQ(OptionItemText(options, c.mOption), c.mText);

    // An empty text is not the same as an unset one for the backup extension, which shows as "".
    // Supply 0 and the net type show "Undefined" for both.
    options.backup_extension = "";
    options.default_korvatype = 'V';
    options.use_named_port = true;
    options.case_ = 'U';
    options.supply0 = "";
    options.use_define_capacitor = true;
    options.capacitor_delay_coefficient = "0.3";
    options.net_type = "";
    options.archi_name = "RTL";
    Case edited[] = {
        {ITEM_BACKUP_EXTENSION, "Backup extention: \"\""},
        {ITEM_DEFAULT_KORVATYPE, "Default language: VHDL"},
        {ITEM_USE_NAMED_PORT, "Connectivity: Named port"},
        {ITEM_CASE, "Lexical: Upper case"},
        {ITEM_SUPPLY0, "Supply 0: Undefined"},
        {ITEM_CAPACITOR, "Capacitor: Use defined"},
        {ITEM_CAPACITOR_DELAY_COEFFICIENT, "Delais coefficient: 0.3"},
        {ITEM_NET_TYPE, "Net type: Undefined"},
        {ITEM_ARCHI_NAME, "Architecture name: RTL"},
    };
    for (const Case &c : edited)
        EXPECT_EQ(OptionItemText(options, c.mOption), c.mText);
    // Now unset rather than empty: "Undefined" appears inside the quotes.
    options.backup_extension.reset();
    EXPECT_EQ(OptionItemText(options, ITEM_BACKUP_EXTENSION), "Backup extention: \"Undefined\"");
}

} // namespace
