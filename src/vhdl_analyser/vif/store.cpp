// The permanent store cuts nodes, lists and texts from pages with a bump cursor and frees
// them only as a whole; the volatile store recycles blocks through exact-size free lists.
#include "vhdl_analyser/vif/store.h"

#include <unordered_set>

#include "vhdl_analyser/library/listing.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/paths.h"
#include "vhdl_analyser/library/reporting.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"

// Provides the memory behind units, nodes, lists, texts and scratch data, all cut from the arena.
// vif_InitUnitTables must run first: it creates unit 0, the unit under construction, with its four
// page chains and the first volatile chunk. Loaded units follow from index 1, each a single block
// with its own page, added by vif_AddLoadedUnit or vif_ReviveUnit. gVifStore keeps the unit
// vectors parallel by index, and its page table lets an address be traced to its unit.
// vif_FreeAllUnits ends it all except the records held in gStoreKept.
T_VifStore gVifStore;

namespace {

// The largest node has 18 attributes and a kind word, so 19 lists, one for each block size in
// words, cover every kind.
constexpr int kStoreFreeLists = 19;
constexpr int kStoreListHeaderWords = 3;
constexpr int kStoreLinkCellWords = 4;
constexpr uint32_t kStoreTableCapacity = 300;
// Three words at the end of every page stay unused.
constexpr uint32_t kStorePageSlack = 3;

// Permanent blocks are cut only from mPage, the newest page of the chain; what is left in older
// pages stays unused. mCapacity is the size of the next page and can grow.
struct T_StoreChain {
    vifRef mPage = 0;
    uint32_t mCapacity = kVifPageWords;
};

// RECORD serves record words and list link cells, NODE the nodes, LIST the list headers, and BYTE
// texts and 8-byte values. STORE_CHAINS is their number.
enum { STORE_RECORD, STORE_NODE, STORE_LIST, STORE_BYTE, STORE_CHAINS };

T_StoreChain gStoreChains[STORE_CHAINS];

// The cursor stays at mHead + mUsed * 4. mFree is indexed by block size in words, so entry 0 is
// unused.
struct T_StoreVolatile {
    vifRef mHead = 0; // data of the newest chunk
    uint32_t mUsed = 0;
    vifRef mCursor = 0;
    vifRef mFree[kStoreFreeLists + 1] = {};
};

T_StoreVolatile gStoreVolatile;

T_VifReleaseHook gStoreReleaseHook = nullptr;

// Records of loaded units that outlive the release of the units of a design unit.
std::unordered_set<vifRef> gStoreKept;

// References are 32 bits wide, so a block of 4 GB or more is refused before the arena is asked.
// The product is formed in 64 bits and cannot wrap.
vifRef store_CheckedAllocate(uint64_t inWords) {
    vifRef block = inWords * 4 < (uint64_t(1) << 32) ? arena_Allocate(inWords * 4) : 0;
    if (block == 0)
        lib_RaiseFailure(VIF_MEMORY_ALLOCATION_FAILURE, "Permanent memory allocation failure",
                         true);
    return block;
}

// VIF_PAGE_LAST is the address of the last word, not one past it, hence the + 1: 100 data words
// put it header + 99 words behind the page start, and the result is 100 again.
uint32_t store_PageCapacity(vifRef inPage) {
    return (vif_Word(inPage, VIF_PAGE_LAST) - inPage) / 4 + 1 - kVifPageHeaderWords;
}

// Clearing the header also sets the used count, the next page and the unit to 0, so a new page
// belongs to unit 0 until vif_ReviveUnit tags it. The data words are left as they are.
void store_FormatPage(vifRef inPage, uint32_t inCapacity) {
    memset(vif_Words(inPage), 0, kVifPageHeaderWords * 4);
    vif_Word(inPage, VIF_PAGE_LAST) = inPage + (kVifPageHeaderWords + inCapacity - 1) * 4;
}

void store_RegisterPage(vifRef inPage) {
    if (gVifStore.mPages.size() == gVifStore.mPages.capacity())
        gVifStore.mPages.reserve(gVifStore.mPages.capacity() * 2);
    gVifStore.mPages.push_back(inPage);
}

vifRef store_NewPage(int inChain, uint32_t inRequest) {
    T_StoreChain &chain = gStoreChains[inChain];
    uint32_t capacity = chain.mCapacity;
    // A request above two thirds of the capacity gets a larger page. With a capacity of 1000, a
    // request of 700 gives 1400 words in the byte chain and 2100 in the record chain, while 600
    // keeps 1000. Node and list requests are at most 19 words and need no such rule.
    uint64_t three = uint64_t(inRequest) * 3;
    if (inChain == STORE_BYTE && three > uint64_t(capacity) * 2)
        capacity = inRequest * 2;
    else if (inChain == STORE_RECORD && three > uint64_t(capacity) * 2)
        capacity = static_cast<uint32_t>(three);
    vifRef page = store_CheckedAllocate(uint64_t(capacity) + kVifPageHeaderWords);
    store_FormatPage(page, capacity);
    if (chain.mPage != 0)
        vif_Word(chain.mPage, VIF_PAGE_NEXT) = page;
    store_RegisterPage(page);
    chain.mPage = page;
    // The larger size stays with the chain for its later pages. By the two-thirds rule it can only
    // grow.
    chain.mCapacity = capacity;
    return page;
}

// With a capacity of 1000 and 990 words used, 7 more words fit and 8 do not. The sum is formed in
// 64 bits so that a huge request cannot wrap and seem to fit.
bool store_Fits(vifRef inPage, uint32_t inWords) {
    return uint64_t(vif_Word(inPage, VIF_PAGE_USED)) + inWords + kStorePageSlack <=
           store_PageCapacity(inPage);
}

// Makes no check of its own: the caller must have had store_Fits agree, or have just made a page
// large enough.
vifRef store_Take(vifRef inPage, uint32_t inWords) {
    uint32_t &used = vif_Word(inPage, VIF_PAGE_USED);
    vifRef address = vif_PageData(inPage) + used * 4;
    used += inWords;
    return address;
}

// Fails while the chain has no page, which is the state before vif_InitUnitTables and after
// vif_FreeAllUnits. Uncleared blocks show whatever the arena held, so their callers must fill
// them.
vifRef store_Allocate(int inChain, uint32_t inWords, bool inClear) {
    vifRef page = gStoreChains[inChain].mPage;
    if (page == 0)
        lib_RaiseFailure(VIF_MEMORY_ALLOCATION_FAILURE, "Permanent memory allocation failure",
                         true);
    if (!store_Fits(page, inWords))
        page = store_NewPage(inChain, inWords);
    vifRef address = store_Take(page, inWords);
    if (inClear)
        memset(vif_Words(address), 0, uint64_t(inWords) * 4);
    return address;
}

// Rounds up: 4 bytes take 1 word, 5 take 2.
uint32_t store_WordsOf(uint32_t inBytes) {
    return (inBytes + 3) / 4;
}

// A request of exactly one chunk passes, because store_CutVolatile then pushes a fresh chunk and
// fills it completely.
void store_VolatileLimit(uint32_t inWords) {
    if (inWords > kVifChunkWords)
        lib_RaiseFailure(VIF_MEMORY_ALLOCATION_FAILURE, "Volatile memory allocation failure", true);
}

// Cuts words from the newest chunk, pushing a standard chunk first when they do not fit.
vifRef store_CutVolatile(uint32_t inWords) {
    // Once mUsed reaches the standard size nothing more is cut from the chunk.
    // vif_AllocVolatileBlock relies on this to close an oversized chunk.
    if (gStoreVolatile.mHead == 0 || gStoreVolatile.mUsed + inWords >= kVifChunkWords)
        vif_PushScratchBlock(kVifChunkWords);
    vifRef address = gStoreVolatile.mCursor;
    gStoreVolatile.mCursor += inWords * 4;
    gStoreVolatile.mUsed += inWords;
    return address;
}

// The link to the next free block lies in the last word, where vif_AllocVolatileNode reads it
// back. The size must be from 1 to 19.
void store_PushFree(vifRef inBlock, int inWords) {
    vif_Word(inBlock, inWords - 1) = gStoreVolatile.mFree[inWords];
    gStoreVolatile.mFree[inWords] = inBlock;
}

int store_VolatileNodeWords(int inKind) {
    if (inKind == kUdLastClass)
        return kStoreListHeaderWords;
    if (inKind == kVifLastNode)
        return kStoreLinkCellWords;
    return vif_NodeWords(inKind);
}

} // namespace

