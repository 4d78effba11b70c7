/* The VHDL code generator library: the kernel hands it the .VHDL directives of a circuit, has it
   analyse, generate, build and catalogue the circuit's VHDL libraries, and drives the top-level
   VHDL elaborations through the simulation phases. Flags are 1 when the call worked. */
#ifndef KORVA_VHDLGEN_H
#define KORVA_VHDLGEN_H

#include <stdint.h>

#include "korva/plugin.h"
#include "korva_export.h"

/* Marks a name that libvhdlgen.so publishes. */
#define VHDL_EXPORT KORVA_EXTERN_C __attribute__((visibility("default")))

/* One word of a directive line split by the kernel: at most 255 characters and the NUL. */
#define VHDL_WORD_SIZE 256
typedef char T_VhdlWord[VHDL_WORD_SIZE];

/* 5.5 and "VHDL (release 5.5.0 of <build date>)". */
VHDL_EXPORT double VHDL_GetVersion(void);
VHDL_EXPORT const char *VHDL_GetVersionString(void);
/* NAME=value into the library's environment; the text is copied and the copy kept. */
VHDL_EXPORT int16_t VHDL_PutEnv(const char *inAssignment);

/* The generator object of one circuit: the netlist path without its extension and the
   directory of the circuit's outputs. A second call replaces the object with a warning. */
VHDL_EXPORT int16_t VHDL_InitializeCompiler(const char *inCircuit, const char *inOutputDirectory);
/* One .VHDL directive: the dependency file and its section that record the circuit's inputs,
   the directive's text, and its words (word 0 ".VHDL", word 1 the verb). */
VHDL_EXPORT int16_t VHDL_UseOption(const char *inDependencyFile, const char *inSection,
                                   const char *inLine, const T_VhdlWord *inWords, int32_t inCount);
VHDL_EXPORT int16_t VHDL_HasElaboration(void);
VHDL_EXPORT int16_t VHDL_HasCompiledLibraries(void);
/* A top-level elaboration of the entity (library null for WORK, unit null for none). */
VHDL_EXPORT int16_t VHDL_AddElaboration(const char *inLibrary, const char *inEntity,
                                        const char *inUnit);
/* The circuit's VHDL part (null when it has none) and the request to rebuild the built-in
   packages. */
VHDL_EXPORT int16_t VHDL_LoadCircuit(const char *inNetlist, const char *inVhdlSource,
                                     int16_t inRebuildBuiltIns);

/* The top-level operations; each call carries the kernel's stamp of that operation, and the
   row cursor walks the row table of the units' quantities. */
VHDL_EXPORT int16_t VHDL_Elaborate(int32_t inStamp);
VHDL_EXPORT int16_t VHDL_InitializeCircuit(double *ioVt, int32_t inStamp);
VHDL_EXPORT int16_t VHDL_AmsLink(int32_t *ioRow, int32_t inStamp);
VHDL_EXPORT int16_t VHDL_AmsBim(TRANS_PARAM_BIM *inBim, int32_t *ioRow, int32_t inStamp);
/* inAnalysis: an ANALYSISTYPE. */
VHDL_EXPORT int16_t VHDL_AmsConverge(int32_t *ioRow, double *inResidual, uint8_t *ioFlags,
                                     int32_t inAnalysis, int32_t inStamp);
/* Finalises the top-level elaborations and deletes the object; 1 also without one. */
VHDL_EXPORT int16_t VHDL_Finalize(int32_t inStamp);

#endif
