/*
 * Takes in a design tree image, copies its blocks into file-wide vectors and gives the rest of the
 * kit bounds-checked access to them by handle. Loading reads the header, passes the image's
 * constants to the settings, copies the blocks and then walks the tree once to clear attribute
 * flags and free spare records. Reads outside a block yield 0, which list walks take as the end,
 * while the check functions also report the bad handle. The blocks and the single result buffer
 * are shared state, so pointers handed out last until the next load, free or result.
 */
#include "design_tree.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "environment_settings.h"
#include "kit_messages.h"
#include "tree_access.h"

namespace {

// Bytes of a whole record of each block, as far as the kit reads it.
constexpr uint32_t kRecordSize[TREE_BLOCK_COUNT] = {51, 28, 29, 24, 16, 8, 6, 8, 8, 8, 8, 8, 8};
// The kit's mark on a spare record moved to the free list.
constexpr uint16_t kFreeSpareMark = 36;
// The free list's head lies at this offset of the spare block.
constexpr uint32_t kSpareFreeList = 8;

std::vector<uint8_t> sBlocks[TREE_BLOCK_COUNT];
bool sLoaded[TREE_BLOCK_COUNT];
std::string sResult;

// The attribute blocks and the table cells share the tag "TA", so a message alone does not tell
// them apart.
const char *treeTag(T_TreeBlock inBlock) {
    switch (inBlock) {
    case TREE_DESCRIPTORS:
        return "TD  ";
    case TREE_INSTANCES:
        return "TI  ";
    case TREE_NETS:
        return "TN  ";
    case TREE_PINS:
        return "TP  ";
    case TREE_PORTS:
        return "TO  ";
    case TREE_TABLES:
        return "TT  ";
    case TREE_SPARES:
        return "TS  ";
    default:
        return "TA  ";
    }
}

void treeHandleError(T_TreeBlock inBlock, uint32_t inHandle, const char *inFunction) {
    char text[256];
    const char *tag = treeTag(inBlock);
    if (inHandle == 0)
        snprintf(text, sizeof text, "%s(0) Macro using NULL pointer, %s%s", tag, "", inFunction);
    else if (inHandle == 0xFFFFFFFFu)
        snprintf(text, sizeof text, "%s Accessing unlocked base, %s%s", tag, "", inFunction);
    else
        snprintf(text, sizeof text, "%s(%lx) Accessing unlocked base, %s%s", tag,
                 static_cast<unsigned long>(inHandle), "", inFunction);
    ShowProgramError(text);
}

// Assembles the word byte by byte, so neither alignment nor the host's byte order matters: D2 04
// 00 00 gives 1234.
uint32_t readWord(const uint8_t *inBytes) {
    return static_cast<uint32_t>(inBytes[0]) | static_cast<uint32_t>(inBytes[1]) << 8 |
           static_cast<uint32_t>(inBytes[2]) << 16 | static_cast<uint32_t>(inBytes[3]) << 24;
}

// A record lies after the block's length word and wholly inside the block.
bool treeInside(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inSize) {
    // The lower bound of 4 rejects handle 0 and the length word. The sum is taken in 64 bits
    // because a handle such as 0xFFFFFFFF would wrap round to a small offset in 32.
    return sLoaded[inBlock] && inHandle >= 4 &&
           static_cast<uint64_t>(inHandle) + inSize <= sBlocks[inBlock].size();
}

// Walks one attribute list, clearing each entry's flag bit.
void prepareAttributes(T_TreeBlock inBlock, uint32_t inFirst) {
    T_ListGuard guard(inBlock);
    for (uint32_t entry = inFirst; entry != 0 && guard.step();) {
        if (!treeCheck(inBlock, entry, "GetDesignTree"))
            return;
        // Bit 0 is the flag and the upper seven bits are the context length that
        // treeAttributeEntry reads, so the mask must keep them: 0x05 becomes 0x04, still two
        // contexts.
        treeSetByte(inBlock, entry, 5, treeByte(inBlock, entry, 5) & 0xFE);
        entry = treeWord(inBlock, entry, 0);
    }
}

// Moves the descriptor's spare records to the spare block's free list.
void prepareSpares(uint32_t inDescriptor) {
    T_ListGuard guard(TREE_SPARES);
    // Pops the head of the descriptor's list at offset 8 until it is empty. A refused step or a
    // bad handle stops the move and leaves the remaining records on the descriptor.
    while (uint32_t spare = treeWord(TREE_DESCRIPTORS, inDescriptor, 8)) {
        if (!guard.step() || !treeCheck(TREE_SPARES, spare, "GetDesignTree") ||
            !treeInside(TREE_SPARES, kSpareFreeList, 4))
            return;
        // The successor must be saved in the descriptor before the next line reuses the same word
        // of the spare as its free list link.
        treeSetWord(TREE_DESCRIPTORS, inDescriptor, 8, treeWord(TREE_SPARES, spare, 0));
        treeSetWord(TREE_SPARES, spare, 0, readWord(sBlocks[TREE_SPARES].data() + kSpareFreeList));
        treeSetWord(TREE_SPARES, kSpareFreeList, 0, spare);
        treeSetByte(TREE_SPARES, spare, 4, kFreeSpareMark & 0xFF);
        treeSetByte(TREE_SPARES, spare, 5, kFreeSpareMark >> 8);
    }
}

// Walks descriptors, their nets, their instances and the pins of those. A bad descriptor ends the
// whole walk, whereas a bad net, instance or pin ends just its own list and the walk goes on with
// what follows.
void prepareDesignTree() {
    T_ListGuard descriptors(TREE_DESCRIPTORS);
    for (uint32_t descriptor = kTopDescriptor; descriptor != 0 && descriptors.step();
         descriptor = treeWord(TREE_DESCRIPTORS, descriptor, 0)) {
        if (!treeCheck(TREE_DESCRIPTORS, descriptor, "GetDesignTree"))
            return;
        prepareSpares(descriptor);
        prepareAttributes(TREE_DESCRIPTOR_ATTRIBUTES, treeWord(TREE_DESCRIPTORS, descriptor, 40));
        T_ListGuard nets(TREE_NETS);
        for (uint32_t net = treeWord(TREE_DESCRIPTORS, descriptor, 20); net != 0 && nets.step();
             net = treeWord(TREE_NETS, net, 4)) {
            if (!treeCheck(TREE_NETS, net, "GetDesignTree"))
                break;
            prepareAttributes(TREE_NET_ATTRIBUTES, treeWord(TREE_NETS, net, 12));
        }
        T_ListGuard children(TREE_INSTANCES);
        for (uint32_t child = treeWord(TREE_DESCRIPTORS, descriptor, 12);
             child != 0 && children.step(); child = treeWord(TREE_INSTANCES, child, 4)) {
            if (!treeCheck(TREE_INSTANCES, child, "GetDesignTree"))
                break;
            prepareAttributes(TREE_INSTANCE_ATTRIBUTES, treeWord(TREE_INSTANCES, child, 20));
            T_ListGuard pins(TREE_PINS);
            for (uint32_t pin = treeWord(TREE_INSTANCES, child, 16); pin != 0 && pins.step();
                 pin = treeWord(TREE_PINS, pin, 4)) {
                if (!treeCheck(TREE_PINS, pin, "GetDesignTree"))
                    break;
                prepareAttributes(TREE_PIN_ATTRIBUTES, treeWord(TREE_PINS, pin, 20));
            }
        }
    }
}

// Reads a NUL-terminated text of the image; false when it runs past the end.
bool imageText(const uint8_t *inImage, size_t inSize, size_t &ioAt, std::string &outText) {
    // With nothing left the search length is 0 and the text counts as unterminated. The position
    // moves past the NUL on success and stays put on failure.
    const void *end = memchr(inImage + ioAt, '\0', inSize - ioAt);
    if (end == nullptr)
        return false;
    size_t length = static_cast<const uint8_t *>(end) - (inImage + ioAt);
    outText.assign(reinterpret_cast<const char *>(inImage + ioAt), length);
    ioAt += length + 1;
    return true;
}

} // namespace

