/*
 * Exercises the staticness helpers on small syntax trees built by hand instead of parsed from
 * source. The fixture supplies index subtypes, indexed names and object uses with a chosen
 * evaluation time; each test hands such nodes to the semantic functions and reads the attributes
 * of the result. The tests that build nodes call begin() first and take the standard types from
 * gAnalysis. They cover how levels combine, which range an index subtype gives for a known element
 * count, and which names count as static.
 */
#include <gtest/gtest.h>

#include <string>

#include "expression_fixture.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// Staticness levels, static names and the index ranges of aggregates written without bounds.
class StaticnessTest : public ExpressionTest {
protected:
    // Links the two nodes both ways: the subtype holds the range and the range points back to its
    // subtype. Tests reach the range again through has_constraint.
    static vifNode subtypeOf(vifNode inRange) {
        vifNode node = vif_AllocPermanentNode(va_general_subtype_decl);
        vifSet_has_constraint(node, inRange);
        vifSet_is_subtype(inRange, node);
        return node;
    }
    // A failed read is recorded with EXPECT, not ASSERT, because a fatal gtest assertion cannot be
    // used in a function that returns a value; the caller then goes on with whatever value holds,
    // initially 0.
    static WideInteger valueOf(vifNode inExpression) {
        WideInteger value = 0;
        EXPECT_TRUE(arith_IntegerOfValue(vifGet_has_value(inExpression), value));
        return value;
    }
    static vifNode indexed(vifNode inPrefix, vifNode inIndex) {
        vifNode node = vif_AllocPermanentNode(va_indexed);
        vifSet_has_prefix(node, inPrefix);
        vifList indexes = kVifEmptyList;
        // The list starts as the shared empty constant, so the index is appended before the list
        // is stored in the node.
        vif_Append(indexes, va_NAME_EXP, inIndex);
        vifSet_has_index_exp_s(node, indexes);
        return node;
    }
    static vifNode atLevel(vifNode inObject, int inLevel) {
        vifNode used = sem_NewUsedObject(inObject, 0);
        // Replaces the level left by sem_NewUsedObject, so a test can pick the staticness without
        // building an object that would really have it.
        vifSet_has_evaluation_time(used, inLevel);
        return used;
    }
};

