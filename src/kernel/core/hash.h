// String hash table records.
#pragma once

#include <cstdarg>

#include "korva/hash.h"
#include "korva/pools.h"

// Links the entries of a bucket through mNext and keeps each full hash, so that growing the table
// needs no rehashing. mData must stay the last field, because tables without data allocate entries
// only up to its offset.
struct T_HashEntry {
    T_HashEntry *mNext;
    uint32_t mHash;
    char *mKey;
    int32_t mData; // present only in tables with data
};

struct T_HashTable {
    T_BlockPool *mEntryPool;
    T_BlockPool *mKeyStore;
    int32_t mDefaultData;
    T_HashEntry **mBuckets;
    int16_t mCaseSensitive;
    int16_t mWithData;
    uint32_t mBucketCount;
    uint32_t mEntryCount;
};

uint32_t hash_ComputeKey(const char *inKey, int16_t inCaseSensitive, int16_t *outLength,
                         uint32_t inSeed);
T_HashEntry *hash_Lookup(T_HashTable *ioTable, bool inInsert, int16_t *outFound,
                         const char *inFormat, va_list inArgs) KORVA_PRINTF(4, 0);
void hash_Resize(T_HashTable *ioTable, uint32_t inBucketCount);
