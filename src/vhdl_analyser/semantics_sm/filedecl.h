// File object declarations: their identifiers, file subtype, open kind, mode and logical name.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

void sem_ResetFileDeclaration();
void sem_EnterFileName();
void sem_SetFileSubtype();
// The name mode in which the open-kind expression is read: MODE_EXPRESSION when STANDARD
// declares FILE_OPEN_KIND, else MODE_NONE (the expression is only read).
int sem_CheckOpenKindAvailable();
// Reads the open-kind expression (its first token current) in the mode and analyses it.
void sem_AnalyzeFileOpenKind(int inMode);
void sem_MarkFileModePosition();
// 'in' 1, 'inout' 2, 'buffer' 3, 'out' 4, 'linkage' 5 into the pending mode of the object or
// file declaration.
void sem_ParseMode();
// Reads the logical name (its first token current) and analyses it against STRING.
void sem_AnalyzeFileLogicalName();
void sem_EndFileDeclaration();
