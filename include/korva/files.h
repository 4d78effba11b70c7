/* Paths of the loaded circuit and of the installation, library loading, documentation viewers
   and waiting. */
#ifndef KORVA_FILES_H
#define KORVA_FILES_H

#include <stdint.h>

#include "korva_export.h"

/* Size of the path buffers that the kernel fills. */
#define KORVA_PATH_SIZE 1024

/* The circuit's path (with a suffix, its extension replaced), its output directory, and a file
   in that directory named after the circuit: 0 with the buffer (KORVA_PATH_SIZE) filled when a
   circuit is loaded and its file exists, 1 otherwise with the buffer untouched. */
KORVA_EXPORT int16_t KORVA_BuildFilePathName(char *outPath, const char *inSuffix);
KORVA_EXPORT int16_t KORVA_BuildOutputDir(char *outPath);
KORVA_EXPORT int16_t KORVA_BuildOutputName(char *outPath, const char *inSuffix);

/* The installation directory and its bin, doc, lib, include and etc directories. */
KORVA_EXPORT const char *KORVA_GetInstallDir(void);
KORVA_EXPORT const char *KORVA_GetBinDir(void);
KORVA_EXPORT const char *KORVA_GetDocumentationDir(void);
KORVA_EXPORT const char *KORVA_GetLibDir(void);
KORVA_EXPORT const char *KORVA_GetIncludeDir(void);
KORVA_EXPORT const char *KORVA_GetEtcDir(void);

/* Expands the variables of a name and makes it absolute (lexically: no link is resolved and the
   file need not exist). Returns the length written, 0 when it fails or does not fit; the
   file-name part (null for a name ending in a separator) when asked. */
KORVA_EXPORT int32_t KORVA_GetFullPathName(const char *inName, int32_t inSize, char *outBuffer,
                                           char **outFilePart);

/* Libraries: a handle or null; freeing gives 1 when released (or for null), 0 when it failed;
   the loader's text of the last failure; functions by printf-formatted name, also as
   "_name". */
KORVA_EXPORT void *KORVA_LoadLibrary(const char *inPath);
KORVA_EXPORT int16_t KORVA_FreeLibrary(void *inHandle);
KORVA_EXPORT const char *KORVA_GetLoadLibraryError(void);
KORVA_EXPORT void *KORVA_GetProcAddress(void *inHandle, const char *inFormat, ...)
    KORVA_PRINTF(2, 3);

/* 1 when a program is associated with PDF (HTML) files and, with the open flag, was started on
   the file (page). */
KORVA_EXPORT int16_t KORVA_OpenPDF(const char *inPath, int16_t inOpen);
KORVA_EXPORT int16_t KORVA_OpenHTML(const char *inParameters, int16_t inOpen);

/* Busy wait on the processor clock. */
KORVA_EXPORT void KORVA_WaitNSeconds(double inSeconds);

#endif
