// STANDIN: see the header.
#include "kernel/logic/analogbreak_standin.h"

int16_t gAnalogBreak = 0;

void Z3AV_ResetAnalogBreak() {
    gAnalogBreak = 0;
}
