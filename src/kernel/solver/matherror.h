// Recovery points of KORVA_MathErrorJump: a stack of jump buffers, pushed before a guarded
// call and popped after it, so that a numeric failure inside a plug-in lands in the innermost
// caller that is ready for it.
#pragma once

#include <csetjmp>

struct T_MathRecovery {
    sigjmp_buf mBuffer;
    T_MathRecovery *mOuter;
};

// The guarded caller pushes its point, calls sigsetjmp on its buffer (0 on the way in, 1 when a
// math error jumped back), makes the guarded call, and pops the point in both cases. No object
// with a destructor may live across the guarded call.
void matherror_Push(T_MathRecovery *ioPoint);
void matherror_Pop(T_MathRecovery *ioPoint);
