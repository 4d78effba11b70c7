// Shared libraries loaded by name (dlopen), with use counts of our own so that a library is
// closed only when its last user frees it and freeing a handle too often is refused, not a
// crash.
#pragma once

#include <string>

// Loads with RTLD_NOW | RTLD_LOCAL. A path whose file is missing is looked up without regard
// to case in its directory; a name ending in ".dll" is tried as given, then with ".so".
// Null on failure, with the loader's text kept for platform_GetLibraryError.
void *platform_LoadLibrary(const char *inPath);
// 1 when the use was released (the library is closed with its last use), 0 when the handle is
// not one of ours or closing failed.
int platform_FreeLibrary(void *inHandle);
void *platform_FindSymbol(void *inHandle, const char *inName);
// The loader's text of the last failed load or free; empty when there was none.
const std::string &platform_GetLibraryError();
// Path of the shared object (or program) that holds this code, as the loader knows it.
std::string platform_GetOwnModulePath();
// Path of the loaded shared object whose file name is the given name (with or without its
// ".so" or ".dll"); the running program's own file when no name is given or none matches.
// Empty when neither can be found.
std::string platform_GetModulePath(const char *inName);
