/*
 * Checks the memory store under the analysed tree, down to single words. Permanent nodes, lists,
 * strings and numbers come from chains of pages, and volatile ones from chunks with free lists
 * kept by size. Addresses count bytes and a word is 4 bytes, so word n of a node lies 4 * n bytes
 * after its start. The tests write page headers directly to reach limits without filling pages,
 * then compare addresses and header words. Each test starts on tables made by vif_InitUnitTables
 * and ends with vif_FreeStore.
 */
#include <gtest/gtest.h>

#include "support/captured.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/store.h"

namespace {

constexpr int kStoreDesignUnit = 59;
constexpr int kStoreRealValue = 135;
constexpr int kStoreEntityDecl = 62;

class StoreTest : public testing::Test {
protected:
    void SetUp() override { vif_InitUnitTables(); }
    void TearDown() override { vif_FreeStore(); }

    // The page the next allocation of a chain lands in.
    static vifRef pageOf(vifRef inAddress) {
        // The address must lie in a page, since the lookup gives -1 otherwise and that cannot
        // index the vector.
        return gVifStore.mPages[vif_FindPageOfAddress(inAddress)];
    }
    static uint32_t capacityOf(vifRef inPage) {
        // VIF_PAGE_LAST holds the address of the last word, hence the division by 4 and the added
        // 1. A page whose last word lies 396 bytes in has 100 words, less those of the header.
        return (vif_Word(inPage, VIF_PAGE_LAST) - inPage) / 4 + 1 - kVifPageHeaderWords;
    }
};

TEST_F(StoreTest, AFreshAnalysisHasItsRecordAndThreeChainPages) {
    // Page 0 holds the root words, and these lead to the first page of the byte, node and list
    // chains, in that order.
    ASSERT_EQ(gVifStore.mPages.size(), 4u);
    vifRef roots = vif_PageData(gVifStore.mPages[0]);
    EXPECT_EQ(vif_Word(gVifStore.mPages[0], VIF_PAGE_USED), 8u);
    EXPECT_EQ(vif_Word(roots, VIF_ROOT_BYTE_CHAIN), gVifStore.mPages[1]);
    EXPECT_EQ(vif_Word(roots, VIF_ROOT_NODE_CHAIN), gVifStore.mPages[2]);
    EXPECT_EQ(vif_Word(roots, VIF_ROOT_LIST_CHAIN), gVifStore.mPages[3]);
    vifRef record = vif_CurrentUnit();
    EXPECT_EQ(vif_Word(record, VIF_UNIT_SOURCE_LINE), UINT32_MAX);
    EXPECT_EQ(vif_Word(record, VIF_UNIT_SECOND_TIME), vif_Word(record, VIF_UNIT_TIME) + 4);
}

TEST_F(StoreTest, NodesListsAndCellsComeFromTheirChainsCleared) {
    vifNode node = vif_AllocPermanentNode(kStoreDesignUnit);
    EXPECT_EQ(vif_Word(node, 0), uint32_t(kStoreDesignUnit));
    for (int w = 1; w < vif_NodeWords(kStoreDesignUnit); w++)
        EXPECT_EQ(vif_Word(node, w), 0u);
    // The kind decides the chain: an ordinary node lands in page 2, a list head in page 3, a list
    // cell in page 0 and string bytes in page 1.
    EXPECT_EQ(vif_FindPageOfAddress(node), 2);
    EXPECT_EQ(vif_FindPageOfAddress(vif_AllocPermanentNode(kUdLastClass)), 3);
    EXPECT_EQ(vif_FindPageOfAddress(vif_AllocPermanentNode(kVifLastNode)), 0);
    EXPECT_EQ(vif_FindPageOfAddress(vif_NewString("std")), 1);
    EXPECT_NE(node % 4, 1u);
}

TEST_F(StoreTest, ListsAppendInOrderWithBackLinks) {
    vifList list = kVifEmptyList;
    vifNode a = vif_AllocPermanentNode(kStoreEntityDecl);
    vifNode b = vif_AllocPermanentNode(kStoreEntityDecl);
    vif_Append(list, 257, a);
    vif_Append(list, 257, b);
    EXPECT_EQ(vif_Word(list, 0), 257u);
    // A list head keeps its first cell in word 1 and its last in word 2. A cell holds its list,
    // the next cell, the previous cell and the element, in words 0 to 3.
    vifRef first = vif_Word(list, 1);
    vifRef last = vif_Word(list, 2);
    EXPECT_EQ(vif_Word(first, 3), a);
    EXPECT_EQ(vif_Word(first, 1), last);
    EXPECT_EQ(vif_Word(last, 2), first);
    EXPECT_EQ(vif_Word(last, 3), b);
    EXPECT_EQ(vif_Word(last, 1), kVifListEnd);
    EXPECT_EQ(vif_Word(last, 0), list);
}

TEST_F(StoreTest, ANodeThatWouldEndInTheLastThreeWordsOpensAPage) {
    vifRef page = gVifStore.mPages[2];
    int words = vif_NodeWords(kStoreDesignUnit);
    // One more node now ends exactly where the last three words begin and still fits. The next one
    // would reach into them, so it opens a page that is linked from the full one.
    vif_Word(page, VIF_PAGE_USED) = kVifPageWords - 3 - words;
    EXPECT_EQ(pageOf(vif_AllocPermanentNode(kStoreDesignUnit)), page);
    vifNode next = vif_AllocPermanentNode(kStoreDesignUnit);
    EXPECT_NE(pageOf(next), page);
    EXPECT_EQ(vif_Word(page, VIF_PAGE_NEXT), pageOf(next));
}

TEST_F(StoreTest, LargeRequestsOpenPagesSizedToThem) {
    struct Case {
        uint32_t mWords;
        bool mRecord;
        uint32_t mCapacity;
    } cases[] = {{200000, false, 400000}, {200000, true, 600000}, {100000, false, 256000}};
    // The page opened has twice the words asked for bytes and three times for records: 200000
    // gives 400000 or 600000. A request of 100000 gets 256000, more than its double.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWords);
        vif_InitUnitTables();
        // The chain's page is nearly full, so the request opens the next page.
        vif_Word(gVifStore.mPages[c.mRecord ? 0 : 1], VIF_PAGE_USED) = kVifPageWords - 10;
        // The byte allocator takes bytes and the record allocator words, hence the factor 4.
        vifRef address =
            c.mRecord ? vif_AllocRecordWords(c.mWords) : vif_AllocPermanentBytes(c.mWords * 4);
        EXPECT_EQ(capacityOf(pageOf(address)), c.mCapacity);
    }
}