TEST_F(StaticnessTest, LevelsCombine) {
    // The highest level wins, except that 0 outranks 1: {1, 0} gives 0, yet {0, 3} gives 3. The
    // order of the operands does not matter, and an empty list gives 1.
    struct Case {
        std::initializer_list<int> levels;
        int combined;
    } cases[] = {{{1, 2}, 2}, {{1, 0}, 0}, {{0, 3}, 3}, {{2, 4, 3}, 4}, {{}, 1}, {{3, 1}, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(isstatic_CombineLevels(c.levels), c.combined);
}

TEST_F(StaticnessTest, AggregateIndexRangesStartAtTheIndexSubtypesLeftBound) {
    begin();
    // The right bound lies count - 1 steps from the left one in the subtype's direction: 1 + 4 - 1
    // = 4 ascending, 10 - 4 + 1 = 7 descending. A count of 0 gives 1 + 0 - 1 = 0, below the left
    // bound, hence a null range.
    struct Case {
        int left, right;
        bool ascending;
        WideInteger count;
        int expectedRight;
        int nullIndicator;
    } cases[] = {{1, 10, true, 4, 4, vifEnum::VIF_Range_Is_Not_Null},
                 {10, 1, false, 4, 7, vifEnum::VIF_Range_Is_Not_Null},
                 {1, 10, true, 0, 0, vifEnum::VIF_Range_Is_Null}};
    for (const Case &c : cases) {
        vifNode index = subtypeOf(range(integer(c.left), integer(c.right), c.ascending));
        vifNode indicator = sem_IndexSubtypeForLength(index, c.count);
        vifNode made = vifGet_has_constraint(indicator);
        EXPECT_EQ(vif_KindOf(made),
                  c.ascending ? va_ascending_range_constraint : va_descending_range_constraint);
        EXPECT_EQ(valueOf(vifGet_has_left_bound(made)), c.left);
        EXPECT_EQ(valueOf(vifGet_has_right_bound(made)), c.expectedRight);
        EXPECT_EQ(vifGet_has_null_range_indicator(made), c.nullIndicator);
        EXPECT_EQ(vifGet_is_type(made), gAnalysis.integerType);
    }
}

TEST_F(StaticnessTest, BoundsBeyondIntegerStayWideForTheRangeChecks) {
    begin();
    // The subtype has room for two values but four are asked for. The result is neither clipped to
    // the subtype nor wrapped: (INT32_MAX - 1) + 4 - 1 = INT32_MAX + 2, which needs the 64-bit
    // value node.
    vifNode index = subtypeOf(range(integer(INT32_MAX - 1), integer(INT32_MAX)));
    vifNode made = vifGet_has_constraint(sem_IndexSubtypeForLength(index, 4));
    vifNode right = vifGet_has_right_bound(made);
    EXPECT_EQ(vif_KindOf(vifGet_has_value(right)), va_int_64_value);
    EXPECT_EQ(valueOf(right), WideInteger(INT32_MAX) + 2);
}

TEST_F(StaticnessTest, EnumerationBounds) {
    begin();
    vifNode boolean = gAnalysis.booleanType;
    vifList literals = vifGet_has_enumeral_s(boolean);
    vifNode trueLiteral = vif_LastElement(literals);
    vifNode left = sem_NewUsedObject(vif_FirstElement(literals), 0);
    vifNode right = sem_NewUsedObject(trueLiteral, 0);
    vifNode index = subtypeOf(range(left, right));
    // Types the range as boolean by hand, since the bounds expected below are literals or
    // attributes of that type.
    vifSet_is_type(vifGet_has_constraint(index), boolean);
    // Two values: the second element is TRUE, the fifth is not defined.
    vifNode two = vifGet_has_constraint(sem_IndexSubtypeForLength(index, 2));
    EXPECT_EQ(vifGet_has_obj_def(vifGet_has_right_bound(two)), trueLiteral);
    // Declared outside the lambda so the result survives the capture. An index subtype is still
    // returned after the error; only its right bound is null.
    vifNode five = kVifNullNode;
    std::string text = reported([&] { five = sem_IndexSubtypeForLength(index, 5); });
    EXPECT_NE(text.find("[Error] Right value of range is not defined"), std::string::npos) << text;
    EXPECT_EQ(vifGet_has_right_bound(vifGet_has_constraint(five)), kVifNullNode);
    // A left bound that is not locally static: T'VAL (T'POS (left) + 3).
    vifNode constant = declareObject(va_constant_decl, "C", boolean);
    // With this level the position of C cannot be folded into a literal, so the bound has to be
    // built as an expression.
    vifNode dynamicLeft = atLevel(constant, vifEnum::Globally_Static_Evaluation);
    vifNode dynamic = subtypeOf(range(dynamicLeft, right));
    vifSet_is_type(vifGet_has_constraint(dynamic), boolean);
    vifNode four =
        vifGet_has_right_bound(vifGet_has_constraint(sem_IndexSubtypeForLength(dynamic, 4)));
    ASSERT_EQ(vif_KindOf(four), va_indexed_attribute_ref);
    // The outer reference, number 6, is the VAL of the formula above; the inner one, number 5, is
    // its POS.
    EXPECT_EQ(vifGet_has_attribute_number(vifGet_has_attribute(four)), 6);
    EXPECT_EQ(vifGet_has_named_entity_def(vifGet_has_attribute_prefix(four)), boolean);
    // The built expression takes over the level of the left bound it depends on.
    EXPECT_EQ(vifGet_has_evaluation_time(four), vifEnum::Globally_Static_Evaluation);
    vifNode sum = vifGet_has_index(four);
    ASSERT_EQ(vif_KindOf(sum), va_binary_operation);
    EXPECT_EQ(vifGet_has_operator(vifGet_has_func_name(sum)), vifEnum::Plus);
    // Four elements put the right bound 4 - 1 = 3 positions after the left.
    EXPECT_EQ(valueOf(vifGet_has_right_exp(sum)), 3);
    vifNode pos = vifGet_has_left_exp(sum);
    ASSERT_EQ(vif_KindOf(pos), va_indexed_attribute_ref);
    EXPECT_EQ(vifGet_has_attribute_number(vifGet_has_attribute(pos)), 5);
    EXPECT_EQ(vifGet_has_obj_def(vifGet_has_index(pos)), constant);
}

TEST_F(StaticnessTest, StaticNames) {
    begin();
    vifNode integerType = gAnalysis.integerType;
    vifNode array = declareObject(va_signal_decl, "A", standard("STRING"));
    vifNode generic = declareObject(va_generic_param_decl, "G", integerType);
    vifNode variable = declareObject(va_variable_decl, "V", integerType);
    vifNode alias = declareObject(va_alias_decl, "B", standard("STRING"));
    vifSet_has_aliased_object(alias, sem_NewUsedObject(array, 0));
    // The access type's constraint is a node that restricts nothing and refers back to the type
    // itself.
    vifNode access = vif_AllocPermanentNode(va_access_type_decl);
    vifNode accessConstraint = vif_AllocPermanentNode(va_non_constraint);
    vifSet_is_type(accessConstraint, access);
    vifSet_has_constraint(access, accessConstraint);
    vifNode pointer = declareObject(va_variable_decl, "PTR", access);
    vifNode selected = vif_AllocPermanentNode(va_selected_element);
    // Only the prefix is filled in; passing through the access value PTR is enough to make the
    // name non-static for both functions.
    vifSet_has_prefix(selected, sem_NewUsedObject(pointer, 0));
    // locallyStatic is compared with isstatic_IsStaticName and isStatic with
    // isstatic_IsStaticPrefix. A(G) and the alias B show the two differing: each is accepted as a
    // prefix but not as a name.
    struct Case {
        const char *name;
        vifNode node;
        bool locallyStatic, isStatic;
    } cases[] = {
        {"A(G)",
         indexed(sem_NewUsedObject(array, 0),
                 atLevel(generic, vifEnum::Globally_Static_Evaluation)),
         false, true},
        {"A(1)", indexed(sem_NewUsedObject(array, 0), integer(1)), true, true},
        {"A(V)",
         indexed(sem_NewUsedObject(array, 0), atLevel(variable, vifEnum::Dynamic_Evaluation)),
         false, false},
        {"B", sem_NewUsedObject(alias, 0), false, true},
        {"PTR.E", selected, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isstatic_IsStaticName(c.node), c.locallyStatic) << c.name;
        EXPECT_EQ(isstatic_IsStaticPrefix(c.node), c.isStatic) << c.name;
    }
}

} // namespace
