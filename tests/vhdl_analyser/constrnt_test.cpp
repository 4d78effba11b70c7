/*
 * Checks queries on nodes that are built by hand instead of parsed from source: which constraint
 * limits a subtype, whether two types match, which object a name denotes, and what a static
 * integer or range amounts to. begin() comes first in each test, before the types in gAnalysis are
 * read or nodes are built. The local helpers make parameters, slices and attributes, which the
 * tests nest to form names such as a slice of S'STABLE. Many results are compared as nodes, so a
 * query must return the expected node itself and not another with equal content.
 */
#include <gtest/gtest.h>

#include <string>

#include "type_fixture.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// The constraint queries on subtypes, types and names built by code in package P.
class ConstraintTest : public TypeTest {
protected:
    // The parameter refers to the same constraint node as the type, so it behaves like an object
    // of exactly that type. The mode is In for every class, file and variable included.
    static vifNode parameterOf(vifNode inType, int inClass) {
        vifNode parameter = vif_AllocPermanentNode(va_subp_param_decl);
        vifSet_has_class(parameter, inClass);
        vifSet_has_mode(parameter, vifEnum::In_Mode);
        vifSet_has_constraint(parameter, vifGet_has_constraint(inType));
        return parameter;
    }
    static vifNode slice(vifNode inPrefix) {
        vifNode node = vif_AllocPermanentNode(va_slice);
        vifSet_has_prefix(node, inPrefix);
        vifSet_has_index_range(node, range(integer(1), integer(2)));
        return node;
    }
    // A predefined attribute of the number on the prefix.
    static vifNode attribute(int inKind, int inNumber, vifNode inPrefix) {
        // The number sits on the declaration and not on the reference, so a query has to go
        // through has_attribute to tell one attribute from another.
        vifNode declaration = vif_AllocPermanentNode(va_pre_defined_att_decl);
        vifSet_has_attribute_number(declaration, inNumber);
        vifNode node = vif_AllocPermanentNode(inKind);
        vifSet_has_attribute(node, declaration);
        vifSet_has_attribute_prefix(node, inPrefix);
        return node;
    }
};

TEST_F(ConstraintTest, EffectiveConstraintsFollowSubtypesWithoutConstraint) {
    begin();
    vifNode integerType = gAnalysis.integerType;
    vifNode integerRange = vifGet_has_constraint(integerType);
    vifNode s1Range = range(integer(0), integer(7));
    vifNode s1 = subtype(s1Range);
    // s2 has no range of its own and names s1, so the query must step through s1 to reach 0 to 7.
    // plain names INTEGER directly and ends at INTEGER's own range, while a constraint that is
    // already a range comes back unchanged.
    vifNode s2 = subtype(nonConstraint(integerType, s1));
    vifNode plain = subtype(nonConstraint(integerType, integerType));
    EXPECT_EQ(sem_EffectiveConstraint(vifGet_has_constraint(s2)), s1Range);
    EXPECT_EQ(sem_EffectiveConstraint(vifGet_has_constraint(plain)), integerRange);
    EXPECT_EQ(sem_EffectiveConstraint(s1Range), s1Range);
}

TEST_F(ConstraintTest, StaticIntegersBeyond32BitsContinueWithIntegersBoundOfTheirSign) {
    begin();
    // Both values lie outside -2147483648 to 2147483647. 3000000000 must become INT32_MAX and
    // -3000000000 INT32_MIN, with fits turned to false and the error reported, so that analysis
    // can go on with a usable number.
    for (WideInteger value : {WideInteger(3000000000), WideInteger(-3000000000)}) {
        vifNode literal = integer(value);
        bool fits = true;
        int32_t result = 0;
        std::string text = reported([&] { result = constrnt_StaticIntegerValue(literal, fits); });
        EXPECT_FALSE(fits);
        EXPECT_NE(
            text.find("[Error] Overflow: value is out of the 32-bit range used for integer types"),
            std::string::npos)
            << text;
        EXPECT_EQ(result, value > 0 ? INT32_MAX : INT32_MIN);
        // The literal must end up holding the replacement as a 32-bit value, so whoever reads the
        // node later sees the same number as this caller. The kind is asserted first because
        // has_int_32 is read from that value node.
        ASSERT_EQ(vif_KindOf(vifGet_has_value(literal)), va_int_32_value);
        EXPECT_EQ(vifGet_has_int_32(vifGet_has_value(literal)), result);
    }
}

