// STANDIN: the analysis front ends and their recovery points are not built yet, so a numeric
// failure inside a plug-in has nowhere to return to.
#include <cstdlib>

#include "korva/devices.h"
#include "korva/messages.h"

// STANDIN: reports and ends the process, as a jump with no recovery point must end the operation.
void KORVA_MathErrorJump() {
    KORVA_Error("math error outside any guarded operation\n");
    abort();
}
