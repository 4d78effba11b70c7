// The small-object pool: size classes, chunk chains, the bitmap search and the system path.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "verilog_compiler/front_end/pool_allocator.h"

namespace {

uint8_t header(const void *inBlock) {
    return static_cast<const uint8_t *>(inBlock)[-1];
}

// The tables hold in every build: the pool is made pooled explicitly.
std::unique_ptr<V2K_PoolAllocator> standardPool() {
    return std::unique_ptr<V2K_PoolAllocator>(V2K_PoolAllocator::createStandard(true));
}

TEST(V2KPoolAllocator, RequestSizesMapToTheirClasses) {
    auto pool = standardPool();
    EXPECT_EQ(pool->classCount(), 11);
    struct Case {
        size_t mRequest;
        int mPayload; // 0: the system heap
    };
    for (const Case &test : std::vector<Case>{{1, 8},
                                              {5, 8},
                                              {8, 8},
                                              {9, 12},
                                              {37, 40},
                                              {40, 40},
                                              {41, 48},
                                              {49, 56},
                                              {56, 56},
                                              {0, 0},
                                              {57, 0},
                                              {99, 0},
                                              {100, 0}}) {
        V2K_PoolSizeClass *served = pool->sizeClass(test.mRequest);
        EXPECT_EQ(served != nullptr ? served->payloadSize() : 0, test.mPayload) << test.mRequest;
        void *block = pool->allocate(test.mRequest);
        EXPECT_EQ(header(block), test.mPayload != 0 ? test.mPayload : 255) << test.mRequest;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << test.mRequest;
        memset(block, 0xA5, test.mRequest);
        EXPECT_EQ(pool->systemBlockCount(), test.mPayload != 0 ? 0u : 1u);
        pool->free(block);
        EXPECT_EQ(pool->systemBlockCount(), 0u);
    }
}

TEST(V2KPoolAllocator, AClassSlotThatIsTakenIsShared) {
    V2K_PoolAllocator pool(true);
    V2K_PoolSizeClass *eight = pool.addSizeClass(8, 8);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(pool.addSizeClass(1, 8), eight);
    EXPECT_EQ(pool.classCount(), 1);
    EXPECT_EQ(pool.sizeClass(1), eight);
    EXPECT_EQ(pool.sizeClass(7), eight);
    EXPECT_EQ(pool.sizeClass(0), nullptr);
    EXPECT_EQ(pool.sizeClass(9), nullptr);
    // Payloads above 56 are never pooled.
    EXPECT_EQ(pool.addSizeClass(57, 60), nullptr);
    EXPECT_EQ(pool.classCount(), 1);
}

TEST(V2KPoolAllocator, ChunksOpenAtTheHeadAndGoBackWhenEmpty) {
    auto pool = standardPool();
    V2K_PoolSizeClass *eight = pool->sizeClass(8);
    std::vector<void *> blocks;
    for (int i = 0; i < 4097; i++)
        blocks.push_back(pool->allocate(8));
    EXPECT_EQ(eight->chunkCount(), 2);
    EXPECT_EQ(eight->chunkPosition(blocks[4096]), 0);
    EXPECT_EQ(eight->chunkPosition(blocks[0]), 1);

    // A release in a chunk behind the head moves that chunk to the head, and the next
    // allocation takes the freed block.
    pool->free(blocks[10]);
    EXPECT_EQ(eight->chunkPosition(blocks[0]), 0);
    EXPECT_EQ(pool->allocate(8), blocks[10]);

    // The second chunk goes back once empty; the last one stays.
    pool->free(blocks[4096]);
    EXPECT_EQ(eight->chunkCount(), 1);
    for (int i = 0; i < 4096; i++)
        pool->free(blocks[static_cast<size_t>(i)]);
    EXPECT_EQ(eight->chunkCount(), 1);
    EXPECT_EQ(eight->chunkPosition(blocks[0]), 0);
}

TEST(V2KPoolAllocator, TheBitmapSearchGoesOnFromItsPositionBeforeWrapping) {
    auto pool = standardPool();
    std::vector<void *> blocks;
    // Bytes 0 to 10 of the bitmap full: the search stands on byte 10.
    for (int i = 0; i < 88; i++)
        blocks.push_back(pool->allocate(16));
    pool->free(blocks[3]);
    void *next = pool->allocate(16);
    EXPECT_NE(next, blocks[3]);
    EXPECT_EQ(static_cast<char *>(next) - static_cast<char *>(blocks[87]),
              static_cast<char *>(blocks[87]) - static_cast<char *>(blocks[86]));
    // The rest of the bitmap is used up before byte 0 is searched again.
    void *last = nullptr;
    for (int i = 89; i < 4096; i++)
        last = pool->allocate(16);
    EXPECT_NE(last, blocks[3]);
    EXPECT_EQ(pool->allocate(16), blocks[3]);
    EXPECT_EQ(pool->sizeClass(16)->chunkCount(), 1);
}

TEST(V2KPoolAllocator, FreesOfForeignOrRepeatedBlocksChangeNothing) {
    auto pool = standardPool();
    V2K_PoolSizeClass *twelve = pool->sizeClass(12);
    void *first = pool->allocate(12);
    void *second = pool->allocate(12);
    // A header naming the class on an address no chunk holds.
    alignas(16) uint8_t foreign[32] = {};
    foreign[15] = 12;
    pool->free(foreign + 16);
    pool->free(first);
    pool->free(first);
    EXPECT_EQ(twelve->chunkCount(), 1);
    EXPECT_EQ(pool->allocate(12), first);
    EXPECT_NE(pool->allocate(12), second);
}

TEST(V2KPoolAllocator, DestroyingThePoolReleasesWhatWasNotFreed) {
    // Run under the sanitizers, this shows that nothing is lost.
    for (bool pooled : {true, false}) {
        V2K_PoolAllocator *pool = V2K_PoolAllocator::createStandard(pooled);
        for (size_t size = 0; size < 120; size++)
            memset(pool->allocate(size), 1, size);
        EXPECT_EQ(pool->systemBlockCount(), pooled ? 64u : 120u);
        delete pool;
    }
}

TEST(V2KPoolAllocator, UnpooledServesEveryRequestFromTheSystem) {
    std::unique_ptr<V2K_PoolAllocator> pool(V2K_PoolAllocator::createStandard(false));
    void *block = pool->allocate(5);
    EXPECT_EQ(header(block), 255);
    EXPECT_EQ(pool->sizeClass(5)->chunkCount(), 0);
    pool->free(block);
    EXPECT_EQ(pool->systemBlockCount(), 0u);
}

} // namespace
