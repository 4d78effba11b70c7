#include <gtest/gtest.h>

#include <string>

#include "analysis_fixture.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/rangtype.h"
#include "vhdl_analyser/semantics_sm/rrange.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// Ranges of the types of STANDARD, with literal bounds built by code.
class StaticRangeTest : public AnalysisTest {
protected:
    static vifNode nullRange() {
        vifNode node = range(integer(1), integer(0));
        vifSet_has_null_range_indicator(node, vifEnum::VIF_Range_Is_Null);
        return node;
    }
    static vifNode attribute(int inKind, vifNode inRange) {
        vifNode node = vif_AllocPermanentNode(inKind);
        vifSet_has_constraint(node, inRange);
        return node;
    }
};

TEST_F(StaticRangeTest, ReversedRangesSwapTheirBoundsOnce) {
    begin();
    vifNode ascending = range(integer(1), integer(5));
    vifNode reversed =
        sem_NormalizeRange(attribute(va_reverse_range_attribute_constraint, ascending));
    ASSERT_EQ(vif_KindOf(reversed), va_descending_range_constraint);
    EXPECT_EQ(vifGet_has_direction(reversed), vifEnum::VIF_Direction_Descending);
    EXPECT_EQ(vifGet_has_left_bound(reversed), vifGet_has_right_bound(ascending));
    EXPECT_EQ(vifGet_has_right_bound(reversed), vifGet_has_left_bound(ascending));
    EXPECT_EQ(vifGet_is_type(reversed), gAnalysis.integerType);
    vifNode twice = attribute(va_reverse_range_attribute_constraint,
                              attribute(va_reverse_range_attribute_constraint, ascending));
    EXPECT_EQ(sem_NormalizeRange(twice), ascending);
    EXPECT_EQ(sem_NormalizeRange(attribute(va_range_attribute_constraint, ascending)), ascending);
    // A subtype's non_constraint leads to its type's range.
    EXPECT_EQ(sem_NormalizeRange(vifGet_has_constraint(gAnalysis.naturalSubtype)),
              vifGet_has_constraint(gAnalysis.naturalSubtype));
    EXPECT_EQ(sem_NormalizeRange(vifGet_has_constraint(gAnalysis.universalIntegerType)),
              kVifNullNode);
    // 3 lies in 5 downto 1, not in 1 to 2; nothing lies in a null range.
    EXPECT_TRUE(sem_StaticRangeTest(integer(3), range(integer(5), integer(1), false)));
    EXPECT_FALSE(sem_StaticRangeTest(integer(3), range(integer(1), integer(2))));
    EXPECT_FALSE(sem_StaticRangeTest(integer(0), nullRange()));
    EXPECT_FALSE(sem_ValueNotStatic);
    EXPECT_TRUE(sem_StaticRangeTest(time(5), range(time(0), time(7))));
    EXPECT_TRUE(sem_RangeIsNullOrStatic(nullRange(), range(integer(1), integer(2))));
    EXPECT_TRUE(
        sem_RangeIsNullOrStatic(range(integer(2), integer(3)), range(integer(1), integer(5))));
    EXPECT_FALSE(
        sem_RangeIsNullOrStatic(range(integer(2), integer(9)), range(integer(1), integer(5))));
}

TEST_F(StaticRangeTest, ValuesOutsideTheirRangeAreReportedByTheirType) {
    begin();
    struct T_Case {
        const char *mName;
        vifNode mValue;
        vifNode mRange;
        const char *mMessage; // null: none
    };
    vifNode unknown = integer(4);
    vifSet_has_value(unknown, kVifNullNode);
    vifNode dynamic = integer(40);
    vifSet_has_evaluation_time(dynamic, vifEnum::Dynamic_Evaluation);
    const T_Case cases[] = {
        {"integer", integer(10), range(integer(1), integer(5)),
         "[Error] Expression is equal to 10 and is out of the range of subtype constraint"},
        {"enumeration", boolean(false), range(boolean(true), boolean(true)),
         "[Error] Expression is equal to FALSE and is out of the range of subtype constraint"},
        {"floating", real(2.5), range(real(0.0), real(1.0)),
         "[Error] Expression is equal to 2.500000e+00 and is out of the range of subtype "
         "constraint"},
        {"physical", time(9), range(time(0), time(7)),
         "[Error] Expression is out of the range of subtype constraint"},
        {"inside", integer(3), range(integer(1), integer(5)), nullptr},
        {"without value", unknown, range(integer(1), integer(2)), nullptr},
        {"not static", dynamic, range(integer(1), integer(2)), nullptr},
    };
    for (const T_Case &c : cases) {
        std::string text =
            reported([&] { sem_ReportOutOfRange(c.mValue, c.mRange, "subtype", "constraint", 0); });
        if (c.mMessage != nullptr) {
            EXPECT_NE(text.find(c.mMessage), std::string::npos) << c.mName << ": " << text;
        } else {
            EXPECT_EQ(text, "") << c.mName;
        }
    }
}

