// Process-wide run-mode flags of the kernel.
#pragma once

#include <cstdint>

// 1 while the kernel runs without its main window: messages, prompts and message boxes then
// go to the console.
extern int16_t gBatchMode;
