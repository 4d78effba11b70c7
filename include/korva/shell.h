/* Entry points of the kernel, the Tcl expansion it offers to the other libraries, and the
   command words through which hosts and scripts drive it. */
#ifndef KORVA_SHELL_H
#define KORVA_SHELL_H

#include <stdint.h>

#include "korva_export.h"

/* Each entry takes a whole command line whose first word is the program name. */
KORVA_EXPORT int32_t KORVA_RunBatch(char *ioCommandLine);
KORVA_EXPORT int16_t KORVA_RunInteractive(char *ioCommandLine);
KORVA_EXPORT void *KORVA_InitPraxo(int16_t inGraphic);
KORVA_EXPORT void KORVA_FinalizePraxo(void *inContext);

/* Substitution of Tcl variables ($name, ${name}, $name(index)); no command is ever run.
   The result lives in the interpreter until the next expansion; null on error. */
KORVA_EXPORT const char *KORVA_TclExpand(const char *inString);
KORVA_EXPORT const char *KORVA_TclExpandPath(const char *inPath);

KORVA_EXPORT const char *KORVA_GetPreferenceFile(void);
/* The SPICE dialect: 1 ELDO, 2 HSPICE, 3 PSPICE, 4 the kernel's own; with the defaults-only flag
   the user's own choice is left out. */
KORVA_EXPORT int16_t KORVA_GetSpiceFlavor(int16_t inDefaultsOnly);

/* The release as 5.5, the revision, and "major.minor.revision" cut to the size (1 when
   written, 0 for a null buffer or a size below 1). */
KORVA_EXPORT void KORVA_GetVersion(double *outVersion);
KORVA_EXPORT void KORVA_GetRevision(int32_t *outRevision);
KORVA_EXPORT void KORVA_PRAXO_GetRevision(int32_t *outRevision);
KORVA_EXPORT int16_t KORVA_GetVersionString(char *outBuffer, int16_t inBufferSize);
KORVA_EXPORT void KORVA_BringToForeground(void);
KORVA_EXPORT int16_t KORVA_IsCircuitLoaded(void);
/* Ends the interactive kernel as its main window's close does. */
KORVA_EXPORT void KORVA_Quit(void);
/* Compile an analog (.amd) or logic (.dmd) C module from its source; always 0, the outcome
   going to the report. */
KORVA_EXPORT int16_t KORVA_CompileAnalogModule(const char *inPathName);
KORVA_EXPORT int16_t KORVA_CompileLogicModule(const char *inPathName);

/* Which back-annotation files an operating point writes: the .opsba file (default yes), the
   .atr and the .padsattr attribute files (default no). The setters store the user's choice and
   return 1 when it was stored. */
KORVA_EXPORT int16_t KORVA_GetBackAnnotationGenerateOpsba(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetBackAnnotationGenerateOpsba(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetBackAnnotationGenerateSynarioAtr(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetBackAnnotationGenerateSynarioAtr(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetBackAnnotationGeneratePadsAttr(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetBackAnnotationGeneratePadsAttr(int16_t inValue);

/* 0 with the netlist's path copied into the buffer (KORVA_PATH_SIZE); 1 when no circuit is
   loaded or its netlist file is gone (the buffer untouched). */
KORVA_EXPORT int16_t KORVA_GetCircuitPath(char *outPathName);

/* Rewrites a pattern file (null: the loaded circuit's ".pat"): every line beginning with the
   prefix, without regard to case, becomes the replacement (or goes, for an empty one); without
   such a line the replacement is appended. 0 done; 1 failed, the file unchanged. */
KORVA_EXPORT int16_t KORVA_UpdatePatternFile(const char *inPath, const char *inPrefix,
                                             const char *inReplacement);
/* Replaces one directive of the loaded circuit's pattern file as the set-up dialogs do,
   optionally saving its editor first and reloading it after; 1 done, 0 failed. */
KORVA_EXPORT int16_t KORVA_UpdatePatternFileEx(const char *inPattern, const char *inReplacement,
                                               int16_t inSave, int16_t inUpdate, int16_t inRevert);

/* Loads the netlist (null: reloads the loaded circuit); 1 when the circuit is loaded. */
KORVA_EXPORT int16_t KORVA_LoadCircuit(const char *inPathName);

KORVA_EXPORT int16_t KORVA_RunMenuCommand(const char *inStrItem);
KORVA_EXPORT int16_t KORVA_ShowNet(const char *inNetName, int16_t inAnalysis, int16_t inAddShow);

#endif
