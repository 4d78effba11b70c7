// Chained hash maps and sets with pooled entries.
#include "verilog_compiler/front_end/hash_tables.h"

#include <cstdlib>
#include <cstring>

namespace {

// Pool slots per bucket, which is also the load limit: a table with one bucket holds 5 entries,
// and the sixth makes it grow.
constexpr size_t kEntriesPerBucket = 5;

} // namespace

// Null equals only null, and strcmp never sees it.
int V2K_StrEqual(const void *inA, const void *inB) {
    if (inA == inB)
        return 1;
    if (inA == nullptr || inB == nullptr)
        return 0;
    return strcmp(static_cast<const char *>(inA), static_cast<const char *>(inB)) == 0;
}

// The key must not be null. The sum wraps modulo 2^32, and "ab" gives 97 * 997 + 98 = 96807. Going
// through signed char gives bytes from 0x80 up the same hash whether plain char is signed or not.
uint32_t V2K_HashString(const void *inKey) {
    uint32_t hash = 0;
    for (const char *at = static_cast<const char *>(inKey); *at != '\0'; at++)
        hash =
            hash * 997 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*at)));
    return hash;
}

int V2K_IdentityEqual(const void *inA, const void *inB) {
    return inA == inB;
}

// Only the low 32 bits count on a 64-bit platform. Pointers that differ above them share a bucket
// and are told apart by the equality function.
uint32_t V2K_IdentityHash(const void *inKey) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(inKey));
}

V2K_HashTable::V2K_HashTable(V2K_KeyEqual inEqual, V2K_KeyHash inHash, size_t inBuckets,
                             bool inHasValues, V2K_TableStorage inStorage)
    : mHasValues(inHasValues), mStorage(inStorage) {
    init(inEqual, inHash, inBuckets);
}

V2K_HashTable::~V2K_HashTable() {
    clear();
}

void *V2K_HashTable::allocate(size_t inSize, bool inZeroed) const {
    if (mStorage == V2K_TableStorage::COMPILER) {
        void *block = V2K_Malloc(inSize);
        if (inZeroed)
            memset(block, 0, inSize);
        return block;
    }
    // The system heap hands out large zeroed blocks untouched: their pages are taken on use.
    void *block = inZeroed ? calloc(1, inSize) : malloc(inSize);
    if (block == nullptr)
        V2K_OutOfMemory();
    return block;
}

// A block must go back to the heap it came from, so this makes the same choice by mStorage as
// allocate.
void V2K_HashTable::release(void *inBlock) const {
    if (mStorage == V2K_TableStorage::COMPILER)
        V2K_Free(inBlock);
    else
        free(inBlock);
}

void V2K_HashTable::init(V2K_KeyEqual inEqual, V2K_KeyHash inHash, size_t inBuckets) {
    clear();
    mEqual = inEqual;
    mHash = inHash;
    mBucketCount = inBuckets > 0 ? inBuckets : 1;
    // Keeps the pool's size from wrapping. The bucket array needs less room, so the one check
    // covers both.
    if (mBucketCount > SIZE_MAX / (kEntriesPerBucket * sizeof(V2K_HashEntry)))
        V2K_OutOfMemory();
    mBuckets =
        static_cast<V2K_HashEntry **>(allocate(mBucketCount * sizeof(V2K_HashEntry *), true));
    // Pool slots are cleared when they are first taken, so a large pool costs nothing until used.
    mPool = static_cast<V2K_HashEntry *>(
        allocate(mBucketCount * kEntriesPerBucket * sizeof(V2K_HashEntry)));
    mFreeList = nullptr;
    mNextUnused = 0;
    mCount = 0;
}

void V2K_HashTable::detachIterators() {
    while (mIterators != nullptr)
        mIterators->detach();
}

// The iterators go first, since they read the pool that is released here. The equality and hash
// functions stay, so that a later insert can set the table up again.
void V2K_HashTable::clear() {
    detachIterators();
    release(mBuckets);
    release(mPool);
    mBuckets = nullptr;
    mPool = nullptr;
    mFreeList = nullptr;
    mNextUnused = 0;
    mCount = 0;
    mBucketCount = 0;
}

size_t V2K_HashTable::bucketOf(const void *inKey) const {
    // One bucket needs no hash.
    return mBucketCount == 1 ? 0 : mHash(inKey) % mBucketCount;
}

