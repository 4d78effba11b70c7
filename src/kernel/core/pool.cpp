// Block pools. Elements are never freed one by one, so allocation is a bump of a counter
// in the newest block; what a block has left when a larger request arrives is abandoned.
#include "kernel/core/pool.h"

#include <algorithm>
#include <cstdlib>

bool pool_AddBlock(T_BlockPool *ioPool, int32_t inElementCount) {
    auto *block = static_cast<T_PoolBlock *>(calloc(1, sizeof(T_PoolBlock)));
    if (block == nullptr)
        return false;
    block->mStorage =
        static_cast<char *>(calloc(static_cast<size_t>(inElementCount), ioPool->mElementSize));
    if (block->mStorage == nullptr) {
        free(block);
        return false;
    }
    block->mNext = ioPool->mNewest;
    ioPool->mNewest = block;
    ioPool->mUsed = 0;
    return true;
}

void pool_FreeBlocks(T_BlockPool *ioPool) {
    while (ioPool->mNewest != nullptr) {
        T_PoolBlock *older = ioPool->mNewest->mNext;
        free(ioPool->mNewest->mStorage);
        free(ioPool->mNewest);
        ioPool->mNewest = older;
    }
}

T_BlockPool *KORVA_BlockAllocatePool(int16_t inElementSize,
                                     int16_t inElementsPerBlock, int16_t inAlign) {
    int32_t size = inElementSize;
    if (inAlign != 0 && size % 8 != 0)
        size += 8 - size % 8;
    if (size <= 0 || size > INT16_MAX || inElementsPerBlock <= 0)
        return nullptr;
    auto *pool = static_cast<T_BlockPool *>(calloc(1, sizeof(T_BlockPool)));
    if (pool == nullptr)
        return nullptr;
    pool->mElementSize = static_cast<int16_t>(size);
    pool->mElementsPerBlock = inElementsPerBlock;
    return pool;
}

void *KORVA_BlockAllocateElement(T_BlockPool *ioPool) {
    if (ioPool == nullptr)
        return nullptr;
    if (ioPool->mNewest == nullptr || ioPool->mUsed >= ioPool->mElementsPerBlock) {
        if (!pool_AddBlock(ioPool, ioPool->mElementsPerBlock))
            return nullptr;
    }
    ioPool->mUsed++;
    return ioPool->mNewest->mStorage + static_cast<size_t>(ioPool->mUsed - 1) * ioPool->mElementSize;
}

void *KORVA_BlockAllocateElementArray(T_BlockPool *ioPool, int16_t inCount) {
    if (ioPool == nullptr || inCount < 0)
        return nullptr;
    // An array that would exactly fill the rest of the block also starts a new one; a block
    // made for a long array is full at once, so the next request starts another.
    if (ioPool->mNewest == nullptr || ioPool->mUsed + inCount >= ioPool->mElementsPerBlock) {
        if (!pool_AddBlock(ioPool, std::max(inCount, ioPool->mElementsPerBlock)))
            return nullptr;
    }
    ioPool->mUsed = static_cast<int16_t>(ioPool->mUsed + inCount);
    return ioPool->mNewest->mStorage +
           static_cast<size_t>(ioPool->mUsed - inCount) * ioPool->mElementSize;
}

void KORVA_BlockFreePool(T_BlockPool *ioPool) {
    if (ioPool == nullptr)
        return;
    pool_FreeBlocks(ioPool);
    free(ioPool);
}