TEST_F(StoreTest, ARealOnAnOddWordIsPrecededByAZeroWord) {
    vifRef text = vif_AllocPermanentBytes(4);
    // A real must start on a multiple of 8. With text at 8 the next word is at 12, so one word is
    // skipped and the real lies at 16, which is text + 8.
    bool odd = (text + 4) % 8 != 0;
    vif_Word(text, 0) = 0xffffffff;
    vifRef real = vif_NewDouble(2.5);
    EXPECT_EQ(real % 8, 0u);
    EXPECT_EQ(real, text + (odd ? 8 : 4));
    EXPECT_EQ(vif_ReadDouble(real), 2.5);
    EXPECT_EQ(vif_ReadInt64(vif_NewInt64(-7)), -7);
}

TEST_F(StoreTest, NodeAddressesAreEvenAndInLoadedUnits) {
    vifNode node = vif_AllocPermanentNode(kStoreDesignUnit);
    EXPECT_EQ(vif_IsNodeAddress(0), 0);
    EXPECT_EQ(vif_IsNodeAddress(node), 0); // the unit being analysed
    // Giving the node's page a unit number makes it count as loaded. The string's page keeps its
    // own number, so the two are no longer in the same unit, while a null address agrees with
    // either side.
    vif_Word(gVifStore.mPages[2], VIF_PAGE_UNIT) = 1;
    EXPECT_EQ(vif_IsNodeAddress(node), 1);
    EXPECT_EQ(vif_IsNodeAddress(node + 1), 0);
    EXPECT_EQ(vif_SameUnit(node, vif_NewString("x")), 0);
    EXPECT_EQ(vif_SameUnit(0, node), 1);
    EXPECT_EQ(vif_SameUnit(0, 0), 1);
    EXPECT_EQ(vif_SameUnit(node, node + 4), 1);
}