// Tells a taken slot from a freed one, which remove leaves with null key and value. In a set the
// key alone decides; in a map a null key still counts while its value is not null.
bool V2K_HashTable::isUsed(const V2K_HashEntry &inEntry) const {
    return inEntry.mKey != nullptr || (mHasValues && inEntry.mValue != nullptr);
}

V2K_HashEntry *V2K_HashTable::find(const void *inKey) const {
    if (mBuckets == nullptr)
        return nullptr;
    for (V2K_HashEntry *entry = mBuckets[bucketOf(inKey)]; entry != nullptr; entry = entry->mNext)
        if (mEqual(entry->mKey, inKey))
            return entry;
    return nullptr;
}

// Looks at the direct neighbour only, so it relies on equal keys standing side by side in the
// chain, as link keeps them with inBehindEqual.
V2K_HashEntry *V2K_HashTable::nextEqual(const V2K_HashEntry *inEntry) const {
    V2K_HashEntry *next = inEntry != nullptr ? inEntry->mNext : nullptr;
    return next != nullptr && mEqual(next->mKey, inEntry->mKey) ? next : nullptr;
}

// With inBehindEqual the entry goes right behind the first equal one, which find keeps returning:
// adding A2 and then A3 to A1 gives A1, A3, A2. Otherwise, or without an equal key, it becomes the
// head of the chain.
void V2K_HashTable::link(V2K_HashEntry *inEntry, bool inBehindEqual) {
    V2K_HashEntry **head = &mBuckets[bucketOf(inEntry->mKey)];
    if (inBehindEqual) {
        for (V2K_HashEntry *entry = *head; entry != nullptr; entry = entry->mNext) {
            if (mEqual(entry->mKey, inEntry->mKey)) {
                inEntry->mNext = entry->mNext;
                entry->mNext = inEntry;
                return;
            }
        }
    }
    inEntry->mNext = *head;
    *head = inEntry;
}

// Buckets go from 1 to 3 to 7, and slots from 5 to 15 to 35. The old pool is released, so entry
// pointers obtained before an insert may not be used after it.
void V2K_HashTable::grow() {
    // Every slot of the old pool is in use: old entry i becomes new entry i, so iterators keep
    // their slot numbers.
    size_t oldSlots = mBucketCount * kEntriesPerBucket;
    V2K_HashEntry *oldPool = mPool;
    V2K_HashEntry **oldBuckets = mBuckets;
    if (mBucketCount > (SIZE_MAX / (kEntriesPerBucket * sizeof(V2K_HashEntry)) - 1) / 2)
        V2K_OutOfMemory();
    mBucketCount = 2 * mBucketCount + 1;
    mBuckets =
        static_cast<V2K_HashEntry **>(allocate(mBucketCount * sizeof(V2K_HashEntry *), true));
    mPool = static_cast<V2K_HashEntry *>(
        allocate(mBucketCount * kEntriesPerBucket * sizeof(V2K_HashEntry)));
    for (size_t slot = 0; slot < oldSlots; slot++) {
        mPool[slot] = {oldPool[slot].mKey, oldPool[slot].mValue, nullptr};
        link(&mPool[slot], true);
    }
    mNextUnused = oldSlots;
    mFreeList = nullptr;
    release(oldBuckets);
    release(oldPool);
}

V2K_HashEntry *V2K_HashTable::insert(const void *inKey, void *inValue, bool inBehindEqual) {
    if (mBuckets == nullptr)
        init(mEqual, mHash, 1);
    // Freed slots are used up before the table grows, which is what lets grow treat every old slot
    // as taken.
    if (mFreeList == nullptr && mNextUnused == mBucketCount * kEntriesPerBucket)
        grow();
    V2K_HashEntry *entry;
    if (mFreeList != nullptr) {
        entry = mFreeList;
        mFreeList = entry->mNext;
    } else {
        entry = &mPool[mNextUnused++];
    }
    *entry = {inKey, inValue, nullptr};
    link(entry, inBehindEqual);
    mCount++;
    return entry;
}

