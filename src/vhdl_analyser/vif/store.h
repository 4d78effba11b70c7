// Node memory: the permanent store of the unit being analysed and of loaded units (pages in
// one page table) and the volatile store of the analysis (chunks with exact-size free lists).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vhdl_analyser/vif/arena.h"

constexpr uint32_t kVifPageWords = 256000;
constexpr uint32_t kVifChunkWords = 256000;
constexpr int kVifPageHeaderWords = 5;
constexpr int kVifRootWords = 8;

// Page header words.
enum {
    VIF_PAGE_UNIT = 0,
    VIF_PAGE_BASE = 1,
    VIF_PAGE_LAST = 2,
    VIF_PAGE_NEXT = 3,
    VIF_PAGE_USED = 4,
};

// Words of a unit record, in their order; the record page follows them.
enum {
    VIF_UNIT_SOURCE_NAME,
    VIF_UNIT_SOURCE_LINE,
    VIF_UNIT_SOURCE_OFFSET,
    VIF_UNIT_SOURCE_COLUMN,
    VIF_UNIT_TIME,
    VIF_UNIT_SECOND_TIME,
    VIF_UNIT_BUCKETS_A,
    VIF_UNIT_BUCKETS_B,
    VIF_UNIT_ROOT,
    VIF_UNIT_SOURCE_TEXT,
    VIF_UNIT_PAGE_NUMBER,
    VIF_UNIT_RELOCATIONS,
    VIF_UNIT_BODY_END,
    VIF_UNIT_LOADED_DIRECTLY,
    VIF_UNIT_NAME_LIST,
    VIF_UNIT_LIBRARY_LIST,
    VIF_UNIT_FLAG_BYTES,
    VIF_UNIT_N1,
    VIF_UNIT_N2,
    VIF_UNIT_N3,
    VIF_UNIT_PAGED,
    VIF_UNIT_WORDS
};

// Roots of the unit being analysed: the first data words of its record page.
enum {
    VIF_ROOT_RECORD_CHAIN,
    VIF_ROOT_NODE_CHAIN,
    VIF_ROOT_LIST_CHAIN,
    VIF_ROOT_BYTE_CHAIN,
};

struct T_VifStore {
    std::vector<vifRef> mPages;             // page table: page number -> page
    std::vector<vifRef> mUnits;             // unit table: unit index -> unit record
    std::vector<std::string> mLibraryNames; // per unit; empty for unit 0
    std::vector<std::string> mUnitNames;
    std::vector<uint8_t> mLoadedDirectly;
    int32_t mUnitCount = 0;
    int32_t mFrozenUnitCount = 0;
    bool mFrozen = false;
    // The source of the unit to be analysed and the unit being recompiled, if any.
    std::string mSourceName;
    std::string mRecompiledUnit;
};

extern T_VifStore gVifStore;

// The unit being analysed and its roots.
vifRef vif_CurrentUnit();
vifRef vif_PageData(vifRef inPage);

vifNode vif_AllocPermanentNode(int inKind);
vifRef vif_AllocPermanentBytes(uint32_t inBytes);
vifRef vif_AllocPermanentReal(uint32_t inBytes);
vifRef vif_AllocRecordWords(uint32_t inWords);
// A text copied into the byte chain.
vifRef vif_NewString(const char *inText);
vifRef vif_NewInt64(int64_t inValue);
vifRef vif_NewDouble(double inValue);
int32_t vif_FindPageOfAddress(vifRef inAddress);
int16_t vif_SameUnit(vifRef inA, vifRef inB);
int16_t vif_IsNodeAddress(uint32_t inValue);
void vif_RetagNode(int inNewKind, vifNode inNode);
void vif_InitUnitTables();
// Called whenever the store releases every unit, for the tables that hold references into it.
using T_VifReleaseHook = void (*)();
void vif_SetReleaseHook(T_VifReleaseHook inHook);
void vif_FreeAllUnits();
void vif_FreeStore();
// Frees a loaded unit's record and page; its slot of the unit table stays, empty and nameless,
// and its entry of the page table is cleared.
void vif_UnloadUnit(int32_t inIndex);
void vif_FreezeUnitCount();
void vif_ThawUnitCount();

