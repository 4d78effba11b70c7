// The matching-device registry of the loaded circuit, created and freed with its tables.
#pragma once

#include <cstdint>

#include "korva/matching.h"
#include "korva/pools.h"

struct T_MatchingEntry {
    int16_t mDeviceKind;
    int32_t mDeviceIndex;
};

struct T_MatchingRegistry {
    T_BlockPool *mEntryPool;
    int16_t mGrowBy;
    T_MatchingEntry **mEntries; // slots from mCount on are null
    int32_t mCapacity;
    int32_t mCount;
};

extern T_MatchingRegistry *gMatchingRegistry;

int16_t matching_CreateRegistry();
void matching_FreeRegistry();
