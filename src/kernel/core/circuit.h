// The kernel's one circuit record.
#pragma once

#include <cstdint>

#include "korva/messages.h"

struct T_WarningCounter {
    int32_t mCount;
    int32_t mLimit; // warnings of the class reach the report file while the count stays within it
};

// STANDIN: only what the viewer's run display reads of the transient settings; the directives
// and the solver own the rest.
struct T_TransientSettings {
    double mDuration;
    double mDisplayStep;
    double mDisplayStart;
    double mTime;        // the current analog time of the run
    int16_t mTraceBreak; // points landing on a break are displayed
    int16_t mEulerSteps; // 3 on the first step after the start or after a break
};

// STANDIN: only the warning table of the circuit record exists yet; the name tables, pools
// and analysis settings arrive with the circuit database.
struct T_Circuit {
    T_WarningCounter mWarnings[KORVA_WARNING_CLASS_COUNT];
    T_TransientSettings mTransient;
};

extern T_Circuit gCircuit;
