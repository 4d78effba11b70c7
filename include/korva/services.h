/* The service library: child processes with captured output, installation directories,
   initialisation files, the environment listing, Tcl expansion and the C/C++ tool chain. */
#ifndef KORVA_SERVICES_H
#define KORVA_SERVICES_H

#include <stdint.h>

#include "korva_export.h"

/* Marks a name that korva_services.so publishes. */
#define SERVICE_EXPORT KORVA_EXTERN_C __attribute__((visibility("default")))

/* The caller's reporters. output and errorOutput receive "%s" and one chunk of what a child
   wrote; pump (may be null) runs once per waiting cycle. */
typedef struct ExecuteProcessCallbacks {
    /* None of the reporters takes a context argument, so an implementation has to find its own
       state, such as the window or log it writes to, by itself. */
    int (*message)(const char *inFormat, ...) KORVA_PRINTF(1, 2);
    int (*warning)(const char *inFormat, ...) KORVA_PRINTF(1, 2);
    int (*error)(const char *inFormat, ...) KORVA_PRINTF(1, 2);
    /* Because a chunk travels as the argument of "%s" and not as the format, a percent sign in a
       child's output is printed as it stands. */
    int (*output)(const char *inFormat, ...) KORVA_PRINTF(1, 2);
    int (*errorOutput)(const char *inFormat, ...) KORVA_PRINTF(1, 2);
    void (*pump)(void);
} ExecuteProcessCallbacks;

/* Program and arguments arrive together as one string, not as an argument vector. */
SERVICE_EXPORT int16_t SERVICE_ExecuteProcess(const ExecuteProcessCallbacks *inCallbacks,
                                              const char *inCommandLine);

/* The size is 16 bits wide, so it must not exceed 32767: a buffer size of 40000 would arrive as
   -25536. */
SERVICE_EXPORT int16_t SERVICE_SetApplicationDirectories(const char *inModule, char *outBuffer,
                                                         int16_t inSize);
/* The directory getters return a pointer without taking a buffer. The text stays the library's:
   callers neither change nor free it. */
SERVICE_EXPORT const char *SERVICE_GetInstallDir(void);
SERVICE_EXPORT const char *SERVICE_GetBinDir(void);
SERVICE_EXPORT const char *SERVICE_GetDocumentationDir(void);
SERVICE_EXPORT const char *SERVICE_GetLibDir(void);
SERVICE_EXPORT const char *SERVICE_GetIncludeDir(void);
SERVICE_EXPORT const char *SERVICE_GetEtcDir(void);
SERVICE_EXPORT int32_t SERVICE_WritePrivateProfileSection(const char *inSection, const char *inText,
                                                          const char *inFile);
SERVICE_EXPORT int32_t SERVICE_WritePrivateProfileString(const char *inSection, const char *inKey,
                                                         const char *inValue, const char *inFile);
/* The size is 32 bits wide here, so this buffer may be larger than the 32767 that the int16_t
   sizes allow. */
SERVICE_EXPORT int32_t SERVICE_GetPrivateProfileString(const char *inSection, const char *inKey,
                                                       const char *inDefault, char *outBuffer,
                                                       int32_t inSize, const char *inFile);
SERVICE_EXPORT void SERVICE_DisplayEnv(const ExecuteProcessCallbacks *inCallbacks);

/* No handle comes back, and the Tcl calls below take none: they work on state that the library
   keeps, so callers in one process share it. */
SERVICE_EXPORT int16_t SERVICE_CreateTclInterpreter(const ExecuteProcessCallbacks *inCallbacks);
SERVICE_EXPORT void SERVICE_DestroyTclInterpreter(void);
SERVICE_EXPORT int16_t SERVICE_SetTclVariable(const ExecuteProcessCallbacks *inCallbacks,
                                              const char *inName, const char *inValue);
SERVICE_EXPORT int16_t SERVICE_UnsetTclVariable(const ExecuteProcessCallbacks *inCallbacks,
                                                const char *inName);
SERVICE_EXPORT int16_t SERVICE_SetTclEnv(const ExecuteProcessCallbacks *inCallbacks);
SERVICE_EXPORT int16_t SERVICE_UnsetTclEnv(const ExecuteProcessCallbacks *inCallbacks);
/* The caller supplies no buffer and there is no matching release call, so copy a result that must
   outlive further calls. */
SERVICE_EXPORT const char *SERVICE_TclExpand(const ExecuteProcessCallbacks *inCallbacks,
                                             const char *inText);
SERVICE_EXPORT const char *SERVICE_TclExpandPath(const ExecuteProcessCallbacks *inCallbacks,
                                                 const char *inPath);
/* The compiled pattern is kept inside the library, since the match call receives just the text.
   Compile first, and compile again after other code has used a different pattern. Both flags have
   the same type, so swapping them goes unnoticed by the compiler. */
SERVICE_EXPORT int16_t SERVICE_TclRegExpCompile(const char *inPattern, int16_t inWholeText,
                                                int16_t inCaseSensitive);
SERVICE_EXPORT int16_t SERVICE_TclRegExpMatch(const char *inText);

/* These setters hold the tool chain choice for later calls: compiling and linking have no
   parameter for it, so choose before calling them. */
SERVICE_EXPORT void SERVICE_SetCompiler(const char *inName);
SERVICE_EXPORT void SERVICE_SetCompilerDirectory(const char *inDirectory);
SERVICE_EXPORT void SERVICE_SetCompilerSection(const char *inSection);
SERVICE_EXPORT void SERVICE_SetCompilerMode(int16_t inMode);
SERVICE_EXPORT void SERVICE_SetCompilerVerbose(int16_t inVerbose);
/* One size covers all nine text buffers, so pass that of the smallest: with eight of 256 bytes and
   one of 64, pass 64. */
SERVICE_EXPORT int16_t SERVICE_CompileGetOptions(char *outFile, char *outSection,
                                                 char *outOptionInclude, char *outOptionLibpath,
                                                 char *outOptionLibsearch, char *outPrefixLiblink,
                                                 char *outExtensionObj, char *outExtensionLib,
                                                 char *outExtensionLibsearch, int16_t inSize,
                                                 int16_t *outDebug, int16_t *outVerbose);
SERVICE_EXPORT int16_t SERVICE_SetCompilerEnvironment(const ExecuteProcessCallbacks *inCallbacks);
/* No count accompanies the directory list, so the array itself has to mark its end. */
SERVICE_EXPORT int16_t SERVICE_Compile(const ExecuteProcessCallbacks *inCallbacks,
                                       const char *inDirectory, const char *inSource,
                                       const char *const *inIncludeDirs);
/* Objects and libraries are each a single string, while the library directories are an array
   without a count, as in the compile call. */
SERVICE_EXPORT int16_t SERVICE_Link(const ExecuteProcessCallbacks *inCallbacks,
                                    const char *inDirectory, const char *inBaseName,
                                    const char *inExtension, const char *inObjects,
                                    const char *const *inLibraryDirs, const char *inLibraries);

#endif