TEST_F(ConstraintTest, WhatTypesAnExpressionCanHave) {
    begin();
    vifNode integerType = gAnalysis.integerType;
    vifNode universal = gAnalysis.universalIntegerType;
    vifNode character = standard("CHARACTER");
    vifNode boolean = gAnalysis.booleanType;
    vifNode bit = gAnalysis.bitType;
    vifNode string = arrayOf(character);
    vifNode booleans = arrayOf(boolean);
    vifNode bits = arrayOf(bit);
    vifNode matrix = arrayOf(character, 2);
    vifNode access = typeNode(va_access_type_decl);
    vifNode record = typeNode(va_record_type_decl);
    auto of = [](vifNode inType) { return vifGet_has_constraint(inType); };
    // Does the same lookup as of; in the table the name sets the sem_ types of literals and
    // aggregates apart from declared types.
    auto placeholder = [&](vifNode inType) { return vifGet_has_constraint(inType); };
    // The pair goes to sem_TypesMatch in the order a, b, and the order can matter: a universal
    // literal fits an INTEGER formal, but an INTEGER actual does not fit a universal formal. For
    // null and aggregates the special type is tried on either side, so the query may not expect it
    // in one fixed position.
    struct Case {
        const char *what;
        vifNode a, b;
        bool match;
    } cases[] = {
        {"universal literal, INTEGER formal", of(universal), parameterOf(integerType, 1), true},
        {"INTEGER actual, universal formal", of(integerType), parameterOf(universal, 1), false},
        {"string literal, STRING", placeholder(sem_StringLiteralType), of(string), true},
        {"string literal, BIT_VECTOR", placeholder(sem_StringLiteralType), of(bits), true},
        {"string literal, 2-D array", placeholder(sem_StringLiteralType), of(matrix), false},
        {"bit-string literal, BIT_VECTOR", placeholder(sem_BitStringLiteralType), of(bits), true},
        {"bit-string literal, STRING", placeholder(sem_BitStringLiteralType), of(string), false},
        {"null, access", of(access), placeholder(sem_NullLiteralType), true},
        {"null, INTEGER", placeholder(sem_NullLiteralType), of(integerType), false},
        {"aggregate, array", placeholder(sem_AggregateType), of(string), true},
        {"aggregate, record", of(record), placeholder(sem_AggregateType), true},
        {"aggregate, INTEGER", placeholder(sem_AggregateType), of(integerType), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sem_TypesMatch(c.a, c.b), c.match) << c.what;
    // An array of a non-character enumeration type takes string literals only under '93 rules.
    EXPECT_TRUE(sem_TypesMatch(placeholder(sem_StringLiteralType), of(booleans)));
    // The rule is looked up at the time of the call, so the same two nodes that matched a moment
    // ago must now fail. The array of CHARACTER matches under both settings.
    gAnalysis.languageIs93 = false;
    EXPECT_FALSE(sem_TypesMatch(placeholder(sem_StringLiteralType), of(booleans)));
    EXPECT_TRUE(sem_TypesMatch(placeholder(sem_StringLiteralType), of(string)));
}

TEST_F(ConstraintTest, ObjectsThatNamesDenote) {
    begin();
    vifNode integerType = gAnalysis.integerType;
    vifNode file = parameterOf(integerType, vifEnum::File_Object);
    vifNode signal = declareObject(va_signal_decl, "S", integerType);
    vifNode terminal = declareObject(va_terminal_decl, "T", integerType);
    vifNode quantity = declareObject(va_free_quantity_decl, "Q", integerType);
    vifNode variable = parameterOf(integerType, vifEnum::Variable_Object);
    vifNode usedFile = sem_NewUsedObject(file, 0);
    EXPECT_EQ(sem_DenotedFile(usedFile), file);
    // A slice of a file name denotes no file, whereas a slice of a signal or variable name still
    // denotes the whole declared object.
    EXPECT_EQ(sem_DenotedFile(slice(usedFile)), kVifNullNode);
    EXPECT_EQ(sem_DenotedSignal(slice(sem_NewUsedObject(signal, 0))), signal);
    EXPECT_EQ(sem_DenotedSignal(sem_NewUsedObject(variable, 0)), kVifNullNode);
    EXPECT_EQ(sem_DenotedVariable(slice(sem_NewUsedObject(variable, 0))), variable);
    vifNode usedTerminal = sem_NewUsedObject(terminal, 0);
    // For these attributes the answer is the prefix, a used name, and not the declaration behind
    // it. A plain name differs: usedQuantity by itself gives the declaration quantity.
    EXPECT_EQ(sem_DenotedTerminal(attribute(va_simple_attribute_ref, 33, usedTerminal)),
              usedTerminal);
    vifNode usedQuantity = sem_NewUsedObject(quantity, 0);
    EXPECT_EQ(sem_DenotedQuantity(attribute(va_simple_attribute_ref, 38, usedQuantity)),
              usedQuantity);
    EXPECT_EQ(sem_DenotedQuantity(usedQuantity), quantity);
    // S'STABLE is a signal, S'EVENT (a value) is no object at all.
    vifNode usedSignal = sem_NewUsedObject(signal, 0);
    // The attribute node stands for the signal itself, since S'STABLE has no declaration that
    // could be returned.
    vifNode stable = attribute(va_simple_attribute_ref, 15, usedSignal);
    EXPECT_EQ(sem_DenotedSignal(stable), stable);
    EXPECT_EQ(sem_DenotedObjectOfName(attribute(va_simple_attribute_ref, 9, usedSignal)),
              kVifNullNode);
    // The walk passes the slice and then the attribute, and stops at the used name without going
    // on to the declaration of S.
    EXPECT_EQ(sem_RootNameOfPrefix(slice(stable)), usedSignal);
}

TEST_F(ConstraintTest, StaticRangeLengths) {
    begin();
    // An ascending length is right - left + 1 and a descending one left - right + 1, so 5 downto 1
    // gives 5 and 1 to 0 gives 0. The result is not cut off at zero: 0 downto 3 gives 0 - 3 + 1 =
    // -2, so a null range has to be recognised by a length below 1, not by 0 alone.
    struct Case {
        int left, right;
        bool ascending;
        WideInteger length;
    } cases[] = {{5, 1, false, 5}, {1, 0, true, 0}, {1, 10, true, 10}, {0, 3, false, -2}};
    for (const Case &c : cases) {
        // No case expects -99, so a query that returns true without setting the length fails.
        WideInteger length = -99;
        ASSERT_TRUE(
            sem_StaticRangeLength(range(integer(c.left), integer(c.right), c.ascending), length));
        EXPECT_EQ(length, c.length) << c.left << " " << c.right;
    }
}

} // namespace
