#include "kernel/results/toggle.h"

int16_t toggle_IsActive() {
    return 0;
}

void toggle_RecordSignal(int32_t) {}
