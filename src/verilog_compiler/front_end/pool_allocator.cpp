// The small-object pool: size classes carving chunks, and the system path for the rest.
//
// A chunk is one system block: its bookkeeping, then 4096 blocks of one stride. The payload of
// block i lies at blocks + i * stride (16-byte aligned) and its header byte just before it, in
// the padding of the bookkeeping for block 0 and in the spare tail of block i - 1 for the others.
// A block's header byte is written when the block is handed out, always with the class's size:
// a new chunk's pages are touched only as its blocks are used.
#include "verilog_compiler/front_end/pool_allocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t kAlignment = 16;
// Room in front of a system block's payload: its links, padding, and its header byte last.
constexpr size_t kSystemHeaderSpace = 2 * kAlignment;

constexpr size_t pool_RoundUp(size_t inSize) {
    return (inSize + kAlignment - 1) / kAlignment * kAlignment;
}

void *pool_SystemAllocate(size_t inSize) {
    void *block = aligned_alloc(kAlignment, pool_RoundUp(inSize));
    if (block == nullptr)
        V2K_OutOfMemory();
    return block;
}

} // namespace

struct V2K_PoolChunk {
    int32_t mUsed;
    int32_t mScan;
    uint8_t mBitmap[V2K_PoolSizeClass::kBitmapBytes];
    // The header byte of block 0.
    uint8_t *mBlockArea;
    V2K_PoolChunk *mNext;
};

namespace {

// The bookkeeping and the header byte of block 0, rounded so that block 0's payload is aligned.
constexpr size_t kChunkHeaderSpace = pool_RoundUp(sizeof(V2K_PoolChunk) + 1);

} // namespace

V2K_PoolSizeClass::V2K_PoolSizeClass(int inPayloadSize)
    : mPayloadSize(inPayloadSize), mStride(pool_RoundUp(static_cast<size_t>(inPayloadSize) + 1)) {}

V2K_PoolSizeClass::~V2K_PoolSizeClass() {
    while (mChunks != nullptr) {
        V2K_PoolChunk *next = mChunks->mNext;
        ::free(mChunks);
        mChunks = next;
    }
}

V2K_PoolChunk *V2K_PoolSizeClass::newChunk() {
    auto *chunk = static_cast<V2K_PoolChunk *>(
        pool_SystemAllocate(kChunkHeaderSpace + kBlocksPerChunk * mStride));
    chunk->mUsed = 0;
    chunk->mScan = 0;
    memset(chunk->mBitmap, 0, sizeof chunk->mBitmap);
    chunk->mBlockArea = reinterpret_cast<uint8_t *>(chunk) + kChunkHeaderSpace - 1;
    chunk->mNext = mChunks;
    mChunks = chunk;
    return chunk;
}

void *V2K_PoolSizeClass::allocate() {
    V2K_PoolChunk *chunk = mChunks;
    while (chunk != nullptr && chunk->mUsed == kBlocksPerChunk)
        chunk = chunk->mNext;
    if (chunk == nullptr)
        chunk = newChunk();
    // A chunk with room has a byte with a clear bit; the search wraps to byte 0 once.
    while (chunk->mBitmap[chunk->mScan] == 0xFF)
        chunk->mScan = chunk->mScan + 1 < kBitmapBytes ? chunk->mScan + 1 : 0;
    uint8_t bits = chunk->mBitmap[chunk->mScan];
    int bit = 0;
    while (bits & (1u << bit))
        bit++;
    chunk->mBitmap[chunk->mScan] = static_cast<uint8_t>(bits | (1u << bit));
    chunk->mUsed++;
    size_t block = static_cast<size_t>(chunk->mScan) * 8 + static_cast<size_t>(bit);
    uint8_t *header = chunk->mBlockArea + block * mStride;
    *header = static_cast<uint8_t>(mPayloadSize);
    return header + 1;
}

V2K_PoolChunk *V2K_PoolSizeClass::chunkHolding(const uint8_t *inHeader,
                                               V2K_PoolChunk **outPrevious) const {
    V2K_PoolChunk *previous = nullptr;
    for (V2K_PoolChunk *chunk = mChunks; chunk != nullptr; chunk = chunk->mNext) {
        const uint8_t *first = chunk->mBlockArea;
        const uint8_t *last = first + static_cast<size_t>(kBlocksPerChunk - 1) * mStride;
        if (inHeader >= first && inHeader <= last &&
            static_cast<size_t>(inHeader - first) % mStride == 0) {
            if (outPrevious != nullptr)
                *outPrevious = previous;
            return chunk;
        }
        previous = chunk;
    }
    return nullptr;
}

void V2K_PoolSizeClass::free(uint8_t *inHeader) {
    V2K_PoolChunk *previous = nullptr;
    V2K_PoolChunk *chunk = chunkHolding(inHeader, &previous);
    if (chunk == nullptr)
        return;
    size_t block = static_cast<size_t>(inHeader - chunk->mBlockArea) / mStride;
    uint8_t mask = static_cast<uint8_t>(1u << (block % 8));
    if ((chunk->mBitmap[block / 8] & mask) == 0)
        return;
    chunk->mBitmap[block / 8] = static_cast<uint8_t>(chunk->mBitmap[block / 8] & ~mask);
    chunk->mUsed--;
    if (chunk == mChunks && chunk->mUsed > 0)
        return;
    if (chunk->mUsed == 0 && chunk == mChunks && chunk->mNext == nullptr)
        return;
    // Unlink it: an empty chunk goes back to the system heap, one with room moves to the head
    // so that the next allocation finds it first.
    if (previous != nullptr)
        previous->mNext = chunk->mNext;
    else
        mChunks = chunk->mNext;
    if (chunk->mUsed == 0) {
        ::free(chunk);
        return;
    }
    chunk->mNext = mChunks;
    mChunks = chunk;
}