TEST_F(StaticRangeTest, LengthsAreComparedExactly) {
    begin();
    auto r = [](WideInteger inLeft, WideInteger inRight) {
        return range(integer(inLeft), integer(inRight));
    };
    // Lengths of 2^32 - 1 and 2^32: counted in 64 bits they differ.
    EXPECT_FALSE(sem_SameRangeLength(r(INT32_MIN, 2147483646), r(INT32_MIN, INT32_MAX)));
    EXPECT_TRUE(sem_RangeLengthFits(r(INT32_MIN, 2147483646), r(INT32_MIN, INT32_MAX)));
    EXPECT_FALSE(sem_RangeLengthFits(r(INT32_MIN, INT32_MAX), r(INT32_MIN, 2147483646)));
    EXPECT_TRUE(sem_SameRangeLength(r(0, INT32_MAX), r(-1, 2147483646)));
    EXPECT_TRUE(sem_SameRangeLength(r(1, 3), range(integer(9), integer(7), false)));
    EXPECT_TRUE(sem_SameRangeLength(nullRange(), r(5, 4)));
    EXPECT_FALSE(sem_SameRangeLength(nullRange(), r(1, 1)));
    EXPECT_TRUE(sem_RangeLengthFits(nullRange(), nullRange()));
    EXPECT_FALSE(sem_RangeLengthFits(r(1, 1), nullRange()));
    WideInteger length = 0;
    ASSERT_TRUE(sem_StaticRangeLength(r(INT32_MIN, INT32_MAX), length));
    EXPECT_EQ(length, 4294967296LL);
}

// The range rules on names and expressions built by code, with the scanner on the token that
// follows the first part.
class RangeRuleTest : public StaticRangeTest {
protected:
    // A universal integer literal, as the primary rule makes it.
    static vifNode literal(int64_t inValue) {
        vifNode node = vif_AllocPermanentNode(va_numeric_value);
        vifSet_has_constraint(node, vifGet_has_constraint(gAnalysis.universalIntegerType));
        vifSet_has_value(node, arith_IntegerValueNode(inValue));
        vifSet_has_evaluation_time(node, vifEnum::Locally_Static_Evaluation);
        return node;
    }
    // A declaration named in P, of the type.
    static vifNode declare(int inKind, const char *inName, vifNode inConstraint) {
        vifNode node = vif_AllocPermanentNode(inKind);
        SymbolEntry entry = symtab_Enter(gAnalysis.currentRegion, inName);
        vifSet_has_def(entry, node);
        vifSet_has_id(node, entry);
        vifSet_has_constraint(node, inConstraint);
        if (vif_HasAttribute(node, vifAttr_has_evaluation_time))
            vifSet_has_evaluation_time(node, vifEnum::Locally_Static_Evaluation);
        return node;
    }
    // The visible declarations of a name.
    static vifList visible(const char *inName) {
        vifList found = kVifEmptyList;
        sem_LookupVisible(inName, found);
        return found;
    }

