/*
 * Takes one VHDL package and its body through a round trip: analysed into a work library, printed
 * back by the reverse command, then analysed again from the printed text. In between, the stored
 * body is loaded as a tree and its enclosing-scope links are checked. The steps share the library
 * in mLastWork and the files p.vhd and b.vhd, so their order matters, and an ASSERT ends the test
 * where a later step needs the earlier result.
 */
#include <gtest/gtest.h>

#include "declaration_fixture.h"

namespace {

// Stored units printed back: a package body's subprogram keeps its own declarations and is
// printed once, its parameters and loop parameters by their plain names; aliases of subprograms
// name their entity; strings double their quotes; and the printed texts analyse again.
TEST_F(DeclarationTest, StoredSubprogramBodiesPrintBackAsWritten) {
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    ASSERT_EQ(work("k93",
                   "package p is\n"
                   "  type bits is array (natural range <>) of bit;\n"
                   "  function count (v : bits) return natural;\n"
                   "  function resolve (v : bits) return bit;\n"
                   "  subtype rbit is resolve bit;\n"
                   "  alias tally is count [bits return natural];\n"
                   "end p;\n"
                   "package body p is\n"
                   "  function count (v : bits) return natural is\n"
                   "    variable n : natural := 0;\n"
                   "  begin\n"
                   "    for i in v'range loop\n"
                   "      if v(i) = '1' then n := n + 1; end if;\n"
                   "    end loop;\n"
                   "    assert n >= 0 report \"\"\"count\"\" failed\";\n"
                   "    return n;\n"
                   "  end count;\n"
                   "  function resolve (v : bits) return bit is\n"
                   "  begin\n"
                   "    return v(v'left);\n"
                   "  end resolve;\n"
                   "end p;\n",
                   {"-k", "93"})
                  .mResult,
              1);
    ASSERT_EQ(run({"reverse", "-w", mLastWork, "-o", path("p.vhd"), "P"}).mResult, 1);
    ASSERT_EQ(run({"reverse", "-w", mLastWork, "-o", path("b.vhd"), "BODY/P"}).mResult, 1);
    std::string package = readFile(path("p.vhd"));
    std::string body = readFile(path("b.vhd"));
    EXPECT_TRUE(contains(package, "subtype RBIT is RESOLVE BIT;")) << package;
    // The source signature returns natural, but the print shows INTEGER, the base type of that
    // subtype.
    EXPECT_TRUE(contains(package, "alias TALLY is WORK.P.COUNT[BITS return INTEGER];")) << package;
    size_t heading = body.find("function COUNT(");
    ASSERT_NE(heading, std::string::npos) << body;
    // Searching again from one past the first hit must find nothing, so the heading is printed
    // once.
    EXPECT_EQ(body.find("function COUNT(", heading + 1), std::string::npos) << body;
    size_t variable = body.find("variable N : NATURAL := 0;");
    ASSERT_NE(variable, std::string::npos) << body;
    // The search for begin starts at COUNT's heading, so the variable has to come before COUNT's
    // statements.
    EXPECT_LT(variable, body.find("begin", heading)) << body;
    // The source has v'range alone; the print adds NATURAL, the index subtype of BITS.
    EXPECT_TRUE(contains(body, "for I in NATURAL range V'range loop")) << body;
    EXPECT_TRUE(contains(body, "if V(I) = '1' then")) << body;
    EXPECT_TRUE(contains(body, "\"\"\"count\"\" failed\"")) << body;
    // Statements after a loop, and the next body, keep their enclosing constructs.
    vifNode root = load("BODY/P");
    ASSERT_NE(root, kVifNullNode);
    vifNode packageBody = vifGet_has_unit(root);
    std::vector<vifNode> bodies;
    vif_ForEachElement(vifGet_has_decl_s(packageBody), [&](vifNode inItem) {
        if (vif_KindOf(inItem) == va_func_body)
            bodies.push_back(inItem);
    });
    ASSERT_EQ(bodies.size(), 2u);
    for (vifNode body : bodies)
        EXPECT_EQ(vifGet_has_enclosing_scope(body), packageBody);
    // COUNT holds a loop, an assert and a return. The last two follow the loop and must point to
    // the function body, not to the loop.
    vif_ForEachElement(vifGet_has_stm_s(bodies[0]), [&](vifNode inStatement) {
        EXPECT_EQ(vifGet_has_enclosing_scope(inStatement), bodies[0]);
    });
    EXPECT_EQ(vif_KindOf(vif_FirstElement(vifGet_has_decl_s(bodies[0]))), va_variable_decl);
    // The package goes first, because a body can be analysed only against its package.
    for (const char *file : {"p.vhd", "b.vhd"}) {
        SCOPED_TRACE(file);
        T_TavikRun again = run({"comp", "-w", mLastWork, "-k", "93", path(file)});
        EXPECT_EQ(again.mResult, 1) << again.mErr;
    }
}

} // namespace
