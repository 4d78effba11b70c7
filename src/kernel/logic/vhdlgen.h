// Entry points of the VHDL code generator library that the logic kernel calls.
#pragma once

#include <cstdint>

// STANDIN: the VHDL code generator library is not built yet; there is no VHDL side to
// initialise.
int16_t VHDL_InitializeCircuit(double *inSolution, int32_t inStamp);
// STANDIN: sets NAME=VALUE in the generator's environment, which is the process's until the
// library exists; non-zero when done.
int32_t VHDL_PutEnv(const char *inAssignment);
