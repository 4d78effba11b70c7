// String hash tables: FNV-1 over the (upper-cased) key, chained buckets with move-to-front,
// keys and entries carved from block pools so that an insertion rarely touches the heap.
#include "kernel/core/hash.h"

#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Turns a printf-style key into a stable stored string with an optional 32-bit value. The public
// functions come in pairs: the variadic form wraps its arguments and calls the va_list form, which
// goes through hash_Lookup. That function formats the key into the shared static buffer, hashes
// it, walks one bucket chain and, if asked, inserts. Only the HashString pair inserts; setting
// data needs a key that is already there. Since all tables share the buffer, two lookups must not
// run at the same time.
constexpr uint32_t kFnvOffsetBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
constexpr uint32_t kInitialBuckets = 64;
// Average chain length that triggers growth: 64 buckets take 5 * 64 = 320 entries, and the 321st
// insertion doubles them to 128.
constexpr uint32_t kEntriesPerBucket = 5;
constexpr int16_t kEntriesPerBlock = 1024;
constexpr int16_t kDefaultKeyChunk = 10240;

// One formatting buffer for every table: keys are formatted, looked up and copied at once.
constexpr int kKeyBufferSize = 8096;
char sKeyBuffer[kKeyBufferSize];

// Stored keys of a case-insensitive table are in upper case while the key in the buffer is as
// typed, so the comparison has to ignore case there.
bool keysEqual(const T_HashTable *inTable, const char *inStored, const char *inKey) {
    return inTable->mCaseSensitive ? strcmp(inStored, inKey) == 0
                                   : strcasecmp(inStored, inKey) == 0;
}

} // namespace

// Folds case exactly when the table ignores it, so that "abc" and "ABC" land in the same bucket.
// The length is counted in the same pass to spare the caller a strlen. An empty key hashes to
// inSeed itself.
uint32_t hash_ComputeKey(const char *inKey, int16_t inCaseSensitive, int16_t *outLength,
                         uint32_t inSeed) {
    uint32_t hash = inSeed;
    int16_t length = 0;
    for (const char *p = inKey; *p != '\0'; p++, length++) {
        auto c = static_cast<unsigned char>(*p);
        if (!inCaseSensitive)
            c = static_cast<unsigned char>(toupper(c));
        hash = (hash * kFnvPrime) ^ c;
    }
    if (outLength != nullptr)
        *outLength = length;
    return hash;
}

// Relinks the existing entries into a new bucket array by their stored hash, so no key text is
// read again. Entries and keys stay where they are, and pointers handed out earlier remain valid.
void hash_Resize(T_HashTable *ioTable, uint32_t inBucketCount) {
    auto **buckets = static_cast<T_HashEntry **>(calloc(inBucketCount, sizeof(T_HashEntry *)));
    if (buckets == nullptr)
        return; // keep the old buckets: longer chains, still correct
    for (uint32_t i = 0; i < ioTable->mBucketCount; i++) {
        T_HashEntry *entry = ioTable->mBuckets[i];
        while (entry != nullptr) {
            // Read before the relinking below overwrites mNext, or the rest of the old chain would
            // be lost.
            T_HashEntry *next = entry->mNext;
            T_HashEntry **head = &buckets[entry->mHash % inBucketCount];
            entry->mNext = *head;
            *head = entry;
            entry = next;
        }
    }
    free(ioTable->mBuckets);
    ioTable->mBuckets = buckets;
    ioTable->mBucketCount = inBucketCount;
}

// Returns the entry of the formatted key, or null when the key is too long, is absent with
// inInsert false, or cannot be allocated. outFound, if given, becomes 1 for a key that was already
// there and 0 otherwise; a key that is too long leaves it untouched.
T_HashEntry *hash_Lookup(T_HashTable *ioTable, bool inInsert, int16_t *outFound,
                         const char *inFormat, va_list inArgs) {
    // Most keys are one text: copied without the formatter.
    va_list args;
    // Peeks at the argument through a copy, so that inArgs is still at its start if the formatter
    // has to run after all.
    va_copy(args, inArgs);
    const char *text = strcmp(inFormat, "%s") == 0 ? va_arg(args, const char *) : nullptr;
    va_end(args);
    if (text != nullptr) {
        size_t length = strlen(text);
        // Both branches refuse the same lengths: the longest accepted key has 8094 characters.
        if (length >= static_cast<size_t>(kKeyBufferSize) - 1)
            return nullptr;
        memcpy(sKeyBuffer, text, length + 1);
    } else {
        int written = vsnprintf(sKeyBuffer, kKeyBufferSize, inFormat, inArgs);
        if (written < 0 || written >= kKeyBufferSize - 1)
            return nullptr;
    }
    if (outFound != nullptr)
        *outFound = 0;

    int16_t length = 0;
    uint32_t hash = hash_ComputeKey(sKeyBuffer, ioTable->mCaseSensitive, &length, kFnvOffsetBasis);
    T_HashEntry **head = &ioTable->mBuckets[hash % ioTable->mBucketCount];
    for (T_HashEntry **link = head; *link != nullptr; link = &(*link)->mNext) {
        T_HashEntry *entry = *link;
        // The full hash is compared first, so the text comparison runs only for entries that very
        // likely match.
        if (entry->mHash != hash || !keysEqual(ioTable, entry->mKey, sKeyBuffer))
            continue;
        if (outFound != nullptr)
            *outFound = 1;
        // link still addresses the predecessor's pointer, so the entry is unhooked without a
        // second walk, then put at the head where the next lookup of the same key finds it at
        // once.
        if (link != head) {
            *link = entry->mNext;
            entry->mNext = *head;
            *head = entry;
        }
        return entry;
    }
    if (!inInsert)
        return nullptr;

    ioTable->mEntryCount++;
    if (ioTable->mEntryCount > kEntriesPerBucket * ioTable->mBucketCount) {
        hash_Resize(ioTable, 2 * ioTable->mBucketCount);
        // After a resize head would point into the freed bucket array, and the bucket number
        // changes with the count.
        head = &ioTable->mBuckets[hash % ioTable->mBucketCount];
    }
    auto *key = static_cast<char *>(
        KORVA_BlockAllocateElementArray(ioTable->mKeyStore, static_cast<int16_t>(length + 1)));
    if (key == nullptr)
        return nullptr;
    memcpy(key, sKeyBuffer, static_cast<size_t>(length) + 1);
    // In a case-insensitive table the caller gets the key back in upper case: "nch" is stored and
    // returned as "NCH".
    if (!ioTable->mCaseSensitive) {
        for (char *p = key; *p != '\0'; p++)
            *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    }
    auto *entry = static_cast<T_HashEntry *>(KORVA_BlockAllocateElement(ioTable->mEntryPool));
    if (entry == nullptr)
        return nullptr;
    entry->mHash = hash;
    entry->mKey = key;
    // Entries of a table without data end before mData, so writing it there would run into the
    // next element of the pool.
    if (ioTable->mWithData)
        entry->mData = ioTable->mDefaultData;
    entry->mNext = *head;
    *head = entry;
    return entry;
}

