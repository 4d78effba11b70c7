// Block pool records; plug-ins only ever see T_BlockPool as an opaque pointer.
#pragma once

#include "korva/pools.h"

struct T_PoolBlock {
    char *mStorage;
    T_PoolBlock *mNext;
};

struct T_BlockPool {
    int16_t mElementSize;
    int16_t mElementsPerBlock;
    int16_t mUsed;
    T_PoolBlock *mNewest;
};

bool pool_AddBlock(T_BlockPool *ioPool, int32_t inElementCount);
void pool_FreeBlocks(T_BlockPool *ioPool);
