// The record pools of the VHDL run time and the walks over dispatcher lists.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "builtin_vhdl/std/pool.h"
#include "std_standard.hpp"

namespace {

// Checks how the run time hands out, reuses and frees its records, and how it walks lists of
// waiting processes. A pool gives records out with Take, gets them back with Return, and frees its
// blocks only when none is out. Waiter arms dispatcher records as a process does at a wait and
// logs each call, so that the order of dispatches and deletions can be compared. The dispatcher
// pack must be set up before the first record is taken.
TEST(RecordPool, TakesComeFromBlocksOfAHundredAndAreReused) {
    STD::VHDL_RecordPool<VHDL_TimeQValue> pool;
    ASSERT_TRUE(pool.Create(10));
    EXPECT_EQ(pool.BlocksInUse(), 1u);
    std::vector<VHDL_TimeQValue *> taken;
    for (int n = 0; n < 250; n++) {
        taken.push_back(pool.Take());
        ASSERT_NE(taken.back(), nullptr);
        EXPECT_EQ(taken.back()->mNext, nullptr);
    }
    EXPECT_EQ(pool.BlocksInUse(), 3u);
    EXPECT_EQ(std::set<VHDL_TimeQValue *>(taken.begin(), taken.end()).size(), 250u);
    taken.back()->mValue = 7.0;
    for (VHDL_TimeQValue *record : taken)
        pool.Return(record);
    std::set<VHDL_TimeQValue *> again;
    for (int n = 0; n < 250; n++)
        again.insert(pool.Take());
    EXPECT_EQ(pool.BlocksInUse(), 3u) << "returned records are taken again";
    EXPECT_EQ(again, std::set<VHDL_TimeQValue *>(taken.begin(), taken.end()));
    EXPECT_EQ(taken.back()->mValue, 7.0) << "a reused record keeps what its last user stored";
    for (VHDL_TimeQValue *record : again)
        pool.Return(record);
    pool.Free();
}

TEST(RecordPool, TheTableGrowsByAHundredSlots) {
    STD::VHDL_RecordPool<VHDL_TimeQValue> pool;
    // The 2 are slots for blocks, not records. The 301 takes below need 4 blocks of a hundred, so
    // the third block enlarges the table once, from 2 slots to 102.
    ASSERT_TRUE(pool.Create(2));
    std::vector<VHDL_TimeQValue *> taken;
    for (int n = 0; n < 301; n++)
        taken.push_back(pool.Take());
    EXPECT_EQ(pool.BlocksInUse(), 4u);
    EXPECT_EQ(pool.Capacity(), 102u);
    for (VHDL_TimeQValue *record : taken)
        pool.Return(record);
    pool.Free();
}

TEST(RecordPool, FreeingWaitsUntilEveryRecordIsBack) {
    STD::VHDL_RecordPool<VHDL_TimeQValue> pool;
    ASSERT_TRUE(pool.Create(10));
    VHDL_TimeQValue *out = pool.Take();
    pool.Free();
    EXPECT_EQ(pool.BlocksInUse(), 1u) << "a record is out: nothing is freed";
    out->mTime = 1.0; // still usable
    // Create succeeds but starts nothing anew: the record taken before still counts as handed out,
    // so it can be returned in the normal way.
    ASSERT_TRUE(pool.Create(10)) << "a pool that stayed is kept";
    EXPECT_EQ(pool.HandedOut(), 1u);
    pool.Return(out);
    pool.Free();
    EXPECT_EQ(pool.BlocksInUse(), 0u);
    VHDL_TimeQValue *after = pool.Take();
    ASSERT_NE(after, nullptr) << "a freed pool taken from gets a new table";
    EXPECT_EQ(pool.Capacity(), 10u);
    pool.Return(after);
    pool.Free();
}

// A process that logs its dispatches and deletions and may arm a new record on a list.
struct Waiter {
    std::string mName;
    // Borrowed from the test, which must keep the log alive as long as a record may still call the
    // waiter.
    std::vector<std::string> *mLog;
    // When set, each dispatch pushes a new record on this list, as a process does that loops back
    // to its wait.
    VHDL_Dispatcher **mRearmOn = nullptr;

