#include <gtest/gtest.h>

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

struct T_AmsCase {
    std::string mText;
    bool mStored;
    const char *mMessage;
};

class AmsDeclarationTest : public DeclarationTest {
protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        ASSERT_EQ(standard("kams", {"-k", "ams"}).mResult, 1);
    }
    void check(const std::vector<T_AmsCase> &inCases) {
        for (const T_AmsCase &c : inCases) {
            SCOPED_TRACE(c.mText);
            T_TavikRun result = work("kams", c.mText, {"-k", "ams"});
            EXPECT_EQ(result.mResult, c.mStored ? 1 : 0) << result.mOut << result.mErr;
            if (c.mMessage != nullptr) {
                std::string messages = result.mOut + result.mErr;
                EXPECT_TRUE(contains(messages, c.mMessage)) << messages;
            }
        }
    }
    // A declaration of package P, loaded once for the test.
    vifNode declared(const char *inName) {
        if (mUnit == kVifNullNode) {
            vifNode root = load("P");
            EXPECT_NE(root, kVifNullNode);
            if (root == kVifNullNode)
                return kVifNullNode;
            mUnit = vifGet_has_id(vifGet_has_unit(root));
        }
        SymbolEntry entry = symtab_Find(mUnit, inName);
        return entry != kVifNullNode ? vifGet_has_def(entry) : kVifNullNode;
    }
    SymbolEntry mUnit = kVifNullNode;
};

TEST_F(AmsDeclarationTest, NaturesSubnaturesAndTerminalsAreStoredOrRefused) {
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
    });
}

TEST_F(AmsDeclarationTest, AScalarNatureHoldsItsTypesAndReferenceTerminal) {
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
    EXPECT_EQ(vifGet_has_reference(nature), ground);
    EXPECT_EQ(vifGet_has_nature(ground), nature);
    EXPECT_EQ(vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_across_type(nature)))),
              std::string("VOLTAGE"));
    EXPECT_EQ(vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_through_type(nature)))),
              std::string("CURRENT"));
    vifNode own = vifGet_has_constraint(nature);
    EXPECT_EQ(vifGet_is_type(own), nature);
    EXPECT_EQ(vifGet_is_subtype(own), nature);

    vifNode quiet = declared("QUIET");
    ASSERT_EQ(vif_KindOf(quiet), va_general_subnature_decl);
    EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(quiet)), nature);
    vifNode tolerance = vifGet_has_tolerance(quiet);
    ASSERT_EQ(vif_KindOf(tolerance), va_nature_tolerance);
    EXPECT_NE(vifGet_has_across_tolerance_exp(tolerance), kVifNullNode);
    EXPECT_NE(vifGet_has_through_tolerance_exp(tolerance), kVifNullNode);

    // Terminals of a subnature have its base nature, each with a subtree of its own.
    vifNode t1 = declared("T1");
    vifNode t2 = declared("T2");
    ASSERT_EQ(vif_KindOf(t1), va_terminal_decl);
    EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(t1)), nature);
    EXPECT_EQ(vifGet_is_subtype(vifGet_has_constraint(t1)), quiet);
    EXPECT_NE(vifGet_has_constraint(t1), vifGet_has_constraint(t2));
}

} // namespace