// A unit record for a loaded unit with room for its body behind its page header; the page is
// registered and the unit entered into the unit table under its names. Returns its index.
int32_t vif_AddLoadedUnit(uint32_t inBodyWords, const std::string &inLibrary,
                          const std::string &inUnit);
// Enters a loaded unit's record (its page in it) into the unit table again; returns its index.
int32_t vif_ReviveUnit(vifRef inRecord, const std::string &inLibrary, const std::string &inUnit);
// A kept record is not freed when the units are released, until it is freed on its own.
void vif_KeepUnitRecord(vifRef inRecord);
void vif_FreeKeptUnitRecord(vifRef inRecord);
// A kept record goes with the other units when they are released.
void vif_ReleaseKeptUnitRecord(vifRef inRecord);
// The first data word of a page: body position 0 of a loaded unit, 8-byte aligned.
static_assert((VIF_UNIT_WORDS + kVifPageHeaderWords) % 2 == 0, "a loaded body is 8-byte aligned");
inline vifRef vif_UnitBody(vifRef inRecord) {
    return inRecord + (VIF_UNIT_WORDS + kVifPageHeaderWords) * 4;
}

// A new empty list whose elements are of the kind or class.
vifList vif_NewList(int inElementType);
// Appends a node to a list, creating the list's header (element type) when it is empty.
void vif_Append(vifList &ioList, int inElementType, vifNode inElement);
// The same for a scratch list of the analysis, released with vif_FreeVolatileList.
void vif_AppendVolatile(vifList &ioList, int inElementType, vifNode inElement);
// Calls the action with each element of a list in order; an empty list (0, or a header without
// cells) has none.
template <typename F> void vif_ForEachElement(vifList inList, F inAction) {
    for (vifRef cell = inList != kVifEmptyList ? vif_Word(inList, 1) : 0; cell != 0;
         cell = vif_Word(cell, 1))
        inAction(static_cast<vifNode>(vif_Word(cell, 3)));
}

// The first and the last element of a list; null for an empty list.
inline vifNode vif_FirstElement(vifList inList) {
    vifRef cell = inList != kVifEmptyList ? vif_Word(inList, 1) : 0;
    return cell != 0 ? static_cast<vifNode>(vif_Word(cell, 3)) : kVifNullNode;
}
inline vifNode vif_LastElement(vifList inList) {
    vifRef cell = inList != kVifEmptyList ? vif_Word(inList, 2) : 0;
    return cell != 0 ? static_cast<vifNode>(vif_Word(cell, 3)) : kVifNullNode;
}

void vif_PushScratchBlock(uint32_t inWords);
vifNode vif_AllocVolatileNode(int inKind);
// A cleared volatile node tagged with its kind, so that checked accessors read it.
vifNode vif_NewVolatileNode(int inKind);
void vif_FreeVolatileNode(vifNode &ioNode);
void vif_FreeVolatileList(vifList &ioList);
vifRef vif_AllocVolatileWords(uint32_t inBytes);
vifRef vif_AllocVolatileCleared(uint32_t inWords);
vifRef vif_AllocVolatileBlock(uint32_t inBytes);
void vif_FreeVolatileBlock(vifRef &ioBlock);
vifRef vif_GrowVolatileBlock(vifRef inBlock, uint32_t inBytes);
int16_t vif_IsVolatileAddress(uint32_t inValue);
void vif_FreeScratchBlocks();
void vif_InitVolatileStore();
// Head of the free list of blocks of the size (1 to 19 words), for the store's own checks.
vifRef vif_FreeListHead(int inWords);
