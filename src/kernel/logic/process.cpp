// Process registration and the kernel-wide store of dispatcher records, from which compiled
// code builds the sensitivity lists of its objects.
#include "kernel/logic/process.h"

#include <cstdlib>

#include "kernel/core/circuit.h"
#include "kernel/logic/signal.h"
#include "korva/messages.h"

namespace {

// Links processes to signals and hands out dispatcher records from one kernel-wide store. Records
// are allocated in blocks and chained through mNext, which serves as the link of the free list
// while a record is unused and as the link of a sensitivity list while it is in use.
// Z3AV_AddDispatcher takes a record from the free list and puts it at the head of the caller's
// list; removal or deletion gives it back. The dispatch loop then calls the active records of such
// a list.
constexpr int32_t kDispatchersPerBlock = 100;
constexpr int32_t kSlotChunk = 100;

struct T_DispatcherStore {
    T_Z3AVDispatcher **mBlocks;
    // Counted in block pointers, not in records: 3 slots have room for 3 blocks, that is 300
    // records.
    int32_t mCapacity;
    int32_t mBlockCount;
    T_Z3AVDispatcher *mFreeList;
    // Records handed out and not yet returned; the store can be freed while this is 0.
    int32_t mInUse;
};

T_DispatcherStore sStore;

// Chains a new zeroed block of records; null when memory is exhausted.
T_Z3AVDispatcher *newBlock() {
    auto *block =
        static_cast<T_Z3AVDispatcher *>(calloc(kDispatchersPerBlock, sizeof(T_Z3AVDispatcher)));
    if (block == nullptr)
        return nullptr;
    // Stops one short of the end, so record 98 points to record 99, whose mNext stays null from
    // calloc and ends the free list.
    for (int32_t i = 0; i + 1 < kDispatchersPerBlock; i++)
        block[i].mNext = &block[i + 1];
    return block;
}

// Also serves a store that was not prepared: realloc of a null table allocates one. The old table
// and capacity stay valid when memory runs out, since the store is updated after the realloc has
// succeeded.
bool growTable() {
    const int32_t capacity = sStore.mCapacity + kSlotChunk;
    auto **blocks = static_cast<T_Z3AVDispatcher **>(
        realloc(sStore.mBlocks, static_cast<size_t>(capacity) * sizeof(T_Z3AVDispatcher *)));
    if (blocks == nullptr)
        return false;
    for (int32_t i = sStore.mCapacity; i < capacity; i++)
        blocks[i] = nullptr;
    sStore.mBlocks = blocks;
    sStore.mCapacity = capacity;
    return true;
}

T_Z3AVDispatcher *findDispatcher(T_Z3AVDispatcher *inList, T_Z3AVHandle inInstance,
                                 T_Z3AVCbHandle inDispatch) {
    for (T_Z3AVDispatcher *record = inList; record != nullptr; record = record->mNext) {
        if (record->mInstance == inInstance && record->mDispatch == inDispatch)
            return record;
    }
    return nullptr;
}

} // namespace

// Returns 1 when the process is linked to the signal, 0 otherwise. New processes go to the head of
// the list, so the last one registered comes first.
int16_t Z3AV_InstantiateProcess(T_Z3AVSigIndex inSignal, T_Z3AVHandle inInstance,
                                T_Z3AVCbHandle inCode) {
    T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr) {
        KORVA_Error("unable to instantiate process (uninstantiated signal)\n");
        return 0;
    }
    if (inInstance == nullptr || inCode == nullptr)
        return 0;
    auto *process =
        static_cast<T_LogicProcess *>(KORVA_BlockAllocateElement(gCircuit.mProcessPool));
    if (process == nullptr) {
        KORVA_Error("unable to instantiate process (out of memory)\n");
        return 0;
    }
    process->mInstance = inInstance;
    process->mCode = inCode;
    process->mNext = signal->mProcesses;
    signal->mProcesses = process;
    gLogicCounters.mProcesses++;
    return 1;
}

// Counts by language, apart from mProcesses, which Z3AV_InstantiateProcess counts. Another
// language is accepted without being counted.
int16_t Z3AV_ProcessCount(int16_t inLanguage) {
    if (inLanguage == LANG_VERILOG)
        gLogicCounters.mVerilogProcesses++;
    else if (inLanguage == LANG_VHDL)
        gLogicCounters.mVhdlProcesses++;
    return 1;
}

