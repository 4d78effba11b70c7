// Dispatcher lists as generated Verilog code keeps them on its signal objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korva_api.h"

namespace {

// A process object that records its calls and may remove its own record when dispatched.
struct Process {
    std::string mName;
    std::vector<std::string> *mLog;
    T_Z3AVDispatcher **mList = nullptr; // set: the dispatch removes its own record

    static int16_t Dispatch(void *inInstance) {
        auto *process = static_cast<Process *>(inInstance);
        process->mLog->push_back(process->mName);
        if (process->mList != nullptr)
            Z3AV_RemoveDispatcher(process->mList, process, Dispatch);
        return 1;
    }
    static int16_t Delete(void *inInstance) {
        auto *process = static_cast<Process *>(inInstance);
        process->mLog->push_back("delete " + process->mName);
        return 1;
    }
};

class Dispatchers : public testing::Test {
protected:
    void TearDown() override { Z3AV_FreeDispatcherPack(); }

    std::vector<std::string> mLog;
    T_Z3AVDispatcher *mList = nullptr;

    T_Z3AVDispatcher *add(Process &ioProcess) {
        return Z3AV_AddDispatcher(&mList, &ioProcess, Process::Dispatch, Process::Delete);
    }
};

int listLength(const T_Z3AVDispatcher *inList) {
    int length = 0;
    for (; inList != nullptr; inList = inList->mNext)
        length++;
    return length;
}

TEST_F(Dispatchers, APairIsOnAListOnce) {
    ASSERT_EQ(Z3AV_MallocDispatcherPack(4), 1);
    Process a{"a", &mLog};
    T_Z3AVDispatcher *first = add(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mIsActive, 1);
    EXPECT_EQ(add(a), first);
    EXPECT_EQ(listLength(mList), 1);
    Z3AV_DispatchListDelete(mList);
}

TEST_F(Dispatchers, ALoopGoesOnAfterAProcessRemovesItsOwnRecord) {
    Process a{"a", &mLog, &mList};
    Process b{"b", &mLog};
    add(b);
    add(a); // newest first: a runs first and removes itself
    Z3AV_DispatchListLoop(mList);
    EXPECT_EQ(mLog, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(listLength(mList), 1);
    Z3AV_DispatchListLoop(mList);
    EXPECT_EQ(mLog, (std::vector<std::string>{"a", "b", "b"}));
    Z3AV_DispatchListDelete(mList);
}

TEST_F(Dispatchers, InactiveRecordsAreNeitherDispatchedNorDeleted) {
    Process a{"a", &mLog};
    Process b{"b", &mLog};
    Process c{"c", &mLog};
    add(a);
    add(b)->mIsActive = 0;
    add(c);
    Z3AV_DispatchListLoop(mList);
    Z3AV_RemoveDispatcher(&mList, &c, Process::Dispatch);
    Z3AV_RemoveDispatcher(&mList, &c, Process::Dispatch); // absent: nothing happens
    Z3AV_DispatchListDelete(mList);
    EXPECT_EQ(mLog, (std::vector<std::string>{"c", "a", "delete a"}));
}

TEST_F(Dispatchers, ThePackStaysWhileARecordIsInUse) {
    // No pack call first: the store is made on demand.
    T_Z3AVDispatcher *records[101];
    for (T_Z3AVDispatcher *&record : records) {
        record = Z3AV_MallocDispatcher();
        ASSERT_NE(record, nullptr);
    }
    for (int i = 0; i < 100; i++)
        Z3AV_FreeDispatcher(records[i]);
    Z3AV_FreeDispatcherPack();
    // Still owned by the store: the sanitizer build catches a use after free here.
    records[100]->mIsActive = 1;
    EXPECT_EQ(Z3AV_FreeDispatcher(records[100]), records[100]);
    Z3AV_FreeDispatcherPack();
    T_Z3AVDispatcher *again = Z3AV_MallocDispatcher();
    ASSERT_NE(again, nullptr);
    Z3AV_FreeDispatcher(again);
    EXPECT_EQ(Z3AV_FreeDispatcher(nullptr), nullptr);
}

} // namespace
