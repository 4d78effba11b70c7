// Processes that the kernel wakes when their signal changes, and the dispatcher store that
// compiled code takes its sensitivity-list records from.
#pragma once

#include "korva/z3av.h"

struct T_LogicProcess {
    T_Z3AVHandle mInstance;
    T_Z3AVCbHandle mCode; // 0 from it stops the run
    T_LogicProcess *mNext;
};
