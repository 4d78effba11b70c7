/* The preprocessor library: includes, conditionals and macros over netlists, pattern files and
   libraries, with position markers for the Verilog and VHDL sections. */
#ifndef KORVA_VPREP_H
#define KORVA_VPREP_H

#include <stdint.h>

#include "korva_export.h"

/* Marks a name that vprep.so publishes. */
#define VPREP_EXPORT KORVA_EXTERN_C __attribute__((visibility("default")))

/* Preprocesses the input into the output. The dependency file (or null) records every
   inclusion: [including file] included file=yes. 1 when the whole input was preprocessed. */
VPREP_EXPORT int16_t VPREP_PreProcess(const char *inDependencyFile, const char *inInput,
                                      const char *inOutput, int16_t inLineDirectives,
                                      int16_t inStartInVerilog);
VPREP_EXPORT int16_t VPREP_PutEnv(const char *inAssignment);
VPREP_EXPORT double VPREP_GetVersion(void);
VPREP_EXPORT const char *VPREP_GetVersionString(void);
VPREP_EXPORT void VPREP_Error(const char *inFormat, ...) KORVA_PRINTF(1, 2);
VPREP_EXPORT void VPREP_Warning(const char *inFormat, ...) KORVA_PRINTF(1, 2);

#endif
