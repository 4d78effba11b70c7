/*
 * Expands attribute templates against a small design tree and compares the resulting text. The
 * fixture loads settings and a hierarchy first, because the references in a template are resolved
 * through both. The tests go from plain arithmetic, which needs no tree, to references, selections
 * and table look-ups, and end with templates stored as attributes and read through the ordinary
 * look-ups. Settings, tree and instance path are shared global state, so a test that changes the
 * path puts it back.
 */
#include "attribute_templates.h"

#include <gtest/gtest.h>

#include "tree_fixture_kit.h"

namespace {

class Templates : public LoadedTree {
protected:
    void SetUp() override {
        // A constant's line gives its number and then its value: SIZE is number 4 with the value
        // 20. LOOP refers to itself, for the substitution limit tested below.
        load("[SymAttrNames]\nVALUES=3\nWIDTH=20\nSPICEMODEL=*12\n"
             "[GlobalConstants]\nLOOP=0,$0\nSIZE=4,20\nNAME=5,WIDTH\n",
             std::string(kHierarchy) + R"(
block TOPX
)");
    }
    std::string expand(T_TreeHandle inInstance, const char *inText) {
        return ExpandAttributeTemplate(inInstance, 0, inText);
    }
};

// Only text in parentheses is computed, without precedence: (1+2*3) is 3*3, so 9. Fractions are
// cut to three decimals, comparisons give 1 or 0, and a division by zero leaves nothing while the
// text after it stays. Quotes keep parentheses from being computed, and a doubled quote inside
// them stands for one. An unclosed parenthesis gives an empty result.
TEST(EvaluateExpressions, ComputesLeftToRight) {
    const struct {
        const char *mText;
        const char *mResult;
    } cases[] = {
        {"R=(1.5*2)", "R=3"},       {"(1+2*3)", "9"},       {"(-5)", "-5"},
        {"(5/2)", "2.5"},           {"(1/3)", "0.333"},     {"(1/0)x", "x"},
        {"(3>2)(2>=3)", "10"},      {"(2!=2)", "0"},        {"(abc*0)", "0"},
        {"(abc+def)", ""},          {"((1+1)*(2+2))", "8"}, {"\"(1+2)\"", "(1+2)"},
        {"a\"b\"\"c\"d", "ab\"cd"}, {"(1+2", ""},           {"no (1+1) gap", "no 2 gap"},
    };
    for (const auto &test : cases)
        EXPECT_EQ(EvaluateExpressions(test.mText), test.mResult) << test.mText;
}

TEST_F(Templates, InsertsAttributesAndComputes) {
    T_TreeHandle r7 = child("R7");
    const char *width = Get_Raw_TIA(r7, 20);
    EXPECT_STREQ(width, "");
    // R7 holds no WIDTH: an expression of nothing times 2 has no value.
    EXPECT_EQ(expand(r7, "R=(#[WIDTH]*2)"), "R=");
    // #0 is the instance name, and $[size] and $4 both reach SIZE, by name whatever its case and
    // by number. $5 gives WIDTH, so #$5 reads the attribute of that name, which is empty here and
    // leaves two dashes together. A doubled sign stands for itself.
    EXPECT_EQ(expand(r7, "#0-$[size]-$4-#$5-@@##$$&&"), "R7-20-20--@#$&");
}

TEST_F(Templates, SelectsChildrenPinsAndNets) {
    T_TreeHandle top = FirstInstanceOf(kTopDescriptor);
    // With "=" after the pin the net is selected and gives N1; without it the pin itself gives A.
    EXPECT_EQ(expand(top, "@U1-A=#0"), "N1");
    EXPECT_EQ(expand(top, "@U1-A #0"), " A");
    // A selection that finds nothing drops the text after it until "@." selects the starting
    // instance again.
    EXPECT_EQ(expand(top, "@U3-A=#0 hidden@. x"), " x");
    EXPECT_EQ(expand(top, "@U9 hidden@. #0"), " TOP");
    EXPECT_EQ(expand(top, "@U1-Q #0 hidden"), "");
    T_TreeHandle u1 = child("U1");
    T_TreeHandle u2 = child("U2", DescriptorOfInstance(u1));
    // The path tells through which instance u2 was reached, so "@.." gives U1. The expansion must
    // leave the path as it found it.
    gInstancePath = {u1};
    EXPECT_EQ(expand(u2, "@.. #0"), " U1");
    EXPECT_EQ(gInstancePath, std::vector<T_TreeHandle>{u1});
    gInstancePath.clear();
    EXPECT_EQ(expand(u1, "@.. #0"), " TOP");
}

TEST_F(Templates, TokensTablesAndTheSubstitutionLimit) {
    T_TreeHandle r7 = child("R7");
    T_TreeHandle u1 = child("U1");
    EXPECT_EQ(expand(r7, "&PINS[=#0,=TYPE]"), "resistor");
    // Row 0 holds the headings, so row 1, column 2 is the value of R7. A row or table that is not
    // found gives the "See Table" text, whereas row 2, column 1 gives an empty text.
    EXPECT_EQ(expand(r7, "&PINS[1,2]"), "1k");
    EXPECT_EQ(expand(r7, "&PINS[2,1]"), "");
    EXPECT_EQ(expand(u1, "&PINS[=#0,=TYPE]"), "See Table PINS");
    EXPECT_EQ(expand(r7, "&NONE[1,1]"), "See Table NONE");
    int row = 0;
    int column = 0;
    T_TreeHandle table = FindTable(kTopDescriptor, "pins");
    ASSERT_NE(table, 0u);
    EXPECT_TRUE(FindTableRow(table, "u9", row));
    EXPECT_EQ(row, 2);
    EXPECT_TRUE(FindTableColumn(table, "value", column));
    EXPECT_EQ(column, 2);
    EXPECT_FALSE(FindTableColumn(table, "KEY", column));
    EXPECT_STREQ(GetTableCell(table, 0, 1), "TYPE");
    // The constant LOOP holds a reference to itself: the scan ends after 100 substitutions.
    EXPECT_EQ(expand(r7, "a$0b"), "a");
}

TEST_F(Templates, TemplateAttributesExpandThroughTheLookUps) {
    gEnvironmentSettings.mSymAttrNames.push_back({"TOKENS", 30, 0x2F, 255});
    std::vector<uint8_t> image = BuildTreeImage(R"(
block TOP
  inst X1 CELL
    attr 3 10,20;30
    attr 12 R=(#[WIDTH]*2) #3\2|#3\4|
    attr 20 1.5
    attr 30 @.-=#0
block CELL
)");
    // The fixture has already loaded a tree, which is freed before this one is loaded. Handles are
    // looked up again afterwards.
    FreeDesignTree();
    std::string reason;
    ASSERT_TRUE(LoadDesignTreeImage(image.data(), image.size(), reason));
    T_TreeHandle x1 = child("X1");
    // WIDTH is 1.5, so the expression gives 3. The second item of attribute 3 is 20 and there is
    // no fourth, which leaves the two bars side by side.
    EXPECT_STREQ(Get_TIA(x1, 12), "R=3 20||");
    EXPECT_STREQ(Get_Raw_TIA(x1, 12), "R=(#[WIDTH]*2) #3\\2|#3\\4|");
    // Without an override in this occurrence the template gives the same both ways.
    EXPECT_STREQ(Get_TIA_Override(x1, 12), "");
}

} // namespace
