// Chained hash maps and sets, the one table shape behind every name table of the compiler.
// Entries come from pools of five per bucket and are recycled through a free list; a table
// whose pool is used up grows to 2n + 1 buckets. Iterators walk the pool in slot order and
// keep their place when the table grows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "verilog_compiler/front_end/allocation.h"

class V2K_HashSetIterator;

// Key disciplines: nonzero when two keys are equal; the hash of a key.
using V2K_KeyEqual = int (*)(const void *inA, const void *inB);
using V2K_KeyHash = uint32_t (*)(const void *inKey);

// Texts: the same pointer or the same bytes; h = h * 997 + c over the bytes as signed chars.
int V2K_StrEqual(const void *inA, const void *inB);
uint32_t V2K_HashString(const void *inKey);
// Pointers and numbers: the key value itself.
int V2K_IdentityEqual(const void *inA, const void *inB);
uint32_t V2K_IdentityHash(const void *inKey);

// Number keys travel as pointers.
inline const void *V2K_NumberKey(uintptr_t inNumber) {
    return reinterpret_cast<const void *>(inNumber);
}

struct V2K_HashEntry {
    const void *mKey;
    void *mValue;
    V2K_HashEntry *mNext;
};

// Where a table keeps its buckets and entries: the compiler's heap, or the system heap for the
// tables that outlive every installed allocator (the string pool).
enum class V2K_TableStorage { COMPILER, SYSTEM };

// What maps and sets share; a set's entries leave the value empty.
class V2K_HashTable : public V2K_Allocated {
public:
    V2K_HashTable(const V2K_HashTable &) = delete;
    V2K_HashTable &operator=(const V2K_HashTable &) = delete;

    // Frees buckets and pool (not keys or values) and ends every attached iterator.
    void clear();
    size_t count() const { return mCount; }
    size_t bucketCount() const { return mBucketCount; }
    // The first entry whose key equals the key, or null.
    V2K_HashEntry *find(const void *inKey) const;
    // The next entry of the same chain when its key is equal too, or null.
    V2K_HashEntry *nextEqual(const V2K_HashEntry *inEntry) const;
    // Unlinks the entry and returns it to the free list; 0 when it is not in the table.
    int remove(V2K_HashEntry *inEntry);

protected:
    V2K_HashTable(V2K_KeyEqual inEqual, V2K_KeyHash inHash, size_t inBuckets, bool inHasValues,
                  V2K_TableStorage inStorage);
    ~V2K_HashTable();

    // Makes the buckets and the pool; a count of 0 is taken as 1.
    void init(V2K_KeyEqual inEqual, V2K_KeyHash inHash, size_t inBuckets);
    // A new entry at the head of its chain, or right behind the first equal entry.
    V2K_HashEntry *insert(const void *inKey, void *inValue, bool inBehindEqual);
    int removeKey(const void *inKey, const void **outKey, void **outValue);

private:
    friend class V2K_HashSetIterator;

    size_t bucketOf(const void *inKey) const;
    bool isUsed(const V2K_HashEntry &inEntry) const;
    void grow();
    void link(V2K_HashEntry *inEntry, bool inBehindEqual);
    void *allocate(size_t inSize, bool inZeroed = false) const;
    void release(void *inBlock) const;
    void detachIterators();

    V2K_KeyEqual mEqual = nullptr;
    V2K_KeyHash mHash = nullptr;
    size_t mCount = 0;
    size_t mBucketCount = 0;
    V2K_HashEntry **mBuckets = nullptr;
    V2K_HashEntry *mPool = nullptr;
    // Recycled entries, the most recently freed first; then the slots never used, in order.
    V2K_HashEntry *mFreeList = nullptr;
    size_t mNextUnused = 0;
    // The attached iterators, linked through their own field.
    V2K_HashSetIterator *mIterators = nullptr;
    bool mHasValues;
    V2K_TableStorage mStorage;
};

class V2K_HashMap : public V2K_HashTable {
public:
    V2K_HashMap(V2K_KeyEqual inEqual, V2K_KeyHash inHash, size_t inBuckets,
                V2K_TableStorage inStorage = V2K_TableStorage::COMPILER)
        : V2K_HashTable(inEqual, inHash, inBuckets, true, inStorage) {}

    using V2K_HashTable::init;
    // 1, or 0 without change when the key is present.
    int insertUnique(const void *inKey, void *inValue);
    // A present key takes the new value and hands the old one out; an absent key is inserted.
    int replace(const void *inKey, void *inValue, void **outOldValue);
    void insertMulti(const void *inKey, void *inValue);
    using V2K_HashTable::removeKey;
};

class V2K_HashSet : public V2K_HashTable {
public:
    V2K_HashSet(V2K_KeyEqual inEqual, V2K_KeyHash inHash, size_t inBuckets,
                V2K_TableStorage inStorage = V2K_TableStorage::COMPILER)
        : V2K_HashTable(inEqual, inHash, inBuckets, false, inStorage) {}

    using V2K_HashTable::init;
    int insertUnique(const void *inKey);
    V2K_HashEntry *insertWithoutCheck(const void *inKey);
    int removeKey(const void *inKey, const void **outKey);
};

// A map from texts to values.
class V2K_NameValueMap : public V2K_HashMap {
public:
    explicit V2K_NameValueMap(size_t inBuckets = 1)
        : V2K_HashMap(V2K_StrEqual, V2K_HashString, inBuckets) {}
    // The value of the name's entry, or null.
    void *lookup(const char *inName) const;
};

// Walks the used entries of a map or a set in pool order.
class V2K_HashSetIterator : public V2K_Allocated {
public:
    V2K_HashSetIterator() = default;
    explicit V2K_HashSetIterator(V2K_HashTable &inTable) { attach(inTable); }
    ~V2K_HashSetIterator() { detach(); }
    V2K_HashSetIterator(const V2K_HashSetIterator &) = delete;
    V2K_HashSetIterator &operator=(const V2K_HashSetIterator &) = delete;

    // Registers with the table and stands on its first used entry.
    void attach(V2K_HashTable &inTable);
    // 1 with the current entry's key (and value), or 0 at the end, where it detaches.
    int current(const void **outKey, void **outValue = nullptr);
    void advance();
    void detach();

private:
    friend class V2K_HashTable;

    // Moves on to the first used slot from the present one.
    void settle();

    V2K_HashTable *mTable = nullptr;
    V2K_HashSetIterator *mNextAttached = nullptr;
    size_t mSlot = 0;
};