    // The first part of a range followed by the text.
    int classify(vifList inCandidates, vifNode inNode, int inClass, const std::string &inNext,
                 vifNode &outExpression, int &outDirection, vifList &outSet) {
        scan(inNext);
        int result = -1;
        vifNode range = kVifNullNode;
        bool set = false;
        rrange_AnalyzeRange(inCandidates, inNode, inClass, outSet, outExpression, result,
                            outDirection, range, set);
        EXPECT_EQ(range, gPendingRange.range);
        return result;
    }
    // left to/downto right of two expressions standing alone: the range, or null.
    vifNode discrete(vifNode inLeft, const char *inDirection, vifNode inRight) {
        vifNode expression = kVifNullNode;
        int direction = 0;
        vifList set = kVifEmptyList;
        int result = classify(kVifEmptyList, inLeft, NAME_EXPRESSION, inDirection, expression,
                              direction, set);
        vifNode range = kVifNullNode;
        if (result == RANGE_BOUND)
            rrange_AnalyzeConstraint(kVifEmptyList, inRight, NAME_EXPRESSION, kVifEmptyList,
                                     expression, result, direction, range, kVifNullNode, false);
        return range;
    }
};

TEST_F(RangeRuleTest, DiscreteRangesOfUniversalBoundsAreIntegerRanges) {
    begin();
    vifNode range = kVifNullNode;
    std::string text = reported([&] { range = discrete(literal(1), "to", literal(10)); });
    EXPECT_EQ(text, "");
    ASSERT_EQ(vif_KindOf(range), va_ascending_range_constraint);
    EXPECT_EQ(vifGet_is_type(range), gAnalysis.integerType);
    EXPECT_EQ(vifGet_has_evaluation_time(range), vifEnum::Locally_Static_Evaluation);
    EXPECT_EQ(vifGet_has_null_range_indicator(range), vifEnum::VIF_Range_Is_Not_Null);
    EXPECT_TRUE(gPendingRange.convertedToInteger);
    range = discrete(literal(10), "to", literal(1));
    EXPECT_EQ(vifGet_has_null_range_indicator(range), vifEnum::VIF_Range_Is_Null);
    range = discrete(literal(1), "downto", literal(10));
    EXPECT_EQ(vif_KindOf(range), va_descending_range_constraint);
    EXPECT_EQ(vifGet_has_null_range_indicator(range), vifEnum::VIF_Range_Is_Null);
    text = reported([&] { discrete(literal(0), "to", literal(3000000000LL)); });
    EXPECT_NE(
        text.find("[Error] Overflow: value is out of the 32-bit range used for integer types"),
        std::string::npos)
        << text;
    // The first part alone: a literal or a real bound is no discrete range.
    vifNode expression = kVifNullNode;
    int direction = 0;
    vifList set = kVifEmptyList;
    text = reported([&] {
        EXPECT_EQ(
            classify(kVifEmptyList, literal(1), NAME_EXPRESSION, ")", expression, direction, set),
            RANGE_ERROR);
    });
    EXPECT_NE(text.find("[Error] Illegal numeric value: expecting discrete range"),
              std::string::npos)
        << text;
    EXPECT_EQ(gPendingRange.range, vifGet_has_constraint(gAnalysis.integerType));
    text = reported([&] {
        EXPECT_EQ(
            classify(kVifEmptyList, real(1.0), NAME_EXPRESSION, "to", expression, direction, set),
            RANGE_ERROR);
    });
    EXPECT_NE(text.find("[Error] Illegal bound in discrete range: expecting an expression of some "
                        "discrete type"),
              std::string::npos)
        << text;
}

