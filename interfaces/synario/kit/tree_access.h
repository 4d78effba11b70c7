// The kit's checked access to the copied design-tree blocks. A handle is read only after it
// was found to name a whole record inside its loaded block; a bad one is reported once, by the
// program error box, and reads as empty. Shared by the look-ups, the walks and the templates.
#pragma once

#include <cstdint>
#include <string>

#include "design_tree.h"

// Record fields by block and offset.
constexpr uint32_t kDescriptorNext = 0;
constexpr uint32_t kDescriptorFirstInstance = 4;
constexpr uint32_t kDescriptorFirstChild = 12;
constexpr uint32_t kDescriptorFirstNet = 20;
constexpr uint32_t kDescriptorAttributes = 40;
constexpr uint32_t kDescriptorFlag = 50;
constexpr uint32_t kInstanceContainer = 0;
constexpr uint32_t kInstanceNext = 4;
constexpr uint32_t kInstanceType = 8;
constexpr uint32_t kInstanceFirstPin = 16;
constexpr uint32_t kInstanceAttributes = 20;
constexpr uint32_t kInstanceNumber = 24;
constexpr uint32_t kNetContainer = 0;
constexpr uint32_t kNetNext = 4;
constexpr uint32_t kNetFirstPin = 8;
constexpr uint32_t kNetAttributes = 12;
constexpr uint32_t kNetKind = 28;
constexpr uint32_t kPinInstance = 0;
constexpr uint32_t kPinNext = 4;
constexpr uint32_t kPinNet = 8;
constexpr uint32_t kPinNextOnNet = 12;
constexpr uint32_t kPinPort = 16;
constexpr uint32_t kPinAttributes = 20;
constexpr uint32_t kPortNet = 4;
constexpr uint32_t kPortAttributes = 12;
constexpr uint32_t kDescriptorSpares = 8;
constexpr uint32_t kDescriptorTables = 24;
constexpr uint32_t kDescriptorScanDone = 49;
constexpr uint32_t kTableNext = 0;
constexpr uint32_t kTableName = 4;
constexpr uint32_t kTableFirstRow = 8;
constexpr uint32_t kTableSize = 12;
constexpr uint32_t kRowNext = 0;
constexpr uint32_t kRowFirstCell = 4;

// True when the handle names a whole record of its block (inSize bytes, or the block's record
// size); otherwise the handle-error report naming the function.
bool treeCheck(T_TreeBlock inBlock, uint32_t inHandle, const char *inFunction);
bool treeCheckSized(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inSize,
                    const char *inFunction);
// Fields of a checked record; 0 beyond the block.
uint32_t treeWord(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inOffset);
uint8_t treeByte(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inOffset);
void treeSetWord(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inOffset, uint32_t inValue);
void treeSetByte(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inOffset, uint8_t inValue);
uint32_t treeBlockLength(T_TreeBlock inBlock);

// An attribute entry (or a table cell, whose id is its column).
struct T_AttributeEntry {
    uint32_t mNext;
    int mId;
    int mContextLength;
    uint32_t mContextAt; // offset of the first context handle in the block
    const char *mValue;
};
// Reads the entry after checking that its context and its NUL-terminated value lie inside the
// block; false after the report otherwise.
bool treeAttributeEntry(T_TreeBlock inBlock, uint32_t inHandle, const char *inFunction,
                        T_AttributeEntry &outEntry);
uint32_t treeContextHandle(T_TreeBlock inBlock, const T_AttributeEntry &inEntry, int inIndex);

// Bounds a walk along one list: a damaged tree whose list loops ends the walk.
class T_ListGuard {
public:
    explicit T_ListGuard(T_TreeBlock inBlock) : mLeft(treeBlockLength(inBlock) / 4 + 1) {}
    bool step() { return mLeft-- > 0; }

private:
    uint32_t mLeft;
};

// Names the kit builds and template results share one result text, which the next of them
// replaces: the text is moved there and its characters returned.
const char *treeResult(std::string &&inText);
