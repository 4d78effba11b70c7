// Entry points of the Verilog preprocessor library and of the VHDL code generator library that
// the kernel calls.
#pragma once

#include <cstdint>

int32_t VPREP_PutEnv(const char *inAssignment);
const char *VPREP_GetVersionString();
int32_t VHDL_PutEnv(const char *inAssignment);
