// Recovery points of KORVA_MathErrorJump: a stack of jump buffers, pushed before a guarded
// call and popped after it, so that a numeric failure inside a plug-in lands in the innermost
// caller that is ready for it.
#pragma once

#include <csetjmp>

struct T_MathRecovery {
    sigjmp_buf mBuffer;
    T_MathRecovery *mOuter;
};

void matherror_Push(T_MathRecovery *ioPoint);
void matherror_Pop(T_MathRecovery *ioPoint);

// Runs the call under a recovery point of its own, popped whatever happens; false when a math
// error jumped back. The call must leave no object with a destructor alive across a jump.
template <typename F> bool matherror_Guard(F inCall) {
    T_MathRecovery point;
    matherror_Push(&point);
    if (sigsetjmp(point.mBuffer, 0) != 0) {
        matherror_Pop(&point);
        return false;
    }
    inCall();
    matherror_Pop(&point);
    return true;
}
