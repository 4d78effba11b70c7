/*
 * Analyses small packages that declare group templates and groups, and compares verdicts and first
 * messages with two tables. The first table is also put to GHDL as a cross-check; the second holds
 * cases that GHDL does not analyse and stays out of that test. A last test compiles a package into
 * a library, loads it back and follows the stored group to its template and constituents.
 */
#include <gtest/gtest.h>

#include "declaration_fixture.h"

namespace {

// Group templates and groups, their verdict and first message ('93 rules).
const T_Verdict kGroupCases[] = {
    {"package p is\n"
     "  signal a, b, c, d : bit;\n"
     "  group pins is (signal, signal <>);\n"
     "  group all_pins : pins (a, b, c, d);\n"
     "  constant k : integer := 1;\n"
     "  function f return integer;\n"
     "  type color is (red, green);\n"
     "  group mixed is (constant, function, literal, type, group);\n"
     "  group m : mixed (k, f, green, color, all_pins);\n"

     "end p;\n",
     false, true, nullptr},
    {"package p is group t is (signal <>, constant); end p;", false, false,
     "Entity class including a box (<>) must be the last one within the entry list"},
    {"package p is signal a : bit; constant k : integer := 0;\n"
     "group t is (signal, constant); group g : t (a); end p;",
     false, false, "Group declaration doesn't have enough constituents for group template"},
    {"package p is signal a, b, c : bit;\n"
     "group t is (signal, signal); group g : t (a, b, c); end p;",
     false, false, "There is no corresponding entry in group template"},
    {"package p is signal a : bit; group t is (file); group g : t (a); end p;", false, false,
     "Name is not of the entity class file"},
    {"package p is signal s : bit; group g : s (s); end p;", false, false,
     "Illegal group declaration: expression is not a group template declaration"},
    {"package p is signal s : bit; group s is (signal); end p;", false, false,
     "Identifier S already declared in declarative region of P"},
};

// Character literals as constituents, and overloaded names, which GHDL does not analyse.
const T_Verdict kGroupLiteralCases[] = {
    {"package p is type level is ('L', 'H'); type color is (red, green);\n"
     "group t is (literal <>); group g : t (red, 'L'); end p;",
     false, false, "Group constituent 'L' is ambiguous; all possible meanings are:"},
    {"package p is\n"
     "  function f return integer; function f return bit;\n"
     "  group t is (function); group g : t (f);\n"
     "end p;\n",
     false, false, "Group constituent f is ambiguous; all possible meanings are:"},
    {"package p is signal a, b : bit;\n"
     "group t is (signal, signal); group g : t (a, b, '1'); end p;",
     false, false, "There is no corresponding entry in group template"},
};

TEST_F(DeclarationTest, GroupTemplatesAndGroupsAreStoredOrRefused) {
    // The boxed entry absorbs the surplus: with (signal, signal <>), the group (a, b, c, d) gives
    // a to the first entry and b, c and d to the second. Without a box the numbers must agree, so
    // one name for two entries is too few and three names are too many.
    checkVerdicts(kGroupCases);
    // A constituent has no expected type that could choose between meanings: 'L' belongs to both
    // level and CHARACTER, and the two functions f differ only in their result. In the last row
    // '1' is overloaded as well, but it has no entry to match, and that is the message expected
    // first.
    checkVerdicts(kGroupLiteralCases);
}

TEST_F(DeclarationTest, GhdlGivesGroupsTheSameVerdicts) {
    checkGhdlVerdicts(kGroupCases);
}

// The stored group names its template and keeps its constituents in order (objects as used
// names); the repeated boxed entry takes every further one.
TEST_F(DeclarationTest, AGroupKeepsItsTemplateAndConstituents) {
    // STANDARD is built into the same library first, since the package needs its type BIT, and
    // with the same '93 setting.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    ASSERT_EQ(work("k93",
                   "package p is\n"
                   "  signal a, b, c : bit;\n"
                   "  group pins is (signal, signal <>);\n"
                   "  group g : pins (a, b, c);\n"
                   "end p;\n",
                   {"-k", "93"})
                  .mResult,
              1);
    // The unit is looked up in upper case, the form in which VHDL's case-insensitive names are
    // stored here.
    vifNode root = load("P");
    ASSERT_NE(root, kVifNullNode);
    vifNode group = kVifNullNode, groupTemplate = kVifNullNode;
    // Picks out the two declarations by kind; the package has one of each, so their order does not
    // matter.
    vif_ForEachElement(vifGet_has_decl_s(vifGet_has_unit(root)), [&](vifNode inItem) {
        if (vif_KindOf(inItem) == va_group_decl)
            group = inItem;
        if (vif_KindOf(inItem) == va_group_template_decl)
            groupTemplate = inItem;
    });
    ASSERT_NE(group, kVifNullNode);
    EXPECT_EQ(vifGet_has_group_template(group), groupTemplate);
    EXPECT_EQ(vifGet_has_repeat_last_entry(groupTemplate), 1);
    std::vector<std::string> names;
    vif_ForEachElement(vifGet_has_constituent_s(group), [&](vifNode inConstituent) {
        // A failed ASSERT leaves just the lambda, not the test. The name is then missing from the
        // vector, and the comparison below fails too.
        ASSERT_EQ(vif_KindOf(inConstituent), va_general_used_object);
        // Goes from the used name to the signal's declaration and on to its symbol entry, so a, b
        // and c come back as A, B and C.
        names.push_back(
            vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_obj_def(inConstituent)))));
    });
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
}

} // namespace
