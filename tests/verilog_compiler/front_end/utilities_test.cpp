// The compiler's containers, strings and allocation hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/hash_tables.h"
#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/front_end/text_sinks.h"

namespace {

// Keys and values here are plain integers carried in pointers. They are compared by identity and
// never dereferenced, so a test can recognise an entry by its number alone.
const void *number(uintptr_t inNumber) {
    return V2K_NumberKey(inNumber);
}

void *value(uintptr_t inNumber) {
    return const_cast<void *>(V2K_NumberKey(inNumber));
}

// The keys an iterator yields from the start, in order.
std::vector<uintptr_t> walk(V2K_HashTable &inTable) {
    // The cast back to an integer gives a meaningful key only for tables whose keys came from
    // number(); for text keys it would give addresses.
    std::vector<uintptr_t> keys;
    V2K_HashSetIterator iterator(inTable);
    const void *key = nullptr;
    // current() returns zero once no used slot is left, which ends the loop. Its result has to be
    // tested and not the key, because a key of zero is a legal entry.
    for (; iterator.current(&key); iterator.advance())
        keys.push_back(reinterpret_cast<uintptr_t>(key));
    return keys;
}

TEST(V2KHashString, MultipliesBy997OverSignedBytes) {
    // 97 * 997 + 98 = 96807: the running value is multiplied before the next byte is added. The
    // empty text leaves the start value 0.
    EXPECT_EQ(V2K_HashString("ab"), 96807u);
    EXPECT_EQ(V2K_HashString(""), 0u);
    // A byte above 127 counts as negative.
    EXPECT_EQ(V2K_HashString("a\xff"), 97u * 997u - 1u);
}

TEST(V2KHashMap, GrowsToTwiceTheBucketsPlusOneWhenItsPoolIsFull) {
    // A request for no buckets still yields one, so the table can hash into it at once.
    V2K_HashMap map(V2K_IdentityEqual, V2K_IdentityHash, 0);
    EXPECT_EQ(map.bucketCount(), 1u);
    std::vector<size_t> buckets;
    for (uintptr_t key = 1; key <= 36; key++) {
        EXPECT_EQ(map.insertUnique(number(key), value(key * 10)), 1);
        // buckets[i] is the bucket count after insertion number i + 1, hence the indexes that are
        // one less than the insertion named beside them.
        buckets.push_back(map.bucketCount());
    }
    // The pool has room for five entries per bucket: 1 bucket is full at 5, 3 at 15 and 7 at 35.
    // The insertion after that grows the table, by 2 x 1 + 1 = 3, then 7, then 15.
    EXPECT_EQ(buckets[4], 1u);
    EXPECT_EQ(buckets[5], 3u);  // the sixth insertion
    EXPECT_EQ(buckets[15], 7u); // the sixteenth
    EXPECT_EQ(buckets[35], 15u);
    // Growing changes the bucket a key belongs to, so each key is looked up again after the last
    // growth to show that none was lost on the way.
    for (uintptr_t key = 1; key <= 36; key++) {
        V2K_HashEntry *entry = map.find(number(key));
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->mValue, value(key * 10));
    }
    EXPECT_EQ(map.count(), 36u);
}

TEST(V2KHashMap, UniqueReplaceAndMultiInsertions) {
    // Hash and equality must agree: both work on the text, so "name" and the copy in another
    // buffer are one key. An identity hash with this equality would miss the copy.
    V2K_HashMap map(V2K_StrEqual, V2K_HashString, 1);
    std::string other = "name"; // equal text at another address
    EXPECT_EQ(map.insertUnique("name", value(1)), 1);
    // A refused insertion returns 0 and leaves the stored value alone; the old value that
    // replace() hands out below is still value(1).
    EXPECT_EQ(map.insertUnique(other.c_str(), value(2)), 0);
    void *old = nullptr;
    EXPECT_EQ(map.replace(other.c_str(), value(3), &old), 1);
    EXPECT_EQ(old, value(1));
    EXPECT_EQ(map.find("name")->mValue, value(3));
    // replace() returns 1 for a new key too. What tells the two cases apart is the old value,
    // which is set to null when there was none.
    EXPECT_EQ(map.replace("fresh", value(4), &old), 1);
    EXPECT_EQ(old, nullptr);

    // A further entry of a key goes right behind the first equal one.
    map.insertMulti("name", value(5));
    // The chain is 3, then 3 5, then 3 6 5: the newest addition comes second, and find() keeps
    // returning the entry that was there first.
    map.insertMulti("name", value(6));
    std::vector<void *> values;
    // nextEqual() steps through the entries of the same key and returns null after the last, so
    // the entry of "fresh" never shows up here.
    for (V2K_HashEntry *entry = map.find("name"); entry != nullptr; entry = map.nextEqual(entry))
        values.push_back(entry->mValue);
    EXPECT_EQ(values, (std::vector<void *>{value(3), value(6), value(5)}));

    const void *storedKey = nullptr;
    void *storedValue = nullptr;
    // The stored key and value are handed back on removal, which gives a caller that owns them the
    // chance to release them.
    EXPECT_EQ(map.removeKey("fresh", &storedKey, &storedValue), 1);
    EXPECT_STREQ(static_cast<const char *>(storedKey), "fresh");
    EXPECT_EQ(storedValue, value(4));
    // A missing key gives 0, and both output pointers may be null.
    EXPECT_EQ(map.removeKey("fresh", nullptr, nullptr), 0);
    // Entries are counted, not distinct keys: the three entries of "name" remain.
    EXPECT_EQ(map.count(), 3u);
}

