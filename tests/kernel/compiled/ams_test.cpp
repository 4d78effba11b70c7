// The AMS tables that compiled units fill through the Z3AV exports.
#include <gtest/gtest.h>

#include <string>

#include "kernel/compiled/ams.h"
#include "kernel/core/circuit.h"
#include "kernel/core/loaded_circuit.h"
#include "korva/z3av.h"
#include "support/captured.h"

namespace {

class AmsTables : public LoadedCircuit {
protected:
    static int32_t spiceNode(const char *inName) {
        return node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", inName);
    }
};

TEST_F(AmsTables, AQuantityInstantiatedTwiceIsOneUnknown) {
    int32_t first = Z3AV_InstantiateAmsQuantity("I_BR1", "electrical");
    EXPECT_EQ(Z3AV_InstantiateAmsQuantity("I_BR1", "electrical"), first);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(gCircuit.mNodeCount, 1);
    ASSERT_EQ(ams_GetQuantityCount(), 1);
    EXPECT_EQ(ams_GetQuantity(0).mUnknown, first);
    EXPECT_STREQ(ams_GetQuantity(0).mToleranceName, "ELECTRICAL");
}

TEST_F(AmsTables, EquationsTakeTheQuantitiesInOrderAndNoMore) {
    ASSERT_EQ(spiceNode("A"), 1);
    ASSERT_EQ(Z3AV_InstantiateAmsQuantity("Q1", "electrical"), 2);
    ASSERT_EQ(spiceNode("B"), 3);
    ASSERT_EQ(Z3AV_InstantiateAmsQuantity("Q2", "electrical"), 4);
    EXPECT_EQ(Z3AV_InstantiateAmsEquation("E1", nullptr, "electrical"), 2);
    EXPECT_EQ(Z3AV_InstantiateAmsEquation("E2", nullptr, "electrical"), 4);
    // Past the last node lies a branch or nothing: the equation would fill no quantity.
    auto [out, err] =
        captured([] { EXPECT_EQ(Z3AV_InstantiateAmsEquation("E3", nullptr, "electrical"), -1); });
    EXPECT_NE(err.find("'E3'"), std::string::npos) << err;
    EXPECT_EQ(ams_GetEquationCount(), 2);
}

TEST_F(AmsTables, ContributionsInsideAndOutsideIfsFollowTheirRules) {
    ASSERT_EQ(Z3AV_InstantiateAmsQuantity("Q1", "electrical"), 1);
    ASSERT_EQ(Z3AV_InstantiateAmsQuantity("Q2", "electrical"), 2);
    struct T_Case {
        const char *mName;
        const char *mSecond; // given inside an IF
        int32_t mRow;
    } cases[] = {
        {"E1", nullptr, 1},                    // created outside any IF
        {"E1", nullptr, 1},  {"E1", "C1", -1}, // inside an IF after the same left side outside
        {"F", "S", 2},                         // created inside an IF, S names its row too
        {"F", "S2", 2},                        // two IFs with the same left side share the row
        {"F", nullptr, -1},                    // outside an IF after the same left side inside
        {"G", "S", 2},                         // a further name of the row S names
        {"S2", nullptr, -1},
    };
    for (const T_Case &c : cases) {
        int32_t row = 0;
        auto [out, err] =
            captured([&] { row = Z3AV_InstantiateAmsEquation(c.mName, c.mSecond, "electrical"); });
        EXPECT_EQ(row, c.mRow) << c.mName << " " << (c.mSecond ? c.mSecond : "");
        EXPECT_EQ(err.find("inside a IF statement") != std::string::npos, c.mRow == -1)
            << c.mName << err;
    }
    EXPECT_EQ(ams_GetEquationCount(), 2);
}

TEST_F(AmsTables, ACompositeTerminalMayNotMeetASpiceNet) {
    ASSERT_EQ(spiceNode("T1"), 1);
    int32_t node = -2;
    int16_t *toggle = nullptr;
    auto [out, err] =
        captured([&] { EXPECT_EQ(Z3AV_InstantiateNetDiscipline("T1", &node, &toggle, 1, 0), -1); });
    EXPECT_EQ(err, "ERROR: terminal T1 of a composite nature may not be connected to SPICE net\n");
    EXPECT_EQ(node, 1);
    EXPECT_EQ(Z3AV_InstantiateNetDiscipline("T1", &node, &toggle, 1, 1), 1);
    EXPECT_EQ(node, 0);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(*toggle, 1);
    EXPECT_EQ(Z3AV_InstantiateNetDiscipline("T2", &node, &toggle, 0, 0), 2);
    EXPECT_EQ(node, -1) << "no SPICE net of that name";
}

TEST_F(AmsTables, APortFlagWithoutBitZeroCreatesNoNode) {
    EXPECT_EQ(Z3AV_CreateSpiceNode(0, "N1"), -1);
    EXPECT_EQ(gCircuit.mNodeCount, 0);
    EXPECT_EQ(Z3AV_CreateSpiceNode(1, "N1"), 1);
    EXPECT_EQ(Z3AV_CreateSpiceNode(3, "N1"), 1);
}

TEST_F(AmsTables, TheAnalogBreakIsRaisedAndCleared) {
    Z3AV_SetAnalogBreak();
    EXPECT_EQ(Z3AV_GetAnalogBreak(), 1);
    Z3AV_ResetAnalogBreak();
    EXPECT_EQ(Z3AV_GetAnalogBreak(), 0);
}

} // namespace