TEST_F(StoreTest, RetaggingClearsTheNodeAndMarksTheUnusedRest) {
    vifNode node = vif_AllocPermanentNode(kStoreEntityDecl); // 18 attributes
    for (int w = 1; w < vif_NodeWords(kStoreEntityDecl); w++)
        vif_Word(node, w) = 7;
    vif_RetagNode(kStoreDesignUnit, node); // 7 attributes
    EXPECT_EQ(vif_Word(node, 0), uint32_t(kStoreDesignUnit));
    EXPECT_EQ(vif_Word(node, 7), 0u);
    // Words 1 to 7 now hold the attributes, and word 8 opens the unused rest. It stores the size
    // of that rest as a negative number: words 8 to 17 are 10 words, so -10.
    EXPECT_EQ(static_cast<int32_t>(vif_Word(node, 8)), 7 - 17);
    EXPECT_EQ(vif_Word(node, 9), 0u);
    vifNode same = vif_AllocPermanentNode(57);
    vif_Word(same, 10) = 3;
    vif_RetagNode(28, same); // both 10 attributes
    EXPECT_EQ(vif_Word(same, 10), 0u);
    // With equal sizes nothing is left over, so no mark may be written to word 11, which lies past
    // the node.
    EXPECT_EQ(vif_Word(same + 4 * 11, 0), 0u);
}

TEST_F(StoreTest, RetaggingWiderTakesBackTheWordsANarrowerRetagLeft) {
    vifNode node = vif_AllocPermanentNode(kStoreEntityDecl); // 17 attributes
    vif_RetagNode(kStoreDesignUnit, node);                   // 7 attributes
    vif_RetagNode(57, node);                                 // 10 attributes
    // Word 8 held the mark of the narrower node and must be cleared now that it is an attribute.
    // The new mark is in word 11 and covers words 11 to 17, so -7.
    for (int w = 1; w <= 10; w++)
        EXPECT_EQ(vif_Word(node, w), 0u) << "word " << w;
    EXPECT_EQ(static_cast<int32_t>(vif_Word(node, 11)), 10 - 17);
    vif_RetagNode(kStoreEntityDecl, node);
    for (int w = 1; w <= 17; w++)
        EXPECT_EQ(vif_Word(node, w), 0u) << "word " << w;
}

TEST_F(StoreTest, VolatileWordRequestsEndAtAChunk) {
    // A full chunk is the largest request granted; one word more ends the run. The first call
    // counts in bytes and vif_AllocVolatileCleared in words.
    EXPECT_NE(vif_AllocVolatileWords(kVifChunkWords * 4), 0u);
    // Cleared first, so that the check at the end sees the failure raised here.
    gSession.mFailed = false;
    auto [out, err] = captured([] {
        EXPECT_THROW(vif_AllocVolatileWords(kVifChunkWords * 4 + 4), T_RunAbort);
        EXPECT_THROW(vif_AllocVolatileCleared(kVifChunkWords + 1), T_RunAbort);
    });
    EXPECT_NE(err.find("Volatile memory allocation failure"), std::string::npos);
    EXPECT_TRUE(gSession.mFailed);
}

