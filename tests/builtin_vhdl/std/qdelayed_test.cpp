// The history of a REAL quantity behind Q'DELAYED.
#include <gtest/gtest.h>

#include "std_standard.hpp"

namespace {

using STD::STANDARD_REAL_QDELAYED_LIST;

class History : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(VHDL_MallocTimeQValuePack(10), 1); }
    void TearDown() override { VHDL_FreeTimeQValuePack(); }
};

TEST_F(History, TheDelayedValueLiesOnTheLineThroughTheFirstTwoSamples) {
    STANDARD_REAL_QDELAYED_LIST history;
    ASSERT_TRUE(history.PushBack(0.0, 1.0));
    ASSERT_TRUE(history.PushBack(1.0e-9, 3.0));
    const struct {
        double mTime;
        double mValue;
    } cases[] = {{0.5e-9, 2.0}, {2.0e-9, 5.0}, {-1.0, 1.0}, {0.0, 1.0}, {1.0e-9, 3.0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(history.GetQValue(c.mTime), c.mValue) << c.mTime;
    EXPECT_EQ(history.GetTimeOfBackCouple(), 1.0e-9);
    EXPECT_EQ(history.GetValueOfBackCouple(), 3.0);
}

TEST_F(History, OneSampleGivesItsValueEverywhereAndNoneGivesMinusOne) {
    STANDARD_REAL_QDELAYED_LIST history;
    EXPECT_EQ(history.GetQValue(1.0), -1.0);
    EXPECT_EQ(history.GetTimeOfBackCouple(), -1.0);
    EXPECT_EQ(history.GetValueOfBackCouple(), -1.0);
    EXPECT_FALSE(history.SetBack(1.0, 2.0));
    ASSERT_TRUE(history.PushBack(2.0e-9, 4.0));
    for (double t : {-5.0, 0.0, 2.0e-9, 7.0e-9})
        EXPECT_EQ(history.GetQValue(t), 4.0) << t;
    EXPECT_TRUE(history.SetBack(3.0e-9, 6.0));
    EXPECT_EQ(history.GetTimeOfBackCouple(), 3.0e-9);
    EXPECT_EQ(history.GetQValue(0.0), 6.0);
}

TEST_F(History, PopFrontKeepsTheLastSampleNotNewerThanNeeded) {
    STANDARD_REAL_QDELAYED_LIST history;
    history.PushBack(0.0, 0.0);
    history.PushBack(0.5e-9, 1.0);
    history.PushBack(1.0e-9, 4.0);
    history.PopFront(1.0e-9);
    EXPECT_EQ(history.GetQValue(0.5e-9), 1.0) << "0.5e-9 is first now";
    EXPECT_DOUBLE_EQ(history.GetQValue(0.75e-9), 2.5);
    history.PopFront(5.0e-9);
    EXPECT_EQ(history.GetQValue(0.0), 4.0) << "the last sample always stays";
    EXPECT_EQ(history.GetTimeOfBackCouple(), 1.0e-9);
}

TEST_F(History, SamplesGoBackToThePoolAndCopiesShareNone) {
    {
        STANDARD_REAL_QDELAYED_LIST history;
        history.PushBack(1.0, 10.0);
        history.PushBack(2.0, 20.0);
        history.PushBack(3.0, 30.0);
        STANDARD_REAL_QDELAYED_LIST copy(history);
        EXPECT_EQ(copy.GetQValue(1.0), -1.0) << "a copy starts empty";
        STANDARD_REAL_QDELAYED_LIST target;
        target.PushBack(5.0, 50.0);
        target = history;
        EXPECT_EQ(target.GetQValue(0.0), 50.0) << "the target keeps its own samples";
        EXPECT_FALSE(history == copy);
        EXPECT_TRUE(history != copy);
    }
    // The pool's free list gives back the last sample returned: the history's newest one.
    VHDL_TimeQValue *reused = VHDL_MallocTimeQValue();
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->mTime, 3.0);
    EXPECT_EQ(reused->mValue, 30.0);
    VHDL_FreeTimeQValue(reused);
}

} // namespace
