// Analog nodes and global nets: every node of the elaborated circuit gets a dense index, which
// is also its unknown in the solver; ground is node 0.
#pragma once

#include <cstdint>

#include "korva/hash.h"

// Connection flags of a node.
constexpr uint8_t NODE_SPICE = 0x1;         // connected to SPICE devices
constexpr uint8_t NODE_UNIT_QUANTITY = 0x2; // quantity of a compiled unit (always with 0x10)
constexpr uint8_t NODE_AMS_QUANTITY = 0x10; // VHDL-AMS quantity

// Name flags of a node.
constexpr int32_t NODE_HIERARCHICAL = 0x1;   // the name holds the hierarchy separator
constexpr int32_t NODE_INTERNAL = 0x2;       // internal net of a device
constexpr int32_t NODE_DISCIPLINE = 0x4;     // a VHDL-AMS net discipline was bound to it
constexpr int32_t NODE_TIED_TO_GROUND = 0x8; // a voltage-type source ties it to ground

struct T_AnalogNode {
    int32_t mPosition;
    const char *mName; // interned, upper case
    uint8_t mConnection;
    int32_t mNameFlags;
};

struct T_NameTable {
    T_HashTable *mIndex; // name to node index
    T_AnalogNode **mNodes;
    int32_t mNodeCapacity;
    int32_t mNodeCount;
    const char **mGlobals; // .GLOBAL names in declaration order, interned in mIndex
    int32_t mGlobalCapacity;
    int32_t mGlobalCount;
    int32_t mGlobalVerilogNet;
};

int16_t nametable_Init(T_NameTable *ioTable);
void nametable_Free(T_NameTable *ioTable);
int32_t nametable_GetIndex(T_NameTable *inTable, const char *inFormat, ...) KORVA_PRINTF(2, 3);
int32_t nametable_Register(T_NameTable *ioTable, const char *inFormat, ...) KORVA_PRINTF(2, 3);
int32_t node_Create(T_NameTable *ioTable, uint8_t inFlags, const char *inFormat, ...)
    KORVA_PRINTF(3, 4);
T_AnalogNode *nametable_GetRecord(T_NameTable *inTable, int32_t inIndex);
// Moves every node to the index inNumbers gives it (a permutation of 1..N, ground keeping 0):
// its record, the record's position and the index its name looks up. 0 when memory runs out
// (the table is then as it was).
int16_t nametable_Renumber(T_NameTable *ioTable, const int32_t *inNumbers);

int16_t globalnet_Contains(T_NameTable *inTable, const char *inName);
int16_t globalnet_Add(T_NameTable *ioTable, const char *inName);
