// The choice of the next analog time point: the regular step, landing on a break, halving the
// way to one just beyond the step, merging with one it misses by a sliver, and the logic events
// that are breaks.
#include <gtest/gtest.h>

#include "kernel/core/loaded_circuit.h"
#include "kernel/logic/eventq.h"
#include "kernel/solver/transient.h"

namespace {

constexpr double kHmin = 1e-15;
constexpr double kTimepointT = 1e-9;

class TimePoints : public LoadedCircuit {
protected:
    void SetUp() override {
        LoadedCircuit::SetUp();
        ASSERT_EQ(eventq_Reset(), 1);
        // The reset's progress tick at time 0 is not a logic event of the circuit.
        eventq_Unlink(gEventQueue.mHead);
        T_TransientSettings &t = gCircuit.mTransient;
        t = T_TransientSettings{};
        t.mHmin = kHmin;
        t.mHmax = 10 * kTimepointT;
        t.mTime = kTimepointT;
    }
    void TearDown() override {
        eventq_FreeAll();
        gCircuit.mTransient = T_TransientSettings{};
        LoadedCircuit::TearDown();
    }

    // The next point towards the run-until time: its time, the step and the saved step.
    struct Point {
        double time;
        double step;
        double saved;
    };
    static Point next(double inUntil, double inStep) {
        Point p = {0.0, inStep, 0.0};
        int32_t breakIndex = 0;
        p.time = transient_NextTimePoint(inUntil, &p.step, &p.saved, &breakIndex);
        EXPECT_EQ(breakIndex, -1);
        return p;
    }

    static void queueEvent(int32_t inKind, double inTime) {
        T_LogicEvent *event = eventq_NewEvent();
        ASSERT_NE(event, nullptr);
        event->mKind = inKind;
        event->mTime = inTime;
        eventq_Insert(gEventQueue.mEnd, event, 0);
    }
};

TEST_F(TimePoints, RegularStepsLandingsAndHalves) {
    struct Case {
        double until;
        double step;
        Point expected;
    } cases[] = {
        // Far enough: the regular step, nothing saved.
        {5 * kTimepointT, kTimepointT, {2 * kTimepointT, kTimepointT, -1.0}},
        // The run-until time before the step: landed on, the step saved.
        {1.5 * kTimepointT, kTimepointT, {1.5 * kTimepointT, 0.5 * kTimepointT, kTimepointT}},
        // At the step (a host running to the announced point): the step goes on, none saved.
        {2 * kTimepointT, kTimepointT, {2 * kTimepointT, kTimepointT, -1.0}},
        // A break 0.4 Hmin beyond the point, 3 Hmin away: half of the way first.
        {kTimepointT + 3 * kHmin,
         2.6 * kHmin,
         {kTimepointT + 1.5 * kHmin, 1.5 * kHmin, 2.6 * kHmin}},
        // Less than 2 Hmin away and beyond the step: straight onto it.
        {kTimepointT + 1.5 * kHmin, 1.0 * kHmin, {kTimepointT + 1.5 * kHmin, 1.5 * kHmin, kHmin}},
        // Closer than Hmin: the point is the break, the step Hmin.
        {kTimepointT + 0.5 * kHmin, kTimepointT, {kTimepointT + 0.5 * kHmin, kHmin, kTimepointT}},
        // Missed by 1.2 Hmin, less than a millionth of the step: the point merges with it, and
        // as the run-until time alone it saves no step.
        {6 * kTimepointT + 1.2 * kHmin,
         5 * kTimepointT,
         {6 * kTimepointT + 1.2 * kHmin, 5 * kTimepointT + 1.2 * kHmin, -1.0}},
        // The same gap beyond a step whose millionth is smaller: the regular step.
        {2 * kTimepointT + 1.2 * kHmin, kTimepointT, {2 * kTimepointT, kTimepointT, -1.0}},
    };
    for (const Case &c : cases) {
        Point p = next(c.until, c.step);
        EXPECT_DOUBLE_EQ(p.time, c.expected.time) << c.until;
        // Steps are differences of times near 1 ns: equal to the resolution of those times.
        EXPECT_NEAR(p.step, c.expected.step, 1e-24) << c.until;
        EXPECT_DOUBLE_EQ(p.saved, c.expected.saved) << c.until;
    }
    // The run-until time is no source break: no backward-Euler steps.
    EXPECT_EQ(gCircuit.mTransient.mEulerSteps, 0);
}

// A logic break missed by the same sliver merges as well, but it is a break: the step before
// it is taken again afterwards.
TEST_F(TimePoints, ABreakMergedWithThePointSavesTheStep) {
    const double until = 6 * kTimepointT + 1.2 * kHmin;
    queueEvent(kEventInterfaceTransaction, until);
    Point p = next(10 * kTimepointT, 5 * kTimepointT);
    EXPECT_DOUBLE_EQ(p.time, until);
    EXPECT_DOUBLE_EQ(p.saved, 5 * kTimepointT);
}

TEST_F(TimePoints, TheSecondHalfLandsOnTheBreak) {
    double until = kTimepointT + 3 * kHmin;
    Point first = next(until, 2.6 * kHmin);
    gCircuit.mTransient.mTime = first.time;
    // The loop takes the saved step again.
    Point second = next(until, first.saved);
    EXPECT_DOUBLE_EQ(second.time, until);
    EXPECT_NEAR(second.step, 1.5 * kHmin, 1e-24);
}

TEST_F(TimePoints, LogicEventsAreBreaks) {
    queueEvent(kEventProcess, 2 * kTimepointT);
    queueEvent(kEventInterfaceTransaction, 3 * kTimepointT);
    struct Case {
        int16_t sync;
        double expected;
    } cases[] = {{1, 2 * kTimepointT}, {0, 3 * kTimepointT}};
    for (const Case &c : cases) {
        gCircuit.mTransient.mSync = c.sync;
        int16_t flag = 0;
        int32_t breakIndex = 0;
        EXPECT_DOUBLE_EQ(transient_NextSourceBreak(10 * kTimepointT, &flag, &breakIndex),
                         c.expected);
        EXPECT_EQ(flag, 1);
        gCircuit.mTransient.mEulerSteps = 0;
        Point p = next(10 * kTimepointT, 5 * kTimepointT);
        EXPECT_DOUBLE_EQ(p.time, c.expected);
        // A break raised by the logic side restarts with backward-Euler steps.
        EXPECT_EQ(gCircuit.mTransient.mEulerSteps, 3);
    }
    // Nothing before the run-until time.
    int16_t flag = 0;
    int32_t breakIndex = 0;
    EXPECT_DOUBLE_EQ(transient_NextSourceBreak(1.5 * kTimepointT, &flag, &breakIndex),
                     1.5 * kTimepointT);
    EXPECT_EQ(flag, 0);
}

} // namespace
