// The small-object pool behind V2K_Malloc: requests of up to 56 bytes come from size classes
// that carve chunks of 4096 blocks; every other request goes to the system heap. The byte in
// front of every block handed out names its size class (255 for a system block), so a release
// needs no size. Blocks are 16-byte aligned, as the objects placed in them need.
#pragma once

#include <cstddef>
#include <cstdint>

#include "verilog_compiler/front_end/allocation.h"

#if defined(__SANITIZE_ADDRESS__)
#define V2K_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define V2K_POOL_SANITIZED 1
#endif
#endif

struct V2K_PoolChunk;

// The links in front of a block taken from the system heap.
struct V2K_SystemBlock {
    V2K_SystemBlock *mPrevious;
    V2K_SystemBlock *mNext;
};

// One payload size N: blocks of N bytes behind a header byte holding N.
class V2K_PoolSizeClass {
public:
    static constexpr int kBlocksPerChunk = 4096;
    static constexpr int kBitmapBytes = kBlocksPerChunk / 8;

    explicit V2K_PoolSizeClass(int inPayloadSize);
    // Gives every chunk back to the system heap.
    ~V2K_PoolSizeClass();
    V2K_PoolSizeClass(const V2K_PoolSizeClass &) = delete;
    V2K_PoolSizeClass &operator=(const V2K_PoolSizeClass &) = delete;

    void *allocate();
    // inHeader is the address of the block's header byte; an address no chunk holds is ignored.
    void free(uint8_t *inHeader);

    int payloadSize() const { return mPayloadSize; }
    // Chunks in the chain; the position of the chunk holding a block (0 is the head), or -1.
    int chunkCount() const;
    int chunkPosition(const void *inBlock) const;

private:
    V2K_PoolChunk *newChunk();
    V2K_PoolChunk *chunkHolding(const uint8_t *inHeader, V2K_PoolChunk **outPrevious) const;

    int mPayloadSize;
    // Distance between the headers of neighbouring blocks.
    size_t mStride;
    V2K_PoolChunk *mChunks = nullptr;
};

class V2K_PoolAllocator : public V2K_Allocator {
public:
    static constexpr int kTableSize = 100;
    static constexpr uint8_t kSystemHeader = 255;

    // The sanitizer builds serve every request from the system heap, so that the sanitizers
    // see each block; the pool still frees them all when it is destroyed.
#ifdef V2K_POOL_SANITIZED
    static constexpr bool kPooledByDefault = false;
#else
    static constexpr bool kPooledByDefault = true;
#endif

    // An empty pool (no classes) that serves classed requests from its chunks when pooled.
    explicit V2K_PoolAllocator(bool inPooled = kPooledByDefault);
    // Every class with its chunks and every system block still held.
    ~V2K_PoolAllocator() override;
    V2K_PoolAllocator(const V2K_PoolAllocator &) = delete;
    V2K_PoolAllocator &operator=(const V2K_PoolAllocator &) = delete;

    // The standard pool: classes of 8 to 40 bytes in steps of 4, 48 and 56.
    static V2K_PoolAllocator *createStandard(bool inPooled = kPooledByDefault);

    // Creates the class of payload size inHigh when its slot is empty, then lets every empty
    // slot from inLow to inHigh - 1 use the class in slot inHigh. The last class assigned.
    V2K_PoolSizeClass *addSizeClass(int inLow, int inHigh);

    void *allocate(size_t inSize) override;
    void free(void *inBlock) override;

    // The class serving a request of that many bytes, or null (system heap).
    V2K_PoolSizeClass *sizeClass(size_t inSize) const;
    int classCount() const {
        return mClassCount;
    }
    size_t systemBlockCount() const {
        return mSystemBlocks;
    }

private:
    void *allocateSystem(size_t inSize);
    void freeSystem(uint8_t *inHeader);

    V2K_PoolSizeClass *mSizeTable[kTableSize] = {};
    V2K_PoolSizeClass *mClasses[kTableSize] = {};
    int mClassCount = 0;
    bool mPooled;
    // System blocks in a ring, so that destroying the pool frees those never released.
    V2K_SystemBlock mSystemRing;
    size_t mSystemBlocks = 0;
};
