/*
 * Builds small node trees by hand and checks how they are copied, walked and compared. treeEntity
 * assembles an entity with constants and a process; the tests hand such trees to the vif functions
 * and read results back through treeElements and unitGet. The fixture begins each test with
 * default options and new unit tables and frees the store afterwards, so no node may be kept
 * between tests. Callbacks that count or collect do so in static variables, which are reset at the
 * start of their test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/captured.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/tree.h"
#include "vif_nodes.h"

namespace {

constexpr int kTreeLabel = 99;
constexpr int kTreeProcess = 132;
constexpr int kTreeVariableAssign = 169;
constexpr int kTreeStatementClass = 241;

vifNode treeSymbol(const char *inName) {
    vifNode symbol = vif_AllocPermanentNode(kUnitSymbol);
    unitSet(symbol, "has_simple_name", vif_NewString(inName));
    return symbol;
}

vifNode treeConstant(const char *inName, int64_t inValue, vifNode inScope) {
    vifNode constant = vif_AllocPermanentNode(kUnitConstant);
    unitSet(constant, "has_id", treeSymbol(inName));
    vifNode value = vif_AllocPermanentNode(kUnitInt64);
    unitSet(value, "has_int_64", vif_NewInt64(inValue));
    unitSet(constant, "has_value_exp", value);
    unitSet(constant, "has_enclosing_scope", inScope);
    unitSet(constant, "has_srcpos", (3u << 24) + 7);
    return constant;
}

// An entity declaring constants of the names (each valued by its first letter) and holding a
// process P1 with one assignment A1 of the value given.
vifNode treeEntity(const std::vector<const char *> &inNames, int64_t inAssigned) {
    vifNode entity = vif_AllocPermanentNode(kUnitEntity);
    unitSet(entity, "has_id", treeSymbol("E"));
    // vif_Append starts from kVifEmptyList and updates the variable, so the variable is stored in
    // has_decl_s after the appends. A constant named A gets the value 65, and equal names
    // therefore give equal constants in separately built trees.
    vifList decls = kVifEmptyList;
    for (const char *name : inNames)
        vif_Append(decls, kUnitItemClass, treeConstant(name, name[0], entity));
    unitSet(entity, "has_decl_s", decls);
    vifNode process = vif_AllocPermanentNode(kTreeProcess);
    vifNode label = vif_AllocPermanentNode(kTreeLabel);
    unitSet(label, "has_id", treeSymbol("P1"));
    unitSet(process, "has_label", label);
    vifNode assign = vif_AllocPermanentNode(kTreeVariableAssign);
    vifNode assignLabel = vif_AllocPermanentNode(kTreeLabel);
    unitSet(assignLabel, "has_id", treeSymbol("A1"));
    // This closes a cycle: the statement owns its label and the label points back at the
    // statement. A copy must redirect that pointer, not follow it as a child.
    unitSet(assignLabel, "has_labeled_stm", assign);
    unitSet(assign, "has_label", assignLabel);
    vifNode expression = vif_AllocPermanentNode(kUnitInt64);
    unitSet(expression, "has_int_64", vif_NewInt64(inAssigned));
    unitSet(assign, "has_assigned_exp", expression);
    vifList inner = kVifEmptyList;
    vif_Append(inner, kTreeStatementClass, assign);
    unitSet(process, "has_stm_s", inner);
    vifList statements = kVifEmptyList;
    vif_Append(statements, kTreeStatementClass, process);
    unitSet(entity, "has_stm_s", statements);
    return entity;
}

// Follows word 1 from the list header through each cell and takes the element from word 3. The
// test for kVifEmptyList keeps any word from being read through it; the result is then an empty
// vector.
std::vector<vifNode> treeElements(vifList inList) {
    std::vector<vifNode> elements;
    if (inList != kVifEmptyList)
        for (vifRef cell = vif_Word(inList, 1); cell != kVifListEnd; cell = vif_Word(cell, 1))
            elements.push_back(vif_Word(cell, 3));
    return elements;
}

class TreeTest : public testing::Test {
protected:
    void SetUp() override {
        gSession.mCommand = T_Options();
        vif_InitUnitTables();
    }
    void TearDown() override { vif_FreeStore(); }

    // The compare output of the old and new trees.
    std::string compare(vifNode inOld, vifNode inNew, int inLookahead = 5) {
        auto [out, err] = captured([&] { vif_CompareTrees(inOld, inNew, inLookahead); });
        return out;
    }
};

// The second constant is pointed at an entity outside the copied tree, while the first keeps the
// copied entity as its scope. This separates references that must move to the copy from those that
// must stay.
TEST_F(TreeTest, ACopyDuplicatesOwnedNodesAndRedirectsInnerReferences) {
    vifNode outside = vif_AllocPermanentNode(kUnitEntity);
    vifNode entity = treeEntity({"C1", "C2"}, 5);
    std::vector<vifNode> constants = treeElements(unitGet(entity, "has_decl_s"));
    unitSet(constants[1], "has_enclosing_scope", outside);
    vifNode copy = 0;
    vif_CopyTree(entity, copy);
    ASSERT_NE(copy, kVifNullNode);
    ASSERT_NE(copy, entity);
    std::vector<vifNode> copied = treeElements(unitGet(copy, "has_decl_s"));
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_NE(copied[0], constants[0]);
    EXPECT_EQ(unitGet(copied[0], "has_enclosing_scope"), copy);
    EXPECT_EQ(unitGet(copied[1], "has_enclosing_scope"), outside);
    // Texts and 8-byte values are copies of their own; positions stay within the unit.
    vifRef name = unitGet(unitGet(copied[0], "has_id"), "has_simple_name");
    EXPECT_NE(name, unitGet(unitGet(constants[0], "has_id"), "has_simple_name"));
    EXPECT_STREQ(vif_Text(name), "C1");
    vifRef value = unitGet(unitGet(copied[1], "has_value_exp"), "has_int_64");
    EXPECT_NE(value, unitGet(unitGet(constants[1], "has_value_exp"), "has_int_64"));
    EXPECT_EQ(vif_ReadInt64(value), 'C');
    EXPECT_EQ(unitGet(copied[0], "has_srcpos"), (3u << 24) + 7);
    // The label's reference to its statement follows the copy.
    vifNode process = treeElements(unitGet(copy, "has_stm_s"))[0];
    vifNode assign = treeElements(unitGet(process, "has_stm_s"))[0];
    EXPECT_EQ(unitGet(unitGet(assign, "has_label"), "has_labeled_stm"), assign);
    // The scopes in the two trees are different addresses, yet only the heading is printed: a
    // reference to the counterpart node does not count as a change.
    EXPECT_EQ(compare(entity, copy), "Comparing trees...\n");

    // Copying just the list leaves the entity out of the copied part, so the first constant's
    // scope still names the original.
    vifList list = 0;
    vif_CopyList(unitGet(entity, "has_decl_s"), list);
    copied = treeElements(list);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(vif_Word(list, 0), uint32_t(kUnitItemClass));
    EXPECT_EQ(unitGet(copied[0], "has_enclosing_scope"), entity);
    // Starting from 1 shows that the output is overwritten with the null node.
    vifNode none = 1;
    vif_CopyTree(kVifNullNode, none);
    EXPECT_EQ(none, kVifNullNode);
}

TEST_F(TreeTest, ACopyOfALoadedNodeLosesItsSourcePositions) {
    int32_t index = vif_AddLoadedUnit(32, "LIB", "X");
    vifNode loaded = vif_UnitBody(gVifStore.mUnits[index]);
    // Writing a kind into word 0 turns the loaded unit's body into an entity. Nodes built in the
    // current unit, as in the test before, keep their positions when copied.
    vif_Word(loaded, 0) = kUnitEntity;
    unitSet(loaded, "has_srcpos", (2u << 24) + 9);
    unitSet(loaded, "has_end_srcpos", (4u << 24) + 1);
    vifNode copy = 0;
    vif_CopyTree(loaded, copy);
    EXPECT_EQ(unitGet(copy, "has_srcpos"), 0u);
    EXPECT_EQ(unitGet(copy, "has_end_srcpos"), 0u);
}

TEST_F(TreeTest, TheWalkVisitsOwnedNodesInWordOrder) {
    // The callbacks capture nothing, so the list they fill is static, and it is cleared in case
    // the test runs twice in one process.
    static std::vector<int> kinds;
    kinds.clear();
    vifNode entity = treeEntity({"C1"}, 5);
    // The second callback runs after a node's children: symbol E, then symbol C1 and the value 67
    // before their constant, and the entity last. The constant's scope is not followed, or the
    // entity would turn up again.
    vif_WalkTreeFrom(
        entity, [](vifNode node) { return static_cast<int>(vif_Word(node, 0) != kTreeProcess); },
        [](vifNode node) { kinds.push_back(static_cast<int>(vif_Word(node, 0))); }, nullptr);
    // The process is refused by before: neither it nor its statements reach after.
    const std::vector<int> expected = {kUnitSymbol, kUnitSymbol, kUnitInt64, kUnitConstant,
                                       kUnitEntity};
    EXPECT_EQ(kinds, expected);
}

TEST_F(TreeTest, ComparisonCollectsWhatTheNewTreeChanged) {
    struct T_Case {
        const char *mWhat;
        std::vector<const char *> mOld, mNew;
        int64_t mOldValue, mNewValue;
        const char *mLines;
    };
    // Only nodes of the new tree are reported, so dropping B prints nothing. In the insertion, X
    // does not match B, but B is found one place further on, within the lookahead of 5, so X alone
    // is new.
    const T_Case cases[] = {
        {"same", {"A", "B"}, {"A", "B"}, 5, 5, ""},
        {"inserted", {"A", "B", "C"}, {"A", "X", "B", "C"}, 5, 5, "New node = constant_decl [X]\n"},
        {"removed", {"A", "B", "C"}, {"A", "C"}, 5, 5, ""},
        // The process differs as a whole from its counterpart in the statement list.
        {"changed", {"A"}, {"A"}, 5, 6, "New node = process_stm [P1]\n"},
    };
    for (const T_Case &test : cases) {
        SCOPED_TRACE(test.mWhat);
        vifNode old = treeEntity(test.mOld, test.mOldValue);
        vifNode changed = treeEntity(test.mNew, test.mNewValue);
        EXPECT_EQ(compare(old, changed), std::string("Comparing trees...\n") + test.mLines);
    }
    vifNode entity = treeEntity({"A"}, 5);
    EXPECT_EQ(compare(entity, entity), "Comparing trees...\n");
}

TEST_F(TreeTest, NodesOfDifferentKindsMismatchOnceWithoutTheirAttributes) {
    static int mismatches;
    static int perAttribute;
    mismatches = 0;
    perAttribute = 0;
    T_VifCompareCallbacks callbacks;
    callbacks.mMismatch = [](vifNode, vifNode) { mismatches++; };
    callbacks.mPerAttribute = [](vifNode, vifNode, int, uint32_t, uint32_t, int, int, int, int) {
        perAttribute++;
        return 1;
    };
    vif_CompareWith(treeConstant("A", 1, 0), vif_AllocPermanentNode(kUnitEntity), callbacks, 5);
    EXPECT_EQ(mismatches, 1);
    EXPECT_EQ(perAttribute, 0);
}

TEST_F(TreeTest, IgnoredAttributesAndNaNsCompareEqual) {
    const int srcpos = 134, endSrcpos = 51, hValue = 68, tmp = 141, count = 1;
    // These four attributes accept the unequal values 1 and 2, while the same pair under count is
    // a difference, so the leniency belongs to the attribute and not to the values.
    for (int attribute : {srcpos, endSrcpos, hValue, tmp})
        EXPECT_TRUE(vif_CompareValues(attribute, 1, 2)) << attribute;
    EXPECT_FALSE(vif_CompareValues(count, 1, 2));
    const int doubleAttribute = 162, int64Attribute = 81, name = 131;
    // The values below are references, read according to the attribute's type. The assertions stop
    // the test before a wrong index could have them taken for something else.
    ASSERT_STREQ(kVifAttributeNames[doubleAttribute], "has_double");
    ASSERT_STREQ(kVifAttributeNames[int64Attribute], "has_int_64");
    vifRef nan = vif_NewDouble(std::nan(""));
    EXPECT_TRUE(vif_CompareValues(doubleAttribute, nan, vif_NewDouble(1.5)));
    EXPECT_FALSE(vif_CompareValues(doubleAttribute, vif_NewDouble(1.0), vif_NewDouble(1.5)));
    EXPECT_TRUE(vif_CompareValues(int64Attribute, vif_NewInt64(int64_t(1) << 40),
                                  vif_NewInt64(int64_t(1) << 40)));
    // 1 and 4294967297 share their low 32 bits, so comparing the low word alone would call them
    // equal.
    EXPECT_FALSE(
        vif_CompareValues(int64Attribute, vif_NewInt64(1), vif_NewInt64(int64_t(1) << 32 | 1)));
    // Texts compare by content, not by reference. A zero reference equals another zero one but not
    // an allocated text.
    EXPECT_TRUE(vif_CompareValues(name, 0, 0));
    EXPECT_FALSE(vif_CompareValues(name, 0, vif_NewString("")));
    EXPECT_TRUE(vif_CompareValues(name, vif_NewString("AB"), vif_NewString("AB")));
}

} // namespace