TEST(V2KHashMap, AKeyOfZeroWithAValueIsAnEntry) {
    // The message table is keyed by number from 0.
    V2K_HashMap map(V2K_IdentityEqual, V2K_IdentityHash, 1);
    map.insertUnique(number(0), value(7));
    // Key 0 is a null pointer, so a lookup must be judged by the entry returned and a used slot
    // cannot be recognised by its key alone.
    ASSERT_NE(map.find(number(0)), nullptr);
    EXPECT_EQ(walk(map), std::vector<uintptr_t>{0});
    EXPECT_EQ(map.remove(map.find(number(0))), 1);
    EXPECT_EQ(map.find(number(0)), nullptr);
}

TEST(V2KHashSetIterator, WalksSlotsInOrderAcrossRemovalAndGrowth) {
    V2K_HashSet set(V2K_IdentityEqual, V2K_IdentityHash, 1);
    // One bucket has room for five entries, so these four leave one slot unused; that slot matters
    // for the growth further down.
    for (uintptr_t key = 1; key <= 4; key++)
        set.insertUnique(number(key));
    V2K_HashSetIterator iterator(set);
    const void *key = nullptr;
    ASSERT_EQ(iterator.current(&key), 1);
    EXPECT_EQ(key, number(1));
    iterator.advance();
    ASSERT_EQ(iterator.current(&key), 1);
    EXPECT_EQ(key, number(2));
    // The current entry goes: the walk goes on with the next used slot.
    EXPECT_EQ(set.removeKey(number(2), nullptr), 1);
    iterator.advance();
    ASSERT_EQ(iterator.current(&key), 1);
    EXPECT_EQ(key, number(3));
    // The freed slot is taken first; new slots beyond the iterator are met later; growth keeps
    // the iterator on its slot.
    for (uintptr_t key = 10; key <= 14; key++)
        set.insertUnique(number(key));
    // Key 10 fills the slot freed by 2, key 11 takes the fifth slot, and key 12 finds the pool
    // full and makes the table grow from 1 bucket to 3.
    EXPECT_EQ(set.bucketCount(), 3u);
    std::vector<uintptr_t> rest;
    for (; iterator.current(&key); iterator.advance())
        rest.push_back(reinterpret_cast<uintptr_t>(key));
    // Key 10 is missing because its slot lies behind the iterator, which stands on 3. A fresh walk
    // meets it in second place, where 2 used to be.
    EXPECT_EQ(rest, (std::vector<uintptr_t>{3, 4, 11, 12, 13, 14}));
    EXPECT_EQ(walk(set), (std::vector<uintptr_t>{1, 10, 3, 4, 11, 12, 13, 14}));
}

TEST(V2KHashSetIterator, ClearingTheTableEndsTheWalk) {
    V2K_HashSet set(V2K_StrEqual, V2K_HashString, 1);
    set.insertUnique("a");
    V2K_HashSetIterator iterator(set);
    set.clear();
    // The iterator stood on "a" when the table was cleared; it must report the end and not the old
    // entry. The key output may be null when only the state is of interest.
    EXPECT_EQ(iterator.current(nullptr), 0);
    EXPECT_EQ(set.find("a"), nullptr);
    // A cleared table takes entries again.
    EXPECT_EQ(set.insertUnique("b"), 1);
    EXPECT_NE(set.find("b"), nullptr);
}

TEST(V2KStrings, DecimalTexts) {
    struct Case {
        const char *mText;
        int32_t mValue;
    };
    // Leading blanks and a single sign are accepted, and a text with no digits after blanks counts
    // as 0. Anything else left over, even one trailing blank, gives -1.
    for (const Case &test : std::vector<Case>{{"12", 12},
                                              {" -5", -5},
                                              {"+7", 7},
                                              {"", 0},
                                              {"   ", 0},
                                              {"1 ", -1},
                                              {"1-2", -1},
                                              {"--1", -1},
                                              {"x", -1}})
        EXPECT_EQ(V2K_ParseDecimal(test.mText), test.mValue) << "'" << test.mText << "'";
}