TEST_F(StoreTest, AFreedBlockGoesToTheFreeListsInFourWordPieces) {
    vifRef block = vif_AllocVolatileBlock(40);
    vifRef prefix = block - 4;
    // 40 bytes are 10 words, and the word before the block counts itself too, which makes 11.
    EXPECT_EQ(vif_Word(prefix, 0), 11u);
    vif_FreeVolatileBlock(block);
    EXPECT_EQ(block, 0u);
    // The 11 words are split from the front into 4, 4 and 3, at offsets 0, 16 and 32. The piece
    // freed last heads its list and links to the one before through its word 3.
    EXPECT_EQ(vif_FreeListHead(3), prefix + 32);
    EXPECT_EQ(vif_FreeListHead(4), prefix + 16);
    EXPECT_EQ(vif_Word(prefix + 16, 3), prefix);
    // Recycled exactly: the next 4-word node is the last piece freed.
    EXPECT_EQ(vif_AllocVolatileNode(kVifLastNode), prefix + 16);
}

TEST_F(StoreTest, VolatileNodesAndListsAreRecycledBySize) {
    vifNode node = vif_AllocVolatileNode(kStoreDesignUnit);
    // The free is handed nothing but the node, so the kind is stored for it to find the size by.
    vif_Word(node, 0) = kStoreDesignUnit;
    vifRef freed = node;
    vif_FreeVolatileNode(node);
    EXPECT_EQ(node, kVifNullNode);
    EXPECT_EQ(vif_AllocVolatileNode(kStoreDesignUnit), freed);
    vifList list = vif_AllocVolatileNode(kUdLastClass);
    vifRef cell = vif_AllocVolatileNode(kVifLastNode);
    // A list of one cell, first and last at once; freeing the list gives back the cell to the
    // 4-word list and the head to the 3-word list.
    vif_Word(list, 1) = vif_Word(list, 2) = cell;
    vif_FreeVolatileList(list);
    EXPECT_EQ(list, kVifEmptyList);
    EXPECT_EQ(vif_FreeListHead(4), cell);
    EXPECT_NE(vif_FreeListHead(3), 0u);
    EXPECT_EQ(vif_IsVolatileAddress(cell), 1);
    EXPECT_EQ(vif_IsVolatileAddress(cell + 1), 0);
    EXPECT_EQ(vif_IsVolatileAddress(vif_NewString("p")), 0);
}

TEST_F(StoreTest, GrowingABlockKeepsItsWords) {
    vifRef block = vif_AllocVolatileBlock(8);
    vif_Word(block, 0) = 11;
    vif_Word(block, 1) = 22;
    // The block already has 8 bytes, so it stays where it is; 64 bytes need a new block, into
    // which the old words are copied.
    EXPECT_EQ(vif_GrowVolatileBlock(block, 8), block);
    vifRef grown = vif_GrowVolatileBlock(block, 64);
    EXPECT_NE(grown, block);
    EXPECT_EQ(vif_Word(grown, 0), 11u);
    EXPECT_EQ(vif_Word(grown, 1), 22u);
    // With its count word this block is one word larger than a chunk, more than
    // vif_AllocVolatileWords would grant, yet its address must still be known as volatile.
    vifRef huge = vif_AllocVolatileBlock(kVifChunkWords * 4);
    EXPECT_EQ(vif_Word(huge - 4, 0), kVifChunkWords + 1);
    EXPECT_EQ(vif_IsVolatileAddress(huge), 1);
}

TEST_F(StoreTest, FreeingTheStoreLeavesNothingToFollow) {
    vif_AllocVolatileNode(kStoreDesignUnit);
    // TearDown frees the store once more, so freeing one that is already empty has to work.
    vif_FreeStore();
    EXPECT_TRUE(gVifStore.mPages.empty());
    EXPECT_EQ(vif_FreeListHead(4), 0u);
    EXPECT_EQ(vif_IsVolatileAddress(8), 0);
    EXPECT_EQ(vif_FindPageOfAddress(8), -1);
}

} // namespace
