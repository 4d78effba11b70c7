// A pool of small records handed out and taken back at a high rate during simulation: records
// come from zero-filled blocks of 100 allocated on demand and go back to a free list, never to
// the heap one by one. The record type links its free list through its own mNext.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace STD {

template <typename Record> class VHDL_RecordPool {
public:
    static constexpr size_t kRecordsPerBlock = 100;
    static constexpr size_t kTableGrowth = 100;

    // A table of inSlots block slots and the first block; false when memory ran out. A pool
    // that could not be freed because records are still out stays as it is.
    bool Create(size_t inSlots) {
        Free();
        if (mBlocks != nullptr)
            return true;
        mCapacity = inSlots;
        mBlocks = static_cast<Record **>(calloc(inSlots > 0 ? inSlots : 1, sizeof(Record *)));
        if (mBlocks == nullptr)
            return false;
        mBlocksInUse = 0;
        mHandedOut = 0;
        mFreeList = nullptr;
        return AddBlock();
    }

    // Frees every block and the table, but only when no record is out: a record still in use
    // keeps its block, and the pool stays usable.
    void Free() {
        if (mHandedOut != 0 || mBlocks == nullptr)
            return;
        for (size_t slot = 0; slot < mBlocksInUse; slot++)
            free(mBlocks[slot]);
        free(mBlocks);
        mBlocks = nullptr;
        mBlocksInUse = 0;
        mFreeList = nullptr;
    }

    // A record with a null mNext; its other members keep what its last user stored. Null when
    // memory ran out.
    Record *Take() {
        if (mFreeList == nullptr && !AddBlock())
            return nullptr;
        Record *record = mFreeList;
        mFreeList = record->mNext;
        record->mNext = nullptr;
        mHandedOut++;
        return record;
    }

    void Return(Record *ioRecord) {
        if (mHandedOut > 0)
            mHandedOut--;
        ioRecord->mNext = mFreeList;
        mFreeList = ioRecord;
    }

    size_t BlocksInUse() const { return mBlocksInUse; }
    size_t HandedOut() const { return mHandedOut; }
    size_t Capacity() const { return mCapacity; }

private:
    bool AddBlock() {
        // A pool taken from after it was freed gets a new table of its old capacity.
        if (mBlocks == nullptr || mBlocksInUse == mCapacity) {
            const size_t capacity =
                mBlocks == nullptr && mCapacity > 0 ? mCapacity : mCapacity + kTableGrowth;
            auto **grown = static_cast<Record **>(realloc(mBlocks, capacity * sizeof(Record *)));
            if (grown == nullptr)
                return false;
            for (size_t slot = mBlocks == nullptr ? 0 : mCapacity; slot < capacity; slot++)
                grown[slot] = nullptr;
            mBlocks = grown;
            mCapacity = capacity;
        }
        // A block that cannot be had leaves its slot empty and counted, as the next block goes
        // to the next slot.
        Record *block = static_cast<Record *>(calloc(kRecordsPerBlock, sizeof(Record)));
        mBlocks[mBlocksInUse++] = block;
        if (block == nullptr)
            return false;
        for (size_t n = 0; n + 1 < kRecordsPerBlock; n++)
            block[n].mNext = &block[n + 1];
        block[kRecordsPerBlock - 1].mNext = mFreeList;
        mFreeList = block;
        return true;
    }

    Record **mBlocks = nullptr;
    size_t mCapacity = 0;
    size_t mBlocksInUse = 0;
    size_t mHandedOut = 0;
    Record *mFreeList = nullptr;
};

} // namespace STD
