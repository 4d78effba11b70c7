/* The VHDL analyser library: each call runs one command of the analyser's command language on
   the analysed libraries and answers 1 when it ran to its end without an error. */
#ifndef KORVA_TAVIK_H
#define KORVA_TAVIK_H

#include <stdint.h>

#include "korva_export.h"

/* Marks a name that libtavik.so publishes. */
#define TAVIK_EXPORT KORVA_EXTERN_C __attribute__((visibility("default")))

TAVIK_EXPORT double TAVIK_GetVersion(void);
TAVIK_EXPORT const char *TAVIK_GetVersionString(void);
TAVIK_EXPORT int16_t TAVIK_PutEnv(const char *inAssignment);
TAVIK_EXPORT int16_t TAVIK_Initialize(void);
TAVIK_EXPORT int16_t TAVIK_SetLanguageKind(const char *inKind);
TAVIK_EXPORT int16_t TAVIK_CreateStdIeee(const char *inDirectory);
TAVIK_EXPORT int16_t TAVIK_SetLibrary(const char *inDirectory, const char *inLibrary);
TAVIK_EXPORT int16_t TAVIK_CreateLibrary(const char *inDirectory, const char *inLibrary);
TAVIK_EXPORT int16_t TAVIK_AddReferenceLibrary(const char *inDirectory, const char *inLibrary,
                                               const char *inLogical, const char *inPhysical);
TAVIK_EXPORT int16_t TAVIK_Compile(const char *inDirectory, const char *inLibrary,
                                   const char *inSourceFile);
TAVIK_EXPORT int16_t TAVIK_DeleteUnit(const char *inDirectory, const char *inLibrary,
                                      const char *inUnit);
TAVIK_EXPORT int16_t TAVIK_UpdateUnits(const char *inDirectory, const char *inLibrary);
TAVIK_EXPORT int16_t TAVIK_RecompileUnit(const char *inDirectory, const char *inLibrary,
                                         const char *inUnit);
TAVIK_EXPORT int16_t TAVIK_ListContents(const char *inDirectory, const char *inLibrary);
TAVIK_EXPORT int16_t TAVIK_Finalize(void);

#endif
