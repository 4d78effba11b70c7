/*
 * Checks how the analyser treats VHDL aggregates and string literals given as initial values. One
 * table of sources with expected verdicts and messages drives two tests, the first through the
 * analyser and the second through GHDL. A third test analyses a small package, loads the stored
 * result and follows its nodes from declaration to initial value to read the bounds and the order
 * of choices. Its steps depend on each other: STANDARD is analysed before the package, and the
 * package before it can be loaded.
 */
#include <gtest/gtest.h>

#include "declaration_fixture.h"
#include "vhdl_analyser/semantics_sm/symtab.h"

namespace {

// Aggregates and literals as initial values ('93 rules), their verdict and first message.
const T_Verdict kAggregateCases[] = {
    {"package p is\n"
     "  type r3 is record a, b, c : integer; end record;\n"
     "  type m23 is array (1 to 2, 1 to 3) of integer;\n"
     "  constant s1 : string := \"ab\"\"c\";\n"
     "  constant s2 : string(1 to 3) := (1 => 'a', 2 => 'b', 3 => 'c');\n"
     "  constant b1 : bit_vector := \"0101\";\n"
     "  constant b2 : bit_vector(0 to 3) := X\"A\";\n"
     "  constant b3 : bit_vector(0 to 7) := (others => '1');\n"
     "  constant b4 : bit_vector(0 to 3) := ('1', others => '0');\n"
     "  constant b5 : bit_vector(1 to 4) := (1 to 2 => '1', others => '0');\n"
     "  constant b6 : bit_vector(7 downto 0) := (7 downto 4 => '1', 3 downto 0 => '0');\n"
     "  constant m1 : m23 := ((1, 2, 3), (4, 5, 6));\n"
     "  constant m2 : m23 := (others => (others => 0));\n"
     "  constant r1 : r3 := (1, 2, 3);\n"
     "  constant r2 : r3 := (c => 3, a => 1, b => 2);\n"
     "  constant r4 : r3 := (1, c => 3, b => 2);\n"
     "  constant r5 : r3 := (1, others => 0);\n"
     "  signal sv : bit_vector(0 to 3) := \"0000\";\n"
     "end p;\n",
     false, true, nullptr},
    {"package p is constant s : string := (1 => 'A', 3 => 'C'); end p;", false, false,
     "Aggregate error: missing choice alternative(s) in aggregate"},
    {"package p is type m23 is array (1 to 2, 1 to 3) of integer;\n"
     "constant m : m23 := ((1, 2, 3), (3, 4)); end p;",
     false, false, "Aggregate error: different row size in array aggregate"},
    {"package p is type r3 is record a, b, c : integer; end record;\n"
     "constant r : r3 := (1, 2); end p;",
     false, false, "Aggregate error: too few values for record aggregate"},
    {"package p is type r3 is record a, b, c : integer; end record;\n"
     "constant r : r3 := (1, 2, 3, 4); end p;",
     false, false, "Aggregate error: too many values for record aggregate"},
    {"package p is type r3 is record a, b, c : integer; end record;\n"
     "constant r : r3 := (a => 1, a => 2, c => 3); end p;",
     false, false, "Aggregate error: multiple associations to the same choice value"},
    {"package p is constant b : bit_vector := \"01012\"; end p;", false, false,
     "Type check error: '2' is not of type BIT"},
    {"package p is constant b : bit_vector(0 to 3) := ('1', others => '0', '1'); end p;", false,
     false, nullptr},
    {"package p is constant b : bit_vector(1 to 4) := (0 to 2 => '1', others => '0'); end p;",
     false, false, "Aggregate choice 0 is less than low bound 1 of applicable constraint"},
    {"package p is constant b : bit_vector(1 to 4) := (1 to 3 => '1', 3 => '0', 4 => '1');\n"
     "end p;",
     false, false, "Aggregate error: multiple associations to the same choice value"},
    {"package p is constant b : bit_vector(1 to 3) := ('1', '0', '1', '1'); end p;", false, false,
     "Length of aggregate (= 4) is greater than length of applicable constraint (= 3)"},
    {"package p is type m is array (integer range <>, integer range <>) of character;\n"
     "constant x : m := ((1 => 'a', 2 => 'b'), (2 => 'c', 3 => 'd')); end p;",
     false, false, "Subaggregates have different low bounds (1 and 2)"},
    {"package p is constant b : bit_vector := ('1', others => '0'); end p;", false, false,
     "Choice with \"others\" is allowed only when applicable subtype is constrained"},
    // A choice with non-static bounds makes the parsed aggregate its widest kind.
    {"package p is function f(l, r : bit_vector) return boolean; end p;\n"
     "package body p is\n"
     "  function f(l, r : bit_vector) return boolean is\n"
     "    variable v : boolean := (l'length - 1 downto r'length => '0') = l;\n"
     "  begin\n"
     "    return v and l(l'length - 1 downto r'length) /= (l'length - 1 downto r'length => '0');\n"
     "  end f;\n"
     "end p;\n",
     false, true, nullptr},
    // 'others' after positional values covers a range known at run time only.
    {"entity m is generic (size : natural := 8); end m;\n"
     "architecture a of m is begin\n"
     "  process is\n"
     "    type mem_t is array (natural range 0 to size - 1) of bit_vector(0 to 3);\n"
     "    variable mem : mem_t := (\"0001\", \"0010\", others => \"0000\");\n"
     "  begin wait; end process;\n"
     "end a;\n",
     false, true, nullptr},
};

// Accepted entries carry true in their third field and no message. Many refusals turn on counting:
// (1 => 'A', 3 => 'C') spans 1 to 3 and leaves 2 without a value, and (0 to 2 => '1', ...) starts
// below the low bound 1. Two rows of equal length still fail when one starts at 1 and the other at
// 2.
TEST_F(DeclarationTest, AggregatesAreStoredOrRefused) {
    checkVerdicts(kAggregateCases);
}

// A case that the two tools judge differently cannot go in the table, as it would fail one of
// these tests.
TEST_F(DeclarationTest, GhdlGivesAggregatesTheSameVerdicts) {
    checkGhdlVerdicts(kAggregateCases);
}

// A named aggregate is kept in the order of its choices, with the bounds they span; a positional
// one takes its bounds from the index subtype.
TEST_F(DeclarationTest, AggregatesGetTheirBoundsFromTheirChoices) {
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    // N's choices are written out of order and Q is unconstrained, so neither the order nor the
    // bounds can be copied from the source text.
    ASSERT_EQ(work("k93",
                   "package p is\n"
                   "  type iv is array (integer range <>) of integer;\n"
                   "  constant n : iv := (5 => 50, 3 => 30, 4 => 40);\n"
                   "  constant q : bit_vector := ('1', '0', '1');\n"
                   "end p;\n",
                   {"-k", "93"})
                  .mResult,
              1);
    // Names are looked up in upper case, though the source writes them in lower case; VHDL basic
    // identifiers ignore case.
    vifNode root = load("P");
    ASSERT_NE(root, kVifNullNode);
    SymbolEntry package = vifGet_has_id(vifGet_has_unit(root));
    // Goes from the aggregate's constraint to its first index range and returns the left and right
    // bound as integers. Further dimensions are ignored, which is enough for the one-dimensional
    // arrays here, and both bounds need static values.
    auto bounds = [](vifNode inAggregate) {
        vifNode range = vifGet_has_constraint(
            vif_FirstElement(vifGet_has_index_range_s(vifGet_has_constraint(inAggregate))));
        return std::make_pair(vifGet_has_int_32(vifGet_has_value(vifGet_has_left_bound(range))),
                              vifGet_has_int_32(vifGet_has_value(vifGet_has_right_bound(range))));
    };
    vifNode named = vifGet_has_value_exp(vifGet_has_def(symtab_Find(package, "N")));
    ASSERT_EQ(vif_KindOf(named), va_named_array_agg);
    std::vector<int32_t> highs;
    // Takes the upper end of each choice, which for a single value such as 5 is the value itself,
    // in the order stored.
    vif_ForEachElement(vifGet_has_assoc_s(named), [&](vifNode inAssociation) {
        highs.push_back(vifGet_has_int_32(vifGet_is_associated_up_to(inAssociation)));
    });
    // Written 5, 3, 4 but stored as 3, 4, 5; the bounds are the lowest and highest choice, not the
    // first and last as written.
    EXPECT_EQ(highs, std::vector<int32_t>({3, 4, 5}));
    EXPECT_EQ(bounds(named), std::make_pair(3, 5));
    vifNode positional = vifGet_has_value_exp(vifGet_has_def(symtab_Find(package, "Q")));
    ASSERT_EQ(vif_KindOf(positional), va_positional_array_agg);
    // BIT_VECTOR is indexed by NATURAL, whose left bound is 0, so three values run from 0 to 2. An
    // array indexed by INTEGER would start at the lowest integer instead.
    EXPECT_EQ(bounds(positional), std::make_pair(0, 2));
}

} // namespace
