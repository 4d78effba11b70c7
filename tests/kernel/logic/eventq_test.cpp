// The event queue: pooled events, ordered insertion, periodic events and the run reset.
#include <vector>

#include "harness.h"

namespace {

// Builds short event lists on the queue that the harness resets before each test, then checks how
// links, times and the block count change. Events come from eventq_NewEvent, get a kind and a time
// and enter ahead of the end marker; the tests then unlink, release or reset them and read the
// neighbouring pointers. The tick that the reset puts in is already at the head when a test
// starts.
constexpr double kEventqNs = 1e-9;

class EventQueue : public harness::LogicCircuit {
protected:
    // A one-off event of the kind at the time, inserted before the end marker.
    static T_LogicEvent *append(int32_t inKind, double inTime) {
        T_LogicEvent *event = eventq_NewEvent();
        event->mKind = inKind;
        event->mTime = inTime;
        eventq_Insert(gEventQueue.mEnd, event, 0);
        return event;
    }
};

TEST_F(EventQueue, EventsComeFromBlocksOfAHundredAndAreReused) {
    ASSERT_EQ(gEventQueue.mBlockCount, 1); // the end marker and the tick
    std::vector<T_LogicEvent *> taken;
    // With 2 of the first 100 events in use, 98 are free, so the 99th request has to open the
    // second block.
    for (int i = 0; i < 99; i++)
        taken.push_back(eventq_NewEvent());
    EXPECT_EQ(gEventQueue.mBlockCount, 2);
    eventq_Release(taken.back());
    EXPECT_EQ(eventq_NewEvent(), taken.back());
    EXPECT_EQ(gEventQueue.mBlockCount, 2);
}

TEST_F(EventQueue, APeriodicEventReturnsBeforeTheEventsOfItsNewTime) {
    T_LogicEvent *periodic = append(kEventProcess, 20 * kEventqNs);
    periodic->mPeriod = 10 * kEventqNs;
    T_LogicEvent *following = append(kEventProcess, 25 * kEventqNs);
    T_LogicEvent *same = append(kEventProcess, 30 * kEventqNs);
    // Unlinking moves the event on by one period, 20 ns + 10 ns = 30 ns, and links it in again.
    // The return value is the event that followed the old place, here the one at 25 ns.
    EXPECT_EQ(eventq_Unlink(periodic), following);
    EXPECT_DOUBLE_EQ(periodic->mTime, 30 * kEventqNs);
    EXPECT_EQ(periodic->mNext, same);
    EXPECT_EQ(following->mNext, periodic);
}

TEST_F(EventQueue, UnlinkingTheLastEventEmptiesTheQueue) {
    ASSERT_EQ(gEventQueue.mEmpty, 0);
    EXPECT_EQ(eventq_Unlink(gEventQueue.mHead), gEventQueue.mEnd); // the tick
    EXPECT_EQ(gEventQueue.mEmpty, 1);
}

TEST_F(EventQueue, ListsKeepTheOrderOfArrivalWithinOneTime) {
    T_LogicEvent *first = eventq_NewEvent();
    T_LogicEvent *second = eventq_NewEvent();
    T_LogicEvent *earlier = eventq_NewEvent();
    first->mTime = 5 * kEventqNs;
    second->mTime = 5 * kEventqNs + 1e-17;
    earlier->mTime = 4 * kEventqNs;
    T_LogicEvent *list = nullptr;
    eventq_AddToDriverList(&list, second);
    // The times differ by only 1e-17 s and count as equal, so second stays in front although its
    // time is the later one.
    eventq_AddToDriverList(&list, first);
    eventq_AddToDriverList(&list, earlier);
    EXPECT_EQ(list, earlier);
    EXPECT_EQ(earlier->mNextTransaction, second);
    EXPECT_EQ(second->mNextTransaction, first);
    EXPECT_EQ(eventq_RemoveFromDriverList(&list, second), 1);
    EXPECT_EQ(eventq_RemoveFromDriverList(&list, second), 0);
    EXPECT_EQ(earlier->mNextTransaction, first);
}

TEST_F(EventQueue, ResetTicksThroughAPureLogicTransient) {
    gRunState.mAnalysisKind = kAnalysisTransient;
    gRunState.mStopTime = 1e-6;
    // This event has to be gone after the reset, which leaves the tick alone before the end
    // marker.
    append(kEventProcess, 3 * kEventqNs);
    ASSERT_EQ(eventq_Reset(), 1);
    ASSERT_EQ(gEventQueue.mHead->mKind, kEventProgress);
    EXPECT_EQ(gEventQueue.mCursor, gEventQueue.mHead);
    EXPECT_EQ(gEventQueue.mHead->mNext, gEventQueue.mEnd);
    EXPECT_DOUBLE_EQ(gEventQueue.mHead->mTime, 0.0);
    EXPECT_DOUBLE_EQ(gEventQueue.mHead->mPeriod, 10 * kEventqNs);

    gRunState.mAnalogPart = 1;
    ASSERT_EQ(eventq_Reset(), 1);
    EXPECT_EQ(gEventQueue.mHead->mPeriod, 0.0);
}

TEST_F(EventQueue, ARemovedEventCannotBeRemovedTwice) {
    void *wake = Z3AV_ScheduleProcessEvent(5 * kEventqNs, TIME_REL, this,
                                           harness::hook(+[](void *) -> int16_t { return 1; }), 0,
                                           Z3AV_EVENT_LOGIC);
    ASSERT_NE(wake, nullptr);
    // A successful removal returns the successor. A handle that is no longer queued gives null,
    // and so does the end marker.
    EXPECT_EQ(Z3AV_RemoveEvent(wake), gEventQueue.mEnd);
    EXPECT_EQ(Z3AV_RemoveEvent(wake), nullptr);
    EXPECT_EQ(Z3AV_RemoveEvent(gEventQueue.mEnd), nullptr);
}

} // namespace
