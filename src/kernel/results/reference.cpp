#include "kernel/results/reference.h"

// STANDIN: reference traces (their files and loader) are not built yet: there is never a
// reference file.
int16_t trace_LoadReference(int32_t, int32_t, ViewerTrace *, int16_t) {
    return 0;
}
