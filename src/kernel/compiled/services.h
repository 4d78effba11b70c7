// Services of the Verilog compiler and of the behavioural (VORD) modules that the netlist
// reader calls.
#pragma once

#include <cstdint>

#include "kernel/compiled/vord.h"
#include "kernel/core/text.h"

struct T_SubcktDefinition;

// Compiles and catalogues the generated Verilog module file of a mixed sub-circuit.
int16_t verilog_CompileModuleFile(const char *inOutputDirectory, const char *inModulePath);

// The compiled unit of the catalogue named by an X line's model word, instantiated for the
// line: nonzero when one was, 0 without a message when there is none.
int16_t hdlunit_InstantiateCatalogued(const char *inParentPath, const char *inModel,
                                      const char *inKey, const char *inLine,
                                      const T_NetlistWord *inWords, int32_t inCount,
                                      int32_t inPinCount, int32_t inFirstParameter,
                                      int16_t inNamedForm);
// The compiled unit of a definition flagged as a Verilog module; 0 after a message.
int16_t hdlunit_InstantiateVerilogDefinition(const char *inParentPath, const char *inModel,
                                             const char *inKey, const char *inLine,
                                             const T_NetlistWord *inWords, int32_t inCount,
                                             int32_t inPinCount, int32_t inFirstParameter,
                                             int16_t inNamedForm);
// An analog Z module instance; inside a sub-circuit its pin words are the parent's nets.
int16_t zmodule_Instantiate(T_SubcktDefinition *ioContext, const char *inLine,
                            const T_NetlistWord *inWords, int32_t inCount);

// The Verilog-AMS fork compiled into the output directory, each module of its ".units" file
// catalogued; 0 after a message.
int16_t verilog_CompileAndCatalogue(const char *inOutputDirectory, const char *inFork);
// Elaborates the top-level Verilog modules of this netlist (those no other instantiates).
int16_t verilog_ElaborateTopModules(const char *inNetlist, int32_t inLoadCounter);
// 1 when a catalogued compiled unit of the kinds of the mask is marked for elaboration.
int16_t catalog_HasUnitMarkedForElaboration(int32_t inKindMask);
// Analog Z modules: their states reset at a temperature, their prototypes checked (0 fails
// the load).
void zmodule_ResetStates(double inKelvin);
int16_t zmodule_CheckPrototypes();
