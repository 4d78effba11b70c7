#include <gtest/gtest.h>

#include <string>

#include "analysis_fixture.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/ranges.h"

namespace {

// Ranges of the types of STANDARD, with literal bounds built by code.
class StaticRangeTest : public AnalysisTest {
protected:
    // A locally static expression of the type with the value node.
    static vifNode expression(vifNode inType, vifNode inValue) {
        vifNode node = vif_AllocPermanentNode(va_numeric_value);
        vifSet_has_constraint(node, vifGet_has_constraint(inType));
        vifSet_has_value(node, inValue);
        vifSet_has_evaluation_time(node, vifEnum::Locally_Static_Evaluation);
        return node;
    }
    static vifNode integer(WideInteger inValue) {
        return expression(gAnalysis.integerType,
                          inValue >= INT32_MIN && inValue <= INT32_MAX
                              ? sem_NewIntegerValue(static_cast<int32_t>(inValue))
                              : sem_NewInt64Value(inValue));
    }
    static vifNode real(double inValue) {
        return expression(gAnalysis.realType, sem_NewRealValue(inValue));
    }
    static vifNode time(int32_t inCount) {
        vifNode physical = vif_AllocPermanentNode(va_physical_value);
        vifSet_has_value(physical, sem_NewIntegerValue(inCount));
        vifSet_has_base(physical, vifGet_has_base(gAnalysis.timeType));
        return expression(gAnalysis.timeType, physical);
    }
    static vifNode boolean(bool inValue) {
        return expression(gAnalysis.booleanType, sem_NewIntegerValue(inValue ? 1 : 0));
    }
    // A locally static range of the bounds' type; the indicator says whether it is null.
    static vifNode range(vifNode inLeft, vifNode inRight, bool inAscending = true) {
        int kind = inAscending ? va_ascending_range_constraint : va_descending_range_constraint;
        vifNode node = vif_AllocPermanentNode(kind);
        vifNode type = vifGet_is_type(vifGet_has_constraint(inLeft));
        vifSet_is_type(node, type);
        vifSet_is_subtype(node, type);
        vifSet_has_direction(node, inAscending ? vifEnum::VIF_Direction_Ascending
                                               : vifEnum::VIF_Direction_Descending);
        vifSet_has_left_bound(node, inLeft);
        vifSet_has_right_bound(node, inRight);
        vifSet_has_evaluation_time(node, vifEnum::Locally_Static_Evaluation);
        vifSet_has_null_range_indicator(node, vifEnum::VIF_Range_Is_Not_Null);
        return node;
    }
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

} // namespace
