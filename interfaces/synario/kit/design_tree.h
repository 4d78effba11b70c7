// The design tree the Hierarchy Navigator hands over: a version word, global constants, then
// thirteen blocks of little-endian records. The kit keeps its own copy of each block; a record
// is named by its byte offset in its block (its handle), 0 meaning none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum T_TreeBlock {
    TREE_DESCRIPTORS,
    TREE_INSTANCES,
    TREE_NETS,
    TREE_PINS,
    TREE_PORTS,
    TREE_TABLES, // tables and their rows
    TREE_SPARES,
    TREE_DESCRIPTOR_ATTRIBUTES,
    TREE_INSTANCE_ATTRIBUTES,
    TREE_NET_ATTRIBUTES,
    TREE_PIN_ATTRIBUTES,
    TREE_PORT_ATTRIBUTES,
    TREE_TABLE_CELLS,
    TREE_BLOCK_COUNT
};

constexpr uint32_t kTreeVersion = 1234;
// The design's own top block.
constexpr uint32_t kTopDescriptor = 52;

// Copies the blocks of a tree image and prepares them; false with the reason ("The tree
// version does not match.", "Zero length tree block.", "Damaged tree block.") when the image
// is not a whole tree. Blocks copied before a failure stay loaded until FreeDesignTree.
bool LoadDesignTreeImage(const uint8_t *inImage, size_t inSize, std::string &outReason);
// Frees every block; nothing happens without a tree.
void FreeDesignTree();
// True while the descriptor block is loaded.
bool DesignTreeLoaded();