int V2K_PoolSizeClass::chunkCount() const {
    int count = 0;
    for (V2K_PoolChunk *chunk = mChunks; chunk != nullptr; chunk = chunk->mNext)
        count++;
    return count;
}

int V2K_PoolSizeClass::chunkPosition(const void *inBlock) const {
    V2K_PoolChunk *chunk = chunkHolding(static_cast<const uint8_t *>(inBlock) - 1, nullptr);
    int position = 0;
    for (V2K_PoolChunk *at = mChunks; chunk != nullptr && at != chunk; at = at->mNext)
        position++;
    return chunk != nullptr ? position : -1;
}

V2K_PoolAllocator::V2K_PoolAllocator(bool inPooled) : mPooled(inPooled) {
    mSystemRing.mPrevious = &mSystemRing;
    mSystemRing.mNext = &mSystemRing;
}

V2K_PoolAllocator::~V2K_PoolAllocator() {
    for (int i = 0; i < mClassCount; i++)
        delete mClasses[i];
    while (mSystemRing.mNext != &mSystemRing) {
        V2K_SystemBlock *block = mSystemRing.mNext;
        mSystemRing.mNext = block->mNext;
        ::free(block);
    }
}

V2K_PoolAllocator *V2K_PoolAllocator::createStandard(bool inPooled) {
    auto *pool = new (std::nothrow) V2K_PoolAllocator(inPooled);
    if (pool == nullptr)
        V2K_OutOfMemory();
    static const int kRanges[][2] = {{1, 8},   {9, 12},  {13, 16}, {17, 20}, {21, 24}, {25, 28},
                                     {29, 32}, {33, 36}, {37, 40}, {41, 48}, {49, 56}};
    for (const auto &range : kRanges)
        pool->addSizeClass(range[0], range[1]);
    return pool;
}

V2K_PoolSizeClass *V2K_PoolAllocator::addSizeClass(int inLow, int inHigh) {
    if (inLow > inHigh) {
        int swap = inLow;
        inLow = inHigh;
        inHigh = swap;
    }
    const int kLargestPayload = 56;
    if (inHigh >= 1 && inHigh <= kLargestPayload && mSizeTable[inHigh] == nullptr &&
        mClassCount < kTableSize) {
        auto *sizeClass = new (std::nothrow) V2K_PoolSizeClass(inHigh);
        if (sizeClass == nullptr)
            V2K_OutOfMemory();
        mSizeTable[inHigh] = sizeClass;
        mClasses[mClassCount++] = sizeClass;
    }
    V2K_PoolSizeClass *assigned = inHigh >= 0 && inHigh < kTableSize ? mSizeTable[inHigh] : nullptr;
    for (int size = inLow < 0 ? 0 : inLow; size < inHigh && size < kTableSize; size++)
        if (mSizeTable[size] == nullptr)
            mSizeTable[size] = assigned;
    return assigned;
}

V2K_PoolSizeClass *V2K_PoolAllocator::sizeClass(size_t inSize) const {
    return inSize < kTableSize ? mSizeTable[inSize] : nullptr;
}

void *V2K_PoolAllocator::allocate(size_t inSize) {
    V2K_PoolSizeClass *served = mPooled ? sizeClass(inSize) : nullptr;
    return served != nullptr ? served->allocate() : allocateSystem(inSize);
}

void V2K_PoolAllocator::free(void *inBlock) {
    if (inBlock == nullptr)
        return;
    uint8_t *header = static_cast<uint8_t *>(inBlock) - 1;
    V2K_PoolSizeClass *owner = *header < kTableSize ? mSizeTable[*header] : nullptr;
    if (owner != nullptr)
        owner->free(header);
    else
        freeSystem(header);
}

void *V2K_PoolAllocator::allocateSystem(size_t inSize) {
    if (inSize > SIZE_MAX - kSystemHeaderSpace - kAlignment)
        V2K_OutOfMemory();
    auto *block = static_cast<V2K_SystemBlock *>(pool_SystemAllocate(kSystemHeaderSpace + inSize));
    block->mPrevious = &mSystemRing;
    block->mNext = mSystemRing.mNext;
    mSystemRing.mNext->mPrevious = block;
    mSystemRing.mNext = block;
    mSystemBlocks++;
    uint8_t *payload = reinterpret_cast<uint8_t *>(block) + kSystemHeaderSpace;
    payload[-1] = kSystemHeader;
    return payload;
}

void V2K_PoolAllocator::freeSystem(uint8_t *inHeader) {
    auto *block = reinterpret_cast<V2K_SystemBlock *>(inHeader + 1 - kSystemHeaderSpace);
    block->mPrevious->mNext = block->mNext;
    block->mNext->mPrevious = block->mPrevious;
    mSystemBlocks--;
    ::free(block);
}
