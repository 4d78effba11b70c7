// Analog nodes and global nets. Node index i is always record position i: the node count and
// the record positions start together at each load, ground ("0") being registered first.
#include "kernel/core/nametable.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "korva/circuit.h"
#include "korva/messages.h"

namespace {

// Step passed to array_Grow for both the node array and the global net array, each of which grows
// when its count reaches its capacity.
constexpr int32_t kGrowth = 128;
// Data of a name that is interned in mIndex but has no node index. It equals the -1 of a failed
// lookup, so callers of nametable_GetIndex see both cases alike.
constexpr int32_t kNametableDataNone = -1;
constexpr const char *kNameCharacters = "[]<>_.+-/$!&@#?\\";

// Lower case letters are refused, so names must already be in upper case here. The hierarchy
// separator comes from the circuit's options and is accepted even when kNameCharacters does not
// hold it.
bool isValidNodeName(const char *inName) {
    for (const char *p = inName; *p != '\0'; p++) {
        bool valid = (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
                     *p == gCircuit.mOptions.mHierChar || strchr(kNameCharacters, *p) != nullptr;
        if (!valid)
            return false;
    }
    return true;
}

int32_t vRegister(T_NameTable *ioTable, const char *inFormat, va_list inArgs) KORVA_PRINTF(2, 0);
// Interns the name first, then reads its data to tell a known node from a new one. The argument
// list can be walked once, so later calls pass the interned name through "%s".
int32_t vRegister(T_NameTable *ioTable, const char *inFormat, va_list inArgs) {
    if (ioTable == nullptr)
        return -1;
    const char *name = KORVA_vHashString(ioTable->mIndex, nullptr, inFormat, inArgs);
    if (name == nullptr) {
        KORVA_Error("unable to create analog node (hash table error)\n");
        return -1;
    }
    // Names already present are never checked again.
    int32_t index = KORVA_HashGetData(ioTable->mIndex, "%s", name);
    if (index != kNametableDataNone)
        return index;
    // A refused name stays interned without an index, so lookups still give -1 and another attempt
    // is checked again.
    if (!isValidNodeName(name)) {
        KORVA_Error("unable to register analog node %s (incorrect name)\n", name);
        return -1;
    }
    if (ioTable->mNodeCount >= ioTable->mNodeCapacity &&
        !array_Grow(ioTable->mNodes, ioTable->mNodeCapacity, kGrowth)) {
        KORVA_Error("unable to create analog node %s (out of memory)\n", name);
        return -1;
    }
    auto *node = static_cast<T_AnalogNode *>(calloc(1, sizeof(T_AnalogNode)));
    if (node == nullptr) {
        KORVA_Error("unable to create analog node %s (out of memory)\n", name);
        return -1;
    }
    node->mPosition = ioTable->mNodeCount;
    node->mName = name;
    if (strchr(name, gCircuit.mOptions.mHierChar) != nullptr)
        node->mNameFlags |= NODE_HIERARCHICAL;
    ioTable->mNodes[ioTable->mNodeCount++] = node;

    // Ground takes index 0 without raising gCircuit.mNodeCount, so that count leaves ground out
    // while the table's count includes it. With ground and three nodes the table holds 4 records
    // and the circuit counts 3; the next node gets position 4 and index 4.
    index = node->mPosition == 0 ? 0 : ++gCircuit.mNodeCount;
    return KORVA_HashSetData(ioTable->mIndex, index, "%s", name) ? index : -1;
}

// A node is a SPICE node or a VHDL-AMS quantity, never both; -1.
int32_t refuseMixedConnection(const char *inHas, const char *inName, const char *inAdded) {
    KORVA_Error("mixed Spice/Vhdl-Ams: connexion between %s '%s' and %s not allowed\n", inHas,
                inName, inAdded);
    KORVA_Message("       connexion only allowed between Spice nodes and Vhdl-Ams terminals\n");
    return -1;
}

} // namespace

// Overwrites the structure without freeing what it held, so a table in use must go through
// nametable_Free first.
int16_t nametable_Init(T_NameTable *ioTable) {
    if (ioTable == nullptr)
        return 0;
    *ioTable = T_NameTable{};
    ioTable->mIndex = KORVA_HashTableAlloc(0, 10240, 1, kNametableDataNone);
    if (ioTable->mIndex == nullptr)
        return 0;
    ioTable->mGlobalVerilogNet = 1;
    return 1;
}

void nametable_Free(T_NameTable *ioTable) {
    if (ioTable == nullptr)
        return;
    for (int32_t i = 0; i < ioTable->mNodeCount; i++)
        free(ioTable->mNodes[i]);
    free(ioTable->mNodes);
    free(ioTable->mGlobals);
    // The names that the records and mGlobals point to are interned here, which is why they are
    // not freed one by one above.
    KORVA_HashTableFree(ioTable->mIndex);
    *ioTable = T_NameTable{};
}

int32_t nametable_GetIndex(T_NameTable *inTable, const char *inFormat, ...) {
    if (inTable == nullptr || inTable->mIndex == nullptr)
        return -1;
    va_list args;
    va_start(args, inFormat);
    int32_t index = KORVA_vHashGetData(inTable->mIndex, inFormat, args);
    va_end(args);
    return index;
}

int32_t nametable_Register(T_NameTable *ioTable, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    int32_t index = vRegister(ioTable, inFormat, args);
    va_end(args);
    return index;
}

int32_t node_Create(T_NameTable *ioTable, uint8_t inFlags, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    int32_t index = vRegister(ioTable, inFormat, args);
    va_end(args);
    if (index == -1)
        return -1;
    T_AnalogNode *node = nametable_GetRecord(ioTable, index);
    // A new record has no connection flags, so a refusal can only hit a node that existed before
    // the call, and it leaves that node's flags unchanged.
    if ((node->mConnection & NODE_SPICE) && (inFlags & NODE_AMS_QUANTITY))
        return refuseMixedConnection("Spice node", node->mName, "Vhdl-Ams quantity");
    if ((node->mConnection & NODE_AMS_QUANTITY) && (inFlags & NODE_SPICE))
        return refuseMixedConnection("Vhdl-Ams quantity", node->mName, "Spice node");
    node->mConnection |= inFlags;
    return index;
}

// The -1 of a failed lookup gives null. The table keeps ownership of the record.
T_AnalogNode *nametable_GetRecord(T_NameTable *inTable, int32_t inIndex) {
    if (inTable == nullptr || inIndex < 0 || inIndex >= inTable->mNodeCount)
        return nullptr;
    return inTable->mNodes[inIndex];
}

int16_t nametable_Renumber(T_NameTable *ioTable, const int32_t *inNumbers) {
    int32_t count = ioTable->mNodeCount;
    // The pointers go through a second array because moving them in place would overwrite some not
    // yet moved. It is allocated before anything changes, so a failure leaves the table intact.
    auto **moved =
        static_cast<T_AnalogNode **>(malloc(static_cast<size_t>(count) * sizeof(T_AnalogNode *)));
    if (moved == nullptr)
        return 0;
    // With inNumbers {0, 3, 1, 2}, old node 1 goes to slot 3, 2 to 1 and 3 to 2. A repeated number
    // would lose one record and leave another slot uninitialized.
    for (int32_t i = 0; i < count; i++)
        moved[inNumbers[i]] = ioTable->mNodes[i];
    for (int32_t i = 0; i < count; i++) {
        T_AnalogNode *node = moved[i];
        ioTable->mNodes[i] = node;
        node->mPosition = i;
        KORVA_HashSetData(ioTable->mIndex, i, "%s", node->mName);
    }
    free(moved);
    return 1;
}

int16_t globalnet_Contains(T_NameTable *inTable, const char *inName) {
    if (inTable == nullptr)
        return 0;
    // Searches without interning, so a mere question adds no name to the index.
    const char *name = KORVA_HashFindString(inTable->mIndex, "%s", inName);
    if (name == nullptr)
        return 0;
    for (int32_t i = 0; i < inTable->mGlobalCount; i++) {
        // Interned names are unique within the table, so comparing pointers is enough. The scan is
        // still needed because node names share the same index.
        if (inTable->mGlobals[i] == name)
            return 1;
    }
    return 0;
}

int16_t globalnet_Add(T_NameTable *ioTable, const char *inName) {
    if (globalnet_Contains(ioTable, inName))
        return 1;
    // Interning sets no node index: a global name becomes a node only once it is registered as
    // one.
    const char *name =
        ioTable != nullptr ? KORVA_HashString(ioTable->mIndex, nullptr, "%s", inName) : nullptr;
    if (name == nullptr) {
        KORVA_Error("unable to create global net name '%s' (hash table error)\n", inName);
        return 0;
    }
    if (ioTable->mGlobalCount >= ioTable->mGlobalCapacity &&
        !array_Grow(ioTable->mGlobals, ioTable->mGlobalCapacity, kGrowth)) {
        KORVA_Error("unable to create global net name '%s' (out of memory)\n", inName);
        return 0;
    }
    ioTable->mGlobals[ioTable->mGlobalCount++] = name;
    return 1;
}

int32_t KORVA_CreateNet(const char *inInstance, const char *inSuffix) {
    // During a device trial no node is created and no error is reported.
    if (gDeviceTrial)
        return -1;
    int32_t index = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s%s", inInstance, inSuffix);
    if (index == -1) {
        KORVA_Error("unable to create internal net '%s%s'\n", inInstance, inSuffix);
        return -1;
    }
    T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, index);
    // node_Create may return a node that already existed, so a discipline flag set earlier has to
    // be cleared here.
    node->mNameFlags = (node->mNameFlags | NODE_INTERNAL) & ~NODE_DISCIPLINE;
    return index;
}

const char *KORVA_GetNetName(int32_t inIndex) {
    T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inIndex);
    return node != nullptr ? node->mName : nullptr;
}

// Exported for plug-ins that bind controlling nets and sources by name.
int32_t KORVA_GetAnalogNodeIndex(const char *inName) {
    if (inName == nullptr)
        return -1;
    return nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", inName);
}

// Ground is not counted, so the result is also the highest node index.
int32_t KORVA_GetNumberOfAnalogNodes(void) {
    return gCircuit.mNodeCount;
}