TEST(V2KStrings, CopiesComparisonsAndSearches) {
    // A null piece is skipped and does not end the list: "b" and "c" still arrive. The result is a
    // new allocation that the caller releases with V2K_Free.
    char *joined = V2K_StrConcat("a", nullptr, "b", "", "c");
    EXPECT_STREQ(joined, "abc");
    V2K_Free(joined);
    EXPECT_EQ(V2K_StrDup(nullptr), nullptr);
    // Bytes compare unsigned.
    EXPECT_EQ(V2K_StrCmp("\x80", "a"), 1);
    // Comparison differs from hashing in how it reads bytes: 0x80 ranks as 128, above 'a' at 97,
    // whereas the hash takes such a byte as negative.
    EXPECT_EQ(V2K_StrCmp("a", "b"), -1);
    EXPECT_EQ(V2K_StrCmp("same", "same"), 0);
    EXPECT_EQ(V2K_StrICmp("WoRk", "work"), 0);
    EXPECT_STREQ(V2K_StrPBrk("ab=c", "=+"), "=c");
    EXPECT_EQ(V2K_StrChr("abc", 'z'), nullptr);
}

TEST(V2KStrings, IntegerHelpers) {
    // Zero and negative numbers are the edge cases: neither counts as a power of two.
    EXPECT_FALSE(V2K_IsPowerOf2(0));
    EXPECT_TRUE(V2K_IsPowerOf2(1));
    EXPECT_TRUE(V2K_IsPowerOf2(64));
    EXPECT_FALSE(V2K_IsPowerOf2(6));
    EXPECT_FALSE(V2K_IsPowerOf2(-4));
    EXPECT_EQ(V2K_Log2Floor(1), 0);
    // Rounds down: 8 <= 9 < 16, so the result is 3.
    EXPECT_EQ(V2K_Log2Floor(9), 3);
    EXPECT_EQ(V2K_Pow2(0), 1);
    // A negative exponent gives 1, the same as exponent 0, and not a fraction.
    EXPECT_EQ(V2K_Pow2(-3), 1);
    EXPECT_EQ(V2K_Pow2(10), 1024);
    EXPECT_EQ(V2K_Pow10(3), 1000);
    EXPECT_EQ(V2K_IntAbs(-7), 7);
}

TEST(V2KStrings, MathWrappers) {
    EXPECT_EQ(V2K_Acosh(1.0), 0.0);
    EXPECT_EQ(V2K_Asinh(0.0), 0.0);
    EXPECT_NEAR(V2K_Atanh(0.5), 0.5493, 1e-4);
    // The arguments are y, then x: the point (-1, 1) lies in the second quadrant, at 135 degrees.
    // Swapped, the result would be -45 degrees.
    EXPECT_NEAR(V2K_Atan2(1.0, -1.0), 3 * M_PI / 4, 1e-12);
    EXPECT_EQ(V2K_Log10(1000.0), 3.0);
}

TEST(V2KInternedString, EqualTextsShareOneCopy) {
    std::string text = "interned_name";
    V2K_InternedString first(text.c_str());
    V2K_InternedString second("interned_name");
    EXPECT_TRUE(first == second);
    // The interned text is a copy of its own, so it does not depend on the buffer it was made
    // from.
    EXPECT_NE(first.text(), text.c_str());
    // The pieces are joined before the lookup, and a null piece is skipped, so the parts find the
    // same copy as the whole.
    EXPECT_TRUE(V2K_InternedString("inter", "ned_", nullptr, "name") == first);
    EXPECT_FALSE(V2K_InternedString("other") == first);
}

TEST(V2KPtrArray, SetAppendAndRemove) {
    V2K_PtrArray array(0);
    EXPECT_EQ(array.capacity(), 2u);
    EXPECT_EQ(array.append(value(1)), 1u);
    // Setting beyond the end extends the array: index 4 makes the count 5, and the positions
    // skipped, 1 to 3, read as null.
    EXPECT_EQ(array.set(value(5), 4), 5u);
    EXPECT_EQ(array.count(), 5u);
    EXPECT_EQ(array.at(2), nullptr);
    array.set(value(2), 1);
    // Positions 1 and 2 go and the rest closes up: 1, 2, null, null, 5 becomes 1, null, 5.
    array.remove(1, 2);
    ASSERT_EQ(array.count(), 3u);
    EXPECT_EQ(array.at(0), value(1));
    EXPECT_EQ(array.at(2), value(5));
}

TEST(V2KStack, PushPopAndIndexes) {
    V2K_Stack stack;
    EXPECT_EQ(stack.pop(), nullptr);
    for (uintptr_t i = 1; i <= 5; i++)
        stack.push(value(i));
    EXPECT_EQ(stack.size(), 5);
    // Index 0 is the bottom of the stack, the oldest element; an index past the top gives null.
    EXPECT_EQ(stack.at(0), value(1));
    EXPECT_EQ(stack.at(5), nullptr);
    EXPECT_EQ(stack.pop(), value(5));
    EXPECT_EQ(stack.top(), value(4));
    EXPECT_EQ(stack.size(), 4);
}

