/*
 * Exercises the string hash table through its C interface, together with the hash function and
 * bucket layout behind it. Keys are passed as printf-style formats, formatted, looked up and, if
 * new, stored, so equal keys give back one pointer that callers can compare directly. The data
 * calls then work on keys already stored and never add one. Some tests read the table's buckets
 * and counters directly, so they depend on the starting size of 64 buckets and on the growth rule.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/hash.h"

namespace {

// Lets unique_ptr release a table through the library's own free function, also when an ASSERT
// leaves the test early.
struct TableDeleter {
    void operator()(T_HashTable *inTable) const { KORVA_HashTableFree(inTable); }
};
using TablePtr = std::unique_ptr<T_HashTable, TableDeleter>;

// The last argument, -1, is the data value that a lookup reports for an absent key or for one
// whose data was never set.
TablePtr makeTable(int16_t inCaseSensitive, int16_t inChunk = 0, int16_t inWithData = 1) {
    return TablePtr(KORVA_HashTableAlloc(inCaseSensitive, inChunk, inWithData, -1));
}

TEST(HashTable, CaseInsensitiveKeysAreInternedUpperCase) {
    TablePtr table = makeTable(0);
    int16_t found = 7;
    const char *key = KORVA_HashString(table.get(), &found, "abc");
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key, "ABC");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(KORVA_HashFindString(table.get(), "Abc"), key);
    // The format yields "aBc", which folds to "ABC", so the stored pointer comes back and no
    // second entry is counted.
    EXPECT_EQ(KORVA_HashString(table.get(), &found, "a%c%s", 'B', "c"), key);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(table->mEntryCount, 1u);
}

TEST(HashTable, CaseSensitiveKeysKeepTheirLetters) {
    TablePtr table = makeTable(1);
    const char *lower = KORVA_HashString(table.get(), nullptr, "abc");
    const char *upper = KORVA_HashString(table.get(), nullptr, "ABC");
    EXPECT_STREQ(lower, "abc");
    EXPECT_STREQ(upper, "ABC");
    EXPECT_NE(lower, upper);
    EXPECT_EQ(KORVA_HashFindString(table.get(), "Abc"), nullptr);
}

TEST(HashTable, DataDefaultsAndSetting) {
    TablePtr table = makeTable(0);
    EXPECT_EQ(KORVA_HashGetData(table.get(), "absent"), -1);
    // Setting data on an unknown key returns 0 and must not create the key, as the next lookup
    // confirms.
    EXPECT_EQ(KORVA_HashSetData(table.get(), 5, "absent"), 0);
    EXPECT_EQ(KORVA_HashFindString(table.get(), "absent"), nullptr);

    KORVA_HashString(table.get(), nullptr, "node%d", 3);
    EXPECT_EQ(KORVA_HashGetData(table.get(), "NODE3"), -1);
    EXPECT_EQ(KORVA_HashSetData(table.get(), 42, "node3"), 1);
    EXPECT_EQ(KORVA_HashGetData(table.get(), "Node3"), 42);

    // A table allocated without data refuses to store a value and reads back 0, not the default of
    // -1.
    TablePtr noData = makeTable(0, 0, 0);
    KORVA_HashString(noData.get(), nullptr, "x");
    EXPECT_EQ(KORVA_HashSetData(noData.get(), 1, "x"), 0);
    EXPECT_EQ(KORVA_HashGetData(noData.get(), "x"), 0);
}

TEST(HashTable, NullTableGivesNothing) {
    int16_t found = 3;
    EXPECT_EQ(KORVA_HashString(nullptr, &found, "a"), nullptr);
    // With no table the found flag is left as the caller set it, so it means something only when a
    // key was returned.
    EXPECT_EQ(found, 3);
    EXPECT_EQ(KORVA_HashFindString(nullptr, "a"), nullptr);
    EXPECT_EQ(KORVA_HashSetData(nullptr, 1, "a"), 0);
    EXPECT_EQ(KORVA_HashGetData(nullptr, "a"), 0);
    KORVA_HashTableFree(nullptr);
}

// A formatted key may have up to 8094 characters. One more and the insertion returns null without
// touching the found flag, while a data lookup answers with the default, as for an absent key.
TEST(HashTable, KeyLengthLimit) {
    TablePtr table = makeTable(0);
    std::string longest(8094, 'k');
    std::string tooLong(8095, 'k');
    const char *key = KORVA_HashString(table.get(), nullptr, "%s", longest.c_str());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(std::string(key), std::string(8094, 'K'));
    int16_t found = 9;
    EXPECT_EQ(KORVA_HashString(table.get(), &found, "%s", tooLong.c_str()), nullptr);
    EXPECT_EQ(found, 9);
    EXPECT_EQ(KORVA_HashGetData(table.get(), "%s", tooLong.c_str()), -1);
}

TEST(HashTable, BucketsDoubleAndEveryKeyStaysFindable) {
    TablePtr table = makeTable(0, 1);
    // Growth happens once the keys exceed five per bucket: 64 * 5 = 320 still fit, key 321 doubles
    // to 128 buckets, and 128 * 5 = 640 fit until key 641 makes it 256.
    struct Step {
        int insertions;
        uint32_t buckets;
    } steps[] = {{320, 64}, {321, 128}, {640, 128}, {641, 256}};
    int inserted = 0;
    for (const Step &step : steps) {
        for (; inserted < step.insertions; inserted++) {
            ASSERT_NE(KORVA_HashString(table.get(), nullptr, "key%d", inserted), nullptr);
            KORVA_HashSetData(table.get(), inserted, "key%d", inserted);
        }
        EXPECT_EQ(table->mBucketCount, step.buckets) << step.insertions << " insertions";
        // Reading back every key inserted so far shows that rehashing loses no entry and keeps its
        // data.
        for (int i = 0; i < inserted; i++)
            ASSERT_EQ(KORVA_HashGetData(table.get(), "KEY%d", i), i);
    }
}

TEST(HashTable, FoundEntriesMoveToTheFrontOfTheirBucket) {
    TablePtr table = makeTable(0);
    // Fill until one bucket holds two keys, then look up the older one.
    std::string older, newer;
    // Ends after at most 65 insertions, since 65 keys cannot each have one of 64 buckets to
    // themselves. That is well below the 321 keys that trigger growth, so the fixed modulus of 64
    // holds throughout.
    for (int i = 0; older.empty(); i++) {
        const char *key = KORVA_HashString(table.get(), nullptr, "n%d", i);
        T_HashEntry *head = table->mBuckets[hash_ComputeKey(key, 0, nullptr, 2166136261u) % 64];
        // New entries are linked in at the head, so the second entry in the chain is the older
        // one.
        if (head->mNext != nullptr) {
            newer = head->mKey;
            older = head->mNext->mKey;
        }
    }
    uint32_t bucket = hash_ComputeKey(older.c_str(), 0, nullptr, 2166136261u) % 64;
    EXPECT_STREQ(table->mBuckets[bucket]->mKey, newer.c_str());
    KORVA_HashGetData(table.get(), "%s", older.c_str());
    EXPECT_STREQ(table->mBuckets[bucket]->mKey, older.c_str());
}

TEST(HashTable, Fnv1OfUpperCasedKey) {
    int16_t length = -1;
    EXPECT_EQ(hash_ComputeKey("", 0, &length, 2166136261u), 2166136261u);
    EXPECT_EQ(length, 0);
    // FNV-1 (multiply, then xor) of "A": (2166136261 * 16777619) mod 2^32 ^ 0x41.
    EXPECT_EQ(hash_ComputeKey("a", 0, &length, 2166136261u), 0x050c5d5eu);
    // Without folding, the last xor uses 0x61 instead of 0x41, so the two results differ only in
    // bit 0x20.
    EXPECT_EQ(hash_ComputeKey("a", 1, nullptr, 2166136261u), 0x050c5d7eu);
    EXPECT_EQ(length, 1);

    TablePtr table = makeTable(0);
    EXPECT_STREQ(KORVA_HashString(table.get(), nullptr, "%s", ""), "");
}

} // namespace