// Allocates room for inSlots block pointers but just the first block; later blocks come from
// Z3AV_MallocDispatcher as the free list runs out. A count below 1 is taken as 1, because slot 0
// is filled at once.
int16_t Z3AV_MallocDispatcherPack(int32_t inSlots) {
    // A prepared store keeps its records: some may be in use.
    if (sStore.mBlocks != nullptr)
        return 1;
    const int32_t slots = inSlots > 0 ? inSlots : 1;
    sStore.mBlocks = static_cast<T_Z3AVDispatcher **>(
        calloc(static_cast<size_t>(slots), sizeof(T_Z3AVDispatcher *)));
    T_Z3AVDispatcher *block = sStore.mBlocks != nullptr ? newBlock() : nullptr;
    if (block == nullptr) {
        free(sStore.mBlocks);
        sStore = {};
        return 0;
    }
    sStore.mCapacity = slots;
    sStore.mBlocks[0] = block;
    sStore.mBlockCount = 1;
    sStore.mFreeList = block;
    sStore.mInUse = 0;
    return 1;
}

// Does nothing while a record is in use, since sensitivity lists still point into the blocks.
void Z3AV_FreeDispatcherPack() {
    if (sStore.mInUse != 0)
        return;
    for (int32_t i = 0; i < sStore.mBlockCount; i++)
        free(sStore.mBlocks[i]);
    free(sStore.mBlocks);
    sStore = {};
}

T_Z3AVDispatcher *Z3AV_MallocDispatcher() {
    if (sStore.mFreeList == nullptr) {
        // On an unprepared store both numbers are 0, so the table first grows to 100 slots and the
        // new block lands in slot 0.
        if (sStore.mBlockCount == sStore.mCapacity && !growTable())
            return nullptr;
        T_Z3AVDispatcher *block = newBlock();
        if (block == nullptr)
            return nullptr;
        sStore.mBlocks[sStore.mBlockCount++] = block;
        sStore.mFreeList = block;
    }
    T_Z3AVDispatcher *record = sStore.mFreeList;
    sStore.mFreeList = record->mNext;
    // Cuts the record off the free list. Its other fields are not cleared and may hold values of
    // an earlier use, so the caller has to fill them.
    record->mNext = nullptr;
    sStore.mInUse++;
    return record;
}

// The record must already be off its sensitivity list, because mNext is overwritten here with the
// free-list link.
T_Z3AVDispatcher *Z3AV_FreeDispatcher(T_Z3AVDispatcher *ioRecord) {
    if (ioRecord == nullptr)
        return nullptr;
    sStore.mInUse--;
    ioRecord->mNext = sStore.mFreeList;
    sStore.mFreeList = ioRecord;
    return ioRecord;
}

T_Z3AVDispatcher *Z3AV_AddDispatcher(T_Z3AVDispatcher **ioList, T_Z3AVHandle inInstance,
                                     T_Z3AVCbHandle inDispatch, T_Z3AVCbHandle inDelete) {
    if (ioList == nullptr)
        return nullptr;
    // One record per pair of instance and dispatch routine: a repeated request returns the
    // existing one as it is, ignoring inDelete and leaving mIsActive alone.
    if (T_Z3AVDispatcher *existing = findDispatcher(*ioList, inInstance, inDispatch))
        return existing;
    T_Z3AVDispatcher *record = Z3AV_MallocDispatcher();
    if (record == nullptr)
        return nullptr;
    record->mInstance = inInstance;
    record->mDispatch = inDispatch;
    record->mDelete = inDelete;
    record->mIsActive = 1;
    record->mNext = *ioList;
    *ioList = record;
    return record;
}

void Z3AV_RemoveDispatcher(T_Z3AVDispatcher **ioList, T_Z3AVHandle inInstance,
                           T_Z3AVCbHandle inDispatch) {
    if (ioList == nullptr)
        return;
    // Walks the addresses of the links rather than the records, so that removing the head updates
    // the caller's list pointer in the same way as removing a later record.
    for (T_Z3AVDispatcher **link = ioList; *link != nullptr; link = &(*link)->mNext) {
        T_Z3AVDispatcher *record = *link;
        if (record->mInstance == inInstance && record->mDispatch == inDispatch) {
            *link = record->mNext;
            Z3AV_FreeDispatcher(record);
            return;
        }
    }
}

void Z3AV_DispatchListLoop(T_Z3AVDispatcher *inList) {
    for (T_Z3AVDispatcher *record = inList; record != nullptr;) {
        T_Z3AVDispatcher *next = record->mNext; // the process may remove its own record
        if (record->mIsActive && record->mDispatch != nullptr)
            record->mDispatch(record->mInstance);
        record = next;
    }
}

// Returns the whole list to the store. The caller's head pointer is passed by value and still
// points to a returned record afterwards, so the caller must drop it.
void Z3AV_DispatchListDelete(T_Z3AVDispatcher *inList) {
    for (T_Z3AVDispatcher *record = inList; record != nullptr;) {
        T_Z3AVDispatcher *next = record->mNext;
        if (record->mIsActive) {
            // Cleared before the call, so that mDelete already finds its record inactive. An
            // inactive record skips mDelete but still goes back to the store.
            record->mIsActive = 0;
            if (record->mDelete != nullptr)
                record->mDelete(record->mInstance);
        }
        Z3AV_FreeDispatcher(record);
        record = next;
    }
}