    static int16_t Dispatch(void *inInstance) {
        auto *waiter = static_cast<Waiter *>(inInstance);
        waiter->mLog->push_back(waiter->mName);
        if (waiter->mRearmOn != nullptr)
            *waiter->mRearmOn = arm(*waiter, *waiter->mRearmOn);
        return 1;
    }
    static int16_t Delete(void *inInstance) {
        auto *waiter = static_cast<Waiter *>(inInstance);
        waiter->mLog->push_back("delete " + waiter->mName);
        return 1;
    }
    // Pushes an armed record at the head of a list, as generated code does at a wait.
    static VHDL_Dispatcher *arm(Waiter &ioWaiter, VHDL_Dispatcher *inList) {
        // A reused record may hold what its last user stored, so all the fields that the list
        // walks depend on are set here.
        VHDL_Dispatcher *record = VHDL_MallocDispatcher();
        record->mInstance = &ioWaiter;
        record->mDispatch = Dispatch;
        record->mDelete = Delete;
        record->mIsActive = 1;
        record->mNext = inList;
        return record;
    }
};

class DispatcherLists : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(VHDL_MallocDispatcherPack(10), 1); }
    void TearDown() override { VHDL_FreeDispatcherPack(); }
    std::vector<std::string> mLog;
};

TEST_F(DispatcherLists, OnlyArmedRecordsFireAndEveryRecordGoesBack) {
    Waiter a{"a", &mLog}, b{"b", &mLog};
    VHDL_Dispatcher *list = Waiter::arm(b, nullptr);
    // The list runs a, then b, and b is disarmed: it must be passed over without a call, yet its
    // record goes back too.
    list->mIsActive = 0;
    list = Waiter::arm(a, list);
    VHDL_DispatchListLoop(list);
    EXPECT_EQ(mLog, std::vector<std::string>{"a"});
    // Both records are back: the next two takes hand them out again.
    std::set<VHDL_Dispatcher *> next = {VHDL_MallocDispatcher(), VHDL_MallocDispatcher()};
    // The pointer list is only compared by value here, since its record was given back by the
    // loop.
    EXPECT_EQ(next.count(list), 1u);
    for (VHDL_Dispatcher *record : next)
        VHDL_FreeDispatcher(record);
}

TEST_F(DispatcherLists, ARecordArmedDuringTheLoopWaitsForTheNextEvent) {
    Waiter a{"a", &mLog}, b{"b", &mLog};
    VHDL_Dispatcher *signal = nullptr; // the signal's list head
    signal = Waiter::arm(b, signal);
    signal = Waiter::arm(a, signal);
    a.mRearmOn = &signal;
    // The head is emptied before the walk, so that a arms itself on a fresh list. Otherwise its
    // new record would link to records that the walk is giving back.
    VHDL_Dispatcher *running = signal; // the update takes the whole list
    signal = nullptr;
    VHDL_DispatchListLoop(running);
    EXPECT_EQ(mLog, (std::vector<std::string>{"a", "b"}));
    ASSERT_NE(signal, nullptr) << "a armed itself again";
    // Only a has a list to arm itself on, so its new record stands alone.
    EXPECT_EQ(signal->mNext, nullptr);
    a.mRearmOn = nullptr;
    VHDL_DispatchListDelete(signal);
    EXPECT_EQ(mLog, (std::vector<std::string>{"a", "b", "delete a"}));
}

TEST_F(DispatcherLists, DeletionCallsOnlyArmedRecords) {
    Waiter a{"a", &mLog}, b{"b", &mLog};
    // The inner call arms b first and the outer one puts a in front, so list points to the record
    // of a, which is disarmed next.
    VHDL_Dispatcher *list = Waiter::arm(a, Waiter::arm(b, nullptr));
    list->mIsActive = 0;
    VHDL_DispatchListDelete(list);
    EXPECT_EQ(mLog, std::vector<std::string>{"delete b"});
}

} // namespace
