/*
 * Checks the messages that the shape checks give for array values whose index ranges are known.
 * The tests build bare nodes by hand, hang index constraints on them, run one check inside
 * reported and compare the collected text. Three things are covered: a value against its target,
 * the same check while the target's constraint is relaxed, and the two operands of a predefined
 * logical operator. What counts throughout is the number of elements, not the bounds themselves.
 * Each test calls begin before it creates types or objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "type_fixture.h"
#include "vhdl_analyser/semantics_sm/shapes.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// Shapes of locally static array values against their targets.
class ShapeTest : public TypeTest {
protected:
    // A value of the kind with a locally static index constraint of the ranges.
    static vifNode valueOf(int inKind, vifNode inType,
                           std::initializer_list<std::pair<int, int>> inRanges) {
        vifNode node = vif_AllocPermanentNode(inKind);
        vifSet_has_constraint(node, indexConstraint(inType, inRanges));
        return node;
    }
    // The declaration carries just an operator code, which is enough for the checks to tell a
    // logical operator from concatenation.
    static vifNode predefined(int inOperator) {
        vifNode node = vif_AllocPermanentNode(va_implicit_operator_decl);
        vifSet_has_operator(node, inOperator);
        return node;
    }
};

// The target is 1 to 4, so its length is 4 - 1 + 1 = 4. A value of 5 to 8 has other bounds but the
// same length and passes, while 1 to 3 has length 3 and is reported.
TEST_F(ShapeTest, ValuesAgainstTheirTargets) {
    begin();
    vifNode vector = arrayOf(gAnalysis.integerType);
    vifNode object = declareObject(va_signal_decl, "SIG", vector);
    vifNode used = sem_NewUsedObject(object, 0);
    // The range 0 to 2 holds 3 elements, and the message has to name the declared object, SIG.
    vifSet_has_constraint(used, indexConstraint(vector, {{0, 2}}));
    vifNode concatenation = vif_AllocPermanentNode(va_binary_operation);
    // Unlike the other values, the concatenation gets no index ranges, and it must pass without a
    // message.
    vifSet_has_constraint(concatenation, nonConstraint(vector, vector));
    vifSet_has_func_name(concatenation, predefined(vifEnum::Concatenate));
    struct Case {
        const char *what;
        vifNode value;
        std::string message; // empty: accepted
    } cases[] = {
        {"aggregate of 3", valueOf(va_named_array_agg, vector, {{1, 3}}),
         "[Error] Aggregate index size does not match target subtype index size"},
        {"aggregate of 4 of other bounds", valueOf(va_named_array_agg, vector, {{5, 8}}), ""},
        {"slice of 3", valueOf(va_slice, vector, {{1, 3}}),
         "[Error] Slice index size does not match target subtype index size"},
        {"object of 3", used,
         "[Error] Object SIG index size does not match target subtype index size"},
        {"function result of 3", valueOf(va_func_call, vector, {{1, 3}}),
         "[Error] Value index size does not match target subtype index size"},
        {"two dimensions", valueOf(va_named_array_agg, vector, {{1, 4}, {1, 2}}),
         "[Error] Expression does not have same dimension as target"},
        {"concatenation", concatenation, ""},
    };
    for (const Case &c : cases) {
        std::string text = reported([&] {
            sem_CheckArrayShape(c.value, indexConstraint(vector, {{1, 4}}));
        });
        // An empty message needs an exact comparison, because searching for an empty string
        // succeeds in whatever text was reported.
        if (c.message.empty())
            EXPECT_EQ(text, "") << c.what;
        else
            EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
    }
}

TEST_F(ShapeTest, TheUnconstrainedViewTakesShorterValuesOnly) {
    begin();
    vifNode type = constrainedArray({{1, 4}});
    vifNode index = vifGet_has_constraint(type);
    // The range node is kept from before the relaxing, so the last check proves that this very
    // node is back, not merely one with equal bounds.
    vifNode range = vifGet_has_constraint(vif_FirstElement(vifGet_has_index_range_s(index)));
    sem_RelaxIndexConstraint(type);
    EXPECT_EQ(vifGet_has_tmp(index), 1);
    // Against the 4 elements of the type, 1 to 5 has 5 and is too long, while 7 to 8 further down
    // has 2 and is accepted.
    std::string longer = reported([&] {
        sem_CheckArrayShape(valueOf(va_named_array_agg, type, {{1, 5}}), index);
    });
    EXPECT_NE(longer.find("[Error] Array length is longer than unconstrained array index length"),
              std::string::npos)
        << longer;
    EXPECT_EQ(reported([&] {
                  sem_CheckArrayShape(valueOf(va_named_array_agg, type, {{7, 8}}), index);
              }),
              "");
    // Relaxing alters the type's own constraint, so each relaxing needs its restoring; has_tmp is
    // 1 in between and 0 again afterwards.
    sem_RestoreIndexConstraint(type);
    EXPECT_EQ(vifGet_has_tmp(index), 0);
    EXPECT_EQ(vifGet_has_constraint(vif_FirstElement(vifGet_has_index_range_s(index))), range);
}

TEST_F(ShapeTest, LogicalOperandsOfTheSameLength) {
    begin();
    vifNode bits = arrayOf(gAnalysis.bitType);
    const char *const kMessage =
        "[Error] Array operands of predefined logical operator must have the same length";
    // Lengths 4 and 3 clash, also when written 0 to 3 and 1 to 3. Ranges 1 to 4 and 5 to 8 both
    // give 4, and concatenation may join different lengths.
    struct Case {
        int op;
        std::pair<int, int> left, right;
        bool reported;
    } cases[] = {{vifEnum::Built_In_And, {1, 4}, {1, 3}, true},
                 {vifEnum::Built_In_Xnor, {0, 3}, {1, 3}, true},
                 {vifEnum::Built_In_And, {1, 4}, {5, 8}, false},
                 {vifEnum::Concatenate, {1, 4}, {1, 3}, false}};
    for (const Case &c : cases) {
        std::string text = reported([&] {
            sem_CheckLogicalOperandLengths(predefined(c.op),
                                           valueOf(va_bit_string_literal, bits, {c.left}),
                                           valueOf(va_bit_string_literal, bits, {c.right}), 0);
        });
        EXPECT_EQ(text.find(kMessage) != std::string::npos, c.reported) << c.op << text;
    }
}

} // namespace