vifRef vif_CurrentUnit() {
    return gVifStore.mUnits.empty() ? 0 : gVifStore.mUnits[0];
}

vifRef vif_PageData(vifRef inPage) {
    return inPage + kVifPageHeaderWords * 4;
}

// List headers and link cells have no kind word, so they come back all zero and the caller fills
// word 0. Only real kinds get their number stored there.
vifNode vif_AllocPermanentNode(int inKind) {
    if (inKind == kUdLastClass)
        return store_Allocate(STORE_LIST, kStoreListHeaderWords, true);
    if (inKind == kVifLastNode)
        return store_Allocate(STORE_RECORD, kStoreLinkCellWords, true);
    int words = vif_NodeWords(inKind);
    if (words == 0)
        lib_RaiseFailure(VIF_MEMORY_ALLOCATION_FAILURE, "Permanent memory allocation failure",
                         true);
    vifNode node = store_Allocate(STORE_NODE, words, true);
    vif_Word(node, 0) = inKind;
    return node;
}

vifRef vif_AllocPermanentBytes(uint32_t inBytes) {
    return store_Allocate(STORE_BYTE, store_WordsOf(inBytes), false);
}

// Returns an address divisible by 8. If the page data starts on such an address and 5 words are
// used, the next free byte is at 20: one zero word is spent and the value starts at 24.
vifRef vif_AllocPermanentReal(uint32_t inBytes) {
    uint32_t words = store_WordsOf(inBytes);
    vifRef page = gStoreChains[STORE_BYTE].mPage;
    if (page == 0)
        lib_RaiseFailure(VIF_MEMORY_ALLOCATION_FAILURE, "Permanent memory allocation failure",
                         true);
    bool misaligned = (vif_PageData(page) + vif_Word(page, VIF_PAGE_USED) * 4) % 8 != 0;
    if (!store_Fits(page, words + misaligned)) {
        // The extra word leaves room for padding, since the data of the new page may itself start
        // off the 8-byte boundary.
        page = store_NewPage(STORE_BYTE, words + 1);
        misaligned = vif_PageData(page) % 8 != 0;
    }
    if (misaligned)
        vif_Word(store_Take(page, 1), 0) = 0;
    return store_Take(page, words);
}

