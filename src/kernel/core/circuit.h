// The kernel's one circuit record.
#pragma once

#include <cstdint>

#include "kernel/logic/signal.h"
#include "korva/hash.h"
#include "korva/messages.h"
#include "korva/pools.h"

struct T_WarningCounter {
    int32_t mCount;
    int32_t mLimit; // warnings of the class reach the report file while the count stays within it
};

// STANDIN: only the warning table and the tables of the logic side exist yet; the other name
// tables, pools and analysis settings arrive with the circuit database.
struct T_Circuit {
    T_WarningCounter mWarnings[KORVA_WARNING_CLASS_COUNT];
    T_HashTable *mInstancePaths; // hierarchical instance names
    T_HashTable *mVhdlPorts;
    // STANDIN: the name index of the analog node table (node and quantity names), until the
    // node table exists.
    T_HashTable *mAnalogNodeNames;
    T_LogicSignalTable mLogicSignals;
    T_BlockPool *mLogicDriverPool;
    T_BlockPool *mProcessPool;
    // STANDIN: the hierarchy separator of the circuit settings, set by the settings reset.
    char mHierChar;
};

extern T_Circuit gCircuit;

// STANDIN: creates and frees only the tables above; 1 when everything was created.
int16_t circuit_CreateTables();
void circuit_FreeTables();
