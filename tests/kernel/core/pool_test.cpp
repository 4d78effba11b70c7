/*
 * Checks a pool that hands out zeroed elements of one size from larger blocks and frees them all
 * together with the pool. Blocks are made on demand and linked from the newest back, and requests
 * are served from the newest block only. The tests follow this through the block list and through
 * the addresses returned, including the cases where an array forces a new block.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/core/pool.h"

namespace {

// Compares byte by byte, so it suits any element size; a size of zero counts as all zero.
bool allZero(const void *inMemory, size_t inSize) {
    const auto *bytes = static_cast<const unsigned char *>(inMemory);
    for (size_t i = 0; i < inSize; i++)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Follows the list from the newest block to the oldest, the only way to see when the pool started
// another block.
int blockCount(const T_BlockPool *inPool) {
    int count = 0;
    for (const T_PoolBlock *block = inPool->mNewest; block != nullptr; block = block->mNext)
        count++;
    return count;
}

TEST(BlockPool, CreatingAllocatesNoBlockAndFreeAcceptsNull) {
    T_BlockPool *pool = KORVA_BlockAllocatePool(16, 4, 0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->mNewest, nullptr);
    KORVA_BlockFreePool(pool);
    KORVA_BlockFreePool(nullptr);
    EXPECT_EQ(KORVA_BlockAllocateElement(nullptr), nullptr);
    EXPECT_EQ(KORVA_BlockAllocateElementArray(nullptr, 3), nullptr);
}

TEST(BlockPool, AlignRoundsElementSizeToEight) {
    struct Case {
        // Any row with align 1 rounds up to the next multiple of eight, so 13 becomes 16 and 16
        // stays; with align 0 the size 20 is kept.
        int16_t size, align, expected;
    } cases[] = {{13, 1, 16}, {16, 1, 16}, {1, 1, 8}, {20, 1, 24}, {20, 0, 20}};
    for (const Case &c : cases) {
        T_BlockPool *pool = KORVA_BlockAllocatePool(c.size, 4, c.align);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->mElementSize, c.expected) << "size " << c.size << " align " << c.align;
        KORVA_BlockFreePool(pool);
    }
}

TEST(BlockPool, FourPerBlockThenANewBlock) {
    T_BlockPool *pool = KORVA_BlockAllocatePool(24, 4, 0);
    char *first = static_cast<char *>(KORVA_BlockAllocateElement(pool));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(blockCount(pool), 1);
    for (int i = 1; i < 4; i++) {
        char *element = static_cast<char *>(KORVA_BlockAllocateElement(pool));
        // Elements lie back to back without headers, here at offsets 24, 48 and 72 from the first.
        EXPECT_EQ(element, first + i * 24);
    }
    char *fifth = static_cast<char *>(KORVA_BlockAllocateElement(pool));
    EXPECT_EQ(blockCount(pool), 2);
    EXPECT_EQ(fifth, pool->mNewest->mStorage);
    EXPECT_TRUE(allZero(fifth, 24));
    KORVA_BlockFreePool(pool);
}

TEST(BlockPool, ArraysLargerThanABlockGetTheirOwnBlock) {
    T_BlockPool *pool = KORVA_BlockAllocatePool(8, 4, 0);
    KORVA_BlockAllocateElement(pool);
    // Nine elements exceed the four of a normal block, so the array gets a block sized for it.
    auto *array = static_cast<char *>(KORVA_BlockAllocateElementArray(pool, 9));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(blockCount(pool), 2);
    EXPECT_EQ(array, pool->mNewest->mStorage);
    EXPECT_TRUE(allZero(array, 9 * 8));
    memset(array, 0xff, 9 * 8); // the whole array is ours to write
    // The first block still has three free elements, but it is no longer the newest, and the
    // array's block is full. The element therefore opens a third block.
    KORVA_BlockAllocateElement(pool);
    EXPECT_EQ(blockCount(pool), 3);
    KORVA_BlockFreePool(pool);
}

TEST(BlockPool, AnArrayThatWouldFillTheRestStartsANewBlock) {
    T_BlockPool *pool = KORVA_BlockAllocatePool(8, 10, 0);
    auto *base = static_cast<char *>(KORVA_BlockAllocateElementArray(pool, 6));
    // Six and three make nine of ten, which leaves one element free, so the array stays in the
    // same block.
    auto *three = static_cast<char *>(KORVA_BlockAllocateElementArray(pool, 3));
    EXPECT_EQ(three, base + 6 * 8);
    EXPECT_EQ(blockCount(pool), 1);
    KORVA_BlockFreePool(pool);

    pool = KORVA_BlockAllocatePool(8, 10, 0);
    KORVA_BlockAllocateElementArray(pool, 6);
    // Six and four would fill the block exactly, and that already sends the array to a new block.
    // Single elements differ: they use a block to its last place.
    auto *four = static_cast<char *>(KORVA_BlockAllocateElementArray(pool, 4));
    EXPECT_EQ(blockCount(pool), 2);
    EXPECT_EQ(four, pool->mNewest->mStorage);
    KORVA_BlockFreePool(pool);
}

TEST(BlockPool, EveryElementIsZeroFilled) {
    T_BlockPool *pool = KORVA_BlockAllocatePool(40, 3, 1);
    for (int i = 0; i < 20; i++) {
        auto *element = KORVA_BlockAllocateElement(pool);
        ASSERT_TRUE(allZero(element, 40));
        // Filling the memory with nonzero bytes would expose a later element that overlaps this
        // one or is not cleared. The array lengths run from 1 to 5, so they fall on both sides of
        // the block size of 3.
        memset(element, 0xa5, 40);
        auto *array = KORVA_BlockAllocateElementArray(pool, static_cast<int16_t>(i % 5 + 1));
        ASSERT_TRUE(allZero(array, static_cast<size_t>(i % 5 + 1) * 40));
        memset(array, 0x5a, static_cast<size_t>(i % 5 + 1) * 40);
    }
    KORVA_BlockFreePool(pool);
}

TEST(BlockPool, RefusesSizesItCannotHold) {
    EXPECT_EQ(KORVA_BlockAllocatePool(0, 4, 0), nullptr);
    EXPECT_EQ(KORVA_BlockAllocatePool(8, 0, 0), nullptr);
    // Rounding 32767 up to a multiple of eight gives 32768, one more than a 16-bit signed size can
    // hold.
    EXPECT_EQ(KORVA_BlockAllocatePool(32767, 4, 1), nullptr);
    T_BlockPool *pool = KORVA_BlockAllocatePool(8, 4, 0);
    EXPECT_EQ(KORVA_BlockAllocateElementArray(pool, -1), nullptr);
    KORVA_BlockFreePool(pool);
}

} // namespace
