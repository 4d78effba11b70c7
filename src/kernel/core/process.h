// External programs run with their output captured.
#pragma once

#include <cstdint>

// Runs the command line (split by the Windows rules into an argument vector; never through a
// shell) with an empty standard input; the buffer receives the first line of its output (or,
// after a failure, the reason). 1 when the program ran and ended with exit code 0.
int16_t process_RunCaptured(const char *inCommandLine, char *outBuffer, int32_t inSize);
// What keeps the windows painted while a program runs; the frame registers it at start-up.
void process_SetWaitPump(void (*inPump)());
