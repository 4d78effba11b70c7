/*
 * Checks how configuration specifications and configuration declarations bind component instances
 * to entities and architectures. The VHDL sources are string literals joined by macros, and tables
 * pair each source with the expected verdict. Tables whose verdicts GHDL shares are run through
 * both checkers, while the ones with "Own" in their name go through checkVerdicts alone. Two
 * further tests go past the verdict: one loads a stored configuration and walks its nodes, the
 * other prints the units back and analyses the printed text again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declaration_fixture.h"

namespace {

// An entity with two architectures and a configuration of one, and a structural architecture
// whose instances a configuration declaration binds.
#define LEAF                                                                                       \
    "entity leaf is\n"                                                                             \
    "  generic (w : integer := 1);\n"                                                              \
    "  port (a : in bit; y : out bit);\n"                                                          \
    "end leaf;\n"                                                                                  \
    "architecture rtl of leaf is begin y <= a; end rtl;\n"                                         \
    "architecture alt of leaf is begin y <= not a; end alt;\n"                                     \
    "configuration leaf_cfg of leaf is\n"                                                          \
    "  for rtl\n"                                                                                  \
    "  end for;\n"                                                                                 \
    "end leaf_cfg;\n"

// LEAF comes first, so a text made with this macro has all the units it refers to. SPECS lands at
// the end of the declarative part, where configuration specifications are allowed, and may be "".
// The labels cover different depths: u0 to u3 stand directly in the architecture, u4 is inside
// block b and u5 inside generate g with the indices 0 and 1. A specification in SPECS can reach
// the first four; the other two need a nested block configuration, as in FULL_CONFIGURATION.
#define TOP(SPECS)                                                                                 \
    LEAF "entity top is end top;\n"                                                                \
         "architecture struct of top is\n"                                                         \
         "  component comp\n"                                                                      \
         "    generic (w : integer := 2);\n"                                                       \
         "    port (a : in bit; y : out bit);\n"                                                   \
         "  end component;\n"                                                                      \
         "  signal s, t : bit;\n" SPECS "begin\n"                                                  \
         "  u0 : comp port map (s, t);\n"                                                          \
         "  u1 : comp port map (s, t);\n"                                                          \
         "  u2 : comp port map (s, t);\n"                                                          \
         "  u3 : comp port map (s, t);\n"                                                          \
         "  b : block begin\n"                                                                     \
         "    u4 : comp port map (s, t);\n"                                                        \
         "  end block;\n"                                                                          \
         "  g : for i in 0 to 1 generate\n"                                                        \
         "    u5 : comp port map (s, t);\n"                                                        \
         "  end generate;\n"                                                                       \
         "end struct;\n"

// Wraps ITEMS in the block configuration of struct. It is placed after TOP in the same literal,
// because the entity and architecture must be analysed before the configuration that names them.
// Cases that need another architecture name write the declaration out in full.
#define CONFIGURE(ITEMS)                                                                           \
    "configuration top_cfg of top is\n"                                                            \
    "  for struct\n" ITEMS "  end for;\n"                                                          \
    "end top_cfg;\n"

// Uses the kinds of binding side by side, with no instance configured twice. u0 already has its
// entity from the specification, and the configuration adds a generic map without 'use', which is
// incremental binding and limits the text to VHDL'93. The others get their first binding here: u1
// by entity, u2 by configuration, u3 left open, u4 through its block, and u5 separately for g(0)
// and g(1).
#define FULL_CONFIGURATION                                                                         \
    TOP("  for u0 : comp use entity work.leaf(rtl);\n")                                            \
    CONFIGURE("    for u0 : comp\n"                                                                \
              "      generic map (w => 4);\n"                                                      \
              "    end for;\n"                                                                     \
              "    for u1 : comp use entity work.leaf(alt) generic map (w => 3); end for;\n"       \
              "    for u2 : comp use configuration work.leaf_cfg; end for;\n"                      \
              "    for u3 : comp use open; end for;\n"                                             \
              "    for b\n"                                                                        \
              "      for u4 : comp use entity work.leaf(rtl); end for;\n"                          \
              "    end for;\n"                                                                     \
              "    for g(0)\n"                                                                     \
              "      for u5 : comp use entity work.leaf(rtl); end for;\n"                          \
              "    end for;\n"                                                                     \
              "    for g(1)\n"                                                                     \
              "      for all : comp use entity work.leaf(alt); end for;\n"                         \
              "    end for;\n")

// Configuration declarations and the verdicts GHDL gives them too.
const T_Verdict kConfigurationCases[] = {
    {FULL_CONFIGURATION, false, true, nullptr},
    // Incremental binding is '93 syntax.
    {FULL_CONFIGURATION, true, false, "[Legal in VHDL'93] Syntax error"},
    {TOP("") CONFIGURE("    for u1 : comp use entity work.leaf(rtl); end for;\n"
                       "    for u1 : comp use entity work.leaf(alt); end for;\n"),
     false, false, "Double configuration of component U1"},
    {TOP("  for u1 : comp use entity work.leaf(rtl);\n")
         CONFIGURE("    for u1 : comp use entity work.leaf(alt); end for;\n"),
     false, false, "Double configuration of component U1"},
    {TOP("") CONFIGURE("    for all : comp use entity work.leaf(rtl); end for;\n"
                       "    for u1 : comp use entity work.leaf(alt); end for;\n"),
     false, false, "Double configuration of component U1"},
    {TOP("") CONFIGURE("    for u1 : comp use entity work.leaf(rtl); end for;\n"
                       "    for others : comp use entity work.leaf(alt); end for;\n"),
     false, true, nullptr},
    {TOP("") CONFIGURE("    for b(0)\n"
                       "    end for;\n"),
     false, false, "Illegal indexed or slice name: B should be the label of a generate statement"},
    {TOP("") "configuration top_cfg of top is\n"
             "  for nosuch\n"
             "  end for;\n"
             "end top_cfg;\n",
     false, false, "Architecture NOSUCH of entity TOP not found in library WORK"},
    {TOP("") CONFIGURE("    for u1 : comp\n"
                       "    end for;\n"),
     false, true, nullptr},
    // A component configuration without 'use' needs a primary binding to complete.
    {TOP("") CONFIGURE("    for u1 : comp generic map (w => 4); end for;\n"), false, false,
     "Illegal incremental binding for instance U1: no primary binding indication found"},
    {TOP("") CONFIGURE("    for u1 : leaf use entity work.leaf(rtl); end for;\n"), false, false,
     "Name LEAF is unknown"},
    {TOP("") CONFIGURE("    for b : comp use entity work.leaf(rtl); end for;\n"), false, false,
     "Expecting component instantiation label instead of B"},
    {TOP("") CONFIGURE("    for u1 : comp use entity work.leaf(rtl) port map (a => a); end for;\n"),
     false, true, nullptr},
    // A block configuration of the bound architecture below the component configuration.
    {TOP("") CONFIGURE("    for u1 : comp use entity work.leaf(rtl);\n"
                       "      for rtl\n"
                       "      end for;\n"
                       "    end for;\n"),
     false, true, nullptr},
    {TOP("") CONFIGURE("    for u1 : comp use entity work.leaf(rtl);\n"
                       "      for alt\n"
                       "      end for;\n"
                       "    end for;\n"),
     false, false, "Architecture name ALT is not the same as bound architecture name RTL"},
    {TOP("") CONFIGURE("    for g(0 to 1)\n"
                       "    end for;\n"),
     false, true, nullptr},
};

// Kept unlike GHDL: an index specification outside the range of the generate parameter, and a
// block configuration below a component configuration bound to no architecture. GHDL 2.0 stops
// with an internal error on a block configuration below instances of two architectures.
const T_Verdict kOwnConfigurationCases[] = {
    {TOP("  for u0 : comp use entity work.leaf(rtl);\n"
         "  for u1 : comp use entity work.leaf(alt);\n") CONFIGURE("    for u0, u1 : comp\n"
                                                                   "      for rtl\n"
                                                                   "      end for;\n"
                                                                   "    end for;\n"),
     false, false,
     "Illegal block configuration: components must be fully bound to the same "
     "entity/architecture"},
    {TOP("") CONFIGURE("    for g(3 to 3)\n"
                       "    end for;\n"),
     false, false, "Range is not included inside the range of generate parameter"},
    {TOP("") CONFIGURE("    for g(0)\n"
                       "    end for;\n"
                       "    for g(0 to 1)\n"
                       "    end for;\n"),
     false, false, "Double configuration of block G"},
    {TOP("") CONFIGURE("    for u1 : comp\n"
                       "      for rtl\n"
                       "      end for;\n"
                       "    end for;\n"),
     false, false,
     "Illegal block configuration: component(s) must be fully bound to an entity/architecture"},
};

// Configuration specifications of an architecture, each against the earlier ones and the
// instances of its statement part.
const T_Verdict kConfigurationSpecCases[] = {
    {TOP("  for u0 : comp use entity work.leaf(rtl) generic map (w => 7) port map (a => a, y => "
         "y);\n"
         "  for u1, u2 : comp use configuration work.leaf_cfg;\n"
         "  for others : comp use open;\n"),
     false, true, nullptr},
    {TOP("  for u0 : comp use entity work.leaf(rtl);\n"), true, true, nullptr},
    {TOP("  for all : comp use entity work.leaf(rtl);\n"
         "  for u0 : comp use entity work.leaf(alt);\n"),
     false, false,
     "Illegal configuration specification: all instances of component COMP are already "
     "configured"},
    {TOP("  for u0, u1 : comp use entity work.leaf(rtl);\n"
         "  for u1, u2 : comp use entity work.leaf(alt);\n"),
     false, false, "Instance U1 of component COMP has already been configured"},
    {TOP("  for u0 : comp use entity work.leaf(rtl);\n"
         "  for all : comp use entity work.leaf(alt);\n"),
     false, false, "Instance U0 of component COMP has already been configured"},
    {TOP("  for u0 : comp;\n"), false, false,
     "Entity aspect is not optional in a configuration specification"},
    {TOP("  for u0 : comp generic map (w => 3);\n"), false, false,
     "Entity aspect is not optional in a configuration specification"},
    {TOP("  for u9 : comp use entity work.leaf(rtl);\n"), false, false,
     "U9 must be the label of an instantiation statement of component COMP"},
    {TOP("  for b : comp use entity work.leaf(rtl);\n"), false, false,
     "B must be the label of an instantiation statement of component COMP"},
    {TOP("  for u0 : s use entity work.leaf(rtl);\n"), false, false,
     "Current name must denote a declared component"},
    {TOP("  for u0 : comp use entity work.nosuch;\n"), false, false, nullptr},
};

// GHDL 2.0 stops with an internal error on a map after 'use open'.
const T_Verdict kOwnConfigurationSpecCases[] = {
    {TOP("  for u0 : comp use open generic map (w => 3);\n"), false, false,
     "Illegal binding indication: generic or port map cannot follow open entity aspect"},
};

// A row holds the source, whether it is analysed as VHDL'87, whether it must be accepted, and a
// message to expect. A null message beside a refusal, as for the unknown entity nosuch, leaves the
// wording open. The order of specifications matters: 'others' after u0, u1 and u2 takes what is
// left and is accepted, whereas 'all' after u0 claims u0 again and is refused.
TEST_F(DeclarationTest, ConfigurationSpecificationsAreStoredOrRefused) {
    checkVerdicts(kConfigurationSpecCases);
    // Kept in its own table because GHDL cannot serve as a reference for this row. Moving it into
    // the shared table would break the GHDL test below.
    checkVerdicts(kOwnConfigurationSpecCases);
}

// Runs the very table used above, so a row added there has to hold for GHDL as well; one that does
// not belongs in the "Own" table.
TEST_F(DeclarationTest, GhdlGivesConfigurationSpecificationsTheSameVerdicts) {
    checkGhdlVerdicts(kConfigurationSpecCases);
}

// Double configuration is found within the declaration and also against the specifications of the
// architecture: a 'use' for u1 is refused when a specification has bound it already. For generate
// g, which runs from 0 to 1, g(3 to 3) lies outside the range, and g(0) followed by g(0 to 1)
// configures index 0 twice.
TEST_F(DeclarationTest, ConfigurationDeclarationsAreStoredOrRefused) {
    checkVerdicts(kConfigurationCases);
    checkVerdicts(kOwnConfigurationCases);
}

// Leaves out the rows of kOwnConfigurationCases, where the verdicts differ from GHDL's or GHDL
// stops with an internal error.
TEST_F(DeclarationTest, GhdlGivesConfigurationDeclarationsTheSameVerdicts) {
    checkGhdlVerdicts(kConfigurationCases);
}

// Returns the labels of the instances that a component configuration covers, in the order of its
// list. They come out in upper case, so the source's u0 is expected as "U0".
std::vector<std::string> instanceLabels(vifNode inItem) {
    std::vector<std::string> labels;
    vif_ForEachElement(vifGet_has_configured_CI_s(inItem), [&](vifNode inInstance) {
        labels.push_back(
            vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_label(inInstance)))));
    });
    return labels;
}

// Three instances bound by two configuration specifications: one component configuration
// without 'use' becomes two, one per primary binding, and its generic map is analysed for each.
TEST_F(DeclarationTest, IncrementalBindingSplitsInstancesByPrimaryBinding) {
    // Package STANDARD is analysed first, under the same name and language options as the work
    // that follows. A result of 1 means success here, unlike a process exit code.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    // The configuration lists u0, u1, u2, but the specifications bind u0 and u2 to rtl and u1 to
    // alt. The instances of one group are therefore not neighbours, and a split that merely cut
    // the list where the binding changes would give three items instead of two. VHDL'93 is
    // required, since incremental binding is a syntax error in '87.
    T_TavikRun result =
        work("k93",
             TOP("  for u0, u2 : comp use entity work.leaf(rtl);\n"
                 "  for u1 : comp use entity work.leaf(alt);\n")
                 CONFIGURE("    for u0, u1, u2 : comp generic map (w => 5); end for;\n"),
             {"-k", "93"});
    ASSERT_EQ(result.mResult, 1) << result.mOut << result.mErr;
    // The checks from here on read the stored unit and not the tool's output, which would not show
    // how the instances were divided.
    vifNode root = load("TOP_CFG");
    ASSERT_NE(root, kVifNullNode);
    // This is the block configuration for struct; the component configurations are the elements of
    // its next level.
    vifNode block = vifGet_has_config(vifGet_has_unit(root));
    std::vector<vifNode> items;
    vif_ForEachElement(vifGet_has_next_level_s(block),
                       [&](vifNode inItem) { items.push_back(inItem); });
    // An ASSERT, because the lines below index both elements.
    ASSERT_EQ(items.size(), 2u);
    // Groups appear in the order of their first instance: u0 opens the first, u1 the second, and
    // u2 joins u0.
    EXPECT_EQ(instanceLabels(items[0]), (std::vector<std::string>{"U0", "U2"}));
    EXPECT_EQ(instanceLabels(items[1]), (std::vector<std::string>{"U1"}));
    std::vector<std::string> architectures;
    for (vifNode item : items) {
        vifNode binding = vifGet_has_binding(item);
        // Stops the test on a missing binding, as everything read below hangs from it.
        ASSERT_NE(binding, kVifNullNode);
        // Collected in item order, so the comparison after the loop ties each architecture to the
        // group of labels checked above.
        architectures.push_back(
            vif_Text(vifGet_has_simple_name(vifGet_has_bound_body_name(binding))));
        // w is the only generic of the map, so the first association is the one to look at. Its
        // value must be 5 in both items: neither the component's default of 2 nor the entity's
        // default of 1 may show through.
        vifNode association = vif_FirstElement(vifGet_has_generic_assoc_s(binding));
        ASSERT_NE(association, kVifNullNode);
        EXPECT_EQ(vifGet_has_int_32(vifGet_has_value(vifGet_has_actual(association))), 5);
    }
    EXPECT_EQ(architectures, (std::vector<std::string>{"RTL", "ALT"}));
    // Compares the lists themselves and not their contents, which are equal. Different nodes show
    // that the generic map was analysed anew for each binding instead of being shared between the
    // two.
    EXPECT_NE(vifGet_has_generic_assoc_s(vifGet_has_binding(items[0])),
              vifGet_has_generic_assoc_s(vifGet_has_binding(items[1])));
}

// A configuration printed back is analysed again and printed the same, and GHDL accepts the
// printed text.
TEST_F(DeclarationTest, PrintedConfigurationsAreAnalysedAgain) {
    // FULL_CONFIGURATION contains incremental binding, so this test too needs '93 for STANDARD and
    // for both runs of work.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    ASSERT_EQ(work("k93", FULL_CONFIGURATION, {"-k", "93"}).mResult, 1);
    // Prints the units one by one and joins them into a single source. The library is taken from
    // mLastWork at the time of each call, so the same lambda serves before and after the second
    // analysis.
    auto print = [&]() {
        std::string printed;
        // The order is that of dependence: an entity before its architectures, and leaf_cfg before
        // top_cfg, which uses it. The joined text is analysed from top to bottom, so another order
        // would make it refer to units not yet present. An architecture is named with its entity
        // after the slash.
        for (const char *unit :
             {"LEAF", "RTL/LEAF", "ALT/LEAF", "LEAF_CFG", "TOP", "STRUCT/TOP", "TOP_CFG"}) {
            // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
            // used in a lambda that returns a string. Each unit overwrites u.vhd, so the file is
            // read before the next one is printed.
            EXPECT_EQ(run({"reverse", "-w", mLastWork, "-o", path("u.vhd"), unit}).mResult, 1);
            printed += readFile(path("u.vhd"));
        }
        return printed;
    };
    std::string printed = print();
    // These two look for real content. The comparison of the two printouts alone would also
    // succeed if both had lost the same binding or index.
    EXPECT_TRUE(contains(printed, "for U1: COMP use entity WORK.LEAF(ALT)")) << printed;
    EXPECT_TRUE(contains(printed, "for G(0)")) << printed;
    // The printed text takes the place of the original source and must be accepted under the same
    // options.
    T_TavikRun again = work("k93", printed, {"-k", "93"});
    ASSERT_EQ(again.mResult, 1) << again.mOut << again.mErr;
    // Printing must have settled after one round: the second printout equals the first character
    // for character, so neither layout nor bindings drift from one pass to the next.
    EXPECT_EQ(print(), printed);
    // The row keeps a bare pointer into printed, which must therefore stay alive and unchanged
    // until the check is done. It asks for '93 and acceptance, with no message.
    const T_Verdict printedCase[] = {{printed.c_str(), false, true, nullptr}};
    checkGhdlVerdicts(printedCase);
}

} // namespace
