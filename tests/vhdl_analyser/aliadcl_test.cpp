/*
 * Checks which VHDL alias declarations the analyser accepts and what it stores for them. A table
 * of '93 sources is run through the analyser and through GHDL with the same expected verdicts; the
 * '87 rules have a test of their own because the two differ there. The last test loads an analysed
 * package and reads the implicit aliases made for a type and the subtype taken over by an object
 * alias.
 */
#include <gtest/gtest.h>

#include "declaration_fixture.h"
#include "vhdl_analyser/semantics_sm/symtab.h"

namespace {

// Alias declarations, their verdict and first message ('93 rules unless said).
const T_Verdict kAliasCases[] = {
    {"package p is\n"
     "  signal s : bit_vector(0 to 7);\n"
     "  alias a : bit_vector(0 to 3) is s(4 to 7);\n"
     "  alias b is s(0 to 1);\n"
     "  alias c is s(natural range 2 to 3);\n"
     "  constant k : integer := 3;\n"
     "  alias kk : integer is k;\n"
     "  alias int is integer;\n"
     "  constant i : int := 3 + 4;\n"
     "  alias bt is bit;\n"
     "  constant x : bt := '1';\n"
     "  alias tm is time;\n"
     "  constant d : tm := 5 ns;\n"
     "end p;\n",
     false, true, nullptr},
    {"package q is type color is (red, green); end q;\n"
     "use work.q.all;\n"
     "package p is alias col is color; constant c : col := green;\n"
     "constant n : boolean := c = red; end p;",
     false, true, nullptr},
    {"package p is signal s : bit_vector(0 to 7);\n"
     "alias a : bit_vector(0 to 3) is s(3 to 7); end p;",
     false, false, "Lengths of the alias and aliased object arrays do not match"},
    {"package p is signal s : bit_vector(0 to 7); alias a : integer is s; end p;", false, false,
     "Type check error: expression is not of type STD.STANDARD.INTEGER"},
    {"package p is constant k : integer := 1; alias a is integer; alias a is bit; end p;", false,
     false, "Identifier A already declared in declarative region of P"},
};

// Array aliases match by length, not by index: s(4 to 7) fits an alias declared 0 to 3, while s(3
// to 7) has five elements for four and is refused.
TEST_F(DeclarationTest, AliasDeclarationsAreStoredOrRefused) {
    checkVerdicts(kAliasCases);
}

TEST_F(DeclarationTest, GhdlGivesAliasDeclarationsTheSameVerdicts) {
    checkGhdlVerdicts(kAliasCases);
}

// Under the '87 rules only objects have aliases (GHDL accepts the alias of a type there too).
TEST_F(DeclarationTest, AliasesOfNonObjectsAreRefusedUnder87) {
    ASSERT_EQ(standard("k87", {"-k", "87"}).mResult, 1);
    // This run is expected to fail, so its result is kept for the message check and not asserted
    // to be 1.
    T_TavikRun result = work("k87", "package p is alias a is integer; end p;", {"-k", "87"});
    EXPECT_EQ(result.mResult, 0);
    EXPECT_TRUE(
        contains(result.mErr, "Aliased name must denote an object (constant, variable, or signal)"))
        << result.mErr;
}

// An alias of a type declares implicit aliases of its literals and predefined operations where
// the alias is; an object alias takes its object's subtype when it gives none.
TEST_F(DeclarationTest, AnAliasOfATypeAliasesItsLiteralsAndOperations) {
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    ASSERT_EQ(work("k93",
                   "package q is type color is (red, green); end q;\n"
                   "use work.q.all;\n"
                   "package p is\n"
                   "  alias col is color;\n"
                   "  signal s : bit_vector(0 to 7);\n"
                   "  alias b is s(2 to 3);\n"
                   "end p;\n",
                   {"-k", "93"})
                  .mResult,
              1);
    vifNode root = load("P");
    ASSERT_NE(root, kVifNullNode);
    vifNode package = vifGet_has_unit(root);
    std::vector<std::string> aliased;
    // The list can hold other implicit declarations, so the kind is tested before a name is
    // collected.
    vif_ForEachElement(vifGet_has_implicit_decl_s(package), [&](vifNode inDeclaration) {
        if (vif_KindOf(inDeclaration) == va_implicit_alias_decl)
            aliased.push_back(vif_Text(vifGet_has_simple_name(vifGet_has_id(inDeclaration))));
    });
    // Guards the three indexed reads below. The literals come first in declaration order, then the
    // operators, whose names keep their quotes; further operators may follow.
    ASSERT_GE(aliased.size(), 3u);
    EXPECT_EQ(aliased[0], "RED");
    EXPECT_EQ(aliased[1], "GREEN");
    EXPECT_EQ(aliased[2], "\"=\"");
    vifNode slice = vifGet_has_def(symtab_Find(vifGet_has_id(package), "B"));
    ASSERT_EQ(vif_KindOf(slice), va_alias_decl);
    // B was declared without a subtype, so the constraint read next must come from the slice s(2
    // to 3).
    EXPECT_EQ(vif_KindOf(vifGet_has_aliased_object(slice)), va_slice);
    EXPECT_EQ(vif_KindOf(vifGet_has_constraint(slice)), va_index_constraint);
}

} // namespace
