// Process-wide run-mode flags of the kernel.
#pragma once

#include <cstdint>

// 1 while the kernel runs without its main window: messages, prompts and message boxes then
// go to the console.
extern int16_t gBatchMode;
// 1 while a host's message loop carries the kernel's windows.
extern int16_t gEmbeddedGraphicMode;
// 1 while a running simulation waits in a pause.
extern int16_t gSimulationPaused;
