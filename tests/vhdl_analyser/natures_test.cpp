/*
 * Analyses packages written in VHDL-AMS and checks how natures, subnatures and terminals are
 * judged and stored. The fixture first builds the standard library under the name kams, and the
 * texts are then analysed with that same name and the same language option. One test runs a table
 * of texts through check and compares the verdict and message. The other two first require that a
 * text is stored, then fetch its declarations by upper-case name and follow the links between the
 * nodes. Most names used in the texts come from kElectrical, which is put in front of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "declaration_fixture.h"
#include "vhdl_analyser/semantics_sm/symtab.h"

namespace {

// The natures and terminals most cases start from.
const std::string kElectrical = "package p is\n"
                                "  subtype voltage is real;\n"
                                "  subtype current is real;\n"
                                "  nature electrical is voltage across current through ground "
                                "reference;\n"
                                "  nature thermal is real across real through cold reference;\n";

// One package text with its expected outcome: mStored says whether the analysis must accept it,
// and mMessage is a part of the output it must print.
struct T_AmsCase {
    std::string mText;
    bool mStored;
    // Null leaves the output unchecked. For an accepted text nothing more is asked, and for a
    // refused one, such as the record closed with the wrong name, the refusal alone counts.
    const char *mMessage;
};

class AmsDeclarationTest : public DeclarationTest {
protected:
    // The base fixture has to be ready before the standard library is analysed. A fatal failure
    // here makes GoogleTest skip the test body, so no case runs without its standard library.
    void SetUp() override {
        DeclarationTest::SetUp();
        ASSERT_EQ(standard("kams", {"-k", "ams"}).mResult, 1);
    }
    void check(const std::vector<T_AmsCase> &inCases) {
        for (const T_AmsCase &c : inCases) {
            // The whole text is attached to a failure, since the cases have no names of their own.
            SCOPED_TRACE(c.mText);
            T_TavikRun result = work("kams", c.mText, {"-k", "ams"});
            // The analysis answers 1 for a stored text and 0 for a refused one. EXPECT is used, so
            // one wrong case doesn't hide the cases after it.
            EXPECT_EQ(result.mResult, c.mStored ? 1 : 0) << result.mOut << result.mErr;
            if (c.mMessage != nullptr) {
                // Both output streams are joined, so a case needn't say on which of them its
                // message appears.
                std::string messages = result.mOut + result.mErr;
                EXPECT_TRUE(contains(messages, c.mMessage)) << messages;
            }
        }
    }
};

TEST_F(AmsDeclarationTest, NaturesSubnaturesAndTerminalsAreStoredOrRefused) {
    // Since kElectrical stands in front, a second nature electrical clashes with the one declared
    // there. The reference name is a declaration too, which is why through s collides with signal
    // s. A refused declaration leaves no name behind: after subnature s is real fails, terminal t
    // : s reports S as unknown. Composite across and through types are judged by their elements,
    // so real_vector passes while an array of integer or a record with one integer field doesn't.
    check({
        {kElectrical + "  subnature quiet is electrical tolerance \"v\" across \"i\" through;\n"
                       "  terminal t1, t2 : electrical;\n"
                       "  terminal t3 : quiet;\n"
                       "end p;\n",
         true, nullptr},
        {kElectrical + "  nature n is integer across real through g reference;\nend p;\n", false,
         "Incorrect nature type: STD.STANDARD.INTEGER should be a floating_point type or a "
         "composite of floating_point types"},
        {kElectrical + "  type iv is array (0 to 1) of integer;\n"
                       "  nature n is real across iv through g reference;\nend p;\n",
         false, "Incorrect nature type: WORK.P.IV should be a floating_point type"},
        {kElectrical + "  type rr is record a : real; b : integer; end record;\n"
                       "  nature n is real across rr through g reference;\nend p;\n",
         false, "Incorrect nature type: WORK.P.RR should be a floating_point type"},
        {kElectrical + "  nature n is real_vector across real through g reference;\nend p;\n", true,
         nullptr},
        {kElectrical + "  nature electrical is real across real through g reference;\nend p;\n",
         false, "Identifier ELECTRICAL already declared in declarative region of P"},
        {kElectrical + "  signal s : bit;\n"
                       "  nature n is real across real through s reference;\nend p;\n",
         false, "Identifier S already declared in declarative region of P"},
        {kElectrical + "  subnature s is real;\nend p;\n", false,
         "Illegal subnature indication: REAL is not a nature mark"},
        {kElectrical + "  subnature s is real;\n  terminal t : s;\nend p;\n", false,
         "Name S is unknown"},
        {kElectrical + "  terminal t : voltage;\nend p;\n", false,
         "Illegal subnature indication: VOLTAGE is not a nature mark"},
        {kElectrical + "  nature bundle is array (0 to 3) of electrical;\n"
                       "  nature open_bus is array (natural range <>) of electrical;\n"
                       "  nature pair is record hot, low : electrical; heat : thermal; "
                       "end record pair;\n"
                       "  terminal b : bundle;\n"
                       "  terminal o : open_bus(1 to 2);\n"
                       "  terminal r : pair;\n"
                       "end p;\n",
         true, nullptr},
        {kElectrical + "  nature m is array (0 to 1, natural range <>) of electrical;\nend p;\n",
         false,
         "Illegal definition of array nature M: contains constrained & unconstrained index "
         "ranges"},
        {kElectrical + "  nature r is record a : electrical; end record other;\nend p;\n", false,
         nullptr},
        {kElectrical + "  nature b is array (0 to 1) of electrical;\n"
                       "  terminal t : b(0 to 1);\nend p;\n",
         false, "Illegal index constraint: WORK.P.B should be an unconstrained array nature"},
        {kElectrical + "  subtype v is electrical'across;\n"
                       "  constant c : thermal'through := 1.0;\n"
                       "  quantity q : v;\nend p;\n",
         true, nullptr},
        {kElectrical + "  subtype v is real'across;\nend p;\n", false,
         "Illegal prefix for attribute ACROSS: real is not a nature or a subnature"},
        {kElectrical + "  nature b is array (0 to 1) of real;\nend p;\n", false,
         "Illegal subnature indication: REAL is not a nature mark"},
    });
}

TEST_F(AmsDeclarationTest, AScalarNatureHoldsItsTypesAndReferenceTerminal) {
    // The links below can be followed only when the package was stored, so a refusal ends the test
    // here.
    ASSERT_EQ(work("kams",
                   kElectrical + "  subnature quiet is electrical tolerance \"v\" across \"i\" "
                                 "through;\n"
                                 "  terminal t1, t2 : quiet;\n"
                                 "end p;\n",
                   {"-k", "ams"})
                  .mResult,
              1);
    vifNode nature = declared("ELECTRICAL");
    ASSERT_EQ(vif_KindOf(nature), va_scalar_nature_decl);
    vifNode ground = declared("GROUND");
    ASSERT_EQ(vif_KindOf(ground), va_reference_terminal_decl);
    // The nature and its reference terminal point at each other, so either can be reached from the
    // other.
    EXPECT_EQ(vifGet_has_reference(nature), ground);
    EXPECT_EQ(vifGet_has_nature(ground), nature);
    // The across type stays the subtype that was written, VOLTAGE, and isn't replaced by its base
    // type REAL. The same holds for CURRENT below.
    EXPECT_EQ(vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_across_type(nature)))),
              std::string("VOLTAGE"));
    EXPECT_EQ(vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_through_type(nature)))),
              std::string("CURRENT"));
    // A scalar nature is its own base: its constraint names the nature itself both as type and as
    // subtype, so code that follows is_type from a terminal or subnature ends here.
    vifNode own = vifGet_has_constraint(nature);
    EXPECT_EQ(vifGet_is_type(own), nature);
    EXPECT_EQ(vifGet_is_subtype(own), nature);

    vifNode quiet = declared("QUIET");
    ASSERT_EQ(vif_KindOf(quiet), va_general_subnature_decl);
    // The subnature's constraint leads straight to the base nature ELECTRICAL.
    EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(quiet)), nature);
    vifNode tolerance = vifGet_has_tolerance(quiet);
    ASSERT_EQ(vif_KindOf(tolerance), va_nature_tolerance);
    // The strings "v" and "i" of the declaration must both arrive, one for the across and one for
    // the through side.
    EXPECT_NE(vifGet_has_across_tolerance_exp(tolerance), kVifNullNode);
    EXPECT_NE(vifGet_has_through_tolerance_exp(tolerance), kVifNullNode);

    // Terminals of a subnature have its base nature, each with a subtree of its own.
    vifNode t1 = declared("T1");
    vifNode t2 = declared("T2");
    ASSERT_EQ(vif_KindOf(t1), va_terminal_decl);
    EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(t1)), nature);
    // The mark as written is kept next to the base nature, so the tolerance of QUIET can still be
    // reached from the terminal.
    EXPECT_EQ(vifGet_is_subtype(vifGet_has_constraint(t1)), quiet);
    EXPECT_NE(vifGet_has_constraint(t1), vifGet_has_constraint(t2));
}

// A composite nature comes with its across and through types, declared before it, each with
// its own copy of the index ranges or its own elements.
TEST_F(AmsDeclarationTest, CompositeNaturesDeclareTheirAcrossAndThroughTypes) {
    ASSERT_EQ(work("kams",
                   kElectrical + "  nature v is array (1 to 4) of electrical;\n"
                                 "  nature r is record a, b : electrical; end record;\n"
                                 "end p;\n",
                   {"-k", "ams"})
                  .mResult,
              1);
    vifNode vector = declared("V");
    ASSERT_EQ(vif_KindOf(vector), va_constrained_array_nature_decl);
    // The implicit types take the nature's name behind a prefix. A basic VHDL identifier can't
    // begin with an underscore, so such a name can't clash with one from the source.
    vifNode across = declared("__ACROSS_V");
    vifNode through = declared("__THROUGH_V");
    ASSERT_EQ(vif_KindOf(across), va_constrained_array_type_decl);
    ASSERT_EQ(vif_KindOf(through), va_constrained_array_type_decl);
    EXPECT_EQ(vifGet_has_across_type(vector), across);
    EXPECT_EQ(vifGet_has_through_type(vector), through);
    vifList natureRanges = vifGet_has_index_range_s(vifGet_has_constraint(vector));
    vifList acrossRanges = vifGet_has_index_range_s(vifGet_has_constraint(across));
    // Two different lists could still share their range nodes, so the first elements are compared
    // as well. Together the checks show that the range 1 to 4 was copied and not just put in a
    // second list.
    EXPECT_NE(natureRanges, acrossRanges);
    EXPECT_NE(vif_FirstElement(natureRanges), vif_FirstElement(acrossRanges));
    // The element of the across type is the element nature's across type.
    vifNode element = vifGet_is_subtype(vifGet_has_constraint(vifGet_has_elem_subtype(across)));
    // V is an array of electrical, whose across type is VOLTAGE, so that subtype is the element
    // here and not the nature.
    EXPECT_EQ(vif_Text(vifGet_has_simple_name(vifGet_has_id(element))), std::string("VOLTAGE"));

    vifNode record = declared("R");
    ASSERT_EQ(vif_KindOf(record), va_record_nature_decl);
    std::vector<std::string> names;
    std::vector<int32_t> numbers;
    // The fields of the implicit record carry the prefix as well and are numbered from 0 in the
    // order written: a becomes __THROUGH_A with 0, b becomes __THROUGH_B with 1.
    vif_ForEachElement(vifGet_has_element_s(declared("__THROUGH_R")), [&](vifNode inField) {
        names.push_back(vif_Text(vifGet_has_simple_name(vifGet_has_id(inField))));
        numbers.push_back(vifGet_has_int_32(inField));
    });
    EXPECT_EQ(names, std::vector<std::string>({"__THROUGH_A", "__THROUGH_B"}));
    EXPECT_EQ(numbers, std::vector<int32_t>({0, 1}));
    // Declaration order: across type, through type, nature.
    std::vector<vifNode> order;
    // R and V stand in the same package, so the region reached from R also lists V and its two
    // types.
    vif_ForEachElement(vifGet_has_decl_s(vifGet_has_id(record) != kVifNullNode
                                             ? vifGet_has_enclosing_scope(record)
                                             : kVifNullNode),
                       [&](vifNode inDeclaration) { order.push_back(inDeclaration); });
    // The result is a position that can be compared. An absent across or through type gives end(),
    // which is below no position, so the comparison that has it on the left fails.
    auto at = [&](vifNode inNode) { return std::find(order.begin(), order.end(), inNode); };
    EXPECT_LT(at(across), at(through));
    EXPECT_LT(at(through), at(vector));
}

} // namespace