vifRef vif_AllocRecordWords(uint32_t inWords) {
    return store_Allocate(STORE_RECORD, inWords, true);
}

// The text must not be null. Its terminator counts: "abcd" is 5 bytes and takes 2 words, the last
// 3 bytes staying zero.
vifRef vif_NewString(const char *inText) {
    uint32_t bytes = static_cast<uint32_t>(strlen(inText)) + 1;
    vifRef text = vif_AllocPermanentBytes(bytes);
    // The whole last word is written, so stored texts never carry stale bytes.
    memset(vif_Text(text), 0, store_WordsOf(bytes) * 4);
    memcpy(vif_Text(text), inText, bytes);
    return text;
}

vifRef vif_NewInt64(int64_t inValue) {
    vifRef value = vif_AllocPermanentReal(sizeof inValue);
    memcpy(gVifArenaBase + value, &inValue, sizeof inValue);
    return value;
}

vifRef vif_NewDouble(double inValue) {
    vifRef value = vif_AllocPermanentReal(sizeof inValue);
    memcpy(gVifArenaBase + value, &inValue, sizeof inValue);
    return value;
}

// Returns an index into mPages, or -1. Entries of 0 belong to unloaded units and are skipped; they
// are not erased, because unit records store page indexes.
int32_t vif_FindPageOfAddress(vifRef inAddress) {
    for (size_t i = 0; i < gVifStore.mPages.size(); i++) {
        vifRef page = gVifStore.mPages[i];
        if (page != 0 && page <= inAddress && inAddress <= vif_Word(page, VIF_PAGE_LAST))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Null goes with any unit: two nulls match, and one null matches an address that lies in a known
// page. Two addresses match when their pages carry the same unit index.
int16_t vif_SameUnit(vifRef inA, vifRef inB) {
    if (inA == 0 && inB == 0)
        return 1;
    if (inA == 0 || inB == 0)
        return vif_FindPageOfAddress(inA == 0 ? inB : inA) >= 0;
    int32_t a = vif_FindPageOfAddress(inA);
    int32_t b = vif_FindPageOfAddress(inB);
    return a >= 0 && b >= 0 &&
           vif_Word(gVifStore.mPages[a], VIF_PAGE_UNIT) ==
               vif_Word(gVifStore.mPages[b], VIF_PAGE_UNIT);
}

// Only pages of loaded units qualify. Addresses in the unit under construction give 0, since its
// pages carry unit 0.
int16_t vif_IsNodeAddress(uint32_t inValue) {
    if (inValue % 2 != 0)
        return 0;
    int32_t page = vif_FindPageOfAddress(inValue);
    return page >= 0 && vif_Word(gVifStore.mPages[page], VIF_PAGE_UNIT) != 0;
}

// All attributes are lost and must be set anew. Retagging from 6 attributes to 4 clears words 1 to
// 6 and puts -2 in word 5. A later retag to 5 finds that marker, owns 6 words again, clears them
// and leaves -1 in word 6. The new kind must fit the words first allocated.
void vif_RetagNode(int inNewKind, vifNode inNode) {
    int oldCount = kVifKindAttributeCounts[vif_Word(inNode, 0)];
    int newCount = kVifKindAttributeCounts[inNewKind];
    // A node allocated wide and narrowed by an earlier retag owns the words marked unused after
    // it: a wider kind takes them back, marker included, else the marker would become one of
    // its attributes.
    int owned = oldCount;
    if (newCount > oldCount) {
        auto marker = static_cast<int32_t>(vif_Word(inNode, oldCount + 1));
        if (marker < 0)
            owned += -marker;
    }
    memset(vif_Words(inNode) + 1, 0, owned * 4);
    // The rest of the old node is marked unused for the page walkers.
    if (newCount < owned)
        vif_Word(inNode, newCount + 1) = static_cast<uint32_t>(newCount - owned);
    vif_Word(inNode, 0) = inNewKind;
}

void vif_InitUnitTables() {
    vif_FreeAllUnits();
    gVifStore.mPages.reserve(kStoreTableCapacity);
    // Index 0 of each parallel vector is reserved for the unit under construction, so the first
    // loaded unit gets index 1.
    gVifStore.mUnits.assign(1, 0);
    gVifStore.mUnits.reserve(kStoreTableCapacity);
    gVifStore.mLibraryNames.assign(1, std::string());
    gVifStore.mUnitNames.assign(1, std::string());
    gVifStore.mLoadedDirectly.assign(1, 0);
    gVifStore.mUnitCount = 0;
    gLibWorkAlias.clear();
    vif_InitVolatileStore();
    std::string source = gVifStore.mSourceName;
    int32_t words[3] = {-1, -1, -1}; // line, offset, column
    if (!gVifStore.mRecompiledUnit.empty()) {
        // A recompiled unit keeps the source it was first analysed from.
        if (!lib_GetUnitInfo(true, "WORK", gVifStore.mRecompiledUnit, &source, words[1], words[0],
                             words[2]) ||
            source.empty())
            source = "NoSourceFile";
    } else if (gSession.mCommand.mAbsolutePaths && !source.empty()) {
        source = lib_MakeAbsolutePath(source.c_str());
    }
    gVifStore.mRecompiledUnit.clear();
    // The unit record and its first record page share one block, so freeing the record frees the
    // page too.
    vifRef record = store_CheckedAllocate(VIF_UNIT_WORDS + kVifPageHeaderWords + kVifPageWords);
    memset(vif_Words(record), 0, VIF_UNIT_WORDS * 4);
    gVifStore.mUnits[0] = record;
    vifRef recordPage = record + VIF_UNIT_WORDS * 4;
    store_FormatPage(recordPage, kVifPageWords);
    store_RegisterPage(recordPage);
    // The roots take the first data words of the page; counting them as used keeps later record
    // allocations off them.
    vif_Word(recordPage, VIF_PAGE_USED) = kVifRootWords;
    memset(vif_Words(vif_PageData(recordPage)), 0, kVifRootWords * 4);
    // Also puts page capacities back to standard after a unit that needed larger ones.
    for (T_StoreChain &chain : gStoreChains)
        chain = T_StoreChain();
    gStoreChains[STORE_RECORD].mPage = recordPage;
    vifRef roots = vif_PageData(recordPage);
    vif_Word(roots, VIF_ROOT_RECORD_CHAIN) = recordPage;
    // The roots keep the first page of each chain; further pages are reached through
    // VIF_PAGE_NEXT. The byte chain must exist before the times and the source name are stored
    // below.
    vif_Word(roots, VIF_ROOT_BYTE_CHAIN) = store_NewPage(STORE_BYTE, 0);
    vif_Word(roots, VIF_ROOT_NODE_CHAIN) = store_NewPage(STORE_NODE, 0);
    vif_Word(roots, VIF_ROOT_LIST_CHAIN) = store_NewPage(STORE_LIST, 0);
    vifRef times = vif_AllocPermanentBytes(8);
    memset(vif_Words(times), 0, 8);
    // The record holds the addresses of two one-word times lying side by side, not their values.
    vif_Word(record, VIF_UNIT_TIME) = times;
    vif_Word(record, VIF_UNIT_SECOND_TIME) = times + 4;
    vif_Word(record, VIF_UNIT_SOURCE_NAME) = vif_NewString(source.c_str());
    vif_Word(record, VIF_UNIT_SOURCE_LINE) = static_cast<uint32_t>(words[0]);
    vif_Word(record, VIF_UNIT_SOURCE_OFFSET) = static_cast<uint32_t>(words[1]);
    vif_Word(record, VIF_UNIT_SOURCE_COLUMN) = static_cast<uint32_t>(words[2]);
    vif_Word(record, VIF_UNIT_PAGED) = 0;
}

void vif_SetReleaseHook(T_VifReleaseHook inHook) {
    gStoreReleaseHook = inHook;
}

void vif_FreeAllUnits() {
    // The hook runs first, while the units can still be read.
    if (gStoreReleaseHook != nullptr)
        gStoreReleaseHook();
    // The record pages lie inside their unit records: those go with the records, but for the
    // records kept for later design units.
    for (size_t unit = 0; unit < gVifStore.mUnits.size(); unit++) {
        vifRef record = gVifStore.mUnits[unit];
        if (record == 0)
            continue;
        vifRef recordPage = record + VIF_UNIT_WORDS * 4;
        // The page lies inside the record's block and must not be freed by itself in the loop
        // further down, so its entry is zeroed even when the record is kept.
        for (vifRef &page : gVifStore.mPages)
            if (page == recordPage)
                page = 0;
        if (gStoreKept.count(record) == 0)
            arena_Free(record);
    }
    for (vifRef page : gVifStore.mPages)
        arena_Free(page);
    gVifStore.mPages = std::vector<vifRef>();
    gVifStore.mUnits = std::vector<vifRef>();
    gVifStore.mLibraryNames = std::vector<std::string>();
    gVifStore.mUnitNames = std::vector<std::string>();
    gVifStore.mLoadedDirectly = std::vector<uint8_t>();
    gVifStore.mUnitCount = 0;
    gVifStore.mRecompiledUnit.clear();
    for (T_StoreChain &chain : gStoreChains)
        chain = T_StoreChain();
}

void vif_FreeStore() {
    // The volatile store goes first, so a release hook called from vif_FreeAllUnits finds it empty
    // here.
    vif_FreeScratchBlocks();
    vif_FreeAllUnits();
}

void vif_FreezeUnitCount() {
    // The stored dependency lists count unit 0 too: every unit loaded so far stays in them.
    gVifStore.mFrozenUnitCount = static_cast<int32_t>(gVifStore.mUnits.size());
    gVifStore.mFrozen = true;
}

void vif_ThawUnitCount() {
    gVifStore.mFrozenUnitCount = 0;
    gVifStore.mFrozen = false;
}

int32_t vif_AddLoadedUnit(uint32_t inBodyWords, const std::string &inLibrary,
                          const std::string &inUnit) {
    vifRef record =
        store_CheckedAllocate(uint64_t(VIF_UNIT_WORDS) + kVifPageHeaderWords + inBodyWords);
    memset(vif_Words(record), 0, VIF_UNIT_WORDS * 4);
    vifRef page = record + VIF_UNIT_WORDS * 4;
    store_FormatPage(page, inBodyWords);
    // Arena blocks are reused: a body the caller fills only in part must not show old words.
    memset(vif_Words(vif_PageData(page)), 0, size_t(inBodyWords) * 4);
    // The body counts as fully used and its page joins no chain, so nothing is ever cut from it.
    vif_Word(page, VIF_PAGE_USED) = inBodyWords;
    return vif_ReviveUnit(record, inLibrary, inUnit);
}

// Enters an existing record under a new index, be it fresh or kept from an earlier design unit.
// Tags tied to the old index are therefore all rewritten.
int32_t vif_ReviveUnit(vifRef inRecord, const std::string &inLibrary, const std::string &inUnit) {
    vifRef page = inRecord + VIF_UNIT_WORDS * 4;
    store_RegisterPage(page);
    int32_t index = static_cast<int32_t>(gVifStore.mUnits.size());
    vif_Word(page, VIF_PAGE_UNIT) = index;
    // The index goes into the top byte: unit 3 gets 0x03000000.
    vif_Word(page, VIF_PAGE_BASE) = static_cast<uint32_t>(index) << 24;
    vif_Word(inRecord, VIF_UNIT_PAGE_NUMBER) = static_cast<uint32_t>(gVifStore.mPages.size() - 1);
    vif_Word(inRecord, VIF_UNIT_LOADED_DIRECTLY) = 0;
    gVifStore.mUnits.push_back(inRecord);
    gVifStore.mLibraryNames.push_back(inLibrary);
    gVifStore.mUnitNames.push_back(inUnit);
    gVifStore.mLoadedDirectly.push_back(0);
    // Unit 0 is left out of the count, so it equals the newest index.
    gVifStore.mUnitCount = index;
    return index;
}

void vif_KeepUnitRecord(vifRef inRecord) {
    gStoreKept.insert(inRecord);
}

// Only lifts the protection. If the record is in the unit table, the next vif_FreeAllUnits frees
// it; otherwise its memory stays with the caller.
void vif_ReleaseKeptUnitRecord(vifRef inRecord) {
    gStoreKept.erase(inRecord);
}

// Frees only a record that was marked as kept. It must not be in the unit table, which would be
// left holding a freed address.
void vif_FreeKeptUnitRecord(vifRef inRecord) {
    if (gStoreKept.erase(inRecord) != 0)
        arena_Free(inRecord);
}

namespace {

// Links a new cell holding the element behind the list's last cell.
void store_AppendCell(vifList &ioList, int inElementType, vifNode inElement, bool inVolatile) {
    // The list and its cells must come from the same store, since vif_FreeVolatileList recycles
    // every cell it meets.
    auto allocate = inVolatile ? vif_AllocVolatileNode : vif_AllocPermanentNode;
    if (ioList == kVifEmptyList) {
        ioList = allocate(kUdLastClass);
        vif_Word(ioList, 0) = inElementType;
    }
    vifRef cell = allocate(kVifLastNode);
    // A header holds element type, first cell and last cell; a cell holds its list, next, previous
    // and element. Appending b behind a sets b's previous to a, a's next to b and the header's
    // last to b. In an empty list the header's first is set instead.
    vifRef last = vif_Word(ioList, 2);
    vif_Word(cell, 0) = ioList;
    vif_Word(cell, 2) = last;
    vif_Word(cell, 3) = inElement;
    if (last != 0)
        vif_Word(last, 1) = cell;
    else
        vif_Word(ioList, 1) = cell;
    vif_Word(ioList, 2) = cell;
}

} // namespace

// Makes a list that exists but has no cells, as distinct from kVifEmptyList. A later append uses
// this header.
vifList vif_NewList(int inElementType) {
    vifList list = vif_AllocPermanentNode(kUdLastClass);
    vif_Word(list, 0) = static_cast<uint32_t>(inElementType);
    return list;
}

void vif_Append(vifList &ioList, int inElementType, vifNode inElement) {
    store_AppendCell(ioList, inElementType, inElement, false);
}

void vif_AppendVolatile(vifList &ioList, int inElementType, vifNode inElement) {
    store_AppendCell(ioList, inElementType, inElement, true);
}

void vif_PushScratchBlock(uint32_t inWords) {
    // Two words are added: the size in front and the previous chunk's data address behind. The
    // walks over the chunks use both.
    vifRef chunk = arena_Allocate((uint64_t(inWords) + 2) * 4);
    if (chunk == 0)
        lib_RaiseFailure(VIF_MEMORY_ALLOCATION_FAILURE, "Volatile memory allocation failure", true);
    vif_Word(chunk, 0) = inWords;
    vif_Word(chunk, inWords + 1) = gStoreVolatile.mHead;
    gStoreVolatile.mHead = chunk + 4;
    gStoreVolatile.mCursor = chunk + 4;
    gStoreVolatile.mUsed = 0;
}

vifNode vif_AllocVolatileNode(int inKind) {
    int words = store_VolatileNodeWords(inKind);
    if (words == 0)
        lib_RaiseFailure(VIF_MEMORY_ALLOCATION_FAILURE, "Volatile memory allocation failure", true);
    vifRef node = gStoreVolatile.mFree[words];
    if (node != 0)
        gStoreVolatile.mFree[words] = vif_Word(node, words - 1);
    else
        node = store_CutVolatile(words);
    // A recycled block still holds its old content and free link, so it is cleared. The kind stays
    // 0 here; vif_NewVolatileNode sets it, and vif_FreeVolatileNode needs it.
    memset(vif_Words(node), 0, words * 4);
    return node;
}

vifNode vif_NewVolatileNode(int inKind) {
    vifNode node = vif_AllocVolatileNode(inKind);
    vif_Word(node, 0) = static_cast<uint32_t>(inKind);
    return node;
}

// Nulls the caller's variable, but other copies of the reference then point to a free block.
void vif_FreeVolatileNode(vifNode &ioNode) {
    if (ioNode == kVifNullNode)
        return;
    // A block whose kind was never set has no size to be recycled by.
    int words = vif_NodeWords(static_cast<int>(vif_Word(ioNode, 0)));
    if (words > 0)
        store_PushFree(ioNode, words);
    ioNode = kVifNullNode;
}

void vif_FreeVolatileList(vifList &ioList) {
    if (ioList == kVifEmptyList)
        return;
    for (vifRef cell = vif_Word(ioList, 2); cell != 0;) {
        vifRef previous = vif_Word(cell, 2);
        store_PushFree(cell, kStoreLinkCellWords);
        cell = previous;
    }
    // The header goes last, because its free link overwrites word 2, where the walk over the cells
    // starts. The elements themselves are not freed.
    store_PushFree(ioList, kStoreListHeaderWords);
    ioList = kVifEmptyList;
}

// Takes bytes and rounds them up. The block is not cleared and records no size, so it lives until
// the chunks are freed.
vifRef vif_AllocVolatileWords(uint32_t inBytes) {
    uint32_t words = store_WordsOf(inBytes);
    store_VolatileLimit(words);
    return store_CutVolatile(words);
}

vifRef vif_AllocVolatileCleared(uint32_t inWords) {
    store_VolatileLimit(inWords);
    vifRef block = store_CutVolatile(inWords);
    memset(vif_Words(block), 0, uint64_t(inWords) * 4);
    return block;
}

vifRef vif_AllocVolatileBlock(uint32_t inBytes) {
    uint32_t words = store_WordsOf(inBytes);
    vifRef prefix;
    // A block that cannot share a standard chunk with its prefix word gets a chunk of its own. The
    // cut of 0 words only returns the start of that chunk, and setting mUsed makes the next cut
    // open a standard one.
    if (words >= kVifChunkWords) {
        vif_PushScratchBlock(words + 1);
        prefix = store_CutVolatile(0);
        gStoreVolatile.mCursor += (words + 1) * 4;
        gStoreVolatile.mUsed = words + 1;
    } else {
        prefix = store_CutVolatile(words + 1);
    }
    // The prefix counts itself: a request for 10 bytes needs 3 words and stores 4.
    vif_Word(prefix, 0) = words + 1;
    return prefix + 4;
}

void vif_FreeVolatileBlock(vifRef &ioBlock) {
    if (ioBlock == 0)
        return;
    vifRef piece = ioBlock - 4;
    uint32_t words = vif_Word(piece, 0);
    // Blocks are broken into 4-word pieces that list cells and small nodes can reuse. A stored
    // size of 10 gives two pieces of 4 and one of 2.
    for (; words >= kStoreLinkCellWords; words -= kStoreLinkCellWords) {
        store_PushFree(piece, kStoreLinkCellWords);
        piece += kStoreLinkCellWords * 4;
    }
    if (words > 0)
        store_PushFree(piece, words);
    ioBlock = 0;
}

// The caller must go on with the returned address, as the old block may have been freed. A 10-byte
// block holds 12 bytes, so 12 returns it unchanged and 13 moves it. Words beyond the old content
// are not cleared.
vifRef vif_GrowVolatileBlock(vifRef inBlock, uint32_t inBytes) {
    uint32_t words = inBlock == 0 ? 0 : vif_Word(inBlock - 4, 0) - 1;
    if (uint64_t(words) * 4 >= inBytes)
        return inBlock;
    vifRef grown = vif_AllocVolatileBlock(inBytes);
    if (words > 0)
        memcpy(vif_Words(grown), vif_Words(inBlock), uint64_t(words) * 4);
    vif_FreeVolatileBlock(inBlock);
    return grown;
}

// Tests the whole data range of each chunk, so free or not yet cut words count as volatile too.
int16_t vif_IsVolatileAddress(uint32_t inValue) {
    if (inValue % 2 != 0)
        return 0;
    for (vifRef data = gStoreVolatile.mHead; data != 0;) {
        uint32_t words = vif_Word(data - 4, 0);
        if (inValue >= data && inValue < data + words * 4)
            return 1;
        data = vif_Word(data, words);
    }
    return 0;
}

void vif_FreeScratchBlocks() {
    for (vifRef data = gStoreVolatile.mHead; data != 0;) {
        // The link lies inside the chunk and has to be read before the chunk is freed.
        vifRef previous = vif_Word(data, vif_Word(data - 4, 0));
        arena_Free(data - 4);
        data = previous;
    }
    // Free blocks lay in the chunks just released.
    gStoreVolatile = T_StoreVolatile();
}

void vif_InitVolatileStore() {
    vif_FreeScratchBlocks();
    vif_PushScratchBlock(kVifChunkWords);
}

vifRef vif_FreeListHead(int inWords) {
    return inWords >= 1 && inWords <= kStoreFreeLists ? gStoreVolatile.mFree[inWords] : 0;
}

// Leaves a hole so that the indexes of other units stay valid; unit 0 and holes are ignored. A
// kept record must be released from gStoreKept first, since this frees it without looking there.
void vif_UnloadUnit(int32_t inIndex) {
    if (inIndex <= 0 || static_cast<size_t>(inIndex) >= gVifStore.mUnits.size() ||
        gVifStore.mUnits[inIndex] == 0)
        return;
    vifRef record = gVifStore.mUnits[inIndex];
    vifRef page = record + VIF_UNIT_WORDS * 4;
    for (vifRef &entry : gVifStore.mPages)
        if (entry == page)
            entry = 0;
    arena_Free(record);
    gVifStore.mUnits[inIndex] = 0;
    gVifStore.mLibraryNames[inIndex].clear();
    gVifStore.mUnitNames[inIndex].clear();
    gVifStore.mLoadedDirectly[inIndex] = 0;
}
