// Entry points of the Verilog preprocessor library that the kernel calls.
#pragma once

#include <cstdint>

int32_t VPREP_PutEnv(const char *inAssignment);
const char *VPREP_GetVersionString();
// Preprocesses a netlist, pattern file or model library into the target, recording included
// files in the dependency file when one is given; 1 when the whole input was preprocessed.
int16_t VPREP_PreProcess(const char *inDependencyFile, const char *inSource, const char *inTarget,
                         int16_t inLineMarkers, int16_t inStartInVerilog);
