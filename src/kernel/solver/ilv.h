// The strength intervals that .ILV allows on logic nodes.
#pragma once

#include <cstdint>

constexpr int32_t kIlvStrengthInterval = 8;

struct T_IlvEntry {
    int32_t mNode; // logic signal index
    int32_t mKind;
    int32_t mMinimum;
    int32_t mMaximum;
};

// A new zeroed entry, null (after the out-of-memory dialog) when the table cannot grow.
T_IlvEntry *ilv_NewEntry();
int32_t ilv_GetCount();
T_IlvEntry *ilv_GetEntry(int32_t inIndex);
void ilv_FreeAll();