bool treeCheck(T_TreeBlock inBlock, uint32_t inHandle, const char *inFunction) {
    return treeCheckSized(inBlock, inHandle, kRecordSize[inBlock], inFunction);
}

// For records whose size differs from the block's entry in kRecordSize. A failure is reported
// here, so callers need only stop.
bool treeCheckSized(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inSize,
                    const char *inFunction) {
    if (treeInside(inBlock, inHandle, inSize))
        return true;
    treeHandleError(inBlock, inHandle, inFunction);
    return false;
}

// Returns 0 without a message when the word is not wholly inside the block. Callers that want the
// error shown run treeCheck first.
uint32_t treeWord(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inOffset) {
    if (!treeInside(inBlock, inHandle, inOffset + 4))
        return 0;
    return readWord(sBlocks[inBlock].data() + inHandle + inOffset);
}

uint8_t treeByte(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inOffset) {
    if (!treeInside(inBlock, inHandle, inOffset + 1))
        return 0;
    return sBlocks[inBlock][inHandle + inOffset];
}

// Writes the low byte first, to match readWord. A word that would cross the block's end is not
// written at all, rather than in part.
void treeSetWord(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inOffset, uint32_t inValue) {
    if (!treeInside(inBlock, inHandle, inOffset + 4))
        return;
    for (int i = 0; i < 4; i++)
        sBlocks[inBlock][inHandle + inOffset + i] = static_cast<uint8_t>(inValue >> (8 * i));
}