TEST(V2KFileNameTable, OneIndexPerName) {
    V2K_FileNameTable table;
    EXPECT_EQ(table.add("a.v"), 0);
    EXPECT_EQ(table.add("b.v"), 1);
    // A second buffer with equal text must give the old index: names are matched by content.
    std::string again = "a.v";
    EXPECT_EQ(table.add(again.c_str()), 0);
    EXPECT_STREQ(table.name(1), "b.v");
    EXPECT_EQ(table.name(2), nullptr);
    EXPECT_EQ(table.name(-1), nullptr);
}

TEST(V2KByteArray, GrowthKeepsTheElementsAndZeroFills) {
    V2K_ByteArray array(4, 2);
    memcpy(array.data(), "abcdefgh", 8);
    // The elements are 4 bytes wide and there are 2 of them. Asking for 3 doubles the capacity to
    // 4; asking for 20 exceeds the double, 8, and is met exactly.
    array.grow(3);
    EXPECT_EQ(array.capacity(), 4u);
    EXPECT_EQ(std::string(array.data(), 8), "abcdefgh");
    EXPECT_EQ(std::string(array.data() + 8, 8), std::string(8, '\0'));
    array.grow(20);
    EXPECT_EQ(array.capacity(), 20u);
}

TEST(V2KByteArray, ErrorTexts) {
    V2K_ByteArray array(1);
    // The count sets the upper bound in the fetch message: 3 elements give the range [0,2].
    array.setCount(3);
    std::string texts;
    for (int code : {0, 1, 2, 3, 4, 9}) {
        // Only one capture of stderr can be active, so each report is captured and collected
        // before the next begins.
        testing::internal::CaptureStderr();
        array.reportError(code, 7);
        texts += testing::internal::GetCapturedStderr();
    }
    // With an insertion pending, the nested-operation text is reported in place of the one for the
    // code passed.
    array.setInsertion(2);
    testing::internal::CaptureStderr();
    array.reportError(V2K_ByteArray::ERROR_SIZE);
    texts += testing::internal::GetCapturedStderr();
    EXPECT_EQ(texts, "array: insert of -1\n"
                     "array: fetch index 7 not in [0,2]\n"
                     "array: append undefined for arrays of different sizes\n"
                     "array: join not defined for arrays of different sizes\n"
                     "array: object size mismatch\n"
                     "array: unknown error\n"
                     "array: nested insert, append, or free operations\n");
}

TEST(V2KStringSink, GrowsByTheRoomRuleAndKeepsEverything) {
    V2K_StringSink sink;
    EXPECT_EQ(sink.printf("%s", "abc"), 3);
    EXPECT_EQ(sink.capacity(), 4u);
    sink.printf("%d", 12345);
    // 2 x 4 + 5 - 3 + 1
    EXPECT_EQ(sink.capacity(), 11u);
    // This is far more than twice the capacity of 11, so the growth has to take the length of the
    // new text into account; doubling once would not hold it.
    std::string wide(20000, 'w');
    EXPECT_EQ(sink.printf("<%s>", wide.c_str()), 20002);
    EXPECT_EQ(std::string(sink.text()), "abc12345<" + wide + ">");
}

TEST(V2KOutputFile, ClosesOnlyAStreamItOwns) {
    std::string path = testing::TempDir() + "v2k_output_file.txt";
    FILE *stream = fopen(path.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    {
        V2K_OutputFile sink(stream, false);
        sink.printf("%s=%d\n", "x", 1);
    }
    // Still open: the sink did not own it.
    EXPECT_GE(fputs("y\n", stream), 0);
    // The owning sink closes the stream when deleted, which also flushes it. Only then is the
    // whole text sure to be in the file for the second stream to read.
    delete new V2K_OutputFile(stream, true);
    FILE *in = fopen(path.c_str(), "r");
    char line[16] = {};
    std::string text;
    while (fgets(line, sizeof line, in) != nullptr)
        text += line;
    fclose(in);
    EXPECT_EQ(text, "x=1\ny\n");
}

#ifndef KORVA_SANITIZED
// The sanitizers' own allocator refuses such a request before it reaches the hook.
TEST(V2KMallocDeathTest, HeapExhaustionEndsTheRun) {
    // The call runs in a child process, since it ends the process: the exit code and the text on
    // stderr are checked from outside.
    EXPECT_EXIT(V2K_Malloc(SIZE_MAX / 2), testing::ExitedWithCode(1), "ERROR: out of memory");
}
#endif

} // namespace
