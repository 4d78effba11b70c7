// .MAP mappings: sub-circuit instances whose names match a pattern and that call a given
// sub-circuit type take the definition of a mapped library file instead. And the .ILV
// directive, which bounds the driver strengths allowed on logic nodes.
#pragma once

#include <cstdint>

int16_t directive_Map(const char *inLine);
// Adds a mapping, or replaces the latest one of the same type whose pattern matches the new
// pattern, and reads the mapped file when no definition came from it yet; 0 only when memory
// is exhausted.
int16_t map_Add(const char *inPattern, const char *inModelFile, const char *inType);
// The latest mapping for an instance of that type, -1 when none applies.
int32_t map_Find(const char *inInstance, const char *inType);
void map_MarkUsed(int32_t inIndex);
const char *map_GetModelFile(int32_t inIndex);
// Reads the sub-circuit of a mapped library file; 1 when it was read.
int16_t map_LoadLibrary(const char *inPath);
// The mapping summary of the load report.
void map_PrintMappings();
void map_Reset();
void map_FreeAll();

// .ILV: 1, or 0 on a syntax error.
int16_t directive_Ilv(const char *inLine);

// The kind of a strength check that bounds the driver strengths of a node (.ILV).
constexpr int32_t kStrengthInterval = 8;

// One strength interval allowed on a logic node.
struct T_StrengthCheck {
    int32_t mSignal;
    int32_t mKind;
    int32_t mMinimum;
    int32_t mMaximum;
};

// A new zeroed entry, null after the out-of-memory error.
T_StrengthCheck *ilv_NewEntry();
int32_t ilv_GetCount();
// The entry at that position, null outside the list.
T_StrengthCheck *ilv_GetEntry(int32_t inIndex);
void ilv_FreeAll();
