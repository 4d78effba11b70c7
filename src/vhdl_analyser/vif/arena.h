// The per-process arena that holds every object an intermediate-form word can name: pages,
// unit records, volatile chunks, texts and 8-byte values. A reference is the 32-bit byte
// offset of an object from the arena's base, so nodes keep 32-bit words on every platform;
// 0 is never handed out and stands for the null node, the empty list and the list end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

using vifRef = uint32_t;
using vifNode = vifRef;
using vifList = vifRef;

constexpr vifNode kVifNullNode = 0;
constexpr vifList kVifEmptyList = 0;
constexpr vifRef kVifListEnd = 0;

extern uint8_t *gVifArenaBase;

inline uint32_t *vif_Words(vifRef inRef) {
    return reinterpret_cast<uint32_t *>(gVifArenaBase + inRef);
}
inline uint32_t &vif_Word(vifRef inRef, int inIndex) {
    return vif_Words(inRef)[inIndex];
}
inline char *vif_Text(vifRef inRef) {
    return reinterpret_cast<char *>(gVifArenaBase + inRef);
}
inline int64_t vif_ReadInt64(vifRef inRef) {
    int64_t value;
    memcpy(&value, gVifArenaBase + inRef, sizeof value);
    return value;
}
inline double vif_ReadDouble(vifRef inRef) {
    double value;
    memcpy(&value, gVifArenaBase + inRef, sizeof value);
    return value;
}

// A block of at least the bytes, 8-byte aligned, or 0 when the arena is exhausted.
vifRef arena_Allocate(size_t inBytes);
// Gives a block back; 0 is ignored.
void arena_Free(vifRef inRef);
