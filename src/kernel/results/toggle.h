// The toggle test (.TOGGLETEST) as the logic kernel feeds it.
#pragma once

#include <cstdint>

// STANDIN: the toggle test does not exist yet: it is never active and records nothing.
int16_t toggle_IsActive();
void toggle_RecordSignal(int32_t inSignal);
