// STANDIN: the recovery points of the analysis front ends (an outermost point per kernel entry,
// floating-point traps inside guarded regions) are not built yet; this is the stack alone.
#include "kernel/solver/matherror.h"

#include <cstdlib>

#include "korva/devices.h"
#include "korva/messages.h"

namespace {

T_MathRecovery *sTop = nullptr;

} // namespace

void matherror_Push(T_MathRecovery *ioPoint) {
    ioPoint->mOuter = sTop;
    sTop = ioPoint;
}

void matherror_Pop(T_MathRecovery *ioPoint) {
    sTop = ioPoint->mOuter;
}

// STANDIN: without an outermost point per kernel entry, a jump with no point ends the process.
void KORVA_MathErrorJump(void) {
    if (sTop == nullptr) {
        KORVA_Error("math error outside any recovery point\n");
        abort();
    }
    siglongjmp(sTop->mBuffer, 1);
}
