// Entry points of the VHDL code generator library that the logic kernel calls.
#pragma once

#include <cstdint>

#include "kernel/core/text.h"

// STANDIN: the VHDL code generator library is not built yet; there is no VHDL side to
// initialise.
int16_t VHDL_InitializeCircuit(double *inSolution, int32_t inStamp);
// STANDIN: sets NAME=VALUE in the generator's environment, which is the process's until the
// library exists; non-zero when done.
int32_t VHDL_PutEnv(const char *inAssignment);

// STANDIN: the generator's side of a circuit load; without the library there is no VHDL side:
// a netlist with a VHDL section fails its load saying so, any other passes each step with
// nothing elaborated.
int16_t VHDL_InitializeCompiler(const char *inCircuit, const char *inOutputDirectory);
int16_t VHDL_LoadCircuit(const char *inNetlist, const char *inVhdlFork, int16_t inBuildBuiltIns);
int16_t VHDL_UseOption(const char *inDependencyFile, const char *inSection, const char *inLine,
                       const T_NetlistWord *inWords, int32_t inCount);
int16_t VHDL_Elaborate(int32_t inLoadCounter);
int16_t VHDL_HasElaboration();
int16_t VHDL_HasCompiledLibraries();
