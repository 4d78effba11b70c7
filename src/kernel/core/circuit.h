// The kernel's one circuit record.
#pragma once

#include <cstdint>

#include "korva/hash.h"
#include "korva/messages.h"
#include "korva/pools.h"

constexpr int KORVA_PATH_SIZE = 1024;

struct T_WarningCounter {
    int32_t mCount;
    int32_t mLimit; // warnings of the class reach the report file while the count stays within it
};

// STANDIN: only the warning table of the circuit record exists yet; the name tables, pools
// and analysis settings arrive with the circuit database.
struct T_Circuit {
    T_WarningCounter mWarnings[KORVA_WARNING_CLASS_COUNT];
    char mNetlistPath[KORVA_PATH_SIZE] = {};
    int16_t mHasPattern = 0;
    char mPatternPath[KORVA_PATH_SIZE] = {};
    // Modification time of the circuit's files as the shell last saw them; a rewrite of the
    // pattern file by the kernel itself moves it, so the circuit does not count as edited.
    int64_t mReferenceTime = 0;
    // STANDIN: the name tables and pools the netlist reader needs, until the circuit database
    // creates them with the rest of its tables; tests create them meanwhile.
    T_HashTable *mNetlistWords = nullptr;     // words of the netlist, case-insensitive
    T_HashTable *mNetlistCaseWords = nullptr; // words whose case matters
    T_HashTable *mDefinitionNames = nullptr;  // sub-circuit definitions, macros, modules
    T_HashTable *mInstancePaths = nullptr;    // hierarchical instance names
    T_HashTable *mDeviceNames = nullptr;      // device keys
    T_HashTable *mNodeNames = nullptr;        // the name index of the analog nodes
    T_BlockPool *mPolynomPool = nullptr;
};

extern T_Circuit gCircuit;