void treeSetByte(T_TreeBlock inBlock, uint32_t inHandle, uint32_t inOffset, uint8_t inValue) {
    if (treeInside(inBlock, inHandle, inOffset + 1))
        sBlocks[inBlock][inHandle + inOffset] = inValue;
}

uint32_t treeBlockLength(T_TreeBlock inBlock) {
    return static_cast<uint32_t>(sBlocks[inBlock].size());
}

// An entry holds the next handle at 0, the id at 4, length and flag at 5, the context handles from
// 8 and then the text. For handle 100 with 0x05 at byte 5, two contexts start at 108 and the text
// at 116.
bool treeAttributeEntry(T_TreeBlock inBlock, uint32_t inHandle, const char *inFunction,
                        T_AttributeEntry &outEntry) {
    if (!treeCheck(inBlock, inHandle, inFunction))
        return false;
    uint8_t lengthAndFlag = treeByte(inBlock, inHandle, 5);
    outEntry.mNext = treeWord(inBlock, inHandle, 0);
    outEntry.mId = treeByte(inBlock, inHandle, 4);
    outEntry.mContextLength = lengthAndFlag >> 1;
    outEntry.mContextAt = inHandle + 8;
    uint32_t text = outEntry.mContextAt + 4 * static_cast<uint32_t>(outEntry.mContextLength);
    const std::vector<uint8_t> &block = sBlocks[inBlock];
    // The fixed record size covers neither contexts nor text, so this checks that a NUL follows
    // inside the block. Since the text lies after the contexts, it covers them too.
    if (text >= block.size() || memchr(block.data() + text, '\0', block.size() - text) == nullptr) {
        treeHandleError(inBlock, inHandle, inFunction);
        return false;
    }
    // Points into the block itself, so the value must not be used after the block is reloaded or
    // freed.
    outEntry.mValue = reinterpret_cast<const char *>(block.data() + text);
    return true;
}

// The index counts from 0 and must stay below mContextLength, because the words after the contexts
// are text.
uint32_t treeContextHandle(T_TreeBlock inBlock, const T_AttributeEntry &inEntry, int inIndex) {
    return treeWord(inBlock, inEntry.mContextAt + 4 * static_cast<uint32_t>(inIndex), 0);
}

// One buffer serves all callers: a second call replaces the first text, so a caller needing both
// must copy the first.
const char *treeResult(std::string &&inText) {
    sResult = std::move(inText);
    return sResult.c_str();
}

bool LoadDesignTreeImage(const uint8_t *inImage, size_t inSize, std::string &outReason) {
    outReason.clear();
    if (inSize < 4 || readWord(inImage) != kTreeVersion) {
        outReason = "The tree version does not match.";
        return false;
    }
    size_t at = 12;
    if (inSize < at) {
        outReason = "Damaged tree block.";
        return false;
    }
    // The count is signed, so a negative one reads no constants and the blocks start right at
    // offset 12.
    auto constants = static_cast<int32_t>(readWord(inImage + 8));
    for (int32_t i = 0; i < constants; i++) {
        std::string name;
        std::string value;
        if (at >= inSize) {
            outReason = "Damaged tree block.";
            return false;
        }
        auto number = static_cast<int8_t>(inImage[at++]);
        if (!imageText(inImage, inSize, at, name) || !imageText(inImage, inSize, at, value)) {
            outReason = "Damaged tree block.";
            return false;
        }
        // This changes just those constants the settings already hold under that number, so the
        // settings must be loaded before the tree. Constants set before a later failure stay
        // changed.
        UpdateGlobalConstant(number, name, value);
    }
    for (int block = 0; block < TREE_BLOCK_COUNT; block++) {
        // Fewer than four bytes left become a length no image can satisfy, so the case ends as a
        // damaged block and not as a zero length.
        uint32_t length = inSize - at >= 4 ? readWord(inImage + at) : 0xFFFFFFFFu;
        if (length == 0) {
            outReason = "Zero length tree block.";
            return false;
        }
        if (length < 4 || length > inSize - at) {
            outReason = "Damaged tree block.";
            return false;
        }
        // The length counts its own four bytes, and they are copied too, so handles are offsets
        // from the length word.
        sBlocks[block].assign(inImage + at, inImage + at + length);
        sLoaded[block] = true;
        at += length;
    }
    // Must wait until all blocks are copied, as the walk follows handles from one block into
    // another.
    prepareDesignTree();
    return true;
}

void FreeDesignTree() {
    for (int block = 0; block < TREE_BLOCK_COUNT; block++) {
        // Assigning a new vector gives the memory back, where clear() would keep the capacity.
        sBlocks[block] = std::vector<uint8_t>();
        sLoaded[block] = false;
    }
}

bool DesignTreeLoaded() {
    return sLoaded[TREE_DESCRIPTORS];
}