TEST_F(RangeRuleTest, TypeMarksRangesAndTheirSubtypeBounds) {
    begin();
    // subtype T is INTEGER range 0 to 255; then T range 0 to 300.
    vifNode t = declare(va_general_subtype_decl, "T", kVifNullNode);
    vifNode byte = range(integer(0), integer(255));
    vifSet_is_subtype(byte, t);
    vifSet_has_constraint(t, byte);
    vifNode expression = kVifNullNode;
    int direction = 0;
    vifList set = kVifEmptyList;
    EXPECT_EQ(classify(kVifEmptyList, t, NAME_DECLARATION, "range", expression, direction, set),
              RANGE_TYPE_MARK);
    EXPECT_FALSE(gPendingRange.set);
    int result = RANGE_TYPE_MARK;
    vifNode constrained = kVifNullNode;
    scan("to");
    rrange_CheckRangeInSubtype(kVifEmptyList, literal(0), NAME_EXPRESSION, t, result, 1,
                               constrained);
    ASSERT_EQ(vif_KindOf(constrained), va_ascending_range_constraint);
    EXPECT_EQ(vifGet_is_subtype(constrained), t);
    EXPECT_EQ(vifGet_is_type(constrained), gAnalysis.integerType);
    std::string text = reported([&] {
        rrange_ConstrainByRange(kVifEmptyList, literal(300), NAME_EXPRESSION, t, 1, constrained);
    });
    EXPECT_NE(text.find("[Error] Expression is equal to 300 and is out of the range of subtype "
                        "WORK.P.T"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("equal to 0"), std::string::npos) << text;
    EXPECT_EQ(vifGet_has_null_range_indicator(constrained), vifEnum::VIF_Range_Is_Not_Null);
    // T alone is a discrete range; T range <> is T's non_constraint.
    EXPECT_EQ(classify(kVifEmptyList, t, NAME_DECLARATION, ")", expression, direction, set),
              RANGE_TYPE_MARK);
    EXPECT_TRUE(gPendingRange.set);
    EXPECT_EQ(vif_KindOf(gPendingRange.range), va_non_constraint);
    EXPECT_EQ(vifGet_is_subtype(gPendingRange.range), t);
    vifNode box = rrange_NewTypeMarkRange(t);
    EXPECT_EQ(vifGet_is_type(box), gAnalysis.integerType);
    EXPECT_EQ(gPendingRange.range, box);
    // A variable before 'range'.
    vifNode x = declare(va_variable_decl, "X", vifGet_has_constraint(gAnalysis.integerType));
    text = reported([&] {
        result = classify(kVifEmptyList, x, NAME_DECLARATION, "range", expression, direction, set);
        rrange_CheckRangeName(result);
    });
    EXPECT_NE(text.find("[Error] Illegal name before token RANGE: expecting discrete subtype name"),
              std::string::npos)
        << text;
    EXPECT_EQ(result, RANGE_ERROR);
    EXPECT_EQ(gPendingRange.range, vifGet_has_constraint(gAnalysis.integerType));
}

TEST_F(RangeRuleTest, BoundsOfSeveralMeaningsAreResolvedTogether) {
    begin();
    // '0' is a literal of BIT and of CHARACTER: a BIT constant on the right decides.
    vifList zero = visible("'0'");
    vifNode expression = kVifNullNode;
    int direction = 0;
    vifList set = kVifEmptyList;
    int result = classify(zero, kVifNullNode, NAME_OVERLOADED, "to", expression, direction, set);
    EXPECT_EQ(result, RANGE_BOUND_SET);
    vifNode one = declare(va_constant_decl, "ONE", vifGet_has_constraint(gAnalysis.bitType));
    vifNode range = kVifNullNode;
    EXPECT_EQ(rrange_AnalyzeConstraint(kVifEmptyList, one, NAME_DECLARATION, set, expression,
                                       result, direction, range, kVifNullNode, false),
              1);
    EXPECT_EQ(vifGet_is_type(range), gAnalysis.bitType);
    vifNode left = vifGet_has_left_bound(range);
    ASSERT_EQ(vif_KindOf(left), va_general_used_object);
    EXPECT_EQ(sem_TypeOfNode(left), gAnalysis.bitType);
    EXPECT_EQ(vifGet_has_obj_def(vifGet_has_right_bound(range)), one);
    // '0' to '1': both literals of both types; listed when ambiguity is not kept.
    vifList oneLiterals = visible("'1'");
    vifNode choice = kVifNullNode, right = kVifNullNode;
    bool ambiguous = false;
    std::string text = reported([&] {
        EXPECT_FALSE(rangtype_AnalyzeDiscreteRange(kVifNullNode, zero, 0, oneLiterals, kVifNullNode,
                                                   NAME_OVERLOADED, choice, right, false,
                                                   ambiguous));
    });
    EXPECT_NE(text.find("is ambiguous; all possible meanings are:"), std::string::npos) << text;
    EXPECT_TRUE(rangtype_AnalyzeDiscreteRange(kVifNullNode, zero, 0, oneLiterals, kVifNullNode,
                                              NAME_OVERLOADED, choice, right, true, ambiguous));
    EXPECT_TRUE(ambiguous);
    ASSERT_EQ(vif_KindOf(right), va_general_used_object);
    int open = 0;
    vif_ForEachElement(vifGet_has_tmp(right), [&](vifNode) { open++; });
    EXPECT_EQ(open, 2);
    // A function of INTEGER on the left, an enumeration literal on the right.
    vifNode f = declare(va_func_decl, "F", vifGet_has_constraint(gAnalysis.integerType));
    vifList functions = visible("F");
    text = reported([&] {
        EXPECT_FALSE(rangtype_AnalyzeDiscreteRange(kVifNullNode, functions, 0, oneLiterals,
                                                   kVifNullNode, NAME_OVERLOADED, choice, right,
                                                   false, ambiguous));
    });
    EXPECT_NE(text.find("[Error] Illegal range: bounds must be expressions of some identical "
                        "discrete type"),
              std::string::npos)
        << text;
    EXPECT_NE(f, kVifNullNode);
    // A subtype name on the right is no bound.
    text = reported([&] {
        EXPECT_FALSE(rangtype_AnalyzeDiscreteRange(kVifNullNode, zero, 0, kVifEmptyList,
                                                   gAnalysis.naturalSubtype, NAME_DECLARATION,
                                                   choice, right, false, ambiguous));
    });
    EXPECT_NE(text.find("[Error] Illegal bound in discrete range: expecting an expression of some "
                        "discrete type"),
              std::string::npos)
        << text;
    for (vifList *list : {&zero, &oneLiterals, &functions, &set})
        vif_FreeVolatileList(*list);
}

TEST_F(RangeRuleTest, BoundsAndRangeAttributesOfAnExpectedType) {
    for (FixtureLanguage language : {FIXTURE_VHDL87, FIXTURE_VHDL93}) {
        SCOPED_TRACE(language);
        begin(language);
        vifNode time = gAnalysis.timeType;
        // A unit name alone is a bound of one unit, globally static in every language kind.
        int indicator = 1;
        vifNode bound = rangtype_AnalyzeRangeOfType(kVifEmptyList, standard("NS"), NAME_DECLARATION,
                                                    false, time, indicator);
        ASSERT_EQ(vif_KindOf(bound), va_numeric_value);
        EXPECT_EQ(vifGet_has_evaluation_time(bound), vifEnum::Globally_Static_Evaluation);
        EXPECT_EQ(vifGet_has_base(vifGet_has_value(bound)), standard("NS"));
        vifNode timeRange = attribute(va_range_attribute_constraint, vifGet_has_constraint(time));
        vifSet_is_type(timeRange, time);
        std::string text = reported([&] {
            indicator = 1;
            EXPECT_EQ(rangtype_AnalyzeRangeOfType(kVifEmptyList, timeRange, NAME_RANGE, false, time,
                                                  indicator),
                      kVifNullNode);
        });
        EXPECT_NE(text.find("[Error] Illegal range bound: expecting some expression of type "
                            "STD.STANDARD.TIME"),
                  std::string::npos)
            << text;
        text = reported([&] {
            indicator = 0;
            EXPECT_EQ(rangtype_AnalyzeRangeOfType(kVifEmptyList, literal(1), NAME_EXPRESSION, false,
                                                  time, indicator),
                      kVifNullNode);
        });
        EXPECT_NE(text.find("[Error] Illegal range: expecting range attribute name of type "
                            "STD.STANDARD.TIME"),
                  std::string::npos)
            << text;
        // The attribute where a range is expected takes the expected subtype.
        scan(";");
        EXPECT_EQ(rangtype_AnalyzeRangeOfType(kVifEmptyList, timeRange, NAME_RANGE, true,
                                              gAnalysis.timeType, indicator),
                  timeRange);
        EXPECT_EQ(indicator, 0);
        // An INTEGER bound where a REAL is expected.
        text = reported([&] {
            indicator = 2;
            EXPECT_EQ(rangtype_AnalyzeRangeOfType(kVifEmptyList, integer(1), NAME_EXPRESSION, false,
                                                  gAnalysis.realType, indicator),
                      kVifNullNode);
        });
        EXPECT_NE(text.find("Illegal range bound: expecting some expression of type "
                            "STD.STANDARD.REAL"),
                  std::string::npos)
            << text;
        TearDown();
        SetUp();
    }
}

} // namespace
