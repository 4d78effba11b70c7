/*
 * Checks how static VHDL expressions are folded to values, from 64-bit arithmetic up to
 * comparisons and images of physical values. The lowest layer leaves its result in the shared
 * register gArith, so each operation is followed at once by the checks, or by the call that turns
 * the register into a value node. Higher layers take and return value nodes, which are flattened
 * to a Folded so that kind, number and unit are compared in one step. ArithTest builds just the
 * unit's store; StaticValueTest goes through begin() of the analysis fixture for the types and
 * units of STANDARD. Most tests walk a table of cases whose expected messages are searched for in
 * the text that reported() returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "analysis_fixture.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"

namespace {

// Looked up as a part of the reported text, so whatever stands before or after it in a message
// does not matter.
const char *const kDivideByZero = "[Error] Expression error: trying to divide by zero";

// The range is lopsided: the magnitude of kMin is one more than kMax. Negating kMin, or
// multiplying or dividing it by -1, therefore leaves the range, and many cases below sit on that
// edge.
constexpr WideInteger kMin = kWideMostNegative;
constexpr WideInteger kMax = kWideMostPositive;

// A value node's kind and integer, or its real as the integer's place holds no meaning.
struct Folded {
    // A default Folded, with kind 0 and no unit, is also what the tables expect where an operator
    // is not folded and no value node comes back.
    int mKind = 0;
    WideInteger mInteger = 0;
    double mReal = 0.0;
    vifNode mUnit = kVifNullNode; // of a physical value
    // Reals are compared exactly, without a tolerance. The expected reals in the tables, such as
    // 3.5 and 0.25, have exact binary forms, so a new case with an inexact result would need care.
    bool operator==(const Folded &) const = default;
};

// GoogleTest finds this operator through the namespace of Folded and prints both sides of a failed
// comparison with it, in place of a dump of raw bytes.
std::ostream &operator<<(std::ostream &ioStream, const Folded &inFolded) {
    return ioStream << "{kind " << inFolded.mKind << ", " << inFolded.mInteger << ", "
                    << inFolded.mReal << ", unit " << inFolded.mUnit << "}";
}

// Flattens a value node. A physical value is unwrapped first: its unit is kept aside and inValue
// moves on to the number inside, so mKind tells the kind of that number and mUnit alone shows that
// the value was physical.
Folded folded(vifNode inValue) {
    Folded result;
    if (vif_KindOf(inValue) == va_physical_value) {
        result.mUnit = vifGet_has_base(inValue);
        inValue = vifGet_has_value(inValue);
    }
    // Read after the unwrapping; taken before it, the kind of 5 ns would be va_physical_value and
    // the width of its number would go unchecked.
    result.mKind = vif_KindOf(inValue);
    // One branch runs and the other member keeps its zero, which lets the memberwise comparison
    // work for integers and reals alike.
    if (result.mKind == va_real_value)
        result.mReal = vif_ReadDouble(vifGet_has_double(inValue));
    else
        arith_IntegerOfValue(inValue, result.mInteger);
    return result;
}

// Expects the kind as well as the number: 2147483647 must be in a va_int_32_value and 2147483648
// in a va_int_64_value. A right number in a node of the wrong width thus fails the comparison.
Folded foldedInteger(WideInteger inValue) {
    bool narrow = inValue >= INT32_MIN && inValue <= INT32_MAX;
    return {narrow ? va_int_32_value : va_int_64_value, inValue, 0.0, kVifNullNode};
}

Folded foldedReal(double inValue) {
    return {va_real_value, 0, inValue, kVifNullNode};
}

// Register operations and value nodes need the unit's store only.
class ArithTest : public testing::Test {
protected:
    // The options, messages and tables are globals shared by the tests of the program, so they are
    // put back to a fresh state before a test creates nodes. Messages are cleared here as well as
    // in TearDown, which covers tests of other fixtures that ran before.
    void SetUp() override {
        gSession.mCommand = T_Options();
        gMessages = T_MessageState();
        vif_InitUnitTables();
        symtab_Init();
        sem_ResetUnitState();
    }
    // Nodes made by a test are gone after this; no node may be kept across tests.
    void TearDown() override {
        vif_FreeStore();
        gMessages = T_MessageState();
    }
};

// Results beyond 64 bits must stop at the bound on the side of the true result and set the
// overflow flag. The flag is needed because the bound alone is ambiguous: -1 - min is exactly kMax
// without overflow, while 0 - min is one more and gives kMax with it.
TEST_F(ArithTest, TheRegisterHoldsExactResultsAndSaturatesBeyondTheRange) {
    struct T_Case {
        const char *mName;
        // Stored as a function and called in the loop, since the register holds one result at a
        // time; running the operations while the table is built would leave just the last one.
        std::function<void()> mOperation;
        WideInteger mResult;
        bool mOverflow;
    };
    // Pairs of rows sit on both sides of a limit: -2^32 * 2^31 is -2^63 and fits, its positive
    // twin does not. Division truncates towards zero (-7 / 2 is -3), and division by zero takes
    // the bound of the dividend's sign, with 0 / 0 counted as positive. Reals round halves away
    // from zero, so 2.5 gives 3 and -2.5 gives -3. As a real, -2^63 is still in range, whereas
    // 2^63 is the first value above it.
    const T_Case cases[] = {
        {"-2147483648 + -1", [] { arith_AddInt64Int64(INT32_MIN, -1); }, -2147483649LL, false},
        {"2147483647 + 1", [] { arith_AddInt64Int64(INT32_MAX, 1); }, 2147483648LL, false},
        {"-2^31 + -2^31", [] { arith_AddInt64Int64(INT32_MIN, INT32_MIN); }, -4294967296LL, false},
        {"2147483648 - 1", [] { arith_SubtractInt64Int64(2147483648LL, 1); }, INT32_MAX, false},
        {"max + 1", [] { arith_AddInt64Int64(kMax, 1); }, kMax, true},
        {"min - 1", [] { arith_SubtractInt64Int64(kMin, 1); }, kMin, true},
        {"min - 0", [] { arith_SubtractInt64Int64(kMin, 0); }, kMin, false},
        {"min - min", [] { arith_SubtractInt64Int64(kMin, kMin); }, 0, false},
        {"0 - min", [] { arith_SubtractInt64Int64(0, kMin); }, kMax, true},
        {"-1 - min", [] { arith_SubtractInt64Int64(-1, kMin); }, kMax, false},
        {"-min", [] { arith_NegateInt64(kMin); }, kMax, true},
        {"min * 1", [] { arith_MultiplyInt64Int64(kMin, 1); }, kMin, false},
        {"min * -1", [] { arith_MultiplyInt64Int64(kMin, -1); }, kMax, true},
        {"min * 2", [] { arith_MultiplyInt64Int64(kMin, 2); }, kMin, true},
        {"2^32 * 2^31", [] { arith_MultiplyInt64Int64(4294967296LL, 2147483648LL); }, kMax, true},
        {"-2^32 * 2^31", [] { arith_MultiplyInt64Int64(-4294967296LL, 2147483648LL); }, kMin,
         false},
        {"min / 1", [] { arith_DivideInt64Int64(kMin, 1); }, kMin, false},
        {"min / -1", [] { arith_DivideInt64Int64(kMin, -1); }, kMax, true},
        {"min / min", [] { arith_DivideInt64Int64(kMin, kMin); }, 1, false},
        {"-7 / 2", [] { arith_DivideInt64Int64(-7, 2); }, -3, false},
        {"5 / 0", [] { arith_DivideInt64Int64(5, 0); }, kMax, true},
        {"0 / 0", [] { arith_DivideInt64Int64(0, 0); }, kMax, true},
        {"-5 / 0", [] { arith_DivideInt64Int64(-5, 0); }, kMin, true},
        {"2.5", [] { arith_RealToInteger(2.5); }, 3, false},
        {"-2.5", [] { arith_RealToInteger(-2.5); }, -3, false},
        {"2147483647.4", [] { arith_RealToInteger(2147483647.4); }, INT32_MAX, false},
        {"1.0e19", [] { arith_RealToInteger(1.0e19); }, kMax, true},
        {"-1.0e19", [] { arith_RealToInteger(-1.0e19); }, kMin, true},
        {"-2^63 as a real", [] { arith_RealToInteger(-9.223372036854775808e18); }, kMin, false},
        {"2^63 as a real", [] { arith_RealToInteger(9.223372036854775808e18); }, kMax, true},
    };
    for (const T_Case &c : cases) {
        c.mOperation();
        EXPECT_EQ(gArith.accumulator, c.mResult) << c.mName;
        EXPECT_EQ(gArith.overflow, c.mOverflow) << c.mName;
        // The fits flag concerns 32 bits, not 64: 2147483648 is exact and without overflow, yet
        // must not fit. A saturated result does not count as fitting either.
        bool narrow = !c.mOverflow && c.mResult >= INT32_MIN && c.mResult <= INT32_MAX;
        EXPECT_EQ(gArith.fits, narrow) << c.mName;
        // The narrow copy is compared just when it is said to fit; nothing is expected of it
        // otherwise.
        if (narrow) {
            EXPECT_EQ(gArith.narrow, c.mResult) << c.mName;
        }
    }
}

// arith_ResultNode reads the register, so it has to follow its operation with no other arithmetic
// in between. The width of the node is chosen from the result and not from the operands:
// 2147483647 + 1 gives a wide node, and 2147483648 - 1 goes back to a narrow one.
TEST_F(ArithTest, ResultNodesAreNarrowWhenTheyFitAndReportOverflow) {
    arith_AddInt64Int64(INT32_MAX, 1);
    EXPECT_EQ(folded(arith_ResultNode(0)), foldedInteger(2147483648LL));
    arith_SubtractInt64Int64(2147483648LL, 1);
    EXPECT_EQ(folded(arith_ResultNode(0)), foldedInteger(INT32_MAX));
    // The overflow is reported when the node is asked for inside the captured block, and the
    // saturated value is still returned, so folding can carry on after the message.
    std::string text = reported([] {
        arith_MultiplyInt64Int64(kMin, -1);
        EXPECT_EQ(folded(arith_ResultNode(0)), foldedInteger(kMax));
    });
    EXPECT_NE(text.find(kOverflow64), std::string::npos) << text;
    // The image of kMin cannot be formed by negating it and putting a minus sign in front, as its
    // magnitude is not representable in the type.
    EXPECT_EQ(arith_Int64Image(kMin), "-9223372036854775808");
    EXPECT_EQ(arith_Int64Image(0), "0");
    EXPECT_EQ(arith_Int64Image(-1), "-1");
    EXPECT_EQ(arith_Int64Image(2147483648LL), "2147483648");
    EXPECT_EQ(folded(sem_IntegerValueFromReal(-1.0e19)), foldedInteger(kMin));
    // The low 32 bits of -4294967296 are all zero, so a sign test on a narrow part would take it
    // for 0. A null node counts as not negative.
    EXPECT_TRUE(sem_StaticValueIsNegative(sem_NewInt64Value(-4294967296LL)));
    EXPECT_FALSE(sem_StaticValueIsNegative(kVifNullNode));
}

// The function returns a pointer to the first character it did not take, and mEnd is the distance
// of that pointer from the start of the text. The value and the overflow flag are left in the
// register.
TEST_F(ArithTest, DigitsAreReadInTheirBaseUpToTheFirstOtherCharacter) {
    struct T_Case {
        const char *mText;
        int mBase;
        WideInteger mValue;
        bool mOverflow;
        size_t mEnd;
    };
    // In base 8, "1238" stops at the 8 after 1 * 64 + 2 * 8 + 3 = 83. Blanks after the sign and
    // between digits are passed over, so " - 0 0 42x" ends at offset 9 with -42. An overflowing
    // number is still read to its last digit: seventeen F's give kMax and end at 17. With no digit
    // at all, as in "x", the value is 0 and the pointer does not move.
    const T_Case cases[] = {
        {"7FFFFFFF", 16, INT32_MAX, false, 8},
        {"80000000", 16, 2147483648LL, false, 8},
        {"ff#", 16, 255, false, 2},
        {"FFFFFFFFFFFFFFFFF", 16, kMax, true, 17},
        {"9223372036854775808", 10, kMax, true, 19},
        {"9223372036854775807", 10, kMax, false, 19},
        {"1238", 8, 83, false, 3},
        {" - 0 0 42x", 10, -42, false, 9},
        {"-2147483648", 10, INT32_MIN, false, 11},
        {"-99999999999999999999", 10, kMin, true, 21},
        {"x", 10, 0, false, 0},
        {"101", 2, 5, false, 3},
    };
    for (const T_Case &c : cases) {
        const char *end = arith_ParseDigits(c.mText, c.mBase);
        EXPECT_EQ(gArith.accumulator, c.mValue) << c.mText;
        EXPECT_EQ(gArith.overflow, c.mOverflow) << c.mText;
        EXPECT_EQ(static_cast<size_t>(end - c.mText), c.mEnd) << c.mText;
    }
    // Hexadecimal 80000000 is read as the positive 2^31 and not as a 32-bit pattern, so it does
    // not fit; the decimal -2^31 does.
    arith_ParseDigits("80000000", 16);
    EXPECT_FALSE(gArith.fits);
    arith_ParseDigits("-2147483648", 10);
    EXPECT_TRUE(gArith.fits);
}

// Folding on the value nodes; messages at position 0 of no source.
TEST_F(ArithTest, PredefinedOperatorsFoldOnStaticValues) {
    struct T_Case {
        const char *mName;
        int mOperator;
        // Operands are functions so that their nodes are created while the case runs, within the
        // captured block, where a message from making them would be noticed too.
        std::function<vifNode()> mLeft;
        std::function<vifNode()> mRight;
        Folded mResult;
        const char *mMessage; // null: none
    };
    // Returns a maker of the node. The inner lambda must capture by value, since the parameter is
    // gone by the time the case calls it.
    auto i = [](WideInteger inValue) {
        return [inValue] { return arith_IntegerValueNode(inValue); };
    };
    auto r = [](double inValue) { return [inValue] { return sem_NewRealValue(inValue); }; };
    // The result of mod takes the sign of the right operand and rem that of the left: 7 mod -3 is
    // -2, 7 rem -3 is 1. An exact multiple stays 0, so 6 mod -3 must not become -3. For powers, 2
    // ** 63 is one above kMax and saturates, while -2 raised to 63 is exactly kMin and brings no
    // message. Comparisons return the position of the boolean, 0 or 1. An integer mixed with a
    // real gives a real, as in 1.5 + 1.
    const T_Case cases[] = {
        {"7 mod -3", vifEnum::Built_In_Mod, i(7), i(-3), foldedInteger(-2), nullptr},
        {"-7 mod 3", vifEnum::Built_In_Mod, i(-7), i(3), foldedInteger(2), nullptr},
        {"6 mod -3", vifEnum::Built_In_Mod, i(6), i(-3), foldedInteger(0), nullptr},
        {"-7 rem 3", vifEnum::Built_In_Rem, i(-7), i(3), foldedInteger(-1), nullptr},
        {"7 rem -3", vifEnum::Built_In_Rem, i(7), i(-3), foldedInteger(1), nullptr},
        {"-2147483648 rem -1", vifEnum::Built_In_Rem, i(INT32_MIN), i(-1), foldedInteger(0),
         nullptr},
        {"7 mod 0", vifEnum::Built_In_Mod, i(7), i(0), foldedInteger(0), kDivideByZero},
        {"2^32 mod 3", vifEnum::Built_In_Mod, i(4294967296LL), i(3), foldedInteger(3),
         "[Error] Overflow: value is out of the 32-bit range used for integer types"},
        {"5 / 0", vifEnum::Divide, i(5), i(0), foldedInteger(kMax), kDivideByZero},
        {"-5 / 0", vifEnum::Divide, i(-5), i(0), foldedInteger(kMin), kDivideByZero},
        {"-2147483648 / -1", vifEnum::Divide, i(INT32_MIN), i(-1), foldedInteger(2147483648LL),
         nullptr},
        {"-7 / 2", vifEnum::Divide, i(-7), i(2), foldedInteger(-3), nullptr},
        {"7.0 / 2.0", vifEnum::Divide, r(7.0), r(2.0), foldedReal(3.5), nullptr},
        {"2 ** 62", vifEnum::Exponent, i(2), i(62), foldedInteger(4611686018427387904LL), nullptr},
        {"2 ** 63", vifEnum::Exponent, i(2), i(63), foldedInteger(kMax), kOverflow64},
        {"-2 ** 63", vifEnum::Exponent, i(-2), i(63), foldedInteger(kMin), nullptr},
        {"-1 ** 2000000001", vifEnum::Exponent, i(-1), i(2000000001), foldedInteger(-1), nullptr},
        {"5 ** 0", vifEnum::Exponent, i(5), i(0), foldedInteger(1), nullptr},
        {"2 ** -1", vifEnum::Exponent, i(2), i(-1), foldedInteger(0),
         "[Error] An integer expression cannot be raised to a negative power"},
        {"0 ** 0", vifEnum::Exponent, i(0), i(0), foldedInteger(kMax), kDivideByZero},
        {"2.0 ** -2", vifEnum::Exponent, r(2.0), i(-2), foldedReal(0.25), nullptr},
        {"2 ** 2.0", vifEnum::Exponent, i(2), r(2.0), foldedInteger(kMax),
         "[Error] Type check error:  exponent is not of type  INTEGER"},
        {"max + 1", vifEnum::Plus, i(kMax), i(1), foldedInteger(kMax), kOverflow64},
        {"2147483647 + 1", vifEnum::Plus, i(INT32_MAX), i(1), foldedInteger(2147483648LL), nullptr},
        {"1.5 + 1", vifEnum::Plus, r(1.5), i(1), foldedReal(2.5), nullptr},
        {"3 * -4", vifEnum::Multiply, i(3), i(-4), foldedInteger(-12), nullptr},
        {"2^31 < 1", vifEnum::Less_Than, i(2147483648LL), i(1), foldedInteger(0), nullptr},
        {"-2^31-1 < 1", vifEnum::Less_Than, i(-2147483649LL), i(1), foldedInteger(1), nullptr},
        {"1.5 >= 1.5", vifEnum::Greater_Than_Or_Equal, r(1.5), r(1.5), foldedInteger(1), nullptr},
        {"2^40 /= 2^40", vifEnum::Not_Equal, i(1LL << 40), i(1LL << 40), foldedInteger(0), nullptr},
        {"abs is not folded here", vifEnum::Built_In_Abs, i(1), i(1), Folded(), nullptr},
    };
    for (const T_Case &c : cases) {
        Folded result;
        // The result is carried out by reference because reported() hands back the message text.
        std::string text = reported(
            [&] { result = folded(arith_EvaluateStatic(c.mOperator, c.mLeft(), c.mRight(), 0)); });
        EXPECT_EQ(result, c.mResult) << c.mName;
        // A case without a message demands an empty text, so a stray message fails it even when
        // the value is right.
        if (c.mMessage != nullptr) {
            EXPECT_NE(text.find(c.mMessage), std::string::npos) << c.mName << ": " << text;
        } else {
            EXPECT_EQ(text, "") << c.mName;
        }
    }
    // A null operand, as left by an expression that has no static value, makes the whole result
    // null.
    EXPECT_EQ(arith_EvaluateStatic(vifEnum::Plus, kVifNullNode, arith_IntegerValueNode(1), 0),
              kVifNullNode);
}

TEST_F(ArithTest, TruthTablesOfTheLogicalOperatorsOnPositions) {
    // The order here must match the rows of tables below: entry o of one belongs to entry o of the
    // other.
    const int ops[] = {vifEnum::Built_In_And, vifEnum::Built_In_Nand, vifEnum::Built_In_Or,
                       vifEnum::Built_In_Nor, vifEnum::Built_In_Xor,  vifEnum::Built_In_Xnor};
    // Results for (0,0), (0,1), (1,0), (1,1).
    const int tables[][4] = {{0, 0, 0, 1}, {1, 1, 1, 0}, {0, 1, 1, 1},
                             {1, 0, 0, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}};
    // The row number spells the operands in binary: row 2 is left 2 / 2 = 1 and right 2 % 2 = 0,
    // the third column of a table.
    for (int o = 0; o < 6; o++)
        for (int row = 0; row < 4; row++)
            EXPECT_EQ(folded(arith_EvaluateStatic(ops[o], arith_IntegerValueNode(row / 2),
                                                  arith_IntegerValueNode(row % 2), 0)),
                      foldedInteger(tables[o][row]))
                << "operator " << ops[o] << " row " << row;
}

// The sign change can alter the width of the node: -(-2147483648) needs a wide one, and
// -(2147483648) returns to a narrow one. An operator with no unary form, such as sll, gives no
// value.
TEST_F(ArithTest, UnaryOperatorsCrossTheWidthsBothWays) {
    struct T_Case {
        const char *mName;
        int mOperator;
        std::function<vifNode()> mOperand;
        Folded mResult;
    };
    const T_Case cases[] = {
        {"-(-2147483648)", vifEnum::Minus, [] { return arith_IntegerValueNode(INT32_MIN); },
         foldedInteger(2147483648LL)},
        {"-(2147483648)", vifEnum::Minus, [] { return arith_IntegerValueNode(2147483648LL); },
         foldedInteger(INT32_MIN)},
        {"abs -2147483648", vifEnum::Built_In_Abs, [] { return arith_IntegerValueNode(INT32_MIN); },
         foldedInteger(2147483648LL)},
        {"abs -2^40", vifEnum::Built_In_Abs, [] { return arith_IntegerValueNode(-(1LL << 40)); },
         foldedInteger(1LL << 40)},
        {"abs 5", vifEnum::Built_In_Abs, [] { return arith_IntegerValueNode(5); },
         foldedInteger(5)},
        {"abs -1.5", vifEnum::Built_In_Abs, [] { return sem_NewRealValue(-1.5); }, foldedReal(1.5)},
        {"-1.5", vifEnum::Minus, [] { return sem_NewRealValue(1.5); }, foldedReal(-1.5)},
        {"+7", vifEnum::Plus, [] { return arith_IntegerValueNode(7); }, foldedInteger(7)},
        {"not 0", vifEnum::Built_In_Not, [] { return arith_IntegerValueNode(0); },
         foldedInteger(1)},
        {"not 1", vifEnum::Built_In_Not, [] { return arith_IntegerValueNode(1); },
         foldedInteger(0)},
        {"sll", vifEnum::Built_In_Sll, [] { return arith_IntegerValueNode(1); }, Folded()},
    };
    for (const T_Case &c : cases)
        EXPECT_EQ(folded(sem_EvaluateStaticUnary(c.mOperator, c.mOperand(), 0)), c.mResult)
            << c.mName;
    // One step beyond the table: the magnitude of kMin has no 64-bit form either, so negating it
    // saturates and is reported.
    std::string text = reported([] {
        EXPECT_EQ(folded(sem_EvaluateStaticUnary(vifEnum::Minus, arith_IntegerValueNode(kMin), 0)),
                  foldedInteger(kMax));
    });
    EXPECT_NE(text.find(kOverflow64), std::string::npos) << text;
}

} // namespace

// Folding with the types of package STANDARD: physical values, REAL's bounds, comparisons of
// expressions by their type.
class StaticValueTest : public AnalysisTest {};

// Scaling a physical value by a number keeps its unit node, while the quotient of two physical
// values is a plain integer: 10000000 / 2000000 gives 5 with no unit.
TEST_F(StaticValueTest, PhysicalOperandsKeepTheirUnitUnlessBothArePhysical) {
    begin();
    vifNode ns = standard("NS");
    EXPECT_EQ(folded(arith_EvaluateStatic(vifEnum::Multiply, timeValue(10000000, "NS"),
                                          sem_NewRealValue(2.5), 0)),
              (Folded{va_int_32_value, 25000000, 0.0, ns}));
    EXPECT_EQ(folded(arith_EvaluateStatic(vifEnum::Divide, timeValue(10000000, "NS"),
                                          timeValue(2000000, "NS"), 0)),
              foldedInteger(5));
    // A real operand brings rounding to the integer of the physical value: 7 / 2.0 is 3.5 and
    // becomes 4.
    EXPECT_EQ(
        folded(arith_EvaluateStatic(vifEnum::Divide, timeValue(7, "FS"), sem_NewRealValue(2.0), 0)),
        (Folded{va_int_32_value, 4, 0.0, standard("FS")}));
    EXPECT_EQ(folded(sem_EvaluateStaticUnary(vifEnum::Built_In_Abs, timeValue(-5, "NS"), 0)),
              (Folded{va_int_32_value, 5, 0.0, ns}));
    // A real division by zero stands for a bound of REAL, by the dividend's sign.
    vifNode range = vifGet_has_constraint(gAnalysis.realType);
    // The bounds are read from the constraint of REAL itself, so the test holds whatever range
    // STANDARD gives it. The range ascends, which makes the right bound the high one.
    double high =
        vif_ReadDouble(vifGet_has_double(vifGet_has_value(vifGet_has_right_bound(range))));
    double low = vif_ReadDouble(vifGet_has_double(vifGet_has_value(vifGet_has_left_bound(range))));
    // Both divisions share one capture, so the search below proves that the message came at least
    // once, not once for each.
    std::string text = reported([&] {
        EXPECT_EQ(folded(arith_EvaluateStatic(vifEnum::Divide, sem_NewRealValue(1.0),
                                              sem_NewRealValue(0.0), 0)),
                  foldedReal(high));
        EXPECT_EQ(folded(arith_EvaluateStatic(vifEnum::Divide, sem_NewRealValue(-1.0),
                                              sem_NewRealValue(0.0), 0)),
                  foldedReal(low));
    });
    EXPECT_NE(text.find(kDivideByZero), std::string::npos) << text;
}

// Equality looks at numbers for scalar types and at the text for strings; expressions of different
// type classes are unequal even when the numbers agree, as with 3 and 3.0.
TEST_F(StaticValueTest, StaticValuesCompareByTheClassOfTheirType) {
    begin();
    vifNode integerType = gAnalysis.integerType;
    vifNode string = gAnalysis.stringType;
    // The text is stored with its quotation marks, as a string literal is written.
    auto text = [](const char *inText) {
        vifNode value = vif_AllocPermanentNode(va_string_value);
        vifSet_has_str_rep(value, vif_NewString(inText));
        return value;
    };
    vifNode three = expression(integerType, arith_IntegerValueNode(3));
    // Two separate nodes are built on purpose: equality must come from the value, not from the
    // identity of the node.
    EXPECT_TRUE(sem_SameStaticValue(three, expression(integerType, arith_IntegerValueNode(3))));
    EXPECT_FALSE(sem_SameStaticValue(three, expression(integerType, arith_IntegerValueNode(4))));
    EXPECT_FALSE(sem_SameStaticValue(expression(string, text("\"01\"")),
                                     expression(string, text("\"10\""))));
    EXPECT_TRUE(sem_SameStaticValue(expression(string, text("\"01\"")),
                                    expression(string, text("\"01\""))));
    // Aggregates of an array type have no string value: they count as equal.
    EXPECT_TRUE(
        sem_SameStaticValue(expression(string, kVifNullNode), expression(string, kVifNullNode)));
    // Only the integer is compared. It counts primary units, and the unit node merely tells how to
    // show it, so 5 with NS and 5 with FS are the same value.
    EXPECT_TRUE(sem_SameStaticValue(expression(gAnalysis.timeType, timeValue(5, "NS")),
                                    expression(gAnalysis.timeType, timeValue(5, "FS"))));
    EXPECT_FALSE(sem_SameStaticValue(three, expression(gAnalysis.realType, sem_NewRealValue(3.0))));
    // The low 32 bits of both -2^40 and 2^40 are zero. A comparison on those bits would find 0 <=
    // 3 in both cases and miss that the second must be false.
    EXPECT_TRUE(sem_StaticLessOrEqual(expression(integerType, arith_IntegerValueNode(-(1LL << 40))),
                                      three));
    EXPECT_FALSE(
        sem_StaticLessOrEqual(expression(integerType, arith_IntegerValueNode(1LL << 40)), three));
    EXPECT_TRUE(sem_StaticLessOrEqual(three, three));
    EXPECT_TRUE(sem_StaticLessOrEqual(expression(gAnalysis.realType, sem_NewRealValue(-0.5)),
                                      expression(gAnalysis.realType, sem_NewRealValue(0.5))));
    // Where values are missing, equality above answers true but the ordering answers false, so a
    // caller cannot derive one from the other.
    EXPECT_FALSE(
        sem_StaticLessOrEqual(expression(string, kVifNullNode), expression(string, kVifNullNode)));
}

// The image is the value divided by the unit's multiple, with at most six fraction digits and no
// trailing zeros: 1500 / 1000 prints as 1.5.
TEST_F(StaticValueTest, PhysicalImagesRoundOnTheSeventhFractionDigit) {
    begin();
    struct T_Case {
        WideInteger mValue;
        WideInteger mMultiple;
        const char *mImage;
    };
    // The seventh digit decides: 2/3 is 0.6666666... and ends in 7, and 1.9999999 carries all the
    // way to 2. A seventh digit of 5 is still dropped, so 15 / 10000000 = 0.0000015 prints as
    // 0.000001. The row with kMin checks that the sign is handled without negating the value.
    const T_Case cases[] = {
        {1500, 1000, "1.5 U"},       {1, 3, "0.333333 U"},
        {2, 3, "0.666667 U"},        {9999998, 9999999, "1 U"},
        {3000, 1000, "3 U"},         {-1500, 1000, "-1.5 U"},
        {19999999, 10000000, "2 U"}, {kMin, 1, "-9223372036854775808 U"},
        {1, 10000000, "0 U"},        {15, 10000000, "0.000001 U"},
    };
    for (const T_Case &c : cases) {
        // A unit U whose value is the multiple of the primary unit.
        vifNode unit = vif_AllocPermanentNode(va_phy_unit_decl);
        // The image prints the unit's name through its symbol entry, so the unit needs one even
        // though no source declares it.
        SymbolEntry entry = symtab_Enter(gAnalysis.currentRegion, "U");
        vifSet_has_id(unit, entry);
        // A unit holds its multiple one level deeper than a plain number: the unit's value is a
        // physical value node, whose own value is the integer.
        vifNode multiple = vif_AllocPermanentNode(va_physical_value);
        vifSet_has_value(multiple, arith_IntegerValueNode(c.mMultiple));
        vifSet_has_value(unit, multiple);
        // This node is given no unit of its own; the unit to print in is the second argument of
        // the call.
        vifNode value = vif_AllocPermanentNode(va_physical_value);
        vifSet_has_value(value, arith_IntegerValueNode(c.mValue));
        EXPECT_EQ(sem_PhysicalValueImage(value, unit), c.mImage) << c.mValue << "/" << c.mMultiple;
    }
}
