// The allocation hooks: the installed allocator, else the system heap.
#include "verilog_compiler/front_end/allocation.h"

#include <cstdlib>
#include <cstring>

#include "verilog_compiler/front_end/console.h"

namespace {

// Owned here: V2K_SetAllocator deletes it when another takes its place.
V2K_Allocator *sAllocator = nullptr;

} // namespace

void V2K_SetAllocator(V2K_Allocator *inAllocator) {
    V2K_Allocator *old = sAllocator;
    // Nothing allocates through the old allocator while it is being destroyed.
    sAllocator = nullptr;
    delete old;
    sAllocator = inAllocator;
}

V2K_Allocator *V2K_GetAllocator() {
    return sAllocator;
}

void *V2K_Malloc(size_t inSize) {
    // malloc may return null for zero bytes, which would be taken for exhaustion, so at least one
    // byte is asked for.
    void *block =
        sAllocator != nullptr ? sAllocator->allocate(inSize) : malloc(inSize > 0 ? inSize : 1);
    if (block == nullptr)
        V2K_OutOfMemory();
    return block;
}

void V2K_Free(void *inBlock) {
    if (inBlock == nullptr)
        return;
    // The allocator installed now gets the block, so a block must be released under the same
    // allocator that supplied it.
    if (sAllocator != nullptr)
        sAllocator->free(inBlock);
    else
        free(inBlock);
}

char *V2K_AllocZeroed(size_t inCount) {
    // The largest size_t would wrap to a request of zero bytes.
    if (inCount + 1 == 0)
        V2K_OutOfMemory();
    auto *text = static_cast<char *>(V2K_Malloc(inCount + 1));
    memset(text, 0, inCount + 1);
    return text;
}

void V2K_OutOfMemory() {
    VERILOG_ReportError("out of memory\n");
    exit(1);
}
