// The kernel's entries and the batch driver behind them.
#pragma once

#include <cstdint>

// Runs the batch work that the parsed command line names; 0 on success, 1 on failure.
int32_t batch_Run();
// Loads what the command line names and runs the analyses it names; 0 on success.
int32_t session_RunCommandLine();
void session_ResetState();
