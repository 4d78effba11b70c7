// Entry points of the Verilog preprocessor library that the kernel calls.
#pragma once

#include <cstdint>

int32_t VPREP_PutEnv(const char *inAssignment);
const char *VPREP_GetVersionString();
