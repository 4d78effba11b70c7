/*
 * Checks conversion codes between types, the recognition of resolved types, the folding of
 * predefined operator calls and the typing of allocators, on nodes assembled by hand instead of
 * parsed. Each test calls begin() first, because the nodes are built from the predefined types
 * held in the shared analysis state. The helpers set a handful of attributes on each node, so a
 * check that comes to read another one needs it set here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "type_fixture.h"
#include "vhdl_analyser/semantics_sm/checktyp.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// Conversions between types, resolved types, and the typing of predefined operators in call
// notation and of allocators.
class TypeCheckTest : public TypeTest {
protected:
    // Gives the record one element per mark, in order. Each element gets both the type behind the
    // mark and the mark itself, so a resolved subtype used as a mark stays visible to the check. A
    // resolution function, if given, goes to all the elements.
    static vifNode recordOf(std::initializer_list<vifNode> inMarks,
                            vifNode inResolution = kVifNullNode) {
        vifNode type = typeNode(va_record_type_decl);
        vifList elements = kVifEmptyList;
        for (vifNode mark : inMarks) {
            vifNode element = vif_AllocPermanentNode(va_element_decl);
            vifSet_has_constraint(element,
                                  nonConstraint(vifGet_is_type(vifGet_has_constraint(mark)), mark));
            vifSet_has_resolution(element, inResolution);
            vif_Append(elements, va_element_decl, element);
        }
        // The local list starts as the empty list and changes as elements are appended, so it is
        // stored in the type after the last one.
        vifSet_has_element_s(type, elements);
        return type;
    }
    // The node kind alone marks this subtype as resolved; no resolution function is attached to
    // it.
    static vifNode resolvedSubtype(vifNode inMark) {
        vifNode node = vif_AllocPermanentNode(va_resolvable_subtype_decl);
        vifSet_has_constraint(node,
                              nonConstraint(vifGet_is_type(vifGet_has_constraint(inMark)), inMark));
        return node;
    }
    // "+"(L, R) or "**"(L, R) with INTEGER actuals, in call notation at the level.
    static vifNode call(int inOperator, vifNode inLeft, vifNode inRight, int inLevel) {
        vifNode function = vif_AllocPermanentNode(va_implicit_operator_decl);
        vifSet_has_operator(function, inOperator);
        vifNode node = vif_AllocPermanentNode(va_func_call);
        vifSet_has_func_name(node, function);
        // The level is the caller's statement of when the operands are known. Nothing here derives
        // it from the actuals, so the two must be kept consistent by hand.
        vifSet_has_evaluation_time(node, inLevel);
        vifSet_has_constraint(node, vifGet_has_constraint(gAnalysis.integerType));
        vifList associations = kVifEmptyList;
        for (vifNode actual : {inLeft, inRight}) {
            // No formal is set: the operands are told apart by position, left first.
            vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
            vifSet_has_actual(association, actual);
            vif_Append(associations, va_complete_association_of_formal, association);
        }
        vifSet_has_assoc_s(node, associations);
        return node;
    }
};

TEST_F(TypeCheckTest, ConversionCodes) {
    begin();
    vifNode integerType = gAnalysis.integerType;
    vifNode realType = gAnalysis.realType;
    vifNode matrixA = arrayOf(integerType, 2);
    vifNode matrixB = arrayOf(integerType, 2);
    vifNode vector = arrayOf(integerType, 1);
    vifNode recordA = recordOf({integerType, realType});
    vifNode recordB = recordOf({integerType, realType});
    vifNode recordC = recordOf({integerType});
    vifNode small = subtype(range(integer(0), integer(7)));
    vifSet_is_subtype(vifGet_has_constraint(small), integerType);
    // Code 0 means that no conversion exists. In these rows 1 is real to integer, 2 integer to
    // real, 3 closely related scalars or records, and 4 arrays of equal dimensions, even one type
    // with itself. The target comes first: (REAL, INTEGER) gives 2 and (INTEGER, REAL) gives 1.
    struct Case {
        const char *what;
        vifNode target, operand;
        int code;
    } cases[] = {
        {"REAL (INTEGER)", realType, integerType, 2},
        {"INTEGER (REAL)", integerType, realType, 1},
        {"INTEGER (subtype of INTEGER)", integerType, small, 3},
        {"INTEGER (universal_integer)", integerType, gAnalysis.universalIntegerType, 3},
        {"two 2-D arrays of INTEGER", matrixA, matrixB, 4},
        {"the same array type", vector, vector, 4},
        {"1-D from 2-D", vector, matrixA, 0},
        {"array from record", vector, recordA, 0},
        {"records of the same element types", recordA, recordB, 3},
        {"record from a shorter record", recordA, recordC, 3},
        {"record from a longer record", recordC, recordA, 0},
        {"INTEGER from BOOLEAN", integerType, gAnalysis.booleanType, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checktyp_CompareTypes(c.target, c.operand), c.code) << c.what;
}

TEST_F(TypeCheckTest, ResolvedTypes) {
    begin();
    vifNode integerType = gAnalysis.integerType;
    vifNode resolved = resolvedSubtype(integerType);
    // Left blank, because the record case needs just the presence of a function on its elements.
    vifNode function = vif_AllocPermanentNode(va_func_decl);
    // Resolution is followed through a mark to the subtype behind it, through an array to its
    // element type, and through a record to its elements. For a record one unresolved element is
    // enough to make the answer false.
    EXPECT_TRUE(sem_IsResolvedType(resolved));
    EXPECT_TRUE(sem_IsResolvedType(subtype(nonConstraint(integerType, resolved))));
    EXPECT_TRUE(sem_IsResolvedType(arrayOf(resolved)));
    EXPECT_FALSE(sem_IsResolvedType(arrayOf(integerType)));
    EXPECT_TRUE(sem_IsResolvedType(recordOf({resolved, resolved})));
    EXPECT_FALSE(sem_IsResolvedType(recordOf({resolved, integerType})));
    EXPECT_TRUE(sem_IsResolvedType(recordOf({integerType}, function)));
    EXPECT_FALSE(sem_IsResolvedType(integerType));
}

TEST_F(TypeCheckTest, PredefinedOperatorsInCallNotation) {
    begin();
    // Both operands are literals and the level is locally static, so folding stores the value 1 +
    // 2 = 3 in the call.
    vifNode sum = call(vifEnum::Plus, integer(1), integer(2), vifEnum::Locally_Static_Evaluation);
    sem_FoldOperatorCall(sum);
    ASSERT_EQ(vif_KindOf(vifGet_has_value(sum)), va_int_32_value);
    EXPECT_EQ(vifGet_has_int_32(vifGet_has_value(sum)), 3);
    const std::string kNegative =
        "[Error] An integer expression cannot be raised to a negative power";
    vifNode variable = declareObject(va_variable_decl, "V", gAnalysis.integerType);
    // The left operand is a variable, so the power has no static value, yet the exponent -1 is
    // known and is refused all the same.
    vifNode power = call(vifEnum::Exponent, sem_NewUsedObject(variable, 0), integer(-1),
                         vifEnum::Dynamic_Evaluation);
    std::string text = reported([&] { sem_FoldOperatorCall(power); });
    EXPECT_NE(text.find(kNegative), std::string::npos) << text;
    // At this level the call is left alone: the same exponent -1 gives no message, even with a
    // literal on the left.
    vifNode open = call(vifEnum::Exponent, integer(2), integer(-1), vifEnum::Not_Applicable);
    EXPECT_EQ(reported([&] { sem_FoldOperatorCall(open); }), "");
}

TEST_F(TypeCheckTest, AllocatorsTakeTheAccessTypeOfTheirDesignatedType) {
    begin();
    vifNode integerType = gAnalysis.integerType;
    vifNode small = subtype(range(integer(0), integer(7)));
    auto accessTo = [&](vifNode inType) {
        vifNode access = typeNode(va_access_type_decl);
        vifSet_has_value_type(access, inType);
        vifSet_has_value_constraint(access, vifGet_has_constraint(inType));
        return access;
    };
    // Starts with the type of the null literal, which the check replaces by the access type it is
    // given. Accepting an allocator changes the node, so each check gets a new one.
    auto allocator = [&] {
        vifNode node = vif_AllocPermanentNode(va_allocator);
        vifSet_has_constraint(node, vifGet_has_constraint(sem_NullLiteralType));
        vifSet_has_value_constraint(node, vifGet_has_constraint(small));
        return node;
    };
    vifNode toInteger = accessTo(integerType);
    vifNode first = allocator();
    // Success returns the same node, now typed as the access type; the range 0 to 7 still counts
    // as INTEGER.
    EXPECT_EQ(sem_CheckExpressionType(first, toInteger), first);
    EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(first)), toInteger);
    vifNode result = kVifNullNode;
    std::string text = reported(
        [&] { result = sem_CheckExpressionType(allocator(), accessTo(gAnalysis.realType)); });
    // INTEGER is not the designated type REAL, so the null node comes back along with a message.
    EXPECT_EQ(result, kVifNullNode);
    EXPECT_NE(text.find("[Error] Type check error: expression is not of type"), std::string::npos)
        << text;
}

} // namespace
