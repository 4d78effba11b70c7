/* Block pools: fixed-size, zero-filled elements, freed all at once with their pool. */
#ifndef KORVA_POOLS_H
#define KORVA_POOLS_H

#include <stdint.h>

#include "korva_export.h"

typedef struct T_BlockPool T_BlockPool;

KORVA_EXPORT T_BlockPool *KORVA_BlockAllocatePool(int16_t inElementSize, int16_t inElementsPerBlock,
                                                  int16_t inAlign);
KORVA_EXPORT void *KORVA_BlockAllocateElement(T_BlockPool *ioPool);
KORVA_EXPORT void *KORVA_BlockAllocateElementArray(T_BlockPool *ioPool, int16_t inCount);
KORVA_EXPORT void KORVA_BlockFreePool(T_BlockPool *ioPool);

#endif
