// The kernel's one circuit record.
#pragma once

#include <cstdint>

#include "korva/messages.h"

struct T_WarningCounter {
    int32_t mCount;
    int32_t mLimit; // warnings of the class reach the report file while the count stays within it
};

// STANDIN: only the warning table of the circuit record exists yet; the name tables, pools
// and analysis settings arrive with the circuit database.
struct T_Circuit {
    T_WarningCounter mWarnings[KORVA_WARNING_CLASS_COUNT];
};

extern T_Circuit gCircuit;
