/*
 * Checks the history of past time points and node voltages kept in the global gNodeHistory. Nodes
 * are marked first, a fill then creates buffers for the marked analog nodes, and shifts or a
 * renumbering work on what the fill left. Freeing returns the global to its empty state, which
 * each test needs at its start.
 */
#include <gtest/gtest.h>

#include "kernel/netlist/nodehistory.h"

namespace {

class NodeHistory : public testing::Test {
protected:
    void TearDown() override { logic_FreeSignalHistory(); }
};

TEST_F(NodeHistory, MarksGrowTheArraysOnce) {
    // A negative node is ignored and does not even switch the history on.
    logic_EnableSignalHistory(-1);
    EXPECT_EQ(gNodeHistory.mEnabled, 0);
    // Node 7 needs eight entries, 0 to 7; marking 3 afterwards, even twice, fits inside them.
    logic_EnableSignalHistory(7);
    logic_EnableSignalHistory(3);
    logic_EnableSignalHistory(3);
    EXPECT_EQ(gNodeHistory.mEnabled, 1);
    ASSERT_EQ(gNodeHistory.mSize, 8);
    for (int32_t node = 0; node < 8; node++)
        EXPECT_EQ(gNodeHistory.mMarks[node], node == 3 || node == 7 ? 1 : 0) << node;
    logic_FreeSignalHistory();
    EXPECT_EQ(gNodeHistory.mEnabled, 0);
    EXPECT_EQ(gNodeHistory.mSize, 0);
    EXPECT_EQ(gNodeHistory.mMarks, nullptr);
}

TEST_F(NodeHistory, DisplayPointsShiftTimesAndMarkedVoltages) {
    logic_EnableSignalHistory(2);
    logic_EnableSignalHistory(5); // beyond the analog nodes: never filled
    double start[] = {0.0, 1.0, 2.0};
    // The second argument is the highest analog node, so start has three entries. Point i gets the
    // time -(i + 1) ns, down to -100 ns, and the starting voltage.
    ASSERT_EQ(nodehistory_Fill(1e-9, 2, start), 1);
    EXPECT_EQ(gNodeHistory.mTimes[0], -1e-9);
    EXPECT_DOUBLE_EQ(gNodeHistory.mTimes[kNodeHistoryLength - 1], -100e-9);
    EXPECT_EQ(gNodeHistory.mBuffers[1], nullptr);
    EXPECT_EQ(gNodeHistory.mBuffers[5], nullptr);
    ASSERT_NE(gNodeHistory.mBuffers[2], nullptr);
    EXPECT_EQ(gNodeHistory.mBuffers[2][kNodeHistoryLength - 1], 2.0);

    double later[] = {0.0, 1.5, 2.5};
    // The new point enters at index 0 and the others move back by one, so the oldest, at -100 ns,
    // drops out.
    nodehistory_Shift(1e-9, later);
    EXPECT_EQ(gNodeHistory.mTimes[0], 1e-9);
    EXPECT_EQ(gNodeHistory.mTimes[1], -1e-9);
    EXPECT_DOUBLE_EQ(gNodeHistory.mTimes[kNodeHistoryLength - 1], -99e-9);
    EXPECT_EQ(gNodeHistory.mBuffers[2][0], 2.5);
    EXPECT_EQ(gNodeHistory.mBuffers[2][1], 2.0);
}

// Relaxation mode renumbers the nodes after .HIST marked them: the marks and buffers move with
// their nodes, past the highest mark when need be; a mark beyond the analog nodes stays.
TEST_F(NodeHistory, RenumberingMovesMarksWithTheirNodes) {
    logic_EnableSignalHistory(1);
    logic_EnableSignalHistory(2);
    logic_EnableSignalHistory(6);
    double start[] = {0.0, 1.0, 2.0, 3.0, 4.0};
    ASSERT_EQ(nodehistory_Fill(1e-9, 4, start), 1);
    // Indexed by old number, giving the new one: the mark on 1 goes to 4 and the mark on 2 goes to
    // 1. Old node 4 becomes 2 without a mark, so 2 ends up with no buffer.
    const int32_t numbers[] = {0, 4, 1, 3, 2};
    ASSERT_EQ(nodehistory_Renumber(numbers, 4), 1);
    ASSERT_EQ(gNodeHistory.mSize, 7);
    for (int32_t node = 0; node < 7; node++)
        EXPECT_EQ(gNodeHistory.mMarks[node], node == 4 || node == 1 || node == 6 ? 1 : 0) << node;
    ASSERT_NE(gNodeHistory.mBuffers[4], nullptr);
    EXPECT_EQ(gNodeHistory.mBuffers[4][0], 1.0);
    ASSERT_NE(gNodeHistory.mBuffers[1], nullptr);
    EXPECT_EQ(gNodeHistory.mBuffers[1][0], 2.0);
    EXPECT_EQ(gNodeHistory.mBuffers[2], nullptr);
}

} // namespace
