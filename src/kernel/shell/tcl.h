// The kernel's one Tcl interpreter: creation, library set-up, variables, wildcard matching and
// the report lines that come from Tcl.
#pragma once

#include <cstdint>

#include "korva/shell.h"

int16_t tcl_CreateInterpreter();
void tcl_DeleteInterpreter();
// Tells Tcl the program's path; its library is set up by tcl_EnsureLibrary, which every
// evaluation of a script calls first (1 when the library's init.tcl ran without error).
int16_t tcl_InitLibrary(const char *inProgramPath);
int16_t tcl_EnsureLibrary();
int16_t tcl_ImportEnvironment();
int16_t tcl_EvalFile(const char *inPath);
// Handles every Tcl event that is ready (timers of "after", file events) without waiting.
void tcl_DrainEvents();
int16_t tcl_SetVariable(const char *inName, const char *inValue);
int16_t tcl_UnsetVariable(const char *inName);
int16_t tcl_CompileWildcard(const char *inPattern, int16_t inAnchored, int16_t inCaseSensitive);
int16_t tcl_MatchWildcard(const char *inText);

void env_ReportVariables();
void tcl_ReportVersion();