T_HashTable *KORVA_HashTableAlloc(int16_t inCaseSensitive, int16_t inKeyChunk, int16_t inWithData,
                                  int32_t inDefaultData) {
    auto *table = static_cast<T_HashTable *>(calloc(1, sizeof(T_HashTable)));
    if (table == nullptr)
        return nullptr;
    table->mCaseSensitive = inCaseSensitive != 0;
    table->mWithData = inWithData != 0;
    table->mDefaultData = inDefaultData;
    // Tables without data use entries without the data word.
    auto entrySize =
        static_cast<int16_t>(table->mWithData ? sizeof(T_HashEntry) : offsetof(T_HashEntry, mData));
    table->mEntryPool = KORVA_BlockAllocatePool(entrySize, kEntriesPerBlock, 1);
    table->mKeyStore =
        KORVA_BlockAllocatePool(1, inKeyChunk <= 0 ? kDefaultKeyChunk : inKeyChunk, 0);
    table->mBuckets = static_cast<T_HashEntry **>(calloc(kInitialBuckets, sizeof(T_HashEntry *)));
    table->mBucketCount = kInitialBuckets;
    if (table->mEntryPool == nullptr || table->mKeyStore == nullptr || table->mBuckets == nullptr) {
        KORVA_HashTableFree(table);
        return nullptr;
    }
    return table;
}

void KORVA_HashTableFree(T_HashTable *ioTable) {
    if (ioTable == nullptr)
        return;
    free(ioTable->mBuckets);
    KORVA_BlockFreePool(ioTable->mEntryPool);
    KORVA_BlockFreePool(ioTable->mKeyStore);
    free(ioTable);
}

void KORVA_HashTablePrintStatistics(T_HashTable *) {}

// Interns the key: equal keys give the same pointer for the life of the table, which lets callers
// compare names by address.
const char *KORVA_vHashString(T_HashTable *ioTable, int16_t *outFound, const char *inFormat,
                              va_list inArgs) {
    if (ioTable == nullptr)
        return nullptr;
    T_HashEntry *entry = hash_Lookup(ioTable, true, outFound, inFormat, inArgs);
    return entry != nullptr ? entry->mKey : nullptr;
}

const char *KORVA_HashString(T_HashTable *ioTable, int16_t *outFound, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    const char *key = KORVA_vHashString(ioTable, outFound, inFormat, args);
    va_end(args);
    return key;
}

const char *KORVA_vHashFindString(T_HashTable *ioTable, const char *inFormat, va_list inArgs) {
    if (ioTable == nullptr)
        return nullptr;
    T_HashEntry *entry = hash_Lookup(ioTable, false, nullptr, inFormat, inArgs);
    return entry != nullptr ? entry->mKey : nullptr;
}

const char *KORVA_HashFindString(T_HashTable *ioTable, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    const char *key = KORVA_vHashFindString(ioTable, inFormat, args);
    va_end(args);
    return key;
}

// Returns 1 when the value was stored, and 0 for a null table, a table without data or a key that
// was not inserted before.
int16_t KORVA_vHashSetData(T_HashTable *ioTable, int32_t inData, const char *inFormat,
                           va_list inArgs) {
    if (ioTable == nullptr || !ioTable->mWithData)
        return 0;
    T_HashEntry *entry = hash_Lookup(ioTable, false, nullptr, inFormat, inArgs);
    if (entry == nullptr)
        return 0;
    entry->mData = inData;
    return 1;
}

int16_t KORVA_HashSetData(T_HashTable *ioTable, int32_t inData, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    int16_t done = KORVA_vHashSetData(ioTable, inData, inFormat, args);
    va_end(args);
    return done;
}

// An absent key yields the table's default value, so a caller cannot tell it from a key whose
// value equals that default.
int32_t KORVA_vHashGetData(T_HashTable *ioTable, const char *inFormat, va_list inArgs) {
    if (ioTable == nullptr || !ioTable->mWithData)
        return 0;
    T_HashEntry *entry = hash_Lookup(ioTable, false, nullptr, inFormat, inArgs);
    return entry != nullptr ? entry->mData : ioTable->mDefaultData;
}

int32_t KORVA_HashGetData(T_HashTable *ioTable, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    int32_t data = KORVA_vHashGetData(ioTable, inFormat, args);
    va_end(args);
    return data;
}
