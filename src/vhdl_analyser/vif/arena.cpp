// The arena reserves 4 GiB of address space once and makes it usable as its top grows; freed
// blocks are kept by offset and merged with free neighbours, so pages and chunks of a long
// session reuse the same space.
#include "vhdl_analyser/vif/arena.h"

#include <sys/mman.h>

#include <map>

uint8_t *gVifArenaBase = nullptr;

namespace {

constexpr uint64_t kArenaSpan = uint64_t(1) << 32;
constexpr uint64_t kArenaCommitStep = uint64_t(64) << 20;
// The first page stays inaccessible, so that reference 0 is never an object.
constexpr uint64_t kArenaFirst = 4096;
constexpr uint64_t kArenaHeader = 8;

uint64_t gArenaTop = kArenaFirst;
uint64_t gArenaCommitted = 0;
std::map<uint64_t, uint64_t> gArenaFree; // offset -> bytes, headers included

bool arena_Reserve() {
    if (gVifArenaBase != nullptr)
        return true;
    void *base =
        mmap(nullptr, kArenaSpan, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED)
        return false;
    gVifArenaBase = static_cast<uint8_t *>(base);
    // Large pages where the system offers them: a long analysis touches its arena page by page,
    // and each small page is one fault.
    madvise(base, kArenaSpan, MADV_HUGEPAGE);
    return true;
}

bool arena_Commit(uint64_t inEnd) {
    if (inEnd <= gArenaCommitted)
        return true;
    uint64_t end = (inEnd + kArenaCommitStep - 1) / kArenaCommitStep * kArenaCommitStep;
    if (end > kArenaSpan)
        end = kArenaSpan;
    if (mprotect(gVifArenaBase + gArenaCommitted, end - gArenaCommitted, PROT_READ | PROT_WRITE) !=
        0)
        return false;
    gArenaCommitted = end;
    return true;
}

} // namespace

vifRef arena_Allocate(size_t inBytes) {
    if (!arena_Reserve() || inBytes > kArenaSpan)
        return 0;
    uint64_t bytes = (uint64_t(inBytes) + kArenaHeader + 7) / 8 * 8;
    uint64_t start = 0;
    for (auto block = gArenaFree.begin(); block != gArenaFree.end(); ++block) {
        if (block->second < bytes)
            continue;
        start = block->first;
        uint64_t rest = block->second - bytes;
        gArenaFree.erase(block);
        if (rest >= 2 * kArenaHeader)
            gArenaFree[start + bytes] = rest;
        else
            bytes += rest;
        break;
    }
    if (start == 0) {
        if (gArenaTop + bytes > kArenaSpan || !arena_Commit(gArenaTop + bytes))
            return 0;
        start = gArenaTop;
        gArenaTop += bytes;
    }
    uint64_t size = bytes;
    memcpy(gVifArenaBase + start, &size, sizeof size);
    return static_cast<vifRef>(start + kArenaHeader);
}

void arena_Free(vifRef inRef) {
    if (inRef == 0)
        return;
    uint64_t start = inRef - kArenaHeader;
    uint64_t bytes;
    memcpy(&bytes, gVifArenaBase + start, sizeof bytes);
    auto next = gArenaFree.lower_bound(start);
    if (next != gArenaFree.end() && next->first == start + bytes) {
        bytes += next->second;
        next = gArenaFree.erase(next);
    }
    if (next != gArenaFree.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second == start) {
            start = previous->first;
            bytes += previous->second;
            gArenaFree.erase(previous);
        }
    }
    if (start + bytes == gArenaTop) {
        gArenaTop = start;
        return;
    }
    gArenaFree[start] = bytes;
}
