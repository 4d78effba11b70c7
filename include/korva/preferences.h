/* The user's preferences: the per-user registry value wins over the installation's
   defaults.ini, which wins over the built-in default. Every getter takes a defaults-only flag
   that leaves the registry out; every setter stores the value and returns 1 when it was
   stored. Flags are 1 yes and 0 no. */
#ifndef KORVA_PREFERENCES_H
#define KORVA_PREFERENCES_H

#include <stdint.h>

#include "korva_export.h"

/* The SPICE dialect: 1 ELDO, 2 HSPICE, 3 PSPICE, 4 the kernel's own. */
KORVA_EXPORT int16_t KORVA_GetSpiceFlavor(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetSpiceFlavor(int16_t inValue);
/* 1 when the user has chosen a dialect. */
KORVA_EXPORT int16_t KORVA_SpiceFlavorIsSelected(void);
/* Defaults that depend on a dialect (inFlavor 0: the current one). */
KORVA_EXPORT int16_t KORVA_GetSpiceImplicitSubcircuitParam(int16_t inDefaultsOnly,
                                                           int16_t inFlavor);
KORVA_EXPORT int16_t KORVA_SetSpiceImplicitSubcircuitParam(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetSpiceDollarIdentifiers(int16_t inDefaultsOnly, int16_t inFlavor);
KORVA_EXPORT int16_t KORVA_SetSpiceDollarIdentifiers(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetSpiceGminUseMultiplicity(int16_t inDefaultsOnly, int16_t inFlavor);
KORVA_EXPORT int16_t KORVA_SetSpiceGminUseMultiplicity(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetSpiceGminInDeviceCurrent(int16_t inDefaultsOnly, int16_t inFlavor);
KORVA_EXPORT int16_t KORVA_SetSpiceGminInDeviceCurrent(int16_t inValue);
/* Warning classes; storing 0 silences the class in the loaded circuit at once. */
KORVA_EXPORT int16_t KORVA_GetSpiceWarningModelParam(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetSpiceWarningModelParam(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetSpiceWarningDeviceGeometry(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetSpiceWarningDeviceGeometry(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetSpiceWarningDeviceShorted(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetSpiceWarningDeviceShorted(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetSpiceWarningDeviceParam(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetSpiceWarningDeviceParam(int16_t inValue);
/* The parameters listed in the load report: the global ones, and those of instances. */
KORVA_EXPORT int16_t KORVA_GetSpiceReportParams(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetSpiceReportParams(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetSpiceReportHierarchicalParams(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetSpiceReportHierarchicalParams(int16_t inValue);

/* Which back-annotation files an operating point writes: the .opsba file (default yes), the
   .atr and the .padsattr attribute files (default no). */
KORVA_EXPORT int16_t KORVA_GetBackAnnotationGenerateOpsba(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetBackAnnotationGenerateOpsba(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetBackAnnotationGenerateSynarioAtr(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetBackAnnotationGenerateSynarioAtr(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetBackAnnotationGeneratePadsAttr(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetBackAnnotationGeneratePadsAttr(int16_t inValue);

/* The hierarchy separator, in the low byte. */
KORVA_EXPORT int16_t KORVA_GetKernelHierarchySeparator(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetKernelHierarchySeparator(char inValue);
KORVA_EXPORT int16_t KORVA_GetKernelCpuTimes(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetKernelCpuTimes(int16_t inValue);
/* The C/C++ tool chain: a name that compilation.ini's section "compilers" does not list as
   usable reads as "gcc". */
KORVA_EXPORT int16_t KORVA_GetKernelCompiler(char *outName, int16_t inSize, int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetKernelCompiler(const char *inName);
/* The tool chain's root: its "root" key expanded, unless the user gave another. */
KORVA_EXPORT int16_t KORVA_GetKernelCompilerDirectory(const char *inCompiler, char *outDirectory,
                                                      int16_t inSize);
KORVA_EXPORT int16_t KORVA_SetKernelCompilerDirectory(const char *inCompiler,
                                                      const char *inDirectory);
/* The compilation.ini section of a mode: 0 optimised, 1 plain, 2 debug. */
KORVA_EXPORT void KORVA_GetKernelCompilerSection(const char *inCompiler, int16_t inMode,
                                                 char *outSection);
KORVA_EXPORT int16_t KORVA_GetKernelCompilerVerbose(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetKernelCompilerVerbose(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetKernelCompilerOptimize(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetKernelCompilerOptimize(int16_t inValue);

KORVA_EXPORT int16_t KORVA_GetViewerEditorColoring(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetViewerEditorColoring(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetViewerEditorWhiteSpaces(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetViewerEditorWhiteSpaces(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetViewerEditorEndOfLines(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetViewerEditorEndOfLines(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetViewerEditorIndentationGuides(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetViewerEditorIndentationGuides(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetViewerEditorLineNumbers(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetViewerEditorLineNumbers(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetViewerEditorSelectionMargin(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetViewerEditorSelectionMargin(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetViewerUpdatePattern(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetViewerUpdatePattern(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetViewerSaveTracesOnCloseAll(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetViewerSaveTracesOnCloseAll(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetViewerConfirmQuit(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetViewerConfirmQuit(int16_t inValue);
KORVA_EXPORT int16_t KORVA_GetViewerRememberWindowPosition(int16_t inDefaultsOnly);
KORVA_EXPORT int16_t KORVA_SetViewerRememberWindowPosition(int16_t inValue);
/* The circuit opened last (default: the installation directory). */
KORVA_EXPORT int16_t KORVA_GetViewerLastCircuitPath(char *outPath, int16_t inSize);
KORVA_EXPORT int16_t KORVA_SetViewerLastCircuitPath(const char *inPath);

#endif
