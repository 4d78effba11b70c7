// Entry points of the Verilog preprocessor library that the kernel calls.
#pragma once

#include <cstdint>

int32_t VPREP_PutEnv(const char *inAssignment);
const char *VPREP_GetVersionString();
// Preprocesses the input into the output, recording the files it includes in the input's
// section of the dependency file (when given); 0 after the preprocessor's message.
int16_t VPREP_PreProcess(const char *inDependencyFile, const char *inInput, const char *inOutput,
                         int16_t inLineMarkers, int16_t inStartInVerilog);