// The bucket is found through the entry's key, so the key's memory must still be readable here.
// Free it only afterwards.
int V2K_HashTable::remove(V2K_HashEntry *inEntry) {
    if (inEntry == nullptr || mBuckets == nullptr || !isUsed(*inEntry))
        return 0;
    for (V2K_HashEntry **link = &mBuckets[bucketOf(inEntry->mKey)]; *link != nullptr;
         link = &(*link)->mNext) {
        if (*link != inEntry)
            continue;
        *link = inEntry->mNext;
        *inEntry = {nullptr, nullptr, mFreeList};
        // The slot joins the free list through mNext, and the last one freed is the first reused.
        // Other entries don't move, so iterators stay valid.
        mFreeList = inEntry;
        mCount--;
        return 1;
    }
    return 0;
}

int V2K_HashTable::removeKey(const void *inKey, const void **outKey, void **outValue) {
    V2K_HashEntry *entry = find(inKey);
    if (entry == nullptr)
        return 0;
    // Key and value are handed out before remove wipes the slot, so the caller can free them. Of
    // several equal keys only the first found goes.
    if (outKey != nullptr)
        *outKey = entry->mKey;
    if (outValue != nullptr)
        *outValue = entry->mValue;
    return remove(entry);
}

int V2K_HashMap::insertUnique(const void *inKey, void *inValue) {
    if (find(inKey) != nullptr)
        return 0;
    insert(inKey, inValue, false);
    return 1;
}

int V2K_HashMap::replace(const void *inKey, void *inValue, void **outOldValue) {
    V2K_HashEntry *entry = find(inKey);
    if (entry == nullptr) {
        insert(inKey, inValue, false);
        if (outOldValue != nullptr)
            *outOldValue = nullptr;
        return 1;
    }
    if (outOldValue != nullptr)
        *outOldValue = entry->mValue;
    // The entry keeps its old key pointer; inKey is stored only when the key was absent.
    entry->mValue = inValue;
    return 1;
}

void V2K_HashMap::insertMulti(const void *inKey, void *inValue) {
    insert(inKey, inValue, true);
}

int V2K_HashSet::insertUnique(const void *inKey) {
    if (find(inKey) != nullptr)
        return 0;
    insert(inKey, nullptr, false);
    return 1;
}

// For keys known to be absent. An equal key would not be noticed, and the new entry would hide the
// older one from find.
V2K_HashEntry *V2K_HashSet::insertWithoutCheck(const void *inKey) {
    return insert(inKey, nullptr, false);
}

int V2K_HashSet::removeKey(const void *inKey, const void **outKey) {
    return V2K_HashTable::removeKey(inKey, outKey, nullptr);
}

// Null means either an absent name or a stored null value.
void *V2K_NameValueMap::lookup(const char *inName) const {
    V2K_HashEntry *entry = find(inName);
    return entry != nullptr ? entry->mValue : nullptr;
}

// Leaves the former table first, as an iterator has one link and can be in one table's list only.
// The table uses that list to detach its iterators before the pool goes away.
void V2K_HashSetIterator::attach(V2K_HashTable &inTable) {
    detach();
    mTable = &inTable;
    mNextAttached = inTable.mIterators;
    inTable.mIterators = this;
    mSlot = 0;
    settle();
}

void V2K_HashSetIterator::detach() {
    if (mTable == nullptr)
        return;
    for (V2K_HashSetIterator **link = &mTable->mIterators; *link != nullptr;
         link = &(*link)->mNextAttached) {
        if (*link == this) {
            *link = mNextAttached;
            break;
        }
    }
    mTable = nullptr;
    mNextAttached = nullptr;
}

// Stops at mNextUnused, because slots from there on have never been filled and hold no readable
// entry.
void V2K_HashSetIterator::settle() {
    if (mTable == nullptr)
        return;
    while (mSlot < mTable->mNextUnused && !mTable->isUsed(mTable->mPool[mSlot]))
        mSlot++;
}

// Settles again because the entry may have been removed since the last step. Reaching the end
// detaches the iterator, so it needs a new attach to see entries added later.
int V2K_HashSetIterator::current(const void **outKey, void **outValue) {
    settle();
    if (mTable == nullptr || mSlot >= mTable->mNextUnused) {
        detach();
        return 0;
    }
    const V2K_HashEntry &entry = mTable->mPool[mSlot];
    if (outKey != nullptr)
        *outKey = entry.mKey;
    if (outValue != nullptr)
        *outValue = entry.mValue;
    return 1;
}

// Goes by slot number, not by chain, so removing the current entry before advancing skips nothing:
// from slot 2 it moves on to slot 3 either way.
void V2K_HashSetIterator::advance() {
    if (mTable == nullptr)
        return;
    mSlot++;
    settle();
}
